/*
 * Lists the asset cards of the current period and drives the card editor from that list. Before
 * opening the editor, add sets AppContext.FormMode to 1 and edit sets it to 2. After an accepted
 * editor or a removal, the rows are read again and the selection is put back on the saved code
 * when there is one. edit and remove act on the code of the selected row, taken through
 * AssetGrid::currentCode.
 */
#include "ui/assets/tgdzc_kp.h"

#include "core/assets/assetcards.h"
#include "core/context/appcontext.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/assets/assetgrid.h"
#include "ui/assets/tgdzc_kp1.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tgdzc_kp::Tgdzc_kp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("gdzc_kp"));
    setWindowTitle(QStringLiteral("固定资产卡片"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_model = new RowSetModel(this);
    m_grid = AssetGrid::makeGrid(this, m_model, {QStringLiteral("gzyz")});
    // A double-click on a row opens the same editor as 修改.
    connect(m_grid, &QTableView::doubleClicked, this, &Tgdzc_kp::edit);

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString &caption, void (Tgdzc_kp::*slot)()) {
        auto *b = new QPushButton(caption, this);
        // autoDefault is off so pressing Enter in the dialog does not trigger an action button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("增加"), &Tgdzc_kp::add);
    button(QStringLiteral("修改"), &Tgdzc_kp::edit);
    button(QStringLiteral("删除"), &Tgdzc_kp::remove);
    button(QStringLiteral("打印预览"), &Tgdzc_kp::print);
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("返回"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(820, 480);
    // A null selection makes selectCode fall back to the first row.
    reload(QString());
}

QString Tgdzc_kp::currentCode() const
{
    return AssetGrid::currentCode(m_grid);
}

void Tgdzc_kp::selectCode(const QString &gzbh)
{
    // Linear scan over the loaded rows; the first row whose gzbh equals the code is selected.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->rowSet().value(row, QStringLiteral("gzbh")).toString() == gzbh) {
            m_grid->selectRow(row);
            return;
        }
    }
    // When no row matches, the first row is selected; an empty list leaves no selection.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

void Tgdzc_kp::reload(const QString &selected)
{
    m_model->setRowSet(AssetCards::listing(AssetGrid::set(), AppContext.CurPeriod));
    // Reapplied on each reload: six widths for the first six columns, while any further columns
    // keep their width.
    const int widths[] = {90, 160, 120, 110, 90, 140};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_grid->setColumnWidth(c, widths[c]);
    selectCode(selected);
}

void Tgdzc_kp::add()
{
    AppContext.FormMode = 1;
    // A new card is dated today and gets a proposed code from the existing cards before the editor
    // opens in Add mode.
    AssetCard card = AssetCards::newCard(QDate::currentDate());
    card.gzbh = AssetCards::proposeCode(AssetGrid::set());
    Tgdzc_kp1 editor(card, Tgdzc_kp1::Mode::Add, this);
    // The list is read again only after acceptance, and the code the editor saved becomes the
    // selected row.
    if (editor.exec() == QDialog::Accepted)
        reload(editor.savedCode());
}

void Tgdzc_kp::edit()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    const std::optional<AssetCard> card = AssetCards::find(AssetGrid::set(), code);
    if (!card)
        return;
    AppContext.FormMode = 2;
    Tgdzc_kp1 editor(*card, Tgdzc_kp1::Mode::Edit, this);
    // An accepted edit that changed nothing leaves savedCode empty, because confirm accepts
    // without saving, so the list is not reloaded.
    if (editor.exec() == QDialog::Accepted && !editor.savedCode().isEmpty())
        reload(editor.savedCode());
}

void Tgdzc_kp::remove()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The removal is checked before asking, so a refused card never reaches the confirmation
    // question.
    if (const Status allowed = AssetCards::checkRemove(AssetGrid::set(), code); !allowed) {
        ShowInfo(allowed.message());
        return;
    }
    if (!ConfirmWarning(AssetCards::RemoveQuestion, AssetCards::RemoveCaption))
        return;
    // The list is reloaded even after a failed removal, with the selection back on the first row.
    if (const Status removed = AssetCards::remove(AssetGrid::set(), code); !removed)
        ShowInfo(removed.message());
    reload(QString());
}

void Tgdzc_kp::print()
{
    printRows(m_model, m_grid, this, QStringLiteral("rpt45"), 0, {});
}
