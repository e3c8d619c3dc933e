#pragma once

#include "core/ledger/auxiliaryledger.h"
#include "ui/ledger/ledgerlistwindow.h"

class QComboBox;

// The window of one of the eight department and project ledgers (部门总帐 … 项目科目明细): the
// rows of every department (or project) and flagged account, shown one department, project or
// account at a time through the selector. The detail members open the voucher behind a row
// (显示凭证, a double click); 部门总帐 shades alternate account blocks.
class AuxiliaryLedgerWindow : public LedgerListWindow
{
    Q_OBJECT

public:
    AuxiliaryLedgerWindow(AuxiliaryLedger::Member member, QWidget *parent = nullptr);

    // The open-once names of the member's window and conditions dialog ("bmzz", "bmzz1", ...).
    static QString windowName(AuxiliaryLedger::Member member);
    static QString conditionsName(AuxiliaryLedger::Member member);

    struct Run
    {
        RowSet rows;                           // the whole run, before the selector's filter
        QList<AuxiliaryLedger::Entry> entries; // the selector's departments, projects or accounts
        QString yearText, periodText;
    };
    void setLedger(Run run);

    AuxiliaryLedger::Member member() const { return m_member; }
    QComboBox *selector() const { return m_selector; }
    QLabel *selectedName() const { return m_name; }
    // Shows the rows of the code of that selector entry.
    void select(int entry);
    void print() override;

protected:
    void layoutColumns() override;

private:
    QString filterColumn() const;

    AuxiliaryLedger::Member m_member;
    RowSet m_all;
    QComboBox *m_selector;
    QLabel *m_name;
};
