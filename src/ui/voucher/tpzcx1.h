#pragma once

#include "core/voucher/voucherquery.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QDateEdit;
class QLineEdit;
class QSpinBox;

// 选择凭证查询条件: the conditions of the voucher query. The first showing of a run proposes the
// current period's month; later showings keep the conditions last confirmed. 确定 lists what
// they select in the query window (creating it when none is open) and closes; a refusal (an
// amount that is no amount) is shown and the window stays. The date boxes keep from <= to.
// Shown non-modal, on top and centred from the menu ("pzcx1"), modally from the query window.
class Tpzcx1 : public QDialog
{
    Q_OBJECT

public:
    // Lists what the conditions select; false when the list refused them and the window stays.
    using Run = std::function<bool(const VoucherQuery::Conditions &)>;

    // `run`: what 确定 does with the conditions (the query window fills its list).
    explicit Tpzcx1(Run run, QWidget *parent = nullptr);

    // The window of the menu entry, created when none is open.
    static Tpzcx1 *showOnce(QWidget *parent, Run run);
    // The next window proposes the current month again (a new login).
    static void forgetConditions();

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QLineEdit *fromAccount() const { return m_accountFrom; }
    QLineEdit *toAccount() const { return m_accountTo; }
    QLineEdit *summary() const { return m_summary; }
    QLineEdit *fromAmount() const { return m_amountFrom; }
    QLineEdit *toAmount() const { return m_amountTo; }
    QSpinBox *fromNumber() const { return m_numberFrom; }
    QSpinBox *toNumber() const { return m_numberTo; }
    // 0 全部, 1 是, 2 否.
    int reviewedChoice() const;
    int postedChoice() const;
    void setReviewedChoice(int choice);
    void setPostedChoice(int choice);

    void confirm(); // 确定
    // The account picker of a field: the chart of accounts, whatever code it returns.
    void pickAccount(QLineEdit *field);

private:
    void createFields();
    void layOut();
    void fill(const VoucherQuery::Conditions &conditions);
    // The conditions as typed; a refusal names the field to fix.
    Result<VoucherQuery::Conditions> typed(QWidget **field) const;

    Run m_run;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_accountFrom = nullptr;
    QLineEdit *m_accountTo = nullptr;
    QLineEdit *m_summary = nullptr;
    QLineEdit *m_amountFrom = nullptr;
    QLineEdit *m_amountTo = nullptr;
    QButtonGroup *m_reviewed = nullptr;
    QButtonGroup *m_posted = nullptr;
    QSpinBox *m_numberFrom = nullptr;
    QSpinBox *m_numberTo = nullptr;
};
