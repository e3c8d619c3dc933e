#pragma once

#include "core/cashflow/cashflowsplit.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

// 现金流量拆分: the split of the voucher named by AppContext.OpenVoucherYear/Month/No (number 0:
// the opening values) over the leaf cash-flow items, one row each with its stored inflow and
// outflow. Closing it tests the split against the voucher's cash movement (a mismatch is a
// question, No keeps the dialog open) and stores it as a whole with the voucher's flag.
// AppContext.DialogValue is 1 when the split matched, 0 when a mismatch was accepted.
class Txjllcf : public QDialog
{
    Q_OBJECT

public:
    explicit Txjllcf(QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    const VoucherKey &key() const { return m_key; }
    // The working list as the user has it now.
    const QList<CashFlowSplit::Row> &rows() const { return m_rows; }
    // Puts an amount into a row's inflow (column 2) or outflow (column 3) cell as if typed.
    void setAmount(int row, int column, const QString &text);

    void done(int result) override;

private:
    void fill();
    void amountEdited(QTableWidgetItem *item);
    // The close: test, ask, store. False when the dialog stays open.
    bool finish();

    VoucherKey m_key;
    QList<CashFlowSplit::Row> m_rows;
    QTableWidget *m_grid = nullptr;
    bool m_filling = false;
    bool m_finished = false;
};
