/*
 * Tests the voucher service, the voucher import and the voucher lists against a fresh set of books
 * for each test. Each test builds vouchers through VoucherService (ini_input_pz or
 * ini_modified_pz, then edits through setLine), saves or checks them, and reads the account table
 * back with plain SQL to see what was stored. The VoucherTest fixture creates the book set and
 * opens one connection in SetUp. Its helpers save a whole voucher in one call and fetch chosen
 * columns of one voucher's lines in pzfl order. Tests that use threads open a DbConnection inside
 * each thread, because a Qt SQL connection may only be used in the thread that created it.
 */
#include "testbooks.h"
#include "workstationzone.h"

#include "core/db/dbconnection.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/voucher/voucherimport.h"
#include "core/voucher/voucherlists.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSqlRecord>

#include <atomic>
#include <thread>

namespace {

// Line accounts shared by the tests. Bank's code extends BankParent's, and the checks test expects
// BankParent to be refused on a line as a parent account.
const QString Cash = QStringLiteral("1001");
const QString Bank = QStringLiteral("1002001");
const QString Receivable = QStringLiteral("1122");
const QString Payable = QStringLiteral("2202");
const QString BankParent = QStringLiteral("1002");

// Parses a decimal literal by dereferencing Money::parse's result, so the text must parse. Every
// call site passes fixed text such as "0.10" or "-70".
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// One line written as literals, parsed only when fill runs. jfje is the debit amount and dfje the
// credit amount, matching the debit, credit pairs of the range test.
struct Row
{
    QString pzzy;
    QString itembm;
    const char *jfje;
    const char *dfje;
};

// A session for period 2024-05 that may enter vouchers. The default operator name is what the
// tests expect in the zd column. Passing another name lets a test act as a second operator.
VoucherSession may2024(const QString &operatorName = QStringLiteral("张三"))
{
    VoucherSession session;
    session.operatorName = operatorName;
    session.canEnterVouchers = true;
    session.curYear = 2024;
    session.curMonth = 5;
    return session;
}

// Fills the first rows of a voucher's buffer, leaving the other blank lines for the save to drop.
void fill(Voucher &voucher, const QList<Row> &rows)
{
    // Grows the buffer only when there are more rows than lines. ini_input_pz already offers ten
    // lines, so three rows fill the first three and leave seven blank.
    while (voucher.lineCount() < rows.size())
        voucher.appendLine();
    // Each line is copied out, changed and written back through setLine, the way every test here
    // edits a line.
    for (int i = 0; i < rows.size(); ++i) {
        VoucherLine line = voucher.line(i);
        line.pzzy = rows[i].pzzy;
        line.itembm = rows[i].itembm;
        line.jfje = m(rows[i].jfje);
        line.dfje = m(rows[i].dfje);
        voucher.setLine(i, line);
    }
}

// A balanced two-line voucher, 100 on each side. Saving it stores exactly two lines, which the
// line-count checks multiply by.
const QList<Row> SimpleRows = {{QStringLiteral("收款"), Cash, "100", "0"},
                               {QStringLiteral("收款"), Receivable, "0", "100"}};

// Counts every row of the account table across all periods, so it totals the lines of all stored
// vouchers at once.
int storedLineCount(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from account")).toInt();
}

} // namespace

// Each test gets its own books from TestBooks::createSet, so every test starts with no vouchers
// stored.
class VoucherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_conn->db(); }
    // Builds a new VoucherService on the fixture connection for each call. Tests call it
    // repeatedly, so nothing a service object holds carries over between those calls.
    VoucherService service(const VoucherSession &session = may2024()) const
    {
        return VoucherService(db(), session);
    }

    // Saves a new voucher with the given rows; returns its number.
    int save(const QDate &date, const QList<Row> &rows, int number = 0,
             const VoucherSession &session = may2024())
    {
        // A zero number keeps the number ini_input_pz proposed. A nonzero one replaces it before
        // the lines are filled.
        VoucherService s = service(session);
        Voucher voucher = s.ini_input_pz(date, date);
        if (number)
            voucher.header.number = number;
        fill(voucher, rows);
        // The empty ask callback answers no question. A failed save is reported but does not stop
        // the test, and the number is still returned.
        const VoucherSaveResult result = s.save_pz(voucher, {});
        EXPECT_EQ(result.kind, VoucherSaveResult::Saved) << qPrintable(result.check.message);
        // This is the number the voucher ended up with after save_pz, which can differ from the
        // one asked for. For example, asking for a taken 5 in a month numbered up to 7 returns 8.
        return voucher.header.number;
    }

    QList<QVariantList> rows(const QString &columns, int year, int month, int number) const
    {
        // The column list is spliced into the SQL text, while year, month and number are bound.
        // Ordering by pzfl makes index i the voucher's i-th stored line.
        QSqlQuery query =
            Sql::exec(db(),
                      QStringLiteral("select %1 from account where kjnf=? and kjyf=? and pzbh=? "
                                     "order by pzfl")
                          .arg(columns),
                      {year, month, number});
        QList<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            // The column count is read from each record, so a single call can fetch any number of
            // columns.
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            result.append(row);
        }
        return result;
    }

    // Members are destroyed in reverse order, so the connection closes before the set and the
    // books it uses.
    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(VoucherTest, SavingStampsEveryLineAndComparesCentsExactly)
{
    VoucherService s = service();
    Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
    // A new voucher offers ten blank lines, which the save later drops.
    EXPECT_EQ(voucher.lineCount(), 10);
    voucher.header.attachments = 3;
    // The quotes in the text must come back unchanged. The amounts test exact cents: 0.10 plus
    // 0.20 equals 0.30 in cents, whereas binary doubles give 0.1 + 0.2 ≠ 0.3.
    fill(voucher, {{QStringLiteral("报销 'O''Brien' \"差旅\""), Cash, "0.10", "0"},
                   {QStringLiteral("报销"), Bank, "0.20", "0"},
                   {QStringLiteral("报销"), Receivable, "0", "0.30"}});
    const VoucherSaveResult result = s.save_pz(voucher, {});
    ASSERT_EQ(result.kind, VoucherSaveResult::Saved) << qPrintable(result.check.message);

    // After a successful save the buffer becomes the stored voucher: number 1 of 2024-05, three
    // lines, and nothing left to save.
    EXPECT_EQ(voucher.mode, Voucher::Mode::Stored);
    EXPECT_EQ(voucher.loadedKey, (VoucherKey{2024, 5, 1}));
    EXPECT_EQ(voucher.lineCount(), 3);
    EXPECT_FALSE(VoucherService::is_pz_modified(voucher));

    // Each stored line repeats the voucher-wide values: line count 3, total 0.30, maker, three
    // attachments and the date.
    const auto stored =
        rows(QStringLiteral("pzfl,linecount,total,zd,fjs,dfkm,pzzy,jfje,rq"), 2024, 5, 1);
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i][0].toInt(), i + 1);
        EXPECT_EQ(stored[i][1].toInt(), 3);
        EXPECT_DOUBLE_EQ(stored[i][2].toDouble(), 0.30);
        EXPECT_EQ(stored[i][3].toString(), QStringLiteral("张三"));
        EXPECT_EQ(stored[i][4].toInt(), 3);
        EXPECT_EQ(stored[i][8].toDateTime().date(), QDate(2024, 5, 26));
    }
    EXPECT_EQ(stored[0][6].toString(), QStringLiteral("报销 'O''Brien' \"差旅\""));
    EXPECT_EQ(Money::fromSqlValue(stored[0][7]), m("0.10"));
    // The dfkm column points across sides. Both debit lines point at the credit account
    // Receivable, and the credit line points at the first debit account, Cash.
    EXPECT_EQ(stored[0][5].toString(), Receivable);
    EXPECT_EQ(stored[2][5].toString(), Cash);

    // Read back, the voucher is the one saved.
    const Voucher read = s.ini_modified_pz({2024, 5, 1});
    EXPECT_EQ(read.lineCount(), 3);
    EXPECT_EQ(read.header.attachments, 3);
    EXPECT_EQ(read.maker, QStringLiteral("张三"));
    EXPECT_EQ(read.debitTotal(), m("0.30"));
    EXPECT_FALSE(VoucherService::is_pz_modified(read));
}

