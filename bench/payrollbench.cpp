// The payroll recalculation of a big month, on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG
// for PostgreSQL): 5,000 active employees in four departments and 30 wage items, of which 10
// have formulas, every hand-entered item filled. Prints the time of the first recalculation
// (every row added), of a recalculation of the full month, of copying it into the next month,
// of the payroll sheet and of the voucher proposal.
// Arguments: [employees, default 5000]

#include "testbooks.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/masterdata/departments.h"
#include "core/payroll/payrollitems.h"
#include "core/payroll/payrollmonth.h"
#include "core/payroll/payrolltables.h"
#include "core/payroll/payrollvoucher.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

namespace Items = PayrollItems;

// Every row is first built and filled in this month; June later receives the copy.
const PayrollMonth::Month May{2024, 5};
const QStringList DepartmentCodes = {"01", "02", "03", "04"};

// Prints the label, the string the run returns (a row count, or a failure message) and the elapsed
// time. Milliseconds are turned into seconds.
void timed(const char *what, const std::function<QString()> &run)
{
    QElapsedTimer timer;
    timer.start();
    const QString result = run();
    std::printf("%-46s %10s  %.3f s\n", what, qPrintable(result), timer.elapsed() / 1000.0);
}

void addEmployees(const QSqlDatabase &db, int count)
{
    for (const QString &code : DepartmentCodes)
        (void)Departments::add(db, code, QStringLiteral("部门") + code);
    QList<QVariantList> rows;
    // Employee i goes to DepartmentCodes.at(i % 4), so E00001 falls in "02" and E00004 in "01",
    // and the departments stay equal in size.
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("E%1").arg(i, 5, 10, QChar(u'0')),
                     QStringLiteral("员工%1").arg(i), DepartmentCodes.at(i % 4)});
    // Every employee goes in one transaction and one batch, and zz is set to 1 for each of them.
    Transaction transaction(db);
    Sql::execBatch(
        db, QStringLiteral("insert into gz_YGInfo (ygbh, name, bmbm, zz) values (?,?,?,1)"), rows);
    transaction.commit();
}

// 30 items: 20 hand-entered (14 additions, 6 deductions) and 10 with formulas.
QList<Items::Item> addItems(const QSqlDatabase &db)
{
    // Only the 20 hand-entered items are returned, because fill writes values into their columns
    // and the formula items get no values by hand.
    QList<Items::Item> typed;
    // QChar(u'A' + i) names the items 項目A号 through 项目T号, which is what the formulas below refer
    // to. Indexes below 14 are additions and the rest are deductions.
    for (int i = 0; i < 20; ++i) {
        const Result<Items::Item> item =
            Items::add(db, {QStringLiteral("项目%1号").arg(QChar(u'A' + i)),
                            i < 14 ? Items::Addition : Items::Deduction});
        typed << item.value();
    }
    // Seven addition formulas. 计算五 uses 计算一 and 计算二, so some formula items depend on other formula
    // items.
    const QList<std::pair<const char *, const char *>> formulas = {
        {"计算一", "项目A号*0.05"},
        {"计算二", "项目B号/3*1.5"},
        {"计算三", "(项目A号+项目C号)*0.02"},
        {"计算四", "项目D号*2+10"},
        {"计算五", "计算一+计算二+项目E号*0.5"},
        {"计算六", "(项目F号+项目G号+项目H号)/4"},
        {"计算七", "项目I号*0.125-项目J号*0.01"}};
    for (const auto &[name, formula] : formulas)
        (void)Items::add(
            db, {QString::fromUtf8(name), Items::Addition, true, QString::fromUtf8(formula)});
    // Three deduction formulas, which bring the formula items to ten. Two of them are based on
    // 应发合计 and one on two hand-entered items.
    for (const auto &[name, formula] :
         QList<std::pair<const char *, const char *>>{{"扣一", "应发合计*0.08"},
                                                      {"扣二", "应发合计*0.02+3"},
                                                      {"扣三", "(项目A号+项目B号)*0.07"}})
        (void)Items::add(
            db, {QString::fromUtf8(name), Items::Deduction, true, QString::fromUtf8(formula)});
    return typed;
}

void fill(const QSqlDatabase &db, const QList<Items::Item> &typed)
{
    // Item k gets ((k+11)*37 + employee number*(k*13+7)) % 100000 / 100.0. For example, k=0 and
    // E00002 give (407 + 14) % 100000 = 421, which is 4.21. The values are deterministic and
    // spread across employees.
    QStringList assignments;
    for (int k = 0; k < typed.size(); ++k)
        assignments << QStringLiteral("%1 = ((%2 * 37 + cast(substr(ygbh, 2, 5) as integer) * %3) "
                                      "% 100000) / 100.0")
                           .arg(typed[k].column())
                           .arg(k + 11)
                           .arg(k * 13 + 7);
    // Only the May rows of gz_list are updated, so this must run after the first recalculation has
    // added them.
    Sql::exec(db,
              QStringLiteral("update gz_list set %1 where nian=? and yue=?")
                  .arg(assignments.join(QStringLiteral(", "))),
              {May.year, May.month});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("工资测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-payroll"));
    const QSqlDatabase db = conn->db();
    addEmployees(db, employees);
    const QList<Items::Item> typed = addItems(db);
    std::printf("%s: %d employees, %d items\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", employees,
                int(Items::all(db).size()) - 3);

    // Builds one closure per month for timed. It returns the row count on success or the message
    // on failure.
    const auto recalc = [&db](PayrollMonth::Month month) {
        return [&db, month] {
            const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(db, month);
            return done ? QString::number(done->rows) : done.message();
        };
    };
    // The order matters: an empty recalculation adds the rows, fill gives them values, and then
    // the filled month is recalculated twice.
    timed("first recalculation (every row added)", recalc(May));
    fill(db, typed);
    timed("recalculation of the filled month", recalc(May));
    timed("recalculation again", recalc(May));
    const PayrollMonth::Month june{2024, 6};
    // Run only after May is filled and recalculated, so June is built from the finished month.
    timed("copy into the next month",
          [&] { return QString::number(PayrollMonth::copyPrevious(db, june)); });
    timed("recalculation of the copied month", recalc(june));
    timed("payroll sheet",
          [&] { return QString::number(PayrollTables::sheet(db, May).rowCount()); });
    timed("summary", [&] { return QString::number(PayrollTables::summary(db, May).rowCount()); });
    QList<PayrollVoucher::Rule> rules;
    // One rule per department, each naming Items::GrossName with the codes 5602001 and 2211001.
    // The rules are saved before the proposal, which reads them.
    for (const QString &code : DepartmentCodes)
        rules.append(
            {0, code, Items::GrossName, QStringLiteral("5602001"), QStringLiteral("2211001"), {}});
    PayrollVoucher::saveRules(db, rules);
    timed("voucher proposal", [&] {
        // The proposal is timed for May to May with the flag set; it reports the number of
        // proposed lines or the failure message.
        const Result<PayrollVoucher::Proposal> proposal =
            PayrollVoucher::propose(db, May, May, true);
        return proposal ? QString::number(proposal->lines.size()) : proposal.message();
    });
    return 0;
}
