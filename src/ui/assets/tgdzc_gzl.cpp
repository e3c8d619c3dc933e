/*
 * Shows the workload rows that AssetWorkload::prepare returns for the current month, in a table
 * where only the last column can be edited. The edited rows go back to AssetWorkload::save. m_rows
 * keeps the prepared rows in table order, so grid row r is m_rows[r]. confirm copies them and
 * replaces only gzl.
 */
#include "ui/assets/tgdzc_gzl.h"

#include "core/context/appcontext.h"
#include "ui/assets/assetgrid.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The 本月工作量 column, the only editable one; load and confirm must agree on it.
constexpr int WorkloadColumn = 4;

QTableWidgetItem *readOnly(const QString &text, bool number = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

Tgdzc_gzl::Tgdzc_gzl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gdzc_gzl"));
    setWindowTitle(QStringLiteral("工作量录入"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("固资编号"), QStringLiteral("固资名称"), QStringLiteral("预计工作量"),
         QStringLiteral("期初累计工作量"), QStringLiteral("本月工作量")});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &Tgdzc_gzl::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(640, 400);
    load();
}

void Tgdzc_gzl::load()
{
    const Result<QList<AssetWorkload::Row>> rows =
        AssetWorkload::prepare(AssetGrid::set(), AppContext.CurYear, AppContext.CurMonth);
    // A failed prepare leaves an empty table, with no message.
    m_rows = rows ? rows.value() : QList<AssetWorkload::Row>();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const AssetWorkload::Row &row = m_rows.at(r);
        m_grid->setItem(r, 0, readOnly(row.gzbh));
        m_grid->setItem(r, 1, readOnly(row.gzmc));
        m_grid->setItem(r, 2, readOnly(QString::number(row.yjyf), true));
        m_grid->setItem(r, 3, readOnly(QString::number(row.qcgzl), true));
        auto *entered = new QTableWidgetItem(QString::number(row.gzl));
        entered->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, WorkloadColumn, entered);
    }
    m_grid->resizeColumnsToContents();
}

void Tgdzc_gzl::confirm()
{
    // With no rows there is nothing to save, so 确定 just closes.
    if (m_rows.isEmpty()) {
        close();
        return;
    }
    // Grid row r maps to m_rows[r] because load filled both in the same order and nothing adds or
    // removes rows.
    QList<AssetWorkload::Row> entered = m_rows;
    for (int r = 0; r < entered.size(); ++r)
        entered[r].gzl = m_grid->item(r, WorkloadColumn)->text().trimmed().toInt();
    const Status saved =
        AssetWorkload::save(AssetGrid::set(), AppContext.CurYear, AppContext.CurMonth, entered);
    // On a failed save the window stays open with the entered values, so they can be corrected.
    if (!saved) {
        ShowInfo(saved.message());
        return;
    }
    close();
}
