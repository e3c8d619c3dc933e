/*
 * Checks the department and project auxiliary ledgers against small hand-built books. The
 * fixture's helpers write account flags, dictionaries and year openings straight into the tables
 * with SQL, line() adds voucher lines, and buildSummary, buildDetail and rowsOf are then read
 * back. Summary rows render as one text each, "unit account month: opening debit/credit closing
 * direction", and detail rows likewise, so one list comparison checks whole blocks. The last test
 * builds a seeded random book and cross-checks both builders against the Balances routines, which
 * compute each block's figures a second way.
 */
#include "ledgerbooks.h"

#include "core/ledger/auxiliaryledger.h"

#include <QRandomGenerator>

using AuxiliaryLedger::Dimension;
using AuxiliaryLedger::Member;
using Balances::Side;

// Each helper writes one kind of reference data directly, so a test sets up flags, dictionaries
// and openings before it calls a builder.
class AuxiliaryLedgerTest : public LedgerBooksTest
{
protected:
    // An account flagged for department and project accounting.
    void flagged(const QString &code, Side side, bool dept = true, bool project = true)
    {
        // account() creates the row first, and the update then sets both flags to 1 or 0 for that
        // code in iteminfo.
        account(code, side);
        Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=?,xmhs=? where itembm=?"),
                  {dept ? 1 : 0, project ? 1 : 0, code});
    }
    void department(const QString &code, const QString &name = {})
    {
        // Every department is inserted with parent -1, yet 0101 still rolls up into 01 in the
        // first test, so the rollup does not rest on this column. The default name is the fixed
        // prefix plus the code, which the block tests expect back as 部门01.
        Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values (?,?,-1)"),
                  {code, name.isEmpty() ? QStringLiteral("部门") + code : name});
    }
    void project(const QString &code)
    {
        Sql::exec(db(), QStringLiteral("insert into xmbm (xmbm,xmmc) values (?,?)"),
                  {code, QStringLiteral("项目") + code});
    }
    void opening(Dimension dimension, const QString &unit, const QString &code, const char *amount)
    {
        // The dimension picks both the table and its unit column: bmqc with bmbm for departments,
        // xmqc with xmbm for projects. The amount passes through yuan() and toSqlValue() to be
        // stored as money.
        Sql::exec(db(),
                  QStringLiteral("insert into %1 (kjnf,%2,itembm,qcye) values (?,?,?,?)")
                      .arg(dimension == Dimension::Department ? "bmqc" : "xmqc",
                           dimension == Dimension::Department ? "bmbm" : "xmbm"),
                  {Year, unit, code, yuan(amount).toSqlValue()});
    }

    static AuxiliaryLedger::Request request(Dimension dimension, int from, int to,
                                            bool unposted = false)
    {
        // Unposted lines are left out unless the caller asks for them.
        return {dimension, Year, from, to, unposted};
    }

    // One text per summary row: "unit account month: opening debit/credit closing direction".
    QStringList summary(const AuxiliaryLedger::Request &asked)
    {
        QStringList texts;
        // The month is an int, so it is bound in its own arg() call. The direction is appended
        // right after the closing with no space, e.g. 100借.
        for (const AuxiliaryLedger::SummaryRow &row :
             AuxiliaryLedger::buildSummary(db(), asked).rows)
            texts << QStringLiteral("%1 %2 %3: %4 %5/%6 %7%8")
                         .arg(row.unit, row.account)
                         .arg(row.month)
                         .arg(row.opening.toPlain(), row.debit.toPlain(), row.credit.toPlain(),
                              row.closing.toPlain(), row.direction);
        return texts;
    }
    // One text per detail row: "unit account summary debit/credit balance direction".
    QStringList detail(const AuxiliaryLedger::Request &asked)
    {
        QStringList texts;
        // Opening and month-total rows show their label in the summary position, e.g. 期初余额.
        for (const AuxiliaryLedger::DetailRow &row : AuxiliaryLedger::buildDetail(db(), asked).rows)
            texts << QStringLiteral("%1 %2 %3 %4/%5 %6%7")
                         .arg(row.unit, row.account, row.summary, row.debit.toPlain(),
                              row.credit.toPlain(), row.balance.toPlain(), row.direction);
        return texts;
    }
};

