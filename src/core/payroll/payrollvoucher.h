#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/payroll/payrollmonth.h"
#include "core/voucher/voucher.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The payroll voucher: the distribution rules (gz_PZitem) each sum a formula over the payroll
// rows of a department (with its sub-departments) and charge the amount to a debit and a
// credit account. The result is a voucher proposal for the voucher screen, whose lines carry
// the "sys_jzgz" marker that keeps a month to one payroll voucher.
namespace PayrollVoucher {

constexpr int InitialRules = 15;
inline const QString Origin = QStringLiteral("sys_jzgz");
inline const QString Summary = QStringLiteral("结转工资费用");

namespace Messages {
inline const QString AlreadyMade = QStringLiteral("工资结转凭证已生成过，如有必要删除后再结转。");
inline const QString NothingToCharge = QStringLiteral("没有要结转的数据，请检查分摊定义是否正确。");
inline const QString MergeQuestion = QStringLiteral("是否需要合并相同的科目?  ");
inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?");
inline const QString RemoveCaption = QStringLiteral("确认信息");
inline const QString LogText = QStringLiteral("进入制作工资凭证");
} // namespace Messages

struct Rule
{
    int id = 0;
    QString bmbm;
    QString exp;
    QString jfkm;
    QString dfkm;
    Money je;

    // A rule counts only with a department, a formula and both accounts.
    bool complete() const;
};

// The rules in `id` order; 15 empty rules are stored first when there is none.
QList<Rule> rules(const QSqlDatabase &db);
// Stores the rules in their order, numbered 1, 2, ...
void saveRules(const QSqlDatabase &db, const QList<Rule> &rules);

struct Proposal
{
    QList<Rule> rules;          // with the amounts computed
    QList<GeneratedLine> lines; // credit line first, then debit line, rule by rule
};

// The voucher lines of the rules' amounts: for each rule with an amount, in order, a credit line
// and a debit line; when merging, an account's first line on a side takes the later amounts of
// that account on that side.
QList<GeneratedLine> linesOf(const QList<Rule> &rules, bool merge);

// The proposal for the payroll month, charged in the voucher period `books`: refused when that
// period already holds a payroll voucher, when a rule's formula fails the check (with its
// message), and when every amount is 0. The computed amounts are stored in the rules.
Result<Proposal> propose(const QSqlDatabase &db, PayrollMonth::Month voucherPeriod,
                         PayrollMonth::Month payrollMonth, bool merge);

} // namespace PayrollVoucher
