#pragma once

#include "core/cashflow/cashflowworksheet.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;

// 查询条件 of the cash-flow worksheet: a year, a range of months (kept from <= to) and whether
// split vouchers are listed too. The first showing of a run proposes the current month; later
// showings keep the conditions last confirmed. 确定 lists the vouchers in the worksheet window
// and closes; a refusal is shown and the window stays. Shown non-modal, on top and centred from
// the menu ("xjllgzdg1"), modally from the worksheet.
class Txjllgzdg1 : public QDialog
{
    Q_OBJECT

public:
    // Lists what the conditions select; false when the list refused them and the window stays.
    using Run = std::function<bool(const CashFlowWorksheet::Conditions &)>;

    explicit Txjllgzdg1(Run run, QWidget *parent = nullptr);

    // The window of the menu entry, created when none is open.
    static Txjllgzdg1 *showOnce(QWidget *parent, Run run);
    // The next window proposes the current month again (a new login).
    static void forgetConditions();

    QSpinBox *yearBox() const { return m_year; }
    QComboBox *fromMonthBox() const { return m_from; }
    QComboBox *toMonthBox() const { return m_to; }
    QCheckBox *includeSplitBox() const { return m_includeSplit; }
    CashFlowWorksheet::Conditions conditions() const;

    void confirm(); // 确定

private:
    Run m_run;
    QSpinBox *m_year = nullptr;
    QComboBox *m_from = nullptr;
    QComboBox *m_to = nullptr;
    QCheckBox *m_includeSplit = nullptr;
};
