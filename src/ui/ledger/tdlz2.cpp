/*
 * Edits one multi-column ledger definition: an account, a name of up to 30 characters and a table
 * of analysis columns, each with a debit or credit side, a code and a caption. The constructor
 * reads AppContext.FormMode and, for 2, loads the definition named in AppContext.PickedCode. The
 * account arrives only from the picker through chooseAccount, and columns come either from the
 * loaded definition or from arrange. save gathers every table row into a Definition, hands it with
 * the name it was loaded under to MultiColumnLedger::save, and reports success back through
 * AppContext.PickedCode.
 */
#include "ui/ledger/tdlz2.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/ledger/multicolumnledger.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of m_columns in the order of the header labels; Side holds a combo box cell
// widget, Code and Caption hold plain items.
enum Column { Side, Code, Caption };

} // namespace

Tdlz2::Tdlz2(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("多栏帐定义"));
    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("edAccount"));
    // Read-only so that the account changes only through the picker, where chooseAccount checks it
    // first.
    m_account->setReadOnly(true);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("btnAccount"));
    pick->setFixedWidth(28);
    connect(pick, &QPushButton::clicked, this, &Tdlz2::pickAccount);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edName"));
    m_name->setMaxLength(30);
    m_columns = new QTableWidget(0, 3, this);
    m_columns->setObjectName(QStringLiteral("DBGrid1"));
    m_columns->setHorizontalHeaderLabels(
        {QStringLiteral("分析方向"), QStringLiteral("栏目"), QStringLiteral("栏目名称")});
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_columns->verticalHeader()->hide();
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->setColumnWidth(Code, 110);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("多栏帐科目：")), 0, 0);
    auto *account = new QHBoxLayout;
    account->addWidget(m_account);
    account->addWidget(pick);
    grid->addLayout(account, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("多栏帐名称：")), 1, 0);
    grid->addWidget(m_name, 1, 1);
    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("btnArrange", QStringLiteral("自动编排"), &Tdlz2::arrange);
    button("btnDelete", QStringLiteral("删除"), &Tdlz2::removeColumn);
    buttons->addStretch();
    button("btnOk", QStringLiteral("确定"), &Tdlz2::save);
    // Cancel rejects directly; PickedCode stays as the caller set it, so Tdlz1 sees no
    // "pz_modified".
    button("btnCancel", QStringLiteral("取消"), &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_columns, 1);
    layout->addLayout(buttons);
    resize(460, 420);

    // FormMode is read here, in the constructor, so the caller must set it beforehand. For 1
    // m_oldName stays empty; for 2 it keeps the name even when loading returns nothing and the
    // fields stay blank.
    if (AppContext.FormMode == 2) {
        m_oldName = AppContext.PickedCode;
        const std::optional<MultiColumnLedger::Definition> definition =
            MultiColumnLedger::load(Tdm1::current().ADOConnection1(), m_oldName);
        if (definition) {
            m_account->setText(definition->account);
            m_name->setText(definition->name);
            for (const MultiColumnLedger::Column &column : definition->columns)
                addColumn(column.code, column.caption, MultiColumnLedger::sideText(column.side));
        }
    }
}

// Appends one row. The side is a combo box with the two side texts; a side text matching neither
// item leaves the first one selected.
void Tdlz2::addColumn(const QString &code, const QString &caption, const QString &side)
{
    const int row = m_columns->rowCount();
    m_columns->insertRow(row);
    auto *sides = new QComboBox(m_columns);
    sides->addItems({QStringLiteral("借"), QStringLiteral("贷")});
    sides->setCurrentText(side);
    m_columns->setCellWidget(row, Side, sides);
    for (const auto &[column, text] :
         {std::pair{int(Code), code}, std::pair{int(Caption), caption}}) {
        auto *item = new QTableWidgetItem(text);
        // Code and caption can't be typed over; only the side can be changed in the table.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_columns->setItem(row, column, item);
    }
}

void Tdlz2::pickAccount()
{
    // Cleared first, so a picker closed without a choice leaves them empty and the current account
    // stays.
    AppContext.PickedCode.clear();
    AppContext.PickedName.clear();
    Tzw_kmzd::Execute(Tzw_kmzd::PickAny, this);
    if (!AppContext.PickedCode.trimmed().isEmpty())
        chooseAccount(AppContext.PickedCode.trimmed(), AppContext.PickedName);
}

void Tdlz2::chooseAccount(const QString &code, const QString &name)
{
    // A code that checkAccount rejects shows its message and leaves both fields as they were.
    if (const Status summary =
            MultiColumnLedger::checkAccount(Tdm1::current().ADOConnection1(), code);
        !summary) {
        ShowInfo(summary.message());
        return;
    }
    m_account->setText(code);
    // A picked account replaces any name typed so far with the account's own name.
    m_name->setText(name);
}

void Tdlz2::arrange()
{
    // Only an empty table is filled, and only for a chosen account, so pressing it twice never
    // doubles the columns; the rows must be deleted to arrange again.
    if (m_columns->rowCount() > 0 || m_account->text().isEmpty())
        return;
    for (const MultiColumnLedger::Column &column :
         MultiColumnLedger::arrange(Tdm1::current().ADOConnection1(), m_account->text()))
        addColumn(column.code, column.caption, MultiColumnLedger::sideText(column.side));
}

void Tdlz2::removeColumn()
{
    const int row = m_columns->currentRow();
    // Nothing happens without a current row or when the confirmation is declined.
    if (row < 0 || !ConfirmNoDefault(QStringLiteral("确实要删除吗?    ")))
        return;
    m_columns->removeRow(row);
}

void Tdlz2::save()
{
    MultiColumnLedger::Definition definition;
    definition.account = m_account->text();
    definition.name = m_name->text();
    for (int row = 0; row < m_columns->rowCount(); ++row) {
        // The static_cast and the item lookups rely on addColumn having given every row a combo
        // box and both items.
        const auto *sides = static_cast<QComboBox *>(m_columns->cellWidget(row, Side));
        definition.columns.append({m_columns->item(row, Code)->text(),
                                   m_columns->item(row, Caption)->text(),
                                   Balances::sideOfText(sides->currentText())});
    }
    // m_oldName is empty for a new definition and holds the loaded name for a change.
    const Status saved =
        MultiColumnLedger::save(Tdm1::current().ADOConnection1(), definition, m_oldName);
    if (!saved) {
        ShowInfo(saved.message());
        // A failed save shows its message and keeps the dialog open with the edits.
        return;
    }
    // This marker is what Tdlz1::change checks to decide whether to reload its list.
    AppContext.PickedCode = QStringLiteral("pz_modified");
    accept();
}