// A workstation east of the server's zone: midnight of the voucher's day is the afternoon before
// in the server's zone. The date must stay the day entered, the one of the voucher's period.
TEST_F(VoucherTest, DatesStayTheDayEnteredWhateverTheZones)
{
    const WorkstationZone shanghai("Asia/Shanghai");
    // With PostgreSQL on UTC, midnight of 1 June in Shanghai (UTC+8) is 16:00 on 31 May on the
    // server. A shifted value would show up as 2024-05-31 in the text cast.
    if (TestBooks::provider() == Provider::PostgreSQL)
        Sql::exec(db(), QStringLiteral("set time zone 'UTC'"));
    const QDate first(2024, 6, 1);
    const int number = save(first, SimpleRows);

    // The value is checked three ways: as a datetime, through the stored month, and as server-side
    // text whose first ten characters must be the day.
    const auto stored = rows(QStringLiteral("rq, kjyf, cast(rq as varchar(30))"), 2024, 6, number);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0][0].toDateTime().date(), first);
    EXPECT_EQ(stored[0][1].toInt(), 6);
    EXPECT_EQ(stored[0][2].toString().left(10), QStringLiteral("2024-06-01"));
    EXPECT_EQ(service().ini_modified_pz({2024, 6, number}).header.date, first);
    // Both the header read back and each line read back must carry the day entered.
    EXPECT_EQ(service().readLines({2024, 6, number}).value(1).rq, first);

    // Where the clocks skip midnight, the day is still stored, as its midnight.
    const WorkstationZone saoPaulo("America/Sao_Paulo");
    // In that zone the clocks went from 00:00 straight to 01:00 on that day. The stored value must
    // still be midnight rather than 01:00.
    EXPECT_EQ(Sql::dateValue(QDate(2018, 11, 4)).toString(),
              QStringLiteral("2018-11-04T00:00:00.000"));
}

// A line's department and project are only codes the pickers could have offered, and only on
// accounts that keep them.
TEST_F(VoucherTest, DepartmentsAndProjectsAreCheckedLikeThePickersOfferThem)
{
    // Only Cash has bmhs and xmhs set, so the Bank cases are refused for keeping no department or
    // project.
    Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=1, xmhs=1 where itembm=?"), {Cash});
    // Department 0101 sits under 01, and the cases expect 0101 to be accepted and 01 refused.
    // Project 01 is the only project.
    Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values "
                                   "('01','总部',-1),('0101','财务部',1)"));
    Sql::exec(db(), QStringLiteral("insert into xmbm (xmbm,xmmc) values ('01','工程')"));
    struct Case
    {
        QString account;
        QString bmbm;
        QString xmbm;
        QString refusal; // empty: saved
    };
    // Each case expects a message that is empty when the voucher saves. The overlong codes get the
    // same unknown-code refusal as 99.
    const Case cases[] = {
        {Cash, QStringLiteral("0101"), QStringLiteral("01"), QString()},
        {Cash, QString(), QString(), QString()},
        {Cash, QStringLiteral("01"), QString(), QStringLiteral("第1行 必须是明细部门：01")},
        {Cash, QStringLiteral("99"), QString(), QStringLiteral("第1行 部门编码不存在：99")},
        {Cash, QStringLiteral("0101010101"), QString(),
         QStringLiteral("第1行 部门编码不存在：0101010101")},
        {Cash, QString(), QStringLiteral("02"), QStringLiteral("第1行 项目编码不存在：02")},
        {Cash, QString(), QStringLiteral("0101010101"),
         QStringLiteral("第1行 项目编码不存在：0101010101")},
        {Bank, QStringLiteral("0101"), QString(), QStringLiteral("第1行 科目1002001不核算部门")},
        {Bank, QString(), QStringLiteral("01"), QStringLiteral("第1行 科目1002001不核算项目")},
    };
    // Counts accepted vouchers. Only the first two cases save, so 240 expects 2 × 2 = 4 stored
    // lines.
    int saved = 0;
    for (const Case &c : cases) {
        VoucherService s = service();
        Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
        fill(voucher, {{QStringLiteral("收款"), c.account, "100", "0"},
                       {QStringLiteral("收款"), Receivable, "0", "100"}});
        VoucherLine line = voucher.line(0);
        line.bmbm = c.bmbm;
        line.xmbm = c.xmbm;
        voucher.setLine(0, line);
        const VoucherSaveResult result = s.save_pz(voucher, {});
        saved += c.refusal.isEmpty() ? 1 : 0;
        EXPECT_EQ(result.check.message, c.refusal)
            << c.account.toStdString() << " " << c.bmbm.toStdString() << c.xmbm.toStdString();
        EXPECT_EQ(result.kind,
                  c.refusal.isEmpty() ? VoucherSaveResult::Saved : VoucherSaveResult::Refused);
    }
    EXPECT_EQ(storedLineCount(db()), saved * 2);

    // An import remembers its lookups from one voucher to the next, with the same verdicts: a
    // good voucher first, then the case.
    const auto imported = [](const Case &c) {
        Voucher voucher;
        voucher.mode = Voucher::Mode::New;
        voucher.loadedKey = VoucherKey::placeholder();
        voucher.header.date = QDate(2024, 5, 27);
        voucher.header.number = 1;
        fill(voucher, {{QStringLiteral("收款"), c.account, "100", "0"},
                       {QStringLiteral("收款"), Receivable, "0", "100"}});
        VoucherLine line = voucher.line(0);
        line.bmbm = c.bmbm;
        line.xmbm = c.xmbm;
        voucher.setLine(0, line);
        return voucher;
    };
    // Each round starts a fresh import with a known-good voucher tagged 0, then the case tagged 1.
    // A lookup remembered from the first voucher must not change the second's verdict.
    for (const Case &c : cases) {
        VoucherImport import(service(), {});
        ASSERT_TRUE(import.add(imported(cases[0]), 0));
        ASSERT_TRUE(import.add(imported(c), 1));
        // finish succeeds only when every voucher of the import is accepted. A refused case stores
        // neither voucher.
        EXPECT_EQ(import.finish(), c.refusal.isEmpty());
        EXPECT_EQ(import.result().check.message, c.refusal)
            << c.account.toStdString() << " " << c.bmbm.toStdString() << c.xmbm.toStdString();
        // Each accepted round stores two vouchers. After both loops that makes 2 + 2 × 2 = 6
        // vouchers, or 12 lines.
        saved += c.refusal.isEmpty() ? 2 : 0;
    }
    EXPECT_EQ(storedLineCount(db()), saved * 2);
}

