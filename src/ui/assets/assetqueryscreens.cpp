/*
 * Runs the five fixed-asset queries in two steps. AssetPeriodDialog picks a year and a month, or a
 * month range for the workload query, and AssetQueryWindow shows the result rows. Each query's
 * names, titles, before-start message and print family come from the one table in assetQueryInfo.
 * A window learns its period only through setPeriod, which stores it, sets the panel text and
 * reloads; filter changes and 查询条件 reload over the stored period.
 */
#include "ui/assets/assetqueryscreens.h"

#include "core/assets/assetcard.h"
#include "core/assets/assetdictionaries.h"
#include "core/assets/assetqueries.h"
#include "core/context/appcontext.h"
#include "core/masterdata/departments.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/frame.h"
#include "ui/assets/assetgrid.h"
#include "ui/assets/tgdzc_kp1.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using By = AssetQueries::By;

bool isWorkload(AssetQuery q)
{
    return q == AssetQuery::Workload;
}
bool isDepreciation(AssetQuery q)
{
    return q == AssetQuery::DepreciationByDepartment || q == AssetQuery::DepreciationByCategory;
}
// Only the two by-department queries group by department. Every other query maps to Category,
// Workload included, though the workload path never reads it.
By byOf(AssetQuery q)
{
    return q == AssetQuery::DepreciationByDepartment || q == AssetQuery::AssetsByDepartment
               ? By::Department
               : By::Category;
}

QSpinBox *spin(QWidget *parent, int low, int high, int value)
{
    auto *box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

const AssetQueryInfo &assetQueryInfo(AssetQuery query)
{
    static const QString chooseMonth = QStringLiteral("选择月份");
    // Indexed by the enum's value, so the rows must stay in AssetQuery's enumerator order.
    static const AssetQueryInfo infos[] = {
        {QStringLiteral("gdzc_zjcx1"), chooseMonth, AssetQueries::DepreciationBeforeStart,
         QStringLiteral("gdzc_zjcx"), QStringLiteral("折旧查询（部门）"), QStringLiteral("rpt01")},
        {QStringLiteral("gdzc_zjcx_lb1"), chooseMonth, AssetQueries::DepreciationBeforeStart,
         QStringLiteral("gdzc_zjcx_lb"), QStringLiteral("折旧查询（类别）"),
         QStringLiteral("rpt56")},
        {QStringLiteral("gdzc_zccx_bm1"), chooseMonth, AssetQueries::AssetsByDepartmentBeforeStart,
         QStringLiteral("gdzc_zccx_bm"), QStringLiteral("资产查询（部门）"),
         QStringLiteral("rpt13")},
        {QStringLiteral("gdzc_zccx_lb1"), chooseMonth, AssetQueries::DepreciationBeforeStart,
         QStringLiteral("gdzc_zccx_lb"), QStringLiteral("资产查询（类别）"),
         QStringLiteral("rpt05")},
        {QStringLiteral("gdzc_gzlcx1"), QStringLiteral("条件选择"),
         AssetQueries::WorkloadBeforeStart, QStringLiteral("gdzc_gzlcx"),
         QStringLiteral("累计工作量查询"), AssetQueries::WorkloadTemplate},
    };
    return infos[int(query)];
}

AssetPeriodDialog::AssetPeriodDialog(AssetQuery query, QWidget *parent)
    : QDialog(parent)
    , m_query(query)
{
    const AssetQueryInfo &info = assetQueryInfo(query);
    setObjectName(info.dialogName);
    setWindowTitle(info.dialogTitle);
    m_year = spin(this, 1900, 9999, AppContext.CurYear);
    m_from = spin(this, 1, 12, AppContext.CurMonth);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("年份："), m_year);
    // Only the workload query gets a second month box; for the others m_to stays null, which
    // toMonth relies on.
    if (isWorkload(query)) {
        m_to = spin(this, 1, 12, AppContext.CurMonth);
        form->addRow(QStringLiteral("起始月份："), m_from);
        form->addRow(QStringLiteral("终止月份："), m_to);
        // The range never turns over: moving one end past the other moves the other along.
        connect(m_from, &QSpinBox::valueChanged, this, [this](int v) {
            // Setting the other box fires its handler, whose check then fails, so the pair settles
            // in one step. For example, with to at 5, moving from to 7 sets to to 7.
            if (v > m_to->value())
                m_to->setValue(v);
        });
        connect(m_to, &QSpinBox::valueChanged, this, [this](int v) {
            if (v < m_from->value())
                m_from->setValue(v);
        });
    } else {
        form->addRow(QStringLiteral("月份："), m_from);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelButtons(this, [this] { confirm(); }));
}

int AssetPeriodDialog::year() const
{
    return m_year->value();
}
int AssetPeriodDialog::fromMonth() const
{
    return m_from->value();
}
int AssetPeriodDialog::toMonth() const
{
    // Without a second box the range is the single chosen month, so from and to are equal for the
    // four month queries.
    return m_to ? m_to->value() : m_from->value();
}

