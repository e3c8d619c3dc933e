#pragma once

#include "ui/ledger/ledgerlistwindow.h"

// 试算平衡表: every account down to the chosen level with its opening, month, closing and year
// figures under banded headers; odd rows light yellow. 打印预览 prints with "rpt16".
class Tphb : public LedgerListWindow
{
    Q_OBJECT

public:
    explicit Tphb(QWidget *parent = nullptr);

    void setBalance(RowSet rows, const QString &yearText, const QString &monthText);
    void print() override;

protected:
    void layoutColumns() override;
};