// Every amount and every voucher total stays where both backends store it exactly.
TEST_F(VoucherTest, AmountsAndTotalsBeyondTheExactRangeAreRefused)
{
    // most is the largest amount allowed and beyond is one cent more. half is one cent more than
    // half the limit, so each half stays in range but two halves together exceed it.
    const Money most = Money::fromCents(Money::MaxAmountCents);
    const Money beyond = Money::fromCents(Money::MaxAmountCents + 1);
    const Money half = Money::fromCents(Money::MaxAmountCents / 2 + 1);
    const QString lineOne = QStringLiteral("第1行 ");
    struct Case
    {
        QList<std::pair<Money, Money>> lines; // debit, credit
        QString refusal;
    };
    const Case cases[] = {
        {{{most, Money()}, {Money(), most}}, QString()},
        {{{beyond, Money()}, {Money(), beyond}}, lineOne + Money::outOfRangeMessage()},
        {{{Money(), -beyond}, {-beyond, Money()}}, lineOne + Money::outOfRangeMessage()},
        {{{half, Money()}, {half, Money()}, {Money(), most}, {Money(), Money::fromCents(2)}},
         QStringLiteral("凭证合计") + Money::outOfRangeMessage()},
    };
    for (const Case &c : cases) {
        VoucherService s = service();
        Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
        for (int i = 0; i < c.lines.size(); ++i) {
            VoucherLine line = voucher.line(i);
            line.pzzy = QStringLiteral("大额");
            // Lines alternate between Cash and Receivable, so each line uses a detail account.
            line.itembm = i % 2 ? Receivable : Cash;
            line.jfje = c.lines[i].first;
            line.dfje = c.lines[i].second;
            voucher.setLine(i, line);
        }
        const VoucherSaveResult result = s.save_pz(voucher, {});
        EXPECT_EQ(result.check.message, c.refusal);
    }
    // Only the first case saves. Its debit reads back as exactly the limit.
    EXPECT_EQ(storedLineCount(db()), 2);
    EXPECT_EQ(service().readLines({2024, 5, 1}).value(0).jfje, most);
}

TEST_F(VoucherTest, OppositeAccountFollowsTheSignOfEachLine)
{
    struct Case
    {
        QList<Row> rows;
        QStringList dfkm;
    };
    // In case a, the debit line points at the first credit account, Bank, and each credit line
    // points at Cash. Case b uses negative amounts, and its expected pointers follow the signs of
    // the lines.
    const QList<Case> cases = {
        {{{QStringLiteral("a"), Cash, "100", "0"},
          {QStringLiteral("a"), Bank, "0", "60"},
          {QStringLiteral("a"), Receivable, "0", "40"}},
         {Bank, Cash, Cash}},
        {{{QStringLiteral("b"), Cash, "-50", "0"}, {QStringLiteral("b"), Bank, "0", "-50"}},
         {Bank, Cash}},
        // Only one side: nothing to point at.
        {{{QStringLiteral("c"), Cash, "50", "0"}, {QStringLiteral("c"), Bank, "-50", "0"}},
         {Bank, Cash}},
    };
    int number = 0;
    for (const Case &c : cases) {
        // Every case saves into 2024-05, so each takes the next number and is read back by it.
        number = save(QDate(2024, 5, 10), c.rows);
        const auto stored = rows(QStringLiteral("dfkm"), 2024, 5, number);
        ASSERT_EQ(stored.size(), c.dfkm.size());
        for (int i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i][0].toString(), c.dfkm[i]) << "voucher " << number << " line " << i;
    }
}

TEST_F(VoucherTest, ChecksRefuseWithTheirMessageAndFocus)
{
    struct Case
    {
        const char *name;
        QList<Row> rows;
        QString message;
        VoucherField field;
        int row;
    };
    const QString s = QStringLiteral("摘要");
    // Each case expects the message, the focused field and a zero-based row, while the message
    // counts lines from 1. The unbalanced case belongs to no line, so its row is -1.
    const QList<Case> cases = {
        {"parent account",
         {{s, Cash, "1", "0"}, {s, BankParent, "0", "1"}},
         QStringLiteral("第2行 必须是明细科目"),
         VoucherField::Account,
         1},
        {"unknown account",
         {{s, QStringLiteral("9999"), "1", "0"}},
         QStringLiteral("第1行 必须是明细科目"),
         VoucherField::Account,
         0},
        {"both sides",
         {{s, Cash, "100", "-100"}},
         QStringLiteral("第1行 借方和贷方只能有一方不为0"),
         VoucherField::Debit,
         0},
        {"no amount",
         {{s, Cash, "1", "0"}, {s, Bank, "0", "1"}, {s, Bank, "0", "0"}},
         QStringLiteral("第3行 借方和贷方不能都为0"),
         VoucherField::Debit,
         2},
        {"no summary",
         {{s, Cash, "1", "0"}, {QStringLiteral("  "), Bank, "0", "1"}},
         QStringLiteral("第2行 必须填写摘要"),
         VoucherField::Summary,
         1},
        {"unbalanced",
         {{s, Cash, "1", "0"}, {s, Bank, "0", "1.01"}},
         QStringLiteral("借方和贷方金额不平"),
         VoucherField::None,
         -1},
    };
    VoucherService service_ = service();
    for (const Case &c : cases) {
        Voucher voucher = service_.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
        fill(voucher, c.rows);
        // Blank lines are dropped first so the check sees only the filled rows. The third row of
        // the no-amount case has an account and stays.
        VoucherService::delete_false_row(voucher);
        const VoucherCheck check = service_.input_vali_pz(voucher, {});
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
        EXPECT_EQ(check.field, c.field) << c.name;
        EXPECT_EQ(check.row, c.row) << c.name;
        // The shared line check says the same, without the header.
        const VoucherCheck lines = CheckVoucherLines(db(), voucher.lines(), {});
        EXPECT_EQ(lines.message, c.message) << c.name;
    }
}

TEST_F(VoucherTest, HeaderChecksComeAfterTheLinesInTheirOrder)
{
    struct Case
    {
        QDate date;
        int number;
        int reviewed;
        QString message;
        VoucherField field;
    };
    // The lines are valid in every case, so only the header can fail. Session period is 2024-05.
    // The second case has both an early date and a zero number and expects the date refusal, so
    // the date is checked first. In the third case a later year passes the date check and the zero
    // number is reported. A reviewed voucher is refused with no field to focus.
    const QList<Case> cases = {
        {QDate(2024, 4, 30), 1, 0, VoucherMessages::BeforePeriod, VoucherField::Date},
        {QDate(2023, 12, 1), 0, 0, VoucherMessages::BeforePeriod, VoucherField::Date},
        // A later year is never before the period, whatever its month.
        {QDate(2025, 1, 15), 0, 0, VoucherMessages::NumberNotPositive, VoucherField::Number},
        {QDate(2024, 5, 1), 0, 0, VoucherMessages::NumberNotPositive, VoucherField::Number},
        {QDate(), 1, 0, VoucherMessages::NoDate, VoucherField::Date},
        {QDate(2024, 6, 1), 1, 1, VoucherMessages::CannotModify, VoucherField::None},
    };
    VoucherService s = service();
    for (const Case &c : cases) {
        Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
        fill(voucher, SimpleRows);
        VoucherService::delete_false_row(voucher);
        voucher.header.date = c.date;
        voucher.header.number = c.number;
        voucher.loadedReviewed = c.reviewed;
        const VoucherCheck check = s.input_vali_pz(voucher, {});
        EXPECT_EQ(check.message, c.message) << qPrintable(c.date.toString());
        EXPECT_EQ(check.field, c.field);
    }
}

