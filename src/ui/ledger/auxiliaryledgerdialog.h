#pragma once

#include "core/ledger/auxiliaryledger.h"

#include <QDialog>

class PeriodFields;
class QCheckBox;

// 条件选择 of one of the eight department and project ledgers: year, months and 包括未记帐.
// Kept between showings, so it keeps the last choice.
class AuxiliaryLedgerDialog : public QDialog
{
    Q_OBJECT

public:
    AuxiliaryLedgerDialog(AuxiliaryLedger::Member member, QWidget *parent = nullptr);

    AuxiliaryLedger::Member member() const { return m_member; }
    PeriodFields *period() const { return m_period; }
    QCheckBox *includeUnposted() const { return m_unposted; }

    // 确定: checks the period, builds the rows of every department (or project) and flagged
    // account and shows them.
    void run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AuxiliaryLedger::Member m_member;
    PeriodFields *m_period;
    QCheckBox *m_unposted;
};