// A department includes its sub-departments; a project is matched exactly.
TEST_F(AuxiliaryLedgerTest, DepartmentsIncludeTheirSubDepartmentsProjectsStandAlone)
{
    // Departments and projects share the same three codes, so one set of lines exercises both
    // dimensions.
    flagged(QStringLiteral("9101"), Side::Debit);
    for (const char *code : {"01", "0101", "0102"}) {
        department(QString::fromLatin1(code));
        project(QString::fromLatin1(code));
    }
    // Each line pairs a department with a different project, so the two dimensions group the same
    // three lines differently.
    line({.number = 1, .code = "9101", .debit = "100", .dept = "0101", .project = "01"});
    line({.number = 1, .code = "9101", .debit = "50", .dept = "0102", .project = "0101"});
    line({.number = 1, .code = "9101", .credit = "150", .dept = "01", .project = "0102"});

    struct Case
    {
        Dimension dimension;
        QStringList expected;
    };
    // By department, 01 takes all three lines: 100+50 debit against 150 credit closes at 0 with
    // the balanced direction. By project, 01 is matched exactly and takes only its 100. 0102 gets
    // only the 150 credit, so the debit-side account closes at -150 and still shows the debit
    // direction.
    const Case cases[] = {
        {Dimension::Department,
         {"01 9101 1: 0 150/150 0平", "0101 9101 1: 0 100/0 100借", "0102 9101 1: 0 50/0 50借"}},
        {Dimension::Project,
         {"01 9101 1: 0 100/0 100借", "0101 9101 1: 0 50/0 50借", "0102 9101 1: 0 0/150 -150借"}},
    };
    for (const Case &c : cases) {
        // The trace names the dimension, so a failure says which case broke.
        SCOPED_TRACE(int(c.dimension));
        EXPECT_EQ(summary(request(c.dimension, 1, 1)), c.expected);
    }
}

// The opening of month m: the year's opening from bmqc or xmqc moved by the lines of months
// 1..m-1, in the account's direction, with or without the unposted lines.
TEST_F(AuxiliaryLedgerTest, OpeningOfAMonthFromTheYearOpeningAndTheMonthsBefore)
{
    // A debit-side and a credit-side account get identical openings and lines, which isolates the
    // direction rule.
    flagged(QStringLiteral("9101"), Side::Debit);
    flagged(QStringLiteral("9201"), Side::Credit);
    department(QStringLiteral("01"));
    project(QStringLiteral("P1"));
    for (const char *code : {"9101", "9201"}) {
        opening(Dimension::Department, QStringLiteral("01"), QString::fromLatin1(code), "1000");
        opening(Dimension::Project, QStringLiteral("P1"), QString::fromLatin1(code), "1000");
        const QString account = QString::fromLatin1(code);
        line({.month = 1,
              .number = 1,
              .code = account,
              .debit = "200",
              .dept = "01",
              .project = "P1"});
        line({.month = 2,
              .number = 1,
              .code = account,
              .credit = "50",
              .dept = "01",
              .project = "P1"});
        // The third line is unposted, so it only counts when the request asks for unposted lines.
        line({.month = 2,
              .number = 2,
              .code = account,
              .debit = "7",
              .posted = false,
              .dept = "01",
              .project = "P1"});
    }

    struct Case
    {
        Dimension dimension;
        bool unposted;
        const char *debitAccount, *creditAccount; // the opening of March
    };
    // Debit account: 1000 + 200 - 50 = 1150, and with the unposted 7 it is 1157. Credit account:
    // 1000 - 200 + 50 = 850, and minus the 7 it is 843. Both dimensions give the same figures
    // because every line carries both unit 01 and project P1.
    const Case cases[] = {
        {Dimension::Department, false, "1150", "850"},
        {Dimension::Department, true, "1157", "843"},
        {Dimension::Project, false, "1150", "850"},
        {Dimension::Project, true, "1157", "843"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.dimension)).arg(c.unposted).toStdString());
        const QString unit = c.dimension == Dimension::Department ? "01" : "P1";
        EXPECT_EQ(
            summary(request(c.dimension, 3, 3, c.unposted)),
            QStringList({QStringLiteral("%1 9101 3: %2 0/0 %2借").arg(unit, c.debitAccount),
                         QStringLiteral("%1 9201 3: %2 0/0 %2贷").arg(unit, c.creditAccount)}));
        // The detail ledger starts from the same opening.
        EXPECT_EQ(detail(request(c.dimension, 3, 3, c.unposted)).at(0),
                  QStringLiteral("%1 9101 期初余额 0/0 %2借").arg(unit, c.debitAccount));
    }
    // January alone: the year's opening, then its month.
    EXPECT_EQ(summary(request(Dimension::Department, 1, 2)).mid(0, 2),
              QStringList({"01 9101 1: 1000 200/0 1200借", "01 9101 2: 1200 0/50 1150借"}));
}

