/*
 * The editor of the payroll distribution rules: appendRow turns a PayrollVoucher rule into a grid
 * row, rules reads the grid back, and save writes it and then reloads from the books. Each row has
 * a department combo as a cell widget, a read-only formula and amount and editable account cells.
 * Formula and account choices go through AppContext.PickedCode and DialogValue with Tgz_xmdy2 and
 * Tzw_kmzd. Deleting a row saves at once; making a voucher saves, computes the current month,
 * reloads to show the stored amounts, asks whether to merge and passes the lines to openVoucher.
 */
#include "ui/payroll/tgz_zzpz.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/departments.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/payroll/tgz_xmdy2.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Rules = PayrollVoucher;

namespace {

QSqlDatabase books()
{
    return Tdm1::current().ADOConnection1();
}

QTableWidgetItem *readOnly(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

Tgz_zzpz::Tgz_zzpz(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gz_zzpz"));
    setWindowTitle(QStringLiteral("制作工资费用分摊凭证"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The default hook opens the voucher entry screen modally in adding mode with the lines
    // prefilled.
    openVoucher = [](const QList<GeneratedLine> &lines, QWidget *owner) {
        AppContext.FormMode = 1;
        Tzw_kjpz form(owner);
        form.prefill(lines);
        form.exec();
    };
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("部门"), QStringLiteral("分摊公式"),
                                       QStringLiteral("借方科目"), QStringLiteral("贷方科目"),
                                       QStringLiteral("分摊金额")});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setColumnWidth(Department, 140);
    m_grid->setColumnWidth(Formula, 260);
    m_grid->setColumnWidth(Debit, 110);
    m_grid->setColumnWidth(Credit, 110);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double-click opens a picker for the formula or account columns; the account cells can also
    // be typed into.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tgz_zzpz::editCell);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("增加"), [this] { addRule(); });
    buttons->addStretch();
    button(QStringLiteral("制作凭证"), [this] { makeVoucher(); });
    button(QStringLiteral("删除"), [this] { removeRule(); });
    button(QStringLiteral("保存"), [this] { save(); });
    button(QStringLiteral("取消"), [this] { close(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(760, 480);
    reload();
}

void Tgz_zzpz::appendRow(const Rules::Rule &rule)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    // Each row gets its own combo and reads the department list anew; its first item has an empty
    // code for no department.
    auto *department = new QComboBox(m_grid);
    department->addItem(QString(), QString());
    try {
        for (const Departments::Department &d : Departments::list(books()))
            department->addItem(d.bmbm + u' ' + d.bmmc, d.bmbm);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // An empty or unknown department code selects that empty first item.
    department->setCurrentIndex(qMax(0, department->findData(rule.bmbm)));
    m_grid->setCellWidget(row, Department, department);
    m_grid->setItem(row, Formula, readOnly(rule.exp));
    m_grid->setItem(row, Debit, new QTableWidgetItem(rule.jfkm));
    m_grid->setItem(row, Credit, new QTableWidgetItem(rule.dfkm));
    // A zero amount shows as "0", any other in toFixed's form.
    auto *amount = readOnly(rule.je.isZero() ? QStringLiteral("0") : rule.je.toFixed());
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->setItem(row, Amount, amount);
}

void Tgz_zzpz::reload()
{
    // Removing the rows also removes their department combos.
    m_grid->setRowCount(0);
    try {
        for (const Rules::Rule &rule : Rules::rules(books()))
            appendRow(rule);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
}

QList<Rules::Rule> Tgz_zzpz::rules() const
{
    QList<Rules::Rule> rules;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // The cast relies on appendRow having put a combo in every row.
        const auto *department = static_cast<QComboBox *>(m_grid->cellWidget(row, Department));
        const QString amount = m_grid->item(row, Amount)->text();
        rules.append(
            {row + 1, department->currentData().toString(), m_grid->item(row, Formula)->text(),
             m_grid->item(row, Debit)->text().trimmed(),
             m_grid->item(row, Credit)->text().trimmed(), Money::parse(amount).value_or(Money())});
    }
    return rules;
}

void Tgz_zzpz::addRule()
{
    appendRow({});
    // The new row's formula cell is made current, ready for a double-click.
    m_grid->setCurrentCell(m_grid->rowCount() - 1, Formula);
}

void Tgz_zzpz::editCell(int row, int column)
{
    if (column == Formula) {
        // The current formula goes to the editor through PickedCode; DialogValue 1 after exec
        // means 确定 was pressed.
        AppContext.PickedCode = m_grid->item(row, Formula)->text();
        AppContext.DialogValue = 0;
        Tgz_xmdy2 editor(this);
        editor.exec();
        if (AppContext.DialogValue == 1)
            m_grid->item(row, Formula)->setText(AppContext.PickedCode);
    } else if (column == Debit || column == Credit) {
        // Cleared first, so a picker closed without a choice leaves the cell as it was.
        AppContext.PickedCode.clear();
        Tzw_kmzd::Execute(3, this);
        if (!AppContext.PickedCode.isEmpty())
            m_grid->item(row, column)->setText(AppContext.PickedCode);
    }
}

void Tgz_zzpz::save()
{
    try {
        Rules::saveRules(books(), rules());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // The reload also runs after a DbError, so the grid then shows what the books hold and unsaved
    // edits are gone.
    reload();
}

void Tgz_zzpz::removeRule()
{
    const int row = m_grid->currentRow();
    if (row < 0 || m_grid->rowCount() == 0)
        return;
    if (!ConfirmWarning(Rules::Messages::RemoveQuestion, Rules::Messages::RemoveCaption))
        return;
    m_grid->removeRow(row);
    // Saving here also writes any other edits pending in the grid.
    save();
}

void Tgz_zzpz::makeVoucher()
{
    // Saved first so the proposal uses the rules as shown; the current accounting month is both
    // start and end of the period.
    save();
    const PayrollMonth::Month period{AppContext.CurYear, AppContext.CurMonth};
    // Starts as a refusal so the result holds a value before the try assigns it.
    Result<Rules::Proposal> proposal = Refusal{QString()};
    try {
        proposal = Rules::propose(books(), period, period, false);
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    // Runs whether or not the proposal was refused.
    reload(); // the amounts computed are stored in the rules
    if (!proposal) {
        ShowInfo(proposal.message());
        return;
    }
    const bool merge = ConfirmYesDefault(Rules::Messages::MergeQuestion);
    if (openVoucher)
        openVoucher(Rules::linesOf(proposal->rules, merge), parentWidget());
}
