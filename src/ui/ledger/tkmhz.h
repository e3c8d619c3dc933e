#pragma once

#include "ui/ledger/ledgerlistwindow.h"

// 科目汇总: the debits and credits of a date range per level-1 account, with the count and the
// sums at the foot. 打印预览 prints with "rpt19".
class Tkmhz : public LedgerListWindow
{
    Q_OBJECT

public:
    explicit Tkmhz(QWidget *parent = nullptr);

    // The rows with the header's date range and the voucher-number texts of the conditions.
    void setSummary(RowSet rows, const QString &range, const QString &numberFrom,
                    const QString &numberTo);
    void print() override;

protected:
    void layoutColumns() override;

private:
    QLabel *m_count, *m_debits, *m_credits;
    QString m_numberFrom, m_numberTo;
};