TEST_F(AuxiliaryLedgerTest, WhichBlocksAreShown)
{
    flagged(QStringLiteral("9101"), Side::Debit);
    flagged(QStringLiteral("9102"), Side::Debit);
    flagged(QStringLiteral("9103"), Side::Debit);
    // Both flags are cleared, so the account exists but takes part in neither dimension.
    flagged(QStringLiteral("9104"), Side::Debit, false, false); // not flagged
    account(QStringLiteral("9101001"), Side::Debit); // under a flagged account, not flagged
    department(QStringLiteral("01"));
    department(QStringLiteral("02"));
    // An opening and no lines: a block whose months carry the opening through.
    opening(Dimension::Department, QStringLiteral("01"), QStringLiteral("9101"), "30");
    // Lines only before the span: a block though the year's opening is 0.
    line({.month = 1, .number = 1, .code = "9102", .debit = "8", .dept = "01"});
    // An opening that is zero and no lines: no block.
    opening(Dimension::Department, QStringLiteral("02"), QStringLiteral("9103"), "0");
    // The account of a line under a flagged account counts in the flagged one.
    line({.month = 3, .number = 1, .code = "9101001", .debit = "5", .dept = "02"});
    // Not a flagged account, and a line without a department: neither shows anywhere.
    line({.month = 3, .number = 2, .code = "9104", .debit = "9", .dept = "02"});
    line({.month = 3, .number = 3, .code = "9103", .debit = "4"});
    // A department the dictionary lacks is shown under its code with an empty name.
    line({.month = 3, .number = 4, .code = "9103", .credit = "6", .dept = "77"});

    // Built again as a Ledger so the block numbers, unit names and unit list can be read; the text
    // rendering drops them.
    const AuxiliaryLedger::Ledger<AuxiliaryLedger::SummaryRow> ledger =
        AuxiliaryLedger::buildSummary(db(), request(Dimension::Department, 2, 3));
    // Over months 2 to 3, 01/9101 carries its 30 opening. 01/9102 opens at 8 from its January
    // line. 02/9101 opens at 0 and takes 9101001's 5 in March. 77/9103 takes the 6 credit and
    // closes at -6. Nothing appears for 02/9103, for 9104, for the line without a department, or
    // for 9101001 as its own account.
    EXPECT_EQ(
        summary(request(Dimension::Department, 2, 3)),
        QStringList({"01 9101 2: 30 0/0 30借", "01 9101 3: 30 0/0 30借", "01 9102 2: 8 0/0 8借",
                     "01 9102 3: 8 0/0 8借", "02 9101 2: 0 0/0 0平", "02 9101 3: 0 5/0 5借",
                     "77 9103 2: 0 0/0 0平", "77 9103 3: 0 0/6 -6借"}));
    QStringList blocks;
    for (const AuxiliaryLedger::SummaryRow &row : ledger.rows)
        blocks << QStringLiteral("%1%2:%3").arg(row.unit, row.unitName).arg(row.block);
    // Block numbers restart at 0 for each unit and count its accounts, so 01's second account,
    // 9102, is block 1. Unit 77 has an empty name.
    EXPECT_EQ(blocks, QStringList({"01部门01:0", "01部门01:0", "01部门01:1", "01部门01:1",
                                   "02部门02:0", "02部门02:0", "77:0", "77:0"}));
    ASSERT_FALSE(ledger.units.isEmpty());
    // The unit list holds the code that is missing from the dictionary, and holds it last.
    EXPECT_EQ(ledger.units.last().code, QStringLiteral("77"));
}