void AssetPeriodDialog::confirm()
{
    // Only the first month is checked against the account set's opening year and month. An earlier
    // one keeps the dialog open with the query's message.
    if (monthNumber(year(), fromMonth())
        < monthNumber(AppContext.StartYear, AppContext.StartMonth)) {
        ShowInfo(assetQueryInfo(m_query).beforeStart);
        return;
    }
    accept();
}

AssetQueryWindow::AssetQueryWindow(AssetQuery query, QWidget *parent)
    : QWidget(parent)
    , m_query(query)
{
    const AssetQueryInfo &info = assetQueryInfo(query);
    setObjectName(info.windowName);
    setWindowTitle(info.windowTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    m_panel = new QLabel(this);
    m_model = new RowSetModel(this);
    m_grid = AssetGrid::makeGrid(this, m_model,
                                 {QStringLiteral("gzyz"), QStringLiteral("y_ljzj"),
                                  QStringLiteral("yzje"), QStringLiteral("ljzj"),
                                  QStringLiteral("zcjz"), QStringLiteral("yjcz")});
    // Double-clicking opens the row's card read-only; the code is empty on a total row.
    connect(m_grid, &QTableView::doubleClicked, this,
            [this] { Tgdzc_kp1::showReadOnly(this, AssetGrid::currentCode(m_grid)); });

    auto *top = new QHBoxLayout;
    top->addWidget(m_panel);
    top->addStretch();
    // The workload query gets no filter box, so m_filter stays null for it and reload must not
    // read it on that path.
    if (!isWorkload(query)) {
        m_filter = new QComboBox(this);
        if (byOf(query) == By::Department) {
            // The first entry's data is an empty code, meaning all; each other entry carries its
            // code, which reload passes as the filter.
            m_filter->addItem(QStringLiteral("全部部门"), QString());
            for (const Departments::Department &d : Departments::list(AssetGrid::set()))
                m_filter->addItem(d.bmbm + QLatin1Char('-') + d.bmmc, d.bmbm);
        } else {
            m_filter->addItem(QStringLiteral("全部类别"), QString());
            for (const AssetDictionaries::Entry &e :
                 AssetDictionaries::list(AssetGrid::set(), AssetDictionaries::Kind::Categories))
                m_filter->addItem(e.code + QLatin1Char('-') + e.name, e.code);
        }
        // Connected only after the items are added, so filling the box triggers no loads before a
        // period is set.
        connect(m_filter, &QComboBox::currentIndexChanged, this, &AssetQueryWindow::reload);
        top->addWidget(m_filter);
    }
    const auto button = [this, top](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        top->addWidget(b);
    };
    button(QStringLiteral("查询条件"), &AssetQueryWindow::conditions);
    button(QStringLiteral("打印预览"), &AssetQueryWindow::print);
    button(QStringLiteral("返回"), &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(960, 520);
}

void AssetQueryWindow::setPeriod(int year, int fromMonth, int toMonth)
{
    m_year = year;
    m_from = fromMonth;
    m_to = toMonth;
    if (isWorkload(m_query))
        m_panel->setText(AssetQueries::workloadPanel(year, fromMonth, toMonth));
    else if (isDepreciation(m_query))
        m_panel->setText(AssetQueries::depreciationPanel(year, fromMonth));
    else
        m_panel->setText(AssetQueries::assetsPanel(year, fromMonth));
    reload();
}

void AssetQueryWindow::reload()
{
    const QSqlDatabase db = AssetGrid::set();
    if (isWorkload(m_query)) {
        // Returns before the filter is read, querying the whole from–to month range.
        m_model->setRowSet(AssetQueries::workload(db, m_year, m_from, m_to));
        return;
    }
    const QString filter = m_filter->currentData().toString();
    m_model->setRowSet(isDepreciation(m_query)
                           ? AssetQueries::depreciation(db, m_year, m_from, byOf(m_query), filter)
                           : AssetQueries::assets(db, m_year, m_from, byOf(m_query), filter));
    m_grid->resizeColumnsToContents();
}

void AssetQueryWindow::print()
{
    // The panel's period text goes to printRows as the 日期范围 value.
    printRows(m_model, m_grid, this, assetQueryInfo(m_query).family, 1,
              {{QStringLiteral("日期范围"), m_panel->text()}});
}

void AssetQueryWindow::conditions()
{
    AssetPeriodDialog dialog(m_query, this);
    if (dialog.exec() == QDialog::Accepted)
        setPeriod(dialog.year(), dialog.fromMonth(), dialog.toMonth());
}

void AssetQueryWindow::open(AssetQuery query, QWidget *parent)
{
    AssetPeriodDialog dialog(query, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Frame *frame = Frame::current();
    // Inside a frame the window is looked up by its object name and built only when not already
    // open. Without a frame a new window is made under parent each time.
    QWidget *window = frame ? frame->showOpenOnce(assetQueryInfo(query).windowName,
                                                  [query] { return new AssetQueryWindow(query); })
                            : new AssetQueryWindow(query, parent);
    if (auto *w = qobject_cast<AssetQueryWindow *>(window)) {
        // Changing a window flag hides a visible widget, so show() follows. An already open window
        // also gets the new period and reloads.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        w->setPeriod(dialog.year(), dialog.fromMonth(), dialog.toMonth());
        w->show();
    }
}