TEST_F(VoucherTest, ForeignAmountTimesRateMustMatchOrBeConfirmed)
{
    // Both lines carry the given amount. Only line index 1 gets a foreign amount of 10 at rate
    // 6.8, so 68.00 matches and 68.01 does not.
    const auto withForeign = [this](const char *credit) {
        Voucher voucher = service().ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
        fill(voucher, {{QStringLiteral("外币"), Cash, credit, "0"},
                       {QStringLiteral("外币"), Bank, "0", credit}});
        VoucherLine line = voucher.line(1);
        line.wbjf = m("10");
        line.hl = 6.8;
        voucher.setLine(1, line);
        return voucher;
    };
    QStringList asked;
    // Both callbacks record every question, so the test sees exactly what was asked and in what
    // order.
    const VoucherAsk no = [&](const QString &q) {
        asked << q;
        return false;
    };
    const VoucherAsk yes = [&](const QString &q) {
        asked << q;
        return true;
    };

    Voucher exact = withForeign("68.00");
    // A matching product asks nothing.
    EXPECT_TRUE(service().save_pz(exact, no).ok());
    EXPECT_TRUE(asked.isEmpty());

    Voucher off = withForeign("68.01");
    // Answering no refuses with the focus on row 1, which the question shows as its second line.
    const VoucherSaveResult refused = service().save_pz(off, no);
    EXPECT_EQ(refused.kind, VoucherSaveResult::Refused);
    EXPECT_EQ(refused.check.row, 1);
    EXPECT_EQ(asked,
              QStringList{QStringLiteral("第2行 外币金额乘汇率不等于本位币金额,是否继续？")});
    // Answering yes saves the same voucher unchanged.
    EXPECT_EQ(service().save_pz(off, yes).kind, VoucherSaveResult::Saved);
    // The stored values are the ones entered: wbjf 10, an empty wbdf, and a credit of 68.01.
    const auto stored = rows(QStringLiteral("wbjf,wbdf,dfje"), 2024, 5, off.header.number);
    EXPECT_EQ(Money::fromSqlValue(stored[1][0]), m("10"));
    EXPECT_EQ(Money::fromSqlValue(stored[1][1]), Money());
    EXPECT_EQ(Money::fromSqlValue(stored[1][2]), m("68.01"));
}

TEST_F(VoucherTest, NewVoucherNumbersStayFreeOrMoveAboveTheMonth)
{
    // Seven saves take numbers 1 to 7 in an empty month.
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(save(QDate(2024, 5, 3), SimpleRows), i);
    // For an empty month max_pzbh proposes 1. For a number already taken it proposes one above the
    // month's highest, 7 + 1 = 8. A free number such as 12 is kept.
    EXPECT_EQ(service().max_pzbh(0, QDate(2024, 6, 1)), 1);
    EXPECT_EQ(service().max_pzbh(5, QDate(2024, 5, 1)), 8);
    EXPECT_EQ(service().max_pzbh(12, QDate(2024, 5, 1)), 12);

    // The save applies the same rule: taken 5 becomes 8, free 12 stays, and taken 4 then becomes
    // 13 because the highest is now 12.
    EXPECT_EQ(save(QDate(2024, 5, 3), SimpleRows, 5), 8);
    EXPECT_EQ(save(QDate(2024, 5, 3), SimpleRows, 12), 12);
    EXPECT_EQ(save(QDate(2024, 5, 3), SimpleRows, 4), 13);
}

TEST_F(VoucherTest, RenumberingAStoredVoucherNeedsAFreeNumber)
{
    save(QDate(2024, 5, 3), SimpleRows);
    save(QDate(2024, 5, 3), SimpleRows);
    VoucherService s = service();

    Voucher second = s.ini_modified_pz({2024, 5, 2});
    second.header.number = 1;
    // Number 1 belongs to the other voucher, so the save is refused with the focus on the number
    // field.
    VoucherSaveResult result = s.save_pz(second, {});
    EXPECT_EQ(result.check.message, VoucherMessages::NumberUsed);
    EXPECT_EQ(result.check.field, VoucherField::Number);

    // Giving back its own number is allowed together with an edit.
    second.header.number = 2;
    VoucherLine line = second.line(0);
    line.pzzy = QStringLiteral("改过");
    second.setLine(0, line);
    EXPECT_TRUE(VoucherService::is_pz_modified(second));
    EXPECT_EQ(s.save_pz(second, {}).kind, VoucherSaveResult::Saved);

    // Moved to another month and number, the lines move with it.
    second.header.date = QDate(2024, 6, 2);
    second.header.number = 9;
    ASSERT_EQ(s.save_pz(second, {}).kind, VoucherSaveResult::Saved);
    EXPECT_TRUE(rows(QStringLiteral("pzfl"), 2024, 5, 2).isEmpty());
    const auto moved = rows(QStringLiteral("pzzy,kjyf"), 2024, 6, 9);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0][0].toString(), QStringLiteral("改过"));
    EXPECT_EQ(second.loadedKey, (VoucherKey{2024, 6, 9}));
}

TEST_F(VoucherTest, EditingAStoredVoucherAppliesRemovedAndAddedLines)
{
    const int number = save(QDate(2024, 5, 3), {{QStringLiteral("a"), Cash, "100", "0"},
                                                {QStringLiteral("b"), Bank, "0", "60"},
                                                {QStringLiteral("c"), Receivable, "0", "40"}});
    VoucherService s = service();
    Voucher voucher = s.ini_modified_pz({2024, 5, number});
    EXPECT_FALSE(VoucherService::is_pz_modified(voucher));
    voucher.removeLine(1);
    EXPECT_TRUE(voucher.linesRemoved);
    // The inserted line takes index 0, so fill's single row writes into it. added is its index.
    const int added = voucher.insertLine(0);
    fill(voucher, {{QStringLiteral("new"), Payable, "0", "60"}});
    EXPECT_EQ(voucher.line(added).state, RowState::Inserted);
    ASSERT_EQ(s.save_pz(voucher, {}).kind, VoucherSaveResult::Saved);

    // Stored order follows the buffer: the new line first, then the two kept lines. The line count
    // is rewritten as 3 on the remaining lines.
    const auto stored = rows(QStringLiteral("pzfl,itembm,linecount"), 2024, 5, number);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0][1].toString(), Payable);
    EXPECT_EQ(stored[1][1].toString(), Cash);
    EXPECT_EQ(stored[2][1].toString(), Receivable);
    EXPECT_EQ(stored[2][2].toInt(), 3);
}

