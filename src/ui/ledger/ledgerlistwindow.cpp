/*
 * Builds the shared frame of the list-style ledger windows: a header line of labels, a read-only
 * grid over a RowSetModel with single whole-row selection, a footer row and a button row. A
 * subclass adds its labels and buttons in its constructor and passes rows to setRows, which runs
 * its layoutColumns when the model had no columns yet. 查询条件 reopens the kept conditions dialog
 * named at construction, and showVoucher hands the current row's voucher to the voucher screen
 * through AppContext.
 */
#include "ui/ledger/ledgerlistwindow.h"

#include "core/context/appcontext.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/voucher/tzw_kjpz.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

LedgerListWindow::LedgerListWindow(const QString &title, QString conditionsName, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_conditionsName(std::move(conditionsName))
{
    setWindowTitle(title);
    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_header = new QHBoxLayout;
    m_header->addStretch();
    m_footer = new QHBoxLayout;

    auto *buttons = m_buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each button goes after the leading stretch, so the row sits at the right edge in the order
    // of these calls.
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("btnQuery", QStringLiteral("查询条件")), &QPushButton::clicked, this,
            &LedgerListWindow::showConditions);
    connect(button("btnPrint", QStringLiteral("打印预览")), &QPushButton::clicked, this,
            [this] { print(); });
    connect(button("btnReturn", QStringLiteral("返回")), &QPushButton::clicked, this,
            &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_footer);
    layout->addLayout(buttons);
    resize(900, 560);
}

QLabel *LedgerListWindow::addLabel(const QString &caption, const char *name)
{
    auto *value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    // Left-aligned, before the closing stretch.
    int at = m_header->count() - 1;
    if (at > 0)
        m_header->insertSpacing(at++, 20);
    m_header->insertWidget(at++, new QLabel(caption, this));
    m_header->insertWidget(at, value);
    return value;
}

void LedgerListWindow::addHeaderWidget(QWidget *widget)
{
    m_header->insertWidget(m_header->count() - 1, widget);
}

QPushButton *LedgerListWindow::addButton(const char *name, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    // After the stretch and 查询条件.
    m_buttons->insertWidget(2, button);
    return button;
}

QLabel *LedgerListWindow::label(const QString &name) const
{
    return findChild<QLabel *>(name);
}

void LedgerListWindow::setRows(RowSet rows)
{
    // Read before the new row set replaces the old one.
    const bool first = m_model->columnCount() == 0;
    m_model->setRowSet(std::move(rows));
    if (first)
        layoutColumns();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void LedgerListWindow::showConditions()
{
    // Nothing opens when no kept top-level widget has that name or it is not a QDialog.
    if (auto *dialog = qobject_cast<QDialog *>(findKeptDialog(m_conditionsName)))
        dialog->exec();
}

void LedgerListWindow::showVoucher()
{
    const QModelIndex current = grid()->currentIndex();
    if (!current.isValid())
        return;
    const RowSet &rows = model()->rowSet();
    // Opening and total rows have no voucher behind them.
    const QVariant number = rows.value(current.row(), QStringLiteral("pzbh"));
    if (number.isNull() || number.toInt() == 0)
        return;
    // The voucher screen is built after these fields are set; PickedCode is cleared so no code
    // from an earlier pick reaches it.
    AppContext.OpenVoucherYear = rows.value(current.row(), QStringLiteral("kjnf")).toInt();
    AppContext.OpenVoucherMonth = rows.value(current.row(), QStringLiteral("kjyf")).toInt();
    AppContext.OpenVoucherNo = number.toInt();
    AppContext.PickedCode.clear();
    AppContext.FormMode = 2;
    Tzw_kjpz form(this);
    form.exec();
}
