#pragma once

#include "core/payroll/payrollvoucher.h"

#include <QWidget>

class QTableWidget;

// 制作工资费用分摊凭证: the distribution rules of the payroll voucher, one a row: department,
// formula (a double-click opens the formula editor), debit and credit account (a double-click
// opens the chart as a picker) and the amount of the last voucher. 制作凭证 computes the
// amounts for the current accounting month and hands the lines to the voucher entry screen.
class Tgz_zzpz : public QWidget
{
    Q_OBJECT

public:
    enum Column { Department, Formula, Debit, Credit, Amount };

    explicit Tgz_zzpz(QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QList<PayrollVoucher::Rule> rules() const; // as the grid holds them

    void reload();
    void addRule(); // 增加
    void editCell(int row, int column);
    void save();        // 保存
    void removeRule();  // 删除
    void makeVoucher(); // 制作凭证

    // What opens the voucher entry screen with the lines; tests put their own in.
    std::function<void(const QList<GeneratedLine> &, QWidget *)> openVoucher;

private:
    void appendRow(const PayrollVoucher::Rule &rule);

    QTableWidget *m_grid = nullptr;
};