TEST_F(VoucherTest, BlankLinesAreDroppedAndAnEmptyVoucherSavesNothing)
{
    VoucherService s = service();
    Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
    // A voucher with only blank lines stores nothing, and the save clears its buffer to no lines.
    EXPECT_EQ(s.save_pz(voucher, {}).kind, VoucherSaveResult::NothingToSave);
    EXPECT_EQ(voucher.lineCount(), 0);
    EXPECT_TRUE(rows(QStringLiteral("pzfl"), 2024, 5, 1).isEmpty());

    // Erasing the account of a stored line removes the line at the next save.
    const int number = save(QDate(2024, 5, 3), {{QStringLiteral("a"), Cash, "100", "0"},
                                                {QStringLiteral("b"), Bank, "0", "100"}});
    Voucher stored = s.ini_modified_pz({2024, 5, number});
    // A blank line that was never stored is dropped without counting as a removed line.
    stored.appendLine();
    EXPECT_TRUE(VoucherService::delete_false_row(stored));
    EXPECT_EQ(stored.lineCount(), 2);
    EXPECT_FALSE(stored.linesRemoved);
    VoucherLine line = stored.line(1);
    // An account of spaces counts as blank, so this stored line is dropped and counted as removed,
    // which also makes the voucher modified.
    line.itembm = QStringLiteral("  ");
    stored.setLine(1, line);
    EXPECT_TRUE(VoucherService::delete_false_row(stored));
    EXPECT_TRUE(stored.linesRemoved);
    EXPECT_TRUE(VoucherService::is_pz_modified(stored));
}

