#pragma once

#include "core/ledger/multicolumnledger.h"
#include "ui/ledger/ledgerlistwindow.h"

// 多栏帐: the multi-column ledger of one definition, its grid laid out anew on every run (the
// analysis columns of the account's side, its total, those of the other side, its total).
// 显示凭证 (or a double click) opens the voucher of a row; 打印预览 prints with "rpt46".
class Tdlz : public LedgerListWindow
{
    Q_OBJECT

public:
    explicit Tdlz(QWidget *parent = nullptr);

    void setLedger(const MultiColumnLedger::Ledger &ledger, const QString &yearText,
                   const QString &periodText);
    void print() override;

protected:
    void layoutColumns() override;

private:
    QList<MultiColumnLedger::GridColumn> m_layout;
};
