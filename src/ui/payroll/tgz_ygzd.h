#pragma once

#include "core/payroll/employees.h"

#include <QWidget>

class QTableView;
class RowSetModel;

// 员工字典: the employee register, active employees first. A click on a column header sorts by
// that column (again: the other way round); with Shift held the column is added as a further
// key. 增加, 修改 (or a double-click), 删除, 打印预览 ("rpt58") and 返回.
class Tgz_ygzd : public QWidget
{
    Q_OBJECT

public:
    static inline const QString PrintFamily = QStringLiteral("rpt58");

    explicit Tgz_ygzd(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }
    const QList<Employees::SortKey> &order() const { return m_order; }

    void reload(const QString &select = QString());
    void sortBy(int column, bool addKey); // a header click, with Shift: addKey
    void add();
    void edit();
    void remove();
    void print();

private:
    QString currentCode() const;

    QList<Employees::SortKey> m_order;
    QTableView *m_grid = nullptr;
    RowSetModel *m_model = nullptr;
};