// An import held a few lines at a time: numbers settle across the chunks as in one transaction,
// and a refusal in the last chunk takes back every chunk written before it.
TEST_F(VoucherTest, AnImportWrittenInChunksIsAllOrNothing)
{
    save(QDate(2024, 5, 3), SimpleRows); // number 1 of May is taken
    // Builds import vouchers the same way as the department test: New mode and a placeholder key.
    const auto newVoucher = [](const QDate &date, int number, const QList<Row> &rows) {
        Voucher voucher;
        voucher.mode = Voucher::Mode::New;
        voucher.loadedKey = VoucherKey::placeholder();
        voucher.header.date = date;
        voucher.header.number = number;
        fill(voucher, rows);
        return voucher;
    };
    const QList<Row> unbalanced = {{QStringLiteral("x"), Cash, "1", "0"},
                                   {QStringLiteral("x"), Receivable, "0", "2"}};
    // Adds six vouchers that all ask for number 1. Even i goes to May and odd i to June. It stops
    // as soon as add refuses one.
    const auto importSix = [&](VoucherImport &import) {
        for (int i = 0; i < 6; ++i) {
            if (!import.add(newVoucher(QDate(2024, 5 + i % 2, 4), 1, SimpleRows), i))
                return false;
        }
        return true;
    };
    {
        // Three lines a chunk: every second voucher writes one.
        VoucherImport import(service(), {}, 3);
        ASSERT_TRUE(importSix(import));
        // The seventh voucher is unbalanced and is only refused at finish, after earlier chunks
        // were already written. The count below then shows just the voucher saved before the
        // import.
        ASSERT_TRUE(import.add(newVoucher(QDate(2024, 6, 5), 1, unbalanced), 99));
        EXPECT_FALSE(import.finish());
        EXPECT_EQ(import.failedTag(), 99);
        EXPECT_EQ(import.result().kind, VoucherSaveResult::Refused);
        EXPECT_EQ(import.result().check.message, VoucherMessages::Unbalanced);
    }
    EXPECT_EQ(storedLineCount(db()), 2);

    VoucherImport import(service(), {}, 3);
    ASSERT_TRUE(importSix(import));
    ASSERT_TRUE(import.finish()) << qPrintable(import.result().check.message);
    // May's 1 was taken before the import, so its three vouchers get 2, 3 and 4, while June's get
    // 1, 2 and 3.
    EXPECT_EQ(import.voucherCount(), 6);
    EXPECT_EQ(import.lineCount(), 12);
    EXPECT_EQ(service().numbersOf(2024, 5), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(service().numbersOf(2024, 6), (QList<int>{1, 2, 3}));
    // June's voucher 3 has both lines with the session's operator and a line count of 2.
    EXPECT_EQ(
        rows(QStringLiteral("zd, pzfl, linecount"), 2024, 6, 3),
        (QList<QVariantList>{{QStringLiteral("张三"), 1, 2}, {QStringLiteral("张三"), 2, 2}}));
}

// An import prepared before another workstation closed the month lands nowhere: the period is
// read again under the month's lock.
TEST_F(VoucherTest, AnImportIntoAMonthClosedMeanwhileIsRefused)
{
    // The books are moved on to 2024-06 behind the session's back, since the session still says
    // May.
    Sql::exec(db(), QStringLiteral("update ztInfo set kjnf=2024, kjyf=6"));
    Voucher voucher;
    voucher.mode = Voucher::Mode::New;
    voucher.loadedKey = VoucherKey::placeholder();
    voucher.header.date = QDate(2024, 5, 4);
    voucher.header.number = 1;
    fill(voucher, SimpleRows);
    VoucherImport import(service(), {}, 3);
    // If add refuses, finish is skipped. Either way nothing may be stored.
    const bool imported = import.add(voucher, 7) && import.finish();
    EXPECT_FALSE(imported);
    EXPECT_EQ(import.result().check.message, VoucherMessages::BeforePeriod);
    EXPECT_EQ(storedLineCount(db()), 0);
}

TEST_F(VoucherTest, GeneratedVoucherCarriesItsMarkerToEveryLine)
{
    VoucherService s = service();
    Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
    // Only the first line is given the marker sys_jzsy.
    voucher.prefill({{Cash, QStringLiteral("结转"), m("70"), Money(), QStringLiteral("sys_jzsy")},
                     {Bank, QStringLiteral("结转"), Money(), m("30"), QString()}});
    // The open Bank line is found and topped up from 30 to 70, which balances the 70 debit without
    // adding a line.
    const int row = voucher.findAccount(Bank);
    ASSERT_EQ(row, 1);
    VoucherLine merged = voucher.line(row);
    merged.dfje += m("40");
    voucher.setLine(row, merged);
    EXPECT_EQ(voucher.lineCount(), 2);
    ASSERT_EQ(s.save_pz(voucher, {}).kind, VoucherSaveResult::Saved);
    const auto stored = rows(QStringLiteral("pzly"), 2024, 5, voucher.header.number);
    ASSERT_EQ(stored.size(), 2);
    // Both stored lines carry the marker, including the line that was prefilled without one.
    EXPECT_EQ(stored[0][0].toString(), QStringLiteral("sys_jzsy"));
    EXPECT_EQ(stored[1][0].toString(), QStringLiteral("sys_jzsy"));
}

TEST_F(VoucherTest, DateAndNumberProposals)
{
    VoucherService s = service();
    EXPECT_EQ(s.firstOpeningDate(), QDate(2024, 5, 26));
    // In the current period or later: kept.
    EXPECT_EQ(s.proposeDate(QDate(2024, 5, 26), QDate(2024, 6, 15)), QDate(2024, 5, 26));
    EXPECT_EQ(s.proposeDate(QDate(2024, 7, 2), QDate(2024, 6, 15)), QDate(2024, 7, 2));
    // Earlier: today when today is in the period, else the second-to-last day of the month.
    EXPECT_EQ(s.proposeDate(QDate(2024, 4, 10), QDate(2024, 5, 14)), QDate(2024, 5, 14));
    // Today is outside the period, so the answer is the day before the last: 31 May gives 30 May,
    // 31 December gives 30 December, and February 2024 (29 days) gives 28 February. A null date is
    // handled like an earlier one.
    EXPECT_EQ(s.proposeDate(QDate(2024, 4, 10), QDate(2024, 6, 15)), QDate(2024, 5, 30));
    VoucherSession december = may2024();
    december.curMonth = 12;
    EXPECT_EQ(VoucherService(db(), december).proposeDate(QDate(2024, 4, 1), QDate(2025, 1, 5)),
              QDate(2024, 12, 30));
    VoucherSession february = may2024();
    february.curMonth = 2;
    EXPECT_EQ(VoucherService(db(), february).proposeDate(QDate(), QDate(2025, 1, 5)),
              QDate(2024, 2, 28));

    save(QDate(2024, 5, 3), SimpleRows);
    save(QDate(2024, 5, 3), SimpleRows);
    // ini_input_pz applies the same proposal and takes the next free number, 3 after two saves. A
    // new voucher counts as modified before any edit.
    const Voucher next = s.ini_input_pz(QDate(2024, 4, 10), QDate(2024, 6, 15));
    EXPECT_EQ(next.header.date, QDate(2024, 5, 30));
    EXPECT_EQ(next.header.number, 3);
    EXPECT_EQ(next.mode, Voucher::Mode::New);
    EXPECT_TRUE(VoucherService::is_pz_modified(next));
}

TEST_F(VoucherTest, NeighbourSearchesCrossMonthsAndYears)
{
    // The session's period is 2023-01, so every date saved below is in or after it.
    const VoucherSession early{QStringLiteral("x"), true, false, 2023, 1};
    save(QDate(2023, 12, 20), SimpleRows, 0, early); // 2023-12 #1
    save(QDate(2024, 4, 20), SimpleRows, 0, early);  // 2024-04 #1
    save(QDate(2024, 4, 20), SimpleRows, 0, early);  // 2024-04 #2
    for (int n : {1, 2, 3})
        EXPECT_EQ(save(QDate(2024, 5, 20), SimpleRows, 0, early), n);
    save(QDate(2024, 6, 20), SimpleRows, 4, early); // 2024-06 #4
    save(QDate(2025, 1, 20), SimpleRows, 0, early); // 2025-01 #1

    struct Case
    {
        int year, month, kind, number;
        std::optional<VoucherKey> found;
    };
    // Each case is year, month, kind, number and the expected key. The kind 1 cases step back
    // across a month (2024-05 #1 to 2024-04 #2) and across a year (2024-01 #1 to 2023-12 #1). An
    // empty month gives nullopt.
    const QList<Case> cases = {
        {2024, 5, 0, 0, VoucherKey{2024, 5, 3}},
        {2024, 3, 0, 0, std::nullopt},
        {2024, 5, 1, 1, VoucherKey{2024, 4, 2}},
        {2024, 5, 1, 3, VoucherKey{2024, 5, 2}},
        {2024, 1, 1, 1, VoucherKey{2023, 12, 1}},
        {2024, 5, 2, 3, VoucherKey{2024, 6, 4}},
        {2024, 5, 2, 1, VoucherKey{2024, 5, 2}},
        {2024, 12, 2, 0, VoucherKey{2025, 1, 1}},
        {2024, 6, 2, 4, std::nullopt},
        {2024, 5, 3, 4, VoucherKey{2024, 5, 1}},
        {2024, 6, 3, 3, std::nullopt},
        {2024, 5, 4, 2, VoucherKey{2024, 5, 3}},
        {2024, 5, 4, 4, std::nullopt},
    };
    VoucherService s = service(early);
    for (const Case &c : cases) {
        EXPECT_EQ(s.searth_one_pz(c.year, c.month, c.kind, c.number), c.found)
            << c.year << "-" << c.month << " kind " << c.kind << " n " << c.number;
    }
}

TEST_F(VoucherTest, RightsAndMakerChecks)
{
    save(QDate(2024, 5, 3), SimpleRows, 0, may2024(QStringLiteral("张三")));

    // Without the entry right, both saving and deleting are refused before anything else.
    VoucherSession noRight = may2024(QStringLiteral("李四"));
    noRight.canEnterVouchers = false;
    Voucher voucher = service(noRight).ini_modified_pz({2024, 5, 1});
    EXPECT_EQ(service(noRight).save_pz(voucher, {}).check.message, VoucherMessages::NoRight);
    EXPECT_EQ(service(noRight).deleteVoucher(voucher).message(), VoucherMessages::NoRight);

    // A second operator without editOthers may not save or delete the first operator's voucher.
    VoucherService other = service(may2024(QStringLiteral("李四")));
    EXPECT_EQ(other.checkMaker(voucher).message(), VoucherMessages::OthersVoucher);
    EXPECT_EQ(other.save_pz(voucher, {}).check.message, VoucherMessages::OthersVoucher);
    EXPECT_EQ(other.deleteVoucher(voucher).message(), VoucherMessages::OthersVoucher);
    // Every line replaced by new ones (which carry no maker yet): still another's voucher.
    Voucher replaced = voucher;
    // The new lines carry no maker, yet the save is still refused, so replacing every line does
    // not get round the maker check.
    replaced.clearLines();
    fill(replaced, SimpleRows);
    EXPECT_EQ(other.save_pz(replaced, {}).check.message, VoucherMessages::OthersVoucher);

    VoucherSession allowed = may2024(QStringLiteral("李四"));
    allowed.editOthers = true;
    // With editOthers the save goes through, and every stored zd value becomes the saving
    // operator's name.
    ASSERT_EQ(service(allowed).save_pz(voucher, {}).kind, VoucherSaveResult::Saved);
    for (const auto &row : rows(QStringLiteral("zd"), 2024, 5, 1))
        EXPECT_EQ(row[0].toString(), QStringLiteral("李四"));
}

TEST_F(VoucherTest, ReviewedVouchersCannotBeChangedOrDeleted)
{
    save(QDate(2024, 5, 3), SimpleRows);
    VoucherService s = service();
    Voucher shown = s.ini_modified_pz({2024, 5, 1});
    // Another workstation reviews the voucher while it is on screen.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五' where kjnf=2024"));
    VoucherLine line = shown.line(0);
    line.pzzy = QStringLiteral("changed");
    shown.setLine(0, line);
    // Both refusals come from the stored flag, not from the copy, and the stored line keeps its
    // old text.
    EXPECT_EQ(s.save_pz(shown, {}).check.message, VoucherMessages::CannotModify);
    EXPECT_EQ(s.deleteVoucher(shown).message(), VoucherMessages::CannotDelete);
    EXPECT_EQ(rows(QStringLiteral("pzzy"), 2024, 5, 1)[0][0].toString(), QStringLiteral("收款"));

    const Voucher reloaded = s.ini_modified_pz({2024, 5, 1});
    EXPECT_EQ(reloaded.loadedReviewed, 1);
    EXPECT_EQ(reloaded.reviewer, QStringLiteral("王五"));
    EXPECT_EQ(s.deleteVoucher(reloaded).message(), VoucherMessages::CannotDelete);

    // Once the flag is cleared, a fresh copy deletes and every line of the voucher is gone.
    Sql::exec(db(), QStringLiteral("update account set fhbz=0, fh='' where kjnf=2024"));
    const Voucher clean = s.ini_modified_pz({2024, 5, 1});
    EXPECT_TRUE(s.deleteVoucher(clean).ok());
    EXPECT_TRUE(rows(QStringLiteral("pzfl"), 2024, 5, 1).isEmpty());
}

// A reviewer on another workstation has reviewed the voucher under the month's lock and not yet
// committed: deleting it waits for him and then finds it reviewed, instead of deleting what he
// reviewed.
TEST_F(VoucherTest, DeletingWaitsForAReviewUnderwayAndThenRefuses)
{
    save(QDate(2024, 5, 3), SimpleRows);
    const Voucher shown = service().ini_modified_pz({2024, 5, 1});
    // The review runs on the fixture connection: an open transaction, the 2024-05 period lock and
    // the flag set, all uncommitted.
    Transaction review(db());
    PeriodLock::take(db(), 2024, 5);
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五' where kjnf=2024"));
    // refusal starts as "(none)" so a deleter that never sets it fails the test. The join below
    // orders the thread's write before the read.
    std::atomic<bool> started = false;
    QString refusal = QStringLiteral("(none)");
    std::thread deleter([&] {
        // The deleter needs its own connection with its own name in order to use the database from
        // this thread.
        DbConnection other(QStringLiteral("deleter"), m_books.settings(), m_set.code);
        started = true;
        refusal = VoucherService(other.db(), may2024()).deleteVoucher(shown).message();
    });
    // Waits until the thread runs. The sleep then gives it time to reach the lock before the
    // commit.
    while (!started)
        std::this_thread::yield();
    // Long enough for the deletion to reach its check while the review is open.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    review.commit();
    deleter.join();
    EXPECT_EQ(refusal, VoucherMessages::CannotDelete);
    // Both lines are still stored after the refused delete.
    EXPECT_EQ(rows(QStringLiteral("fh"), 2024, 5, 1).size(), SimpleRows.size());
}

TEST_F(VoucherTest, AStaleCopyOfARenumberedVoucherIsNotWrittenBack)
{
    save(QDate(2024, 5, 3), SimpleRows);
    VoucherService s = service();
    // Two copies are loaded from the same stored voucher. The first is renumbered to 5 and saved.
    Voucher first = s.ini_modified_pz({2024, 5, 1});
    Voucher stale = s.ini_modified_pz({2024, 5, 1});
    first.header.number = 5;
    ASSERT_EQ(s.save_pz(first, {}).kind, VoucherSaveResult::Saved);

    VoucherLine line = stale.line(0);
    line.pzzy = QStringLiteral("stale");
    stale.setLine(0, line);
    // The stale copy still carries key #1, which no longer exists. Its save must not bring #1
    // back, so 5 stays the month's only number.
    const VoucherSaveResult result = s.save_pz(stale, {});
    EXPECT_EQ(result.kind, VoucherSaveResult::Refused);
    EXPECT_EQ(result.check.message, VoucherMessages::ChangedElsewhere);
    EXPECT_EQ(s.numbersOf(2024, 5), QList<int>{5});
}

TEST_F(VoucherTest, PlaceholderLinesAndOrphanCashFlowRowsAreCleanedUp)
{
    save(QDate(2024, 5, 3), SimpleRows);
    // The account row at 9999/9999/9999 is the placeholder line that opening a new voucher must
    // remove.
    Sql::exec(db(), QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl) values "
                                   "(9999,9999,9999,1)"));
    // Cash-flow rows: (5,1) matches the stored voucher, while (5,2) and (4,2) match no voucher.
    Sql::exec(db(), QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm) values "
                                   "(2024,5,1,'01'),(2024,5,2,'01'),(2024,4,2,'01')"));
    VoucherService s = service();
    s.ini_input_pz(QDate(2024, 5, 26));
    EXPECT_TRUE(rows(QStringLiteral("pzfl"), 9999, 9999, 9999).isEmpty());
    s.removeOrphanCashFlowRows();
    QSqlQuery left = Sql::exec(db(), QStringLiteral("select kjyf,pzbh from xjll_workSheet "
                                                    "order by kjyf,pzbh"));
    QList<std::pair<int, int>> kept;
    while (left.next())
        kept.append({left.value(0).toInt(), left.value(1).toInt()});
    // Only May's unmatched row is removed. April's row stays even though April has no voucher.
    EXPECT_EQ(kept, (QList<std::pair<int, int>>{{4, 2}, {5, 1}}));
}

