/*
 * Shows one of three read-only payroll views of a month, chosen by Kind. The rows come from
 * PayrollTables, are placed in a RowSetModel and are shown in a grid that cannot be edited.
 * showMonth sets the month and resets the department filter, and reload then fetches the rows for
 * the kind. print places its settings in AppContext and hands the model and grid to the print
 * preview. The summary has no department box, so each use of m_departments tests it for null.
 */
#include "ui/payroll/tgz_gzt.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/departments.h"
#include "core/payroll/payrolltables.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tprintform.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QSqlDatabase books()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

QString Tgz_gzt::windowName(Kind kind)
{
    switch (kind) {
    case Kind::Payslips:
        return QStringLiteral("gzt");
    case Kind::Sheet:
        return QStringLiteral("gzffb");
    case Kind::Summary:
        // Summary breaks out of the switch and gets the summary name. Any other value does the
        // same.
        break;
    }
    return QStringLiteral("gzhzb");
}

QString Tgz_gzt::printFamily(Kind kind)
{
    switch (kind) {
    case Kind::Payslips:
        return QStringLiteral("rpt03");
    case Kind::Sheet:
        return QStringLiteral("rpt12");
    case Kind::Summary:
        break;
    }
    return QStringLiteral("rpt59");
}

QString Tgz_gzt::beforeStartMessage(Kind kind)
{
    return kind == Kind::Payslips ? QStringLiteral("不可以小于开帐日期")
                                  : QStringLiteral("注意不能小于开帐日期");
}

Tgz_gzt::Tgz_gzt(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(windowName(kind));
    setWindowTitle(kind == Kind::Payslips ? QStringLiteral("打印工资条")
                   : kind == Kind::Sheet  ? QStringLiteral("打印工资表")
                                          : QStringLiteral("工资汇总表"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_panel = new QLabel(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_panel);
    top->addStretch();
    if (kind != Kind::Summary) {
        m_departments = new QComboBox(this);
        // The first entry stands for all departments. Its data is a null string, and reload passes
        // that to the queries.
        m_departments->addItem(PayrollTables::AllDepartments, QString());
        try {
            for (const Departments::Department &d : Departments::list(books()))
                m_departments->addItem(d.bmbm + u'-' + d.bmmc, d.bmbm);
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
        connect(m_departments, &QComboBox::currentIndexChanged, this, [this] { reload(); });
        top->addWidget(new QLabel(QStringLiteral("部门："), this));
        top->addWidget(m_departments);
    }
    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Buttons made here never become the default, so Enter does not press them.
    const auto button = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    if (kind == Kind::Summary)
        button(QStringLiteral("删除"), [this] { removeLine(); });
    button(QStringLiteral("打印预览"), [this] { print(); });
    button(QStringLiteral("返回"), [this] { close(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 560);
}

void Tgz_gzt::showMonth(PayrollMonth::Month month)
{
    m_month = month;
    m_panel->setText(PayrollTables::monthText(month));
    if (m_departments) {
        // Signals are blocked while the filter goes back to the first entry. Without this the
        // month would load twice; with it, only the reload below runs.
        m_departments->blockSignals(true);
        m_departments->setCurrentIndex(0);
        m_departments->blockSignals(false);
    }
    reload();
}

void Tgz_gzt::reload()
{
    const QString department = m_departments ? m_departments->currentData().toString() : QString();
    RowSet rows;
    try {
        rows = m_kind == Kind::Payslips ? PayrollTables::payslips(books(), m_month, department)
               : m_kind == Kind::Sheet  ? PayrollTables::sheet(books(), m_month, department)
                                        : PayrollTables::summary(books(), m_month);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // After a database error the row set stays empty, so the grid is cleared.
    m_model->setRowSet(rows);
    QStringList amounts;
    for (const RowSet::Column &column : rows.columns()) {
        // Columns whose names start with "je" are the amount columns passed to formatColumns.
        if (column.name.startsWith(QLatin1String("je")))
            amounts << column.name;
    }
    formatColumns(m_grid, amounts, -1);
    // The summary has one leading column and the other views have three. Leading widths are 80,
    // 50, 80, and every column after them is 75.
    const int leading = m_kind == Kind::Summary ? 1 : 3;
    for (int column = 0; column < rows.columnCount(); ++column)
        m_grid->setColumnWidth(column, column >= leading ? 75 : column == 1 ? 50 : 80);
}

void Tgz_gzt::removeLine()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0 || !ConfirmNoDefault(QStringLiteral("确实要删除吗?   ")))
        return;
    // The rows are copied without the current one and set back. Only the view changes; nothing is
    // written to the books.
    RowSet rows = m_model->rowSet();
    RowSet kept(rows.columns());
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (r != row)
            kept.appendRow(rows.row(r));
    }
    m_model->setRowSet(kept);
}

void Tgz_gzt::print()
{
    // An empty view opens no preview.
    if (m_model->rowCount() == 0)
        return;
    // The template family, print kind, period caption and month text are placed in AppContext
    // before the preview opens.
    AppContext.PrintTemplate = printFamily(m_kind);
    AppContext.PrintKind = 1;
    AppContext.PrintText6 = QStringLiteral("期间");
    AppContext.PrintText1 = m_panel->text();
    Tprintform::Execute(m_model, m_grid, this);
}
