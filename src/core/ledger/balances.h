#pragma once

#include "core/db/money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>

// What an account held and turned over: the figures every ledger, the trial balance, the
// carry-forward, the closing and the statement formulas read.
//
// Two sources stay apart. The yearly rows of `account_ye` hold the posted amounts only, already
// added into every ancestor account by posting: account balances and turnover come from there.
// Department, project and carry-forward figures come from the voucher lines of `account`, posted
// or not as the caller asks, because `account_ye` knows no departments, projects or origins.
//
// A balance is signed in the account's own direction: opening + debits − credits for a debit
// account, opening − debits + credits for a credit account; positive lies on its own side.
// Every sum is exact (Money); nothing here keeps state between calls.
namespace Balances {

enum class Side { Debit, Credit };
// "借" is debit; any other text is credit.
Side sideOfText(const QString &text);
// `iteminfo.jhd`: 1 is debit, anything else credit.
Side sideOfJhd(int jhd);
// The direction of an account of the chart; debit for a code the chart does not hold.
Side sideOfAccount(const QSqlDatabase &db, const QString &code); // throws DbError

QDate MonthFirstDay(int year, int month);
QDate MonthLastDay(int year, int month);

// One account's row of `account_ye` for a year.
struct YearRow
{
    QString code;
    Money ncye, ljjf, ljdf;       // the year's opening and what accumulated before the books began
    Money wbncye, wbljjf, wbljdf; // the same in foreign currency
    std::array<Money, 12> jf{}, df{}, wbjf{}, wbdf{}; // posted turnover of months 1..12

    // Sums of months from..to, both inclusive; an empty span (from > to) sums to zero.
    Money debits(int from, int to) const;
    Money credits(int from, int to) const;
    Money foreignDebits(int from, int to) const;
    Money foreignCredits(int from, int to) const;
    // The balance after month `month` (0: before any month), the accumulation before the books
    // began included.
    Money balanceAfter(int month, Side side) const;
};

// An account at the start of a month: its balance and the turnover before the month, the
// accumulation before the books began included.
struct Opening
{
    bool found = false; // false when the account has no row for the year: every amount is zero
    Money balance, foreignBalance;
    Money debitsBefore, foreignDebitsBefore;
    Money creditsBefore, foreignCreditsBefore;
};
Opening openingOf(const YearRow &row, int month, Side side);

// The account's row for the year, or nothing.
std::optional<YearRow> readYearRow(const QSqlDatabase &db, int year,
                                   const QString &code); // throws DbError

Opening ReadAccountOpening(const QSqlDatabase &db, int year, int month, const QString &code,
                           Side side); // throws DbError

// The year's rows read once, for a caller that handles many accounts of one year (a ledger, the
// trial balance): the batch form of ReadAccountOpening reads no database.
class YearBalances
{
public:
    YearBalances(const QSqlDatabase &db, int year); // throws DbError

    int year() const { return m_year; }
    const QList<YearRow> &rows() const { return m_rows; } // in code order
    const YearRow *row(const QString &code) const;        // nullptr when the code has no row
    Opening ReadAccountOpening(int month, const QString &code, Side side) const;

private:
    int m_year;
    QList<YearRow> m_rows;
    QHash<QString, qsizetype> m_index;
};

// Every account's local-currency figures of one month, summed by the server: all the trial
// balance reads, without the other months' columns or the foreign currency.
struct MonthRow
{
    QString code;
    Money ncye;
    Money debitsBefore, creditsBefore; // before the month, the accumulation before the books began
                                       // included
    Money debits, credits;             // of the month

    Money openingBalance(Side side) const;
};
// In code order, as the program compares codes.
QList<MonthRow> readMonthRows(const QSqlDatabase &db, int year, int month); // throws DbError

struct PriorSums
{
    bool found = false;
    Money debits, credits;
};
// The posted debits and credits before month `month`, the accumulation before the books began
// included.
PriorSums ReadAccountPriorSums(const QSqlDatabase &db, int year, int month,
                               const QString &code); // throws DbError

// Sums of the voucher lines of an account subtree within a department subtree or one project.
struct LineSums
{
    bool found = false; // false when no line matched: both sums are zero
    Money debits, credits;
};

// The year's opening of the account subtree `code` within the department subtree `dept` (a
// department includes its sub-departments).
Money ReadDeptOpening(const QSqlDatabase &db, const QString &code, const QString &dept,
                      int year); // throws DbError
// Lines of months fromMonth..toMonth with jzbz >= jzbzMin (0: every line, 1: posted lines).
// The last month comes before the first, as every caller writes it.
LineSums ReadDeptSums(const QSqlDatabase &db, const QString &code, const QString &dept, int year,
                      int jzbzMin, int toMonth, int fromMonth); // throws DbError
// As the department routines, with the project matched exactly (projects have no sub-projects).
Money ReadProjectOpening(const QSqlDatabase &db, const QString &code, const QString &project,
                         int year); // throws DbError
LineSums ReadProjectSums(const QSqlDatabase &db, const QString &code, const QString &project,
                         int year, int jzbzMin, int toMonth, int fromMonth); // throws DbError

// The figures AccountFigure answers, by the keywords of the statement formulas.
enum class FigureKind {
    YearOpening,          // 年初余额
    Opening,              // 期初余额
    Closing,              // 期末余额
    PeriodDebits,         // 本期借方累计
    PeriodCredits,        // 本期贷方累计
    YearDebits,           // 本年借方累计
    YearCredits,          // 本年贷方累计
    PeriodCarryForward,   // 本期损益结转
    YearCarryForward,     // 本年损益结转
    SubYearOpeningDebit,  // 下级科目年初借方余额
    SubYearOpeningCredit, // 下级科目年初贷方余额
    SubOpeningDebit,      // 下级科目期初借方余额
    SubOpeningCredit,     // 下级科目期初贷方余额
    SubClosingDebit,      // 下级科目期末借方余额
    SubClosingCredit,     // 下级科目期末贷方余额
};
std::optional<FigureKind> figureKindOf(const QString &keyword);
QString keywordOf(FigureKind kind);

// One figure of the account `code` in `year` over months fromMonth..toMonth. An unknown keyword
// gives zero, as does a code without a row for the year.
Money AccountFigure(const QSqlDatabase &db, const QString &code, int year, int fromMonth,
                    const QString &kind, int toMonth); // throws DbError
Money AccountFigure(const QSqlDatabase &db, const QString &code, int year, int fromMonth,
                    FigureKind kind, int toMonth); // throws DbError

} // namespace Balances
