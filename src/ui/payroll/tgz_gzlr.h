#pragma once

#include "core/payroll/payrollmonth.h"

#include <QSet>
#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

// 工资录入: the rows of a payroll month, one per employee in code order, under a department
// filter. The hand-entered items are typed into the grid and stored as each cell is left (an
// emptied cell is 0); the computed items and the totals are tinted and read-only. 删除 removes
// a row, 项目过滤 hides items, 重新计算 brings the month in line and computes it.
class Tgz_gzlr : public QWidget
{
    Q_OBJECT

public:
    explicit Tgz_gzlr(QWidget *parent = nullptr);

    // Shows the month; an empty one may start as a copy of the month before.
    void openMonth(PayrollMonth::Month month);
    PayrollMonth::Month month() const { return m_month; }

    QLabel *panel() const { return m_panel; }
    QComboBox *departments() const { return m_departments; }
    QTableWidget *grid() const { return m_grid; }
    // The gz_list column shown in a grid column; 0 for the employee's columns.
    int fieldOf(int column) const;

    void reload();
    void removeRow();   // 删除
    void filterItems(); // 项目过滤
    void recalculate(); // 重新计算

private:
    void store(QTableWidgetItem *cell);

    PayrollMonth::Month m_month;
    QSet<int> m_hidden; // fields the item filter hides, for this window only
    QList<int> m_fields;
    bool m_loading = false;
    QLabel *m_panel = nullptr;
    QComboBox *m_departments = nullptr;
    QTableWidget *m_grid = nullptr;
};