TEST_F(AuxiliaryLedgerTest, DetailBlocksHaveLinesAndMonthTotalsButNoYearTotals)
{
    flagged(QStringLiteral("9201"), Side::Credit);
    // The sub-account is flagged as well, so it gets blocks of its own besides rolling into 9201.
    flagged(QStringLiteral("9201001"), Side::Credit);
    department(QStringLiteral("01"));
    department(QStringLiteral("0101"));
    // Only the sub-department and sub-account get an opening; 01 and 9201 reach it through the
    // rollup.
    opening(Dimension::Department, QStringLiteral("0101"), QStringLiteral("9201001"), "100");
    line({.month = 1, .number = 1, .code = "9201001", .credit = "40", .dept = "0101"});
    line({.month = 1, .number = 2, .code = "9201001", .debit = "10", .dept = "0101"});
    line({.month = 3, .number = 1, .code = "9201001", .debit = "130", .dept = "0101"});
    const QStringList rows = detail(request(Dimension::Department, 1, 3));
    // On the credit side, 100 + 40 = 140, then less the 10 debit gives 130. The 130 debit in March
    // brings the balance to 0 with the balanced direction. February has no lines and yields no
    // rows, which leaves six rows per block.
    const QStringList block = {"期初余额 0/0 100贷",   "摘要1-1 0/40 140贷", "摘要2-1 10/0 130贷",
                               "本月合计 10/40 130贷", "摘要1-1 130/0 0平",  "本月合计 130/0 0平"};
    // Four blocks: 01 and 0101, each for the account and its sub-account.
    ASSERT_EQ(rows.size(), 4 * block.size());
    // Rows run unit by unit and, within a unit, account by account. Indices 0 to 11 belong to 01,
    // and each run of six alternates between 9201 and 9201001.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString unit = i < 2 * block.size() ? "01" : "0101";
        const QString account = (i / block.size()) % 2 == 0 ? "9201" : "9201001";
        EXPECT_EQ(rows.at(i), unit + ' ' + account + ' ' + block.at(i % block.size()));
    }
    const AuxiliaryLedger::Ledger<AuxiliaryLedger::DetailRow> ledger =
        AuxiliaryLedger::buildDetail(db(), request(Dimension::Department, 1, 3));
    // The opening row is dated the first day of the span and the month total the month's last day.
    // A line row keeps the date and voucher number of its line.
    EXPECT_EQ(ledger.rows.at(0).date, QDate(Year, 1, 1));
    EXPECT_EQ(ledger.rows.at(3).date, QDate(Year, 1, 31));
    EXPECT_EQ(ledger.rows.at(1).date, QDate(Year, 1, 10));
    EXPECT_EQ(ledger.rows.at(1).number, 1);

    // The row set the windows and templates read, and a selector's filter.
    const Result<RowSet> set =
        AuxiliaryLedger::rowsOf(db(), books(), Member::DeptAccountDetail,
                                request(Dimension::Project, 1, 3), {}, QStringLiteral("9201001"));
    ASSERT_TRUE(set.ok()) << set.message().toStdString();
    EXPECT_EQ(set->columnNames(),
              QStringList({"kjnf", "kjyf", "rq", "pzbh", "pzzy", "itembm", "kmmc", "bmbm", "bmmc",
                           "jfje", "dfje", "jhdmc", "ye"}));
    // Two blocks of six rows, one each for 01 and 0101.
    ASSERT_EQ(set->rowCount(), 2 * block.size());
    EXPECT_EQ(set->value(1, "dfje").toString(), QStringLiteral("40.00"));
    EXPECT_EQ(set->value(1, "jfje").toString(), QStringLiteral("0.00"));
    // The opening row leaves jfje null, whereas a line's empty side reads 0.00.
    EXPECT_TRUE(set->value(0, "jfje").isNull());
    EXPECT_EQ(set->value(0, "bmmc").toString(), QStringLiteral("部门01"));
}

