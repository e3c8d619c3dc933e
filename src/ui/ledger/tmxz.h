#pragma once

#include "ui/ledger/detailledgerwindow.h"

class QComboBox;

// 三栏明细帐: the detail ledgers of a range of accounts, one account at a time through the
// account selector. 打印预览 prints the selected account's rows ("rpt08"), 打印全部 those of
// every account ("rpt04").
class Tmxz : public DetailLedgerWindow
{
    Q_OBJECT

public:
    explicit Tmxz(QWidget *parent = nullptr);

    void setLedger(const QList<DetailLedger::Account> &accounts, Run run);

    QComboBox *accountSelector() const { return m_selector; }
    // Shows the rows of the account of that selector entry.
    void selectAccount(int entry);

    void print() override;
    void printAll(); // 打印全部

protected:
    void showConditions() override;

private:
    QComboBox *m_selector;
};
