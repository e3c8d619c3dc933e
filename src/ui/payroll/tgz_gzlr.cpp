/*
 * Entry grid for one month's payroll amounts, one row per employee. Three fixed columns are
 * followed by one column per payroll item that the filter does not hide. openMonth sets the month,
 * offers to copy the previous month into an empty one, and reloads. reload rebuilds the grid and
 * records each column's item field id in m_fields. store writes each edited cell at once and then
 * rewrites the cell from the database. m_loading marks the grid's own changes, so store ignores
 * them.
 */
#include "ui/payroll/tgz_gzlr.h"

#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/departments.h"
#include "core/payroll/payrolltables.h"
#include "ui/payroll/tgz_gzlr2.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Items = PayrollItems;

namespace {

// Background of the cells that cannot be edited.
const QColor Tint(0xf0, 0xf0, 0xe0);

QSqlDatabase books()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

Tgz_gzlr::Tgz_gzlr(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gz_gzlr"));
    setWindowTitle(QStringLiteral("工资录入"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_panel = new QLabel(this);
    m_departments = new QComboBox(this);
    // The first entry carries an empty code, which reload passes to entryRows.
    m_departments->addItem(PayrollTables::AllDepartments, QString());
    try {
        for (const Departments::Department &d : Departments::list(books()))
            m_departments->addItem(d.bmbm + u'-' + d.bmmc, d.bmbm);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Choosing another department rebuilds the grid for that department's rows.
    connect(m_departments, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    m_grid = new QTableWidget(this);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(m_grid, &QTableWidget::itemChanged, this, &Tgz_gzlr::store);

    auto *top = new QHBoxLayout;
    top->addWidget(m_panel);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("部门："), this));
    top->addWidget(m_departments);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("删除"), [this] { removeRow(); });
    button(QStringLiteral("项目过滤"), [this] { filterItems(); });
    button(QStringLiteral("重新计算"), [this] { recalculate(); });
    button(QStringLiteral("返回"), [this] { close(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 560);
}

void Tgz_gzlr::openMonth(PayrollMonth::Month month)
{
    m_month = month;
    m_panel->setText(PayrollTables::monthText(month));
    try {
        const QSqlDatabase db = books();
        // The copy is offered only when this month has no rows and the previous month has some.
        // Declining leaves the month empty.
        if (PayrollMonth::rowCount(db, month) == 0
            && PayrollMonth::rowCount(db, PayrollMonth::previous(month)) > 0
            && ConfirmYesDefault(PayrollMonth::Messages::CopyQuestion))
            PayrollMonth::copyPrevious(db, month);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Signals are blocked so that resetting to the first entry does not reload once here and again
    // below.
    m_departments->blockSignals(true);
    m_departments->setCurrentIndex(0);
    m_departments->blockSignals(false);
    reload();
}

int Tgz_gzlr::fieldOf(int column) const
{
    // Columns out of range map to 0, as do the three fixed columns.
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : 0;
}

void Tgz_gzlr::reload()
{
    RowSet rows;
    QList<Items::Item> items;
    try {
        rows = PayrollTables::entryRows(books(), m_month, m_departments->currentData().toString());
        items = PayrollTables::itemColumns(books());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Set while cells are created, because setItem emits itemChanged and store would otherwise
    // write every cell back.
    m_loading = true;
    m_grid->clear();
    m_fields.clear();
    QStringList captions;
    QList<int> sourceColumns;
    // The fixed columns come from ygbh, name and bmmc. Column 0 supplies the employee that store
    // and removeRow send to PayrollMonth.
    for (const char *name : {"ygbh", "name", "bmmc"}) {
        sourceColumns << rows.column(QString::fromLatin1(name));
        captions << rows.columns().value(sourceColumns.last()).caption;
        m_fields << 0;
    }
    QList<bool> editable = {false, false, false};
    for (const Items::Item &item : items) {
        // Reserved items are always shown, and the filter hides only the others. Reserved and
        // computed items are shown but read-only.
        if (!item.reserved() && m_hidden.contains(item.fieldId))
            continue;
        sourceColumns << rows.column(item.column());
        captions << item.xmmc;
        m_fields << item.fieldId;
        editable << (!item.reserved() && !item.computed());
    }
    m_grid->setColumnCount(int(captions.size()));
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setRowCount(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < captions.size(); ++column) {
            auto *cell = new QTableWidgetItem(rows.value(row, sourceColumns.at(column)).toString());
            if (!editable.at(column)) {
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
                cell->setBackground(Tint);
            }
            // Columns from 3 onwards hold item amounts and are right-aligned.
            if (column >= 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, column, cell);
        }
    }
    m_grid->setColumnWidth(0, 60);
    for (int column = 1; column < captions.size(); ++column)
        m_grid->setColumnWidth(column, column < 3 ? 80 : 75);
    m_loading = false;
}

void Tgz_gzlr::store(QTableWidgetItem *cell)
{
    if (m_loading)
        return;
    const int field = fieldOf(cell->column());
    const QString employee = m_grid->item(cell->row(), 0)->text();
    const QString typed = cell->text().trimmed();
    // An empty cell stores a default Money. Otherwise the parse must succeed; on failure nothing
    // is written and the message says whether the value is out of range or malformed.
    const std::optional<Money> amount = typed.isEmpty() ? Money() : Money::parse(typed);
    try {
        if (!amount)
            ShowInfo(Money::isOutOfRange(typed) ? Money::outOfRangeMessage()
                                                : QStringLiteral("金额格式不正确：%1").arg(typed));
        else if (const Status stored =
                     PayrollMonth::setAmount(books(), m_month, employee, field, *amount);
                 !stored)
            ShowInfo(stored.message());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // The cell shows what is stored: the amount with two decimals, or the old value.
    const int row = cell->row();
    const int column = cell->column();
    // The call is queued, so the text is replaced after the current itemChanged emission has
    // finished rather than during it.
    QMetaObject::invokeMethod(
        this,
        [this, row, column, field, employee] {
            Money stored;
            try {
                // If the read fails, the cell shows a default Money.
                stored = PayrollMonth::amount(books(), m_month, employee, field);
            } catch (const DbError &error) {
                ShowInfo(error.message());
            }
            // This guards the rewrite so that it does not come back into store as another edit.
            m_loading = true;
            // The grid may have been rebuilt in the meantime, so the cell is looked up again by
            // position and skipped if it is gone.
            if (QTableWidgetItem *shown = m_grid->item(row, column))
                shown->setText(stored.toFixed());
            m_loading = false;
        },
        Qt::QueuedConnection);
}

void Tgz_gzlr::removeRow()
{
    const int row = m_grid->currentRow();
    if (row < 0 || m_grid->rowCount() == 0)
        return;
    // The employee in column 0 of the current row is removed only after the question is confirmed.
    if (!ConfirmNoDefault(PayrollMonth::Messages::RemoveQuestion))
        return;
    try {
        PayrollMonth::removeRow(books(), m_month, m_grid->item(row, 0)->text());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload();
}

void Tgz_gzlr::filterItems()
{
    Tgz_gzlr2 dialog(m_hidden, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The hidden set is kept across months for as long as this window lives.
        m_hidden = dialog.hidden();
        reload();
    }
}

void Tgz_gzlr::recalculate()
{
    if (!ConfirmYesDefault(PayrollMonth::Messages::RecalcQuestion))
        return;
    // The department choice returns to the first entry without a signal, so the single reload
    // below shows the grid for that entry.
    m_departments->blockSignals(true);
    m_departments->setCurrentIndex(0);
    m_departments->blockSignals(false);
    try {
        const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(books(), m_month);
        if (!done)
            ShowInfo(done.message());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload();
}
