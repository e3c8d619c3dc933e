/*
 * Lists the payroll items in use, leaving out the reserved ones, each with a tick that means
 * shown. It then reads back the unticked items as the set of hidden fields. The constructor ticks
 * every item that is not in the given set, and hidden() walks the rows once the user is done.
 */
#include "ui/payroll/tgz_gzlr2.h"

#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/payroll/payrollitems.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tgz_gzlr2::Tgz_gzlr2(const QSet<int> &hidden, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("gz_gzlr2"));
    setWindowTitle(QStringLiteral("选择要显示的项目"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("显示"), QStringLiteral("项目名称")});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 50);
    QList<PayrollItems::Item> items;
    // A database error is shown and leaves the list empty, so the dialog opens with no rows.
    try {
        items = PayrollItems::inUse(Tdm1::current().ADOConnection1());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    for (const PayrollItems::Item &item : items) {
        if (item.reserved())
            continue;
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto *shown = new QTableWidgetItem;
        // The cell is enabled and checkable but neither editable nor selectable, so a click only
        // toggles the tick.
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        shown->setCheckState(hidden.contains(item.fieldId) ? Qt::Unchecked : Qt::Checked);
        // The item's field number is kept in the tick cell's user data. hidden() reads it from
        // there, not from the name.
        shown->setData(Qt::UserRole, item.fieldId);
        m_grid->setItem(row, 0, shown);
        auto *name = new QTableWidgetItem(item.xmmc);
        name->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(row, 1, name);
    }
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(300, 400);
}

QSet<int> Tgz_gzlr2::hidden() const
{
    QSet<int> fields;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // Any state other than fully checked counts as hidden.
        if (m_grid->item(row, 0)->checkState() != Qt::Checked)
            fields.insert(m_grid->item(row, 0)->data(Qt::UserRole).toInt());
    }
    return fields;
}
