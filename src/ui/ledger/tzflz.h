#pragma once

#include "ui/ledger/ledgerlistwindow.h"

// 总帐: per account its opening and, month by month, the turnover, the balance and the year so
// far; account blocks shaded alternately. 打印预览 prints with "rpt18".
class Tzflz : public LedgerListWindow
{
    Q_OBJECT

public:
    explicit Tzflz(QWidget *parent = nullptr);

    void setLedger(RowSet rows, const QString &yearText, const QString &periodText);
    void print() override;

protected:
    void layoutColumns() override;
};