TEST_F(VoucherTest, ADatabaseFailureLeavesTheVoucherAsItWas)
{
    VoucherService s = service();
    Voucher voucher = s.ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
    fill(voucher, SimpleRows);
    VoucherService::delete_false_row(voucher);
    // The copy is taken after blank lines are dropped, so the line count below compares filled
    // lines only.
    const Voucher before = voucher;
    // Dropping this table makes the save fail inside the database.
    Sql::exec(db(), QStringLiteral("drop table pz_numbering"));
    const VoucherSaveResult result = s.save_pz(voucher, {});
    EXPECT_EQ(result.kind, VoucherSaveResult::Failed);
    EXPECT_FALSE(result.check.message.isEmpty());
    // The failed save leaves the buffer as it was: still New, lines still Inserted, pzfl not
    // stamped, and nothing stored.
    EXPECT_EQ(voucher.mode, Voucher::Mode::New);
    EXPECT_EQ(voucher.lineCount(), before.lineCount());
    EXPECT_EQ(voucher.line(0).state, RowState::Inserted);
    EXPECT_EQ(voucher.line(0).pzfl, 0);
    EXPECT_TRUE(rows(QStringLiteral("pzfl"), 2024, 5, 1).isEmpty());
}

TEST_F(VoucherTest, LineToolsAndTotals)
{
    Voucher voucher = service().ini_input_pz(QDate(2024, 5, 26), QDate(2024, 5, 26));
    fill(voucher, {{QStringLiteral("a"), Cash, "100", "0"},
                   {QStringLiteral("a"), Bank, "50", "0"},
                   {QStringLiteral("a"), Receivable, "7", "0"}});
    voucher.balanceRow(2);
    EXPECT_EQ(voucher.line(2).jfje, Money());
    EXPECT_EQ(voucher.line(2).dfje, m("150"));
    EXPECT_EQ(voucher.debitTotal(), voucher.creditTotal());
    voucher.swapSides(1);
    EXPECT_EQ(voucher.line(1).dfje, m("50"));
    voucher.balanceRow(2);
    EXPECT_EQ(voucher.line(2).dfje, m("50"));
    voucher.swapSides(0);
    voucher.balanceRow(2);
    EXPECT_EQ(voucher.line(2).jfje, m("150"));

    // "=" fills the side asked for, whatever the line held, and clears the other side.
    fill(voucher, {{QStringLiteral("a"), Cash, "100", "0"},
                   {QStringLiteral("a"), Bank, "0", "30"},
                   {QStringLiteral("a"), Receivable, "7", "9"}});
    voucher.balanceSide(2, false);
    EXPECT_EQ(voucher.line(2).dfje, m("70"));
    EXPECT_EQ(voucher.line(2).jfje, Money());
    EXPECT_EQ(voucher.debitTotal(), voucher.creditTotal());
    // On the debit side the same gap is 30 − 100 = −70.
    voucher.balanceSide(2, true);
    EXPECT_EQ(voucher.line(2).jfje, m("-70")) << "the debit side needs a red amount";
    EXPECT_EQ(voucher.line(2).dfje, Money());
    EXPECT_EQ(voucher.debitTotal(), voucher.creditTotal());
}

