#pragma once

#include "ui/ledger/detailledgerwindow.h"

// 日记帐: the journal of one cash or bank account; 打印预览 prints it with "rpt62".
class Trjz : public DetailLedgerWindow
{
    Q_OBJECT

public:
    explicit Trjz(QWidget *parent = nullptr);

    void setJournal(Run run);
    void print() override;

protected:
    void showConditions() override;
};