TEST_F(AuxiliaryLedgerTest, PeriodChecksAndBadSelections)
{
    // With startMonth 2, February becomes the earliest month allowed, while the current month
    // stays March.
    OpenBooks opened = books(); // January to March 2030
    opened.startMonth = 2;
    struct Case
    {
        Member member;
        int from, to;
        const char *message; // empty: accepted
    };
    // Summary members check both ends of the span. Detail members check only the first month, so 3
    // to 4 passes for DeptDetail but fails for DeptAccountSummary. The wording of each message
    // differs by member. A reversed span like 3 to 2 gets its own message.
    const Case cases[] = {
        {Member::DeptSummary, 1, 2, "起始月份不能小于开帐日期"},
        {Member::DeptSummary, 2, 4, "终止月份不能大于当前会计月份"},
        {Member::DeptSummary, 2, 3, ""},
        {Member::DeptDetail, 1, 2, "起始日期不能小于开帐日期"},
        {Member::DeptDetail, 3, 4, ""}, // the detail members test the first month
        {Member::DeptDetail, 4, 5, "起始月份不能大于当前会计月份"},
        {Member::DeptAccountSummary, 1, 1, "起始日期不能小于开帐日期"},
        {Member::DeptAccountSummary, 3, 4, "终止月份不能大于当前会计月份"},
        {Member::DeptAccountDetail, 4, 4, "起始年月不能大于当前会计月份"},
        {Member::ProjectSummary, 1, 1, "起始月份不能小于开帐日期"},
        {Member::ProjectDetail, 4, 4, "起始月份不能大于当前会计月份"},
        {Member::ProjectAccountSummary, 2, 4, "终止月份不能大于当前会计月份"},
        {Member::ProjectAccountDetail, 1, 3, "起始月份不能小于开帐日期"},
        {Member::ProjectAccountDetail, 3, 2, "起始月份不能大于终止月份"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(AuxiliaryLedger::info(c.member).title.toStdString() + " "
                     + std::to_string(c.from));
        const Status status = AuxiliaryLedger::checkPeriod(opened, c.member, Year, c.from, c.to);
        EXPECT_EQ(status.message(), QString::fromUtf8(c.message));
    }
    // The year counts too: December of the year before lies before the start, and January of the
    // next year lies past the current month.
    EXPECT_EQ(AuxiliaryLedger::checkPeriod(opened, Member::DeptSummary, Year - 1, 12, 12).message(),
              QStringLiteral("起始月份不能小于开帐日期"));
    EXPECT_EQ(AuxiliaryLedger::checkPeriod(opened, Member::DeptSummary, Year + 1, 1, 1).message(),
              QStringLiteral("终止月份不能大于当前会计月份"));

    flagged(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9102"), Side::Debit);
    department(QStringLiteral("01"));
    // Each call returns only rowsOf's message; an empty message means the selection was accepted.
    const auto refusal = [&](Member member, const QString &unit, const QString &account) {
        return AuxiliaryLedger::rowsOf(db(), books(), member, request(Dimension::Department, 1, 1),
                                       unit, account)
            .message();
    };
    EXPECT_EQ(refusal(Member::DeptSummary, "09", {}), QStringLiteral("部门不存在：09"));
    EXPECT_EQ(refusal(Member::DeptAccountSummary, {}, "9102"),
              QStringLiteral("不是部门核算科目：9102"));
    // The message names the member's dimension, project, even though the request is for
    // departments.
    EXPECT_EQ(refusal(Member::ProjectAccountDetail, {}, "9999"),
              QStringLiteral("不是项目核算科目：9999"));
    // A known department together with a flagged account passes.
    EXPECT_EQ(refusal(Member::DeptSummary, "01", "9101"), QString());
}

// A generated book: the set-based ledgers agree block by block with the balance routines'
// per-block figures, and the leaf departments of an account add up to its lines that carry a
// department.
TEST_F(AuxiliaryLedgerTest, CrossCheckOnAGeneratedBook)
{
    // The fixed seed makes the generated book the same on every run.
    QRandomGenerator random(16);
    const QStringList parents = {"9101", "9201", "9301"};
    QStringList leaves;
    for (const QString &parent : parents) {
        // Accounts under 92 are credit-side; the others are debit-side.
        const Side side = parent.startsWith("92") ? Side::Credit : Side::Debit;
        flagged(parent, side);
        for (int child = 1; child <= 3; ++child) {
            const QString code = parent + QStringLiteral("%1").arg(child, 3, 10, QLatin1Char('0'));
            // the third sub-account is not flagged itself: its parent's blocks hold it
            flagged(code, side, child != 3, child != 3);
            leaves << code;
        }
    }
    // The two-level codes are the leaves. The top codes exist only as parents, so a leaf's lines
    // also reach its top department.
    QStringList leafDepartments;
    for (int top = 1; top <= 3; ++top) {
        const QString code = QStringLiteral("%1").arg(top, 2, 10, QLatin1Char('0'));
        department(code);
        for (int sub = 1; sub <= 2; ++sub) {
            department(code + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0')));
            leafDepartments << code + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0'));
        }
    }
    leafDepartments << QStringLiteral("04"); // on lines, not in the dictionary
    // AB begins with A, so the exact matching of projects is exercised by the cross-check.
    const QStringList projects = {"A", "B", "AB"};
    for (const QString &code : projects)
        project(code);
    for (const QString &code : leaves) {
        // bounded(7) can pick any of the seven leaf units, 04 included, for each leaf account's
        // opening.
        opening(Dimension::Department, leafDepartments.at(random.bounded(7)), code,
                random.bounded(2) ? "120.05" : "-33.10");
        opening(Dimension::Project, projects.at(random.bounded(3)), code, "10.01");
    }
    for (int number = 1; number <= 120; ++number) {
        // bounded(4) gives 0 to 3, so lines fall in months 1 to 4 and some land before the span of
        // 2 to 4.
        const int month = 1 + random.bounded(4);
        // Cents are padded to two digits, so 7 and 5 give 7.05.
        const QString amount = QStringLiteral("%1.%2")
                                   .arg(random.bounded(1000))
                                   .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        const QByteArray text = amount.toLatin1();
        // About one line in eight has no department and one in five no project. A line is posted
        // unless bounded(3) returns 0.
        const QString dept =
            random.bounded(8) == 0 ? QString() : leafDepartments.at(random.bounded(7));
        const QString proj = random.bounded(5) == 0 ? QString() : projects.at(random.bounded(3));
        const bool debit = random.bounded(2) == 0;
        line({.month = month,
              .number = number,
              .code = leaves.at(random.bounded(9)),
              .debit = debit ? text.constData() : "0",
              .credit = debit ? "0" : text.constData(),
              .posted = random.bounded(3) != 0,
              .dept = dept,
              .project = proj});
    }

    for (const bool unposted : {false, true}) {
        // jzbzMin is the lowest posting flag the Balances routines take: 0 also counts unposted
        // lines, while 1 counts only posted ones.
        const int jzbzMin = unposted ? 0 : 1;
        for (const Dimension dimension : {Dimension::Department, Dimension::Project}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(unposted).arg(int(dimension)).toStdString());
            const bool dept = dimension == Dimension::Department;
            const auto summary =
                AuxiliaryLedger::buildSummary(db(), request(dimension, 2, 4, unposted));
            const auto details =
                AuxiliaryLedger::buildDetail(db(), request(dimension, 2, 4, unposted));
            QHash<QString, Money> closings; // unit/account → closing of April, by both builders
            int blocks = 0;
            for (const AuxiliaryLedger::SummaryRow &row : summary.rows) {
                const Side side = Balances::sideOfAccount(db(), row.account);
                const Money opening =
                    dept ? Balances::ReadDeptOpening(db(), row.account, row.unit, Year)
                         : Balances::ReadProjectOpening(db(), row.account, row.unit, Year);
                // The routines take the last month before the first.
                const auto sums = [&](int to, int from) {
                    return dept ? Balances::ReadDeptSums(db(), row.account, row.unit, Year, jzbzMin,
                                                         to, from)
                                : Balances::ReadProjectSums(db(), row.account, row.unit, Year,
                                                            jzbzMin, to, from);
                };
                // For February, this is sums(1, 1), which covers January alone.
                const Balances::LineSums before = sums(row.month - 1, 1);
                const Balances::LineSums month = sums(row.month, row.month);
                // On the debit side an opening of 100 with earlier debits of 30 and credits of 10
                // gives 120; the credit side reverses the signs.
                const Money expected = side == Side::Debit
                                           ? opening + before.debits - before.credits
                                           : opening - before.debits + before.credits;
                EXPECT_EQ(row.opening, expected) << row.unit.toStdString() << ' '
                                                 << row.account.toStdString() << ' ' << row.month;
                EXPECT_EQ(row.debit, month.debits);
                EXPECT_EQ(row.credit, month.credits);
                // April is each block's last month, so counting April rows counts blocks and also
                // collects their closings.
                if (row.month == 4) {
                    closings.insert(row.unit + '/' + row.account, row.closing);
                    ++blocks;
                }
            }
            // Every pair the routines see activity for has a block.
            int active = 0;
            // Every unit the ledger lists is paired with every account it lists. A pair counts as
            // active when it has a non-zero opening or lines in months 1 to 4.
            for (const AuxiliaryLedger::Entry &unit : summary.units) {
                for (const AuxiliaryLedger::Entry &account : summary.accounts) {
                    const Money opening =
                        dept ? Balances::ReadDeptOpening(db(), account.code, unit.code, Year)
                             : Balances::ReadProjectOpening(db(), account.code, unit.code, Year);
                    const bool found =
                        dept ? Balances::ReadDeptSums(db(), account.code, unit.code, Year, jzbzMin,
                                                      4, 1)
                                   .found
                             : Balances::ReadProjectSums(db(), account.code, unit.code, Year,
                                                         jzbzMin, 4, 1)
                                   .found;
                    active += !opening.isZero() || found ? 1 : 0;
                }
            }
            EXPECT_EQ(blocks, active);
            EXPECT_GT(blocks, 10);
            // The detail ledger closes each block on the summary's closing.
            int detailBlocks = 0;
            for (qsizetype i = 0; i < details.rows.size(); ++i) {
                const AuxiliaryLedger::DetailRow &row = details.rows.at(i);
                // A detail block ends at the last row or just before the next Opening row.
                const bool last =
                    i + 1 == details.rows.size()
                    || details.rows.at(i + 1).kind == AuxiliaryLedger::RowKind::Opening;
                if (!last)
                    continue;
                ++detailBlocks;
                EXPECT_EQ(row.balance, closings.value(row.unit + '/' + row.account))
                    << row.unit.toStdString() << ' ' << row.account.toStdString();
            }
            EXPECT_EQ(detailBlocks, blocks);

            if (!dept)
                continue;
            // The leaf departments of each flagged account hold all its lines with a department.
            for (const AuxiliaryLedger::Entry &account : summary.accounts) {
                // Only the generated accounts are summed.
                if (!parents.contains(account.code) && !leaves.contains(account.code))
                    continue;
                Money debits, credits;
                for (const AuxiliaryLedger::SummaryRow &row : summary.rows) {
                    // Leaf units never overlap, so summing only them counts each line once; the
                    // top departments would count the same lines again.
                    if (row.account == account.code && leafDepartments.contains(row.unit)) {
                        debits += row.debit;
                        credits += row.credit;
                    }
                }
                // With an empty unit code and months 2 to 4, ReadDeptSums is expected to cover
                // every line of the account that carries a department.
                const Balances::LineSums all = Balances::ReadDeptSums(
                    db(), account.code, QStringLiteral(""), Year, jzbzMin, 4, 2);
                EXPECT_EQ(debits, all.debits) << account.code.toStdString();
                EXPECT_EQ(credits, all.credits) << account.code.toStdString();
            }
        }
    }
}