// The list of a month: header columns from each voucher's first line, count and totals over
// all of its lines, even where the lines disagree (books converted from elsewhere).
TEST_F(VoucherTest, TheMonthListReadsEachFirstLineAndTotalsAllLines)
{
    // Voucher 1 totals 100.10 + 0.20 = 100.30 on each side. The June voucher must stay out of
    // May's list.
    save(QDate(2024, 5, 10), {{QStringLiteral("a"), Cash, "100.10", "0"},
                              {QStringLiteral("b"), Bank, "0.20", "0"},
                              {QStringLiteral("c"), Receivable, "0", "100.30"}});
    save(QDate(2024, 5, 26), SimpleRows);
    save(QDate(2024, 6, 1), SimpleRows);
    // Only the later lines of voucher 1 are changed, so its row must still show the first line's
    // values: no attachments, the default maker and 10 May.
    Sql::exec(db(),
              QStringLiteral("update account set fjs=9, zd='李四', fhbz=1, rq=? where "
                             "kjyf=5 and pzbh=1 and pzfl>1"),
              {Sql::dateValue(QDate(2024, 5, 31))});
    Sql::exec(db(), QStringLiteral("update account set fjs=4, fh='王五', jzbz=1, pzly='GZ' where "
                                   "kjyf=5 and pzbh=2 and pzfl=2"));
    // With voucher 2's first line deleted, its second line becomes the first, so its row shows
    // that line's values: 4, a reviewer, 1, GZ, one line, and totals of 0 debit and 100 credit.
    Sql::exec(db(), QStringLiteral("delete from account where kjyf=5 and pzbh=2 and pzfl=1"));

    const QList<VoucherSummary> list = service().monthList(2024, 5);
    ASSERT_EQ(list.size(), 2);
    struct Expected
    {
        int number;
        QDate date;
        int attachments, lines;
        const char *debit, *credit;
        QString maker, reviewer;
        int reviewed, posted;
        QString origin;
    };
    const Expected expected[] = {
        {1, QDate(2024, 5, 10), 0, 3, "100.30", "100.30", QStringLiteral("张三"), {}, 0, 0, {}},
        {2, QDate(2024, 5, 26), 4, 1, "0", "100", QStringLiteral("张三"), QStringLiteral("王五"), 0,
         1, QStringLiteral("GZ")},
    };
    for (int i = 0; i < 2; ++i) {
        const VoucherSummary &v = list.at(i);
        const Expected &e = expected[i];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(v.number, e.number);
        EXPECT_EQ(v.date, e.date);
        EXPECT_EQ(v.attachments, e.attachments);
        EXPECT_EQ(v.lineCount, e.lines);
        EXPECT_EQ(v.debitTotal, m(e.debit));
        EXPECT_EQ(v.creditTotal, m(e.credit));
        EXPECT_EQ(v.maker, e.maker);
        EXPECT_EQ(v.reviewer, e.reviewer);
        EXPECT_EQ(v.reviewed, e.reviewed);
        EXPECT_EQ(v.posted, e.posted);
        EXPECT_EQ(v.origin, e.origin);
    }
    // A month without vouchers gives an empty list.
    EXPECT_TRUE(service().monthList(2024, 7).isEmpty());
}

TEST_F(VoucherTest, ListsShowTheLevelOneNameBeforeSubAccounts)
{
    VoucherLists lists;
    lists.load(db(), 4);
    // A sub-account's name is its level-one name, a slash, then its own name.
    EXPECT_EQ(lists.accountName(Cash), QStringLiteral("库存现金"));
    EXPECT_EQ(lists.accountName(Bank), QStringLiteral("银行存款/基本户"));
    Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values "
                                   "('01','销售部',-1),('0101','一组',1),('02','财务部',-1)"));
    // The lists are loaded again so the new departments show up.
    lists.load(db(), 4);
    QStringList departments;
    for (const VoucherLists::Entry &entry : lists.departments())
        departments << entry.code;
    // 01 has a child and is left out, 0101 and 02 are listed, and an empty entry comes last. The
    // project list also ends with an empty code.
    EXPECT_EQ(departments, (QStringList{"0101", "02", ""}));
    EXPECT_EQ(lists.departmentName(QStringLiteral("02")), QStringLiteral("财务部"));
    EXPECT_TRUE(lists.projects().last().code.isEmpty());
}

// Several workstations save new vouchers into one month at the same moment: every voucher is
// stored, numbered 1..N without a gap or a duplicate.
TEST_F(VoucherTest, ConcurrentWritersNeverShareOrLoseANumber)
{
    // Four writers with 250 vouchers each, 1000 in all, write into 2024-05.
    constexpr int Writers = 4;
    constexpr int PerWriter = 250;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w] {
            const QString name = QStringLiteral("writer-%1").arg(w);
            {
                // Each thread opens its own named connection and closes it when the inner block
                // ends, before the thread finishes.
                DbConnection connection(name, m_books.settings(), m_set.code);
                VoucherService s(connection.db(), may2024(QStringLiteral("w%1").arg(w)));
                for (int i = 0; i < PerWriter; ++i) {
                    Voucher voucher = s.ini_input_pz(QDate(2024, 5, 10), QDate(2024, 5, 10));
                    // Number 1 is taken after the first save, so every later save has to be moved
                    // to a free number.
                    voucher.header.number = 1; // every writer types a number already taken
                    fill(voucher, SimpleRows);
                    if (!s.save_pz(voucher, {}).ok())
                        ++failures;
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);

    // Grouping by number must give two lines per number, for exactly the numbers 1 to 1000, with
    // no gap and no duplicate.
    QSqlQuery query = Sql::exec(db(), QStringLiteral("select pzbh,count(*) from account where "
                                                     "kjnf=2024 and kjyf=5 group by pzbh"));
    QSet<int> numbers;
    while (query.next()) {
        numbers.insert(query.value(0).toInt());
        EXPECT_EQ(query.value(1).toInt(), 2) << "voucher " << query.value(0).toInt();
    }
    EXPECT_EQ(numbers.size(), Writers * PerWriter);
    for (int n = 1; n <= Writers * PerWriter; ++n)
        EXPECT_TRUE(numbers.contains(n)) << n;
}
