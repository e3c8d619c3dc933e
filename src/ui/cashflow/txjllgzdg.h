#pragma once

#include "core/cashflow/cashflowworksheet.h"
#include "core/voucher/voucher.h"

#include <QWidget>

class QLabel;
class QTableView;
class QTableWidget;
class RowSetModel;

// 现金流量工作底稿: above, the lines of the vouchers on cash-flow accounts of the months chosen
// (every other voucher shaded, 已拆分 as a check box); below, the split of the current voucher.
// 查询条件 chooses again, 显示 opens the voucher on the voucher entry form, 凭证拆分 opens the
// split dialog on it, 打印 hands the list to the print preview ("rpt24"). Opened once,
// non-modal, on top.
class Txjllgzdg : public QWidget
{
    Q_OBJECT

public:
    static inline const QString PrintFamily = QStringLiteral("rpt24");

    explicit Txjllgzdg(QWidget *parent = nullptr);

    // The window, created and placed by the main window when none is open ("xjllgzdg").
    static Txjllgzdg *showOnce();

    // Lists what the conditions select and goes to the first row. False after a refusal, which
    // was shown.
    bool runQuery(const CashFlowWorksheet::Conditions &conditions);
    const CashFlowWorksheet::Conditions &conditions() const { return m_conditions; }

    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }
    QTableWidget *splitGrid() const { return m_split; }
    QLabel *yearLabel() const { return m_yearLabel; }
    QLabel *monthsLabel() const { return m_monthsLabel; }
    // True for the rows painted in the shading colour: those of every other voucher.
    bool isShaded(int row) const;
    // The voucher of the current row; nothing on an empty list.
    std::optional<VoucherKey> currentVoucher() const;

    void editConditions(); // 查询条件
    void showVoucher();    // 显示
    void splitVoucher();   // 凭证拆分
    void print();          // 打印

private:
    void layColumns();
    void readSplit(); // the lower grid, for the current voucher

    CashFlowWorksheet::Conditions m_conditions;
    RowSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QTableWidget *m_split = nullptr;
    QLabel *m_yearLabel = nullptr;
    QLabel *m_monthsLabel = nullptr;
};
