// Posting and un-posting of the current period: which balance rows a line reaches, what the
// month's columns hold afterwards, the refusals, and two workstations at the same moment.

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/period/posting.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <atomic>
#include <latch>
#include <thread>

namespace {

// The year and month of every stored line and balance column; SetUp makes them the set's current
// period.
constexpr int Year = 2024;
constexpr int Month = 5;

// Parses a decimal literal into Money and takes the value out of the returned optional; for
// example, "0.10" becomes 10 cents in the column checks.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Takes one length per level, with 0 for unused levels; {4, 3, 0, 0, 0, 0} gives codes of 4 and 7
// characters.
CodeLevels levels(std::array<int, CodeLevels::MaxLevel> lengths)
{
    return CodeLevels(lengths);
}

// By default the session uses levels 4-3 and the operator 记帐员; posting writes this name into jz,
// as the posted-line counts check.
PostingSession session(const CodeLevels &codeLevels = levels({4, 3, 0, 0, 0, 0}),
                       const QString &operatorName = QStringLiteral("记帐员"))
{
    return {operatorName, Year, Month, codeLevels};
}

// One stored voucher line as the tests need it; the rest keeps its defaults.
struct Line
{
    // The account code of the line; posting adds the line to this code's balance row and to its
    // parents' rows.
    QString itembm;
    Money jfje;
    Money dfje;
    // Foreign amounts stay in the column they are stored in, whichever side the home amount is on.
    Money wbjf;
    Money wbdf;
    // Any month other than the default puts the line outside the current period.
    int month = Month;
    // A reviewed line is stored with fhbz 1 and fh 复核; an unreviewed one with fhbz 0 and an empty
    // fh.
    bool reviewed = true;
};

// The four month columns of one balance row, in cents; nullopt when the row does not exist.
struct Columns
{
    // All four values are cents, and the defaulted comparison checks them one by one.
    qint64 jf = 0, df = 0, wbjf = 0, wbdf = 0;
    bool operator==(const Columns &) const = default;
};

// Lets gtest print both sides when a Columns comparison fails.
std::ostream &operator<<(std::ostream &out, const Columns &c)
{
    return out << "jf " << c.jf << " df " << c.df << " wbjf " << c.wbjf << " wbdf " << c.wbdf;
}

} // namespace

class PostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
        // The template's balance rows belong to the year the set is opened in.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
        // Posting takes the current period only.
        Sql::exec(db(), QStringLiteral("update ztInfo set kjnf=?, kjyf=?"), {Year, Month});
    }

    QSqlDatabase db() const { return m_conn->db(); }
    // Builds a new Posting on the fixture's connection; each call takes the code levels that the
    // case needs.
    Posting posting(const CodeLevels &codeLevels = levels({4, 3, 0, 0, 0, 0})) const
    {
        return Posting(db(), session(codeLevels));
    }

    // Stores a voucher's lines directly, reviewed (fhbz/fh) unless the line says otherwise: the
    // tests of posting need no voucher screen.
    void store(int number, const QList<Line> &lines, const QSqlDatabase &on = {}) const
    {
        // A default-constructed QSqlDatabase is not valid, so without an explicit connection the
        // fixture's own is used; the threads pass their own instead.
        const QSqlDatabase target = on.isValid() ? on : db();
        QList<QVariantList> rows;
        for (int i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            // pzfl is numbered from 1 in list order, the date is the 10th of the line's month, and
            // each row carries the voucher's line count. jzbz 0 and an empty jz come from the
            // statement itself, so every stored line starts unposted.
            rows.append({Year, l.month, number, i + 1, Sql::dateValue(QDate(Year, l.month, 10)),
                         QStringLiteral("摘要"), l.itembm, l.jfje.toSqlValue(), l.dfje.toSqlValue(),
                         l.wbjf.toSqlValue(), l.wbdf.toSqlValue(), QStringLiteral("制单"),
                         l.reviewed ? 1 : 0, l.reviewed ? QStringLiteral("复核") : QString(),
                         int(lines.size())});
        }
        Sql::execBatch(target,
                       QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                      "jfje,dfje,wbjf,wbdf,zd,fhbz,fh,jzbz,jz,linecount) values "
                                      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,'',?)"),
                       rows);
    }
    // Static so that a writer thread can review on its own connection; it marks every line of the
    // number in the current period.
    static void review(const QSqlDatabase &on, int number)
    {
        Sql::exec(on,
                  QStringLiteral("update account set fhbz=1,fh=? where kjnf=? and kjyf=? and "
                                 "pzbh=?"),
                  {QStringLiteral("复核"), Year, Month, number});
    }

    // The month is put into the column names, so month 5 reads jf5, df5, wbjf5 and wbdf5 of the
    // row for Year.
    std::optional<Columns> columns(const QString &code, int month = Month) const
    {
        QSqlQuery query = Sql::exec(
            db(),
            QStringLiteral("select jf%1,df%1,wbjf%1,wbdf%1 from account_ye where kjnf=? and "
                           "itembm=?")
                .arg(month),
            {Year, code});
        if (!query.next())
            return std::nullopt;
        return Columns{Money::fromSqlValue(query.value(0)).cents(),
                       Money::fromSqlValue(query.value(1)).cents(),
                       Money::fromSqlValue(query.value(2)).cents(),
                       Money::fromSqlValue(query.value(3)).cents()};
    }
    // Codes whose month columns hold anything.
    QStringList touchedCodes() const
    {
        // Lists, in code order, the rows of Year that hold any non-zero figure in the current
        // month's columns; an empty list means nothing is posted.
        QSqlQuery query =
            Sql::exec(db(),
                      QStringLiteral("select itembm from account_ye where kjnf=? and (jf%1<>0 or "
                                     "df%1<>0 or wbjf%1<>0 or wbdf%1<>0) order by itembm")
                          .arg(Month),
                      {Year});
        QStringList codes;
        while (query.next())
            codes.append(query.value(0).toString());
        return codes;
    }
    int count(const QString &where) const
    {
        // The condition is pasted into the statement as text and counts lines over all periods.
        return Sql::scalar(db(), QStringLiteral("select count(*) from account where %1").arg(where))
            .toInt();
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

// A line reaches its own row and the rows of the prefixes that are levels' lengths, creating
// rows that are missing; rows of other accounts stay as they were.
TEST_F(PostingTest, ALineReachesItsAccountAndEveryAncestorOfTheSetsLevels)
{
    struct Case
    {
        std::array<int, CodeLevels::MaxLevel> lengths;
        QString code;
        QStringList reached;
    };
    // For example, with levels 4-3-2 the code 100200101 reaches 1002, 1002001 and itself.
    const QList<Case> cases = {
        {{4, 2, 0, 0, 0, 0}, "100201", {"1002", "100201"}},
        {{4, 2, 2, 0, 0, 0}, "10020101", {"1002", "100201", "10020101"}},
        {{4, 3, 2, 0, 0, 0}, "100200101", {"1002", "1002001", "100200101"}},
        {{4, 2, 0, 0, 0, 0}, "1002", {"1002"}},
        // A code of no level's length has no parent.
        {{4, 2, 0, 0, 0, 0}, "1002011", {"1002011"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Each case starts with no lines, zero month columns and no 1002 rows, so every 1002 row
        // it checks must have been created by posting.
        Sql::exec(db(), QStringLiteral("delete from account"));
        Sql::exec(
            db(),
            QStringLiteral("update account_ye set jf%1=0,df%1=0,wbjf%1=0,wbdf%1=0").arg(Month));
        Sql::exec(db(), QStringLiteral("delete from account_ye where itembm like '1002%'"));
        // One voucher: 100.00 debit on the case's code against 100.00 credit on 1001.
        store(1, {{c.code, m("100"), {}}, {QStringLiteral("1001"), {}, m("100")}});
        const PostingResult result = posting(levels(c.lengths)).post();
        ASSERT_EQ(result.kind, PostingResult::Done) << qPrintable(result.detail);
        EXPECT_EQ(result.lines, 2);
        QStringList expected = c.reached;
        expected.append(QStringLiteral("1001"));
        expected.sort();
        EXPECT_EQ(touchedCodes(), expected);
        for (const QString &code : c.reached)
            EXPECT_EQ(columns(code), (Columns{10000, 0, 0, 0})) << qPrintable(code);
        EXPECT_EQ(columns(QStringLiteral("1001")), (Columns{0, 10000, 0, 0}));
    }
}

// The foreign amount stays in the column it is kept in, whichever side the home amount is on
// (the voucher screen keeps a credit line's foreign amount in wbjf); existing figures of the
// month are added to, NULL ones counted as 0.
TEST_F(PostingTest, AmountsAddToTheirOwnColumnsExactly)
{
    // 1002 starts the month with 0.10 debit and a NULL foreign debit.
    Sql::exec(db(),
              QStringLiteral("update account_ye set jf%1=?, wbjf%1=NULL where itembm=?").arg(Month),
              {m("0.10").toSqlValue(), QStringLiteral("1002")});
    store(1, {{"1002001", {}, m("100.00"), m("15.50"), {}},
              {"1002002", m("99999999.99"), {}, {}, m("0.01")},
              {"1001", m("0.03"), m("99999899.99"), {}, {}}});
    store(2, {{"1002001", m("0.01"), {}}, {"1001", {}, m("0.01")}});
    ASSERT_EQ(posting().post().kind, PostingResult::Done);
    // 1002001 gets 1 cent of debit from voucher 2, the 100.00 credit, and the 15.50 foreign amount
    // in wbjf, even though its home amount is a credit.
    EXPECT_EQ(columns("1002001"), (Columns{1, 10000, 1550, 0}));
    EXPECT_EQ(columns("1002002"), (Columns{9999999999, 0, 0, 1}));
    // The parent holds its 10 cents from before plus both children's debits, and the children's
    // credit and foreign figures.
    EXPECT_EQ(columns("1002"), (Columns{10 + 1 + 9999999999, 10000, 1550, 1}));
    // 1001: 3 cents of debit, and 9999989999 cents from voucher 1 plus 1 cent from voucher 2 on
    // the credit side.
    EXPECT_EQ(columns("1001"), (Columns{3, 9999989999 + 1, 0, 0}));
}

TEST_F(PostingTest, PostingTwiceAddsAndUnpostingTakesBackBoth)
{
    store(1, {{"1002001", m("100"), {}}, {"1001", {}, m("100")}});
    store(2, {{"1002001", m("40"), {}}, {"1001", {}, m("40")}});
    // Voucher 2 is made unreviewed so that the first posting takes voucher 1 alone.
    Sql::exec(db(), QStringLiteral("update account set fhbz=0 where pzbh=2"));
    const PostingResult first = posting().post();
    EXPECT_EQ(first.kind, PostingResult::Done);
    EXPECT_EQ(first.message, QStringLiteral("登帐成功    "));
    EXPECT_FALSE(first.isError());
    review(db(), 2);
    // The second posting takes only voucher 2's two lines, since voucher 1 is already signed.
    ASSERT_EQ(posting().post().lines, 2);
    // 100.00 plus 40.00 reach the parent 1002 through 1002001.
    EXPECT_EQ(columns("1002"), (Columns{14000, 0, 0, 0}));
    EXPECT_EQ(count("jzbz=1 and jz='记帐员' and fhbz=1 and fh='复核'"), 4);

    // Unposting by a different operator, with other levels, still takes back all four lines,
    // whoever posted them.
    const PostingResult undone = Posting(db(), session(levels({4, 3}), "别人")).unpost();
    EXPECT_EQ(undone.kind, PostingResult::Done);
    EXPECT_EQ(undone.lines, 4);
    EXPECT_EQ(undone.message, QStringLiteral("反登帐成功    "));
    EXPECT_TRUE(touchedCodes().isEmpty());
    // The vouchers stay reviewed.
    EXPECT_EQ(count("jzbz=0 and jz='' and fhbz=1 and fh='复核'"), 4);
}

// What is refused or left alone: nothing to post, no balance rows, nothing to un-post; lines
// of other months and unreviewed lines are never posted.
TEST_F(PostingTest, RefusalsAndLinesThatAreNotTheirs)
{
    // An empty month gives NothingToDo with no message, while unposting an empty month gives a
    // message; neither is an error.
    PostingResult result = posting().post();
    EXPECT_EQ(result.kind, PostingResult::NothingToDo);
    EXPECT_TRUE(result.message.isEmpty());
    result = posting().unpost();
    EXPECT_EQ(result.kind, PostingResult::NothingToDo);
    EXPECT_EQ(result.message, QStringLiteral("没有找到要反登帐的凭证    "));
    EXPECT_FALSE(result.isError());

    // Voucher 1 is postable, voucher 2 is unreviewed, and voucher 3 belongs to the previous month.
    store(1, {{"1001", m("5"), {}}, {"1122", {}, m("5")}});
    store(2,
          {{"1001", m("7"), {}, {}, {}, Month, false}, {"1122", {}, m("7"), {}, {}, Month, false}});
    store(3, {{"1001", m("9"), {}, {}, {}, Month - 1}, {"1122", {}, m("9"), {}, {}, Month - 1}});
    // Moving every balance row to the year before leaves none for Year; posting refuses, signs no
    // line and creates no row.
    Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year - 1});
    result = posting().post();
    EXPECT_EQ(result.kind, PostingResult::NoBalanceRows);
    EXPECT_EQ(result.message, QStringLiteral("没有打开总帐"));
    EXPECT_TRUE(result.isError());
    EXPECT_EQ(count("jzbz<>0"), 0);
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from account_ye where kjnf=?"), {Year})
            .toInt(),
        0);

    Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
    // With the rows back, only voucher 1's two lines are posted.
    ASSERT_EQ(posting().post().lines, 2);
    EXPECT_EQ(count("jzbz=1 and pzbh=1"), 2);
    EXPECT_EQ(count("jzbz=1"), 2);
    EXPECT_EQ(columns("1001"), (Columns{500, 0, 0, 0}));
    // The previous month's line is not posted into its own month's columns either.
    EXPECT_EQ(columns("1001", Month - 1), (Columns{}));

    Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year - 1});
    result = posting().unpost();
    EXPECT_EQ(result.kind, PostingResult::NoBalanceRows);
    // Unposting reports missing balance rows with a different text than posting, and the lines
    // stay posted.
    EXPECT_EQ(result.message, QStringLiteral("总帐没有打开"));
    EXPECT_EQ(count("jzbz=1"), 2);
}

// A workstation still showing a month that another one closed, or one that another reopened
// (moved back from): posting and un-posting refuse it and touch nothing, so that a closed month
// stays posted as it was closed and a month reopened away from stays with nothing posted.
TEST_F(PostingTest, AMonthThatIsNoLongerTheCurrentOneIsNeitherPostedNorUnposted)
{
    store(1, {{"1001", m("5"), {}}, {"1122", {}, m("5")}});
    ASSERT_EQ(posting().post().lines, 2);
    // Voucher 2 lies in the following month, so it would be postable only from a session of month
    // 6.
    store(2, {{"1001", m("7"), {}, {}, {}, Month + 1}, {"1122", {}, m("7"), {}, {}, Month + 1}});
    for (const int month : {Month - 1, Month + 1}) {
        SCOPED_TRACE(month);
        // The stale session shows a month on either side of the stored current one.
        PostingSession stale = session();
        stale.curMonth = month;
        EXPECT_EQ(Posting(db(), stale).post().kind, PostingResult::PeriodChanged);
        EXPECT_EQ(Posting(db(), stale).unpost().kind, PostingResult::PeriodChanged);
    }
    // Voucher 1 stays posted and voucher 2 stays unposted.
    EXPECT_EQ(count("jzbz=1"), 2);
    EXPECT_EQ(count("jzbz=1 and pzbh=1"), 2);
}

// A statement that fails takes the whole posting back: no line signed, no row created; the
// screen is told "登帐失败" with the database's text.
TEST_F(PostingTest, AFailureLeavesTheBooksAsTheyWere)
{
    // Without its row, posting has to create the 1002001 row, which the rollback must then undo.
    Sql::exec(db(), QStringLiteral("delete from account_ye where itembm='1002001'"));
    store(1, {{"1002001", m("5"), {}}, {"1122", {}, m("5")}});
    // Renaming the current month's foreign credit column makes the posting statements fail part
    // way.
    Sql::exec(db(),
              QStringLiteral("alter table account_ye rename column wbdf%1 to broken").arg(Month));
    PostingResult result = posting().post();
    EXPECT_EQ(result.kind, PostingResult::Failed);
    EXPECT_EQ(result.message, QStringLiteral("登帐失败"));
    EXPECT_TRUE(result.isError());
    EXPECT_FALSE(result.detail.isEmpty());
    // No line is signed and the created row is gone, so the whole posting was rolled back.
    EXPECT_EQ(count("jzbz<>0 or jz<>''"), 0);
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account_ye where "
                                               "itembm='1002001'"))
                  .toInt(),
              0);

    Sql::exec(db(),
              QStringLiteral("alter table account_ye rename column broken to wbdf%1").arg(Month));
    ASSERT_EQ(posting().post().kind, PostingResult::Done);
    // The column is broken again after a good posting, so that this time the unposting fails.
    Sql::exec(db(),
              QStringLiteral("alter table account_ye rename column wbdf%1 to broken").arg(Month));
    result = posting().unpost();
    EXPECT_EQ(result.kind, PostingResult::Failed);
    // The unposting failure text ends in spaces, unlike the posting one; both lines stay posted.
    EXPECT_EQ(result.message, QStringLiteral("登帐失败   "));
    EXPECT_EQ(count("jzbz=1"), 2);
}

// The status counts vouchers of the current month by state; the posting window lists the lines
// posting would take, in voucher and line order.
TEST_F(PostingTest, StatusAndTheListOfLinesToPost)
{
    // The vouchers are stored out of number order, so the list's order comes from sorting, not
    // from insertion.
    store(3, {{"1001", m("5"), {}}, {"1122", {}, m("5")}});
    store(1, {{"1002001", m("1.5"), {}}, {"1122", {}, m("1.5")}});
    store(2,
          {{"1001", m("7"), {}, {}, {}, Month, false}, {"1122", {}, m("7"), {}, {}, Month, false}});
    store(4, {{"1001", m("9"), {}, {}, {}, Month - 1}, {"1122", {}, m("9"), {}, {}, Month - 1}});
    PeriodStatus status = posting().status();
    // The counts are of vouchers in the current month: 2 unreviewed, 1 and 3 reviewed, and 4 left
    // out as another month's.
    EXPECT_EQ(status.unreviewed, 1);
    EXPECT_EQ(status.reviewed, 2);
    EXPECT_EQ(status.posted, 0);

    // The four lines of vouchers 1 and 3, ordered by voucher and then by line, with the account
    // name joined in and amounts as two-decimal text.
    const RowSet lines = posting().linesToPost();
    ASSERT_EQ(lines.rowCount(), 4);
    EXPECT_EQ(lines.value(0, "pzbh").toInt(), 1);
    EXPECT_EQ(lines.value(0, "itembm").toString(), QStringLiteral("1002001"));
    EXPECT_EQ(lines.value(0, "kmmc").toString(), QStringLiteral("银行存款/基本户"));
    EXPECT_EQ(lines.value(0, "jfje").toString(), QStringLiteral("1.50"));
    EXPECT_EQ(lines.value(3, "pzbh").toInt(), 3);
    EXPECT_EQ(lines.value(3, "pzfl").toInt(), 2);

    ASSERT_EQ(posting().post().kind, PostingResult::Done);
    status = posting().status();
    // Voucher 2, being unreviewed, is counted neither as reviewed nor as posted.
    EXPECT_EQ(status.reviewed, 0);
    EXPECT_EQ(status.posted, 2);
    EXPECT_EQ(posting().linesToPost().rowCount(), 0);

    const RowSet month = BalanceRows(db(), Year, Month);
    EXPECT_EQ(month.columnNames(), QStringList({"itembm", "ncye", "jf5", "df5", "wbjf5", "wbdf5"}));
    const RowSet year = BalanceRows(db(), Year, std::nullopt);
    // Without a month, each of the twelve months contributes its four columns: 2 + 12 × 4 = 50.
    EXPECT_EQ(year.columnCount(), 2 + 48);
    bool found = false;
    for (int row = 0; row < month.rowCount(); ++row) {
        // 1002 holds the 1.50 that reached it through its child 1002001.
        if (month.value(row, "itembm").toString() == QLatin1String("1002")) {
            EXPECT_EQ(month.value(row, "jf5").toString(), QStringLiteral("1.50"));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

namespace {

// A three-level chart (4-2-2): every level-3 code under every level-2 code under four roots.
QStringList threeLevelLeaves()
{
    // Four roots, three second-level and three third-level codes under each give 36 codes of 8
    // characters, such as 10010203.
    QStringList leaves;
    for (const char *root : {"1001", "1122", "2202", "6001"}) {
        for (int a = 1; a <= 3; ++a) {
            for (int b = 1; b <= 3; ++b)
                leaves.append(QStringLiteral("%1%2%3")
                                  .arg(QLatin1String(root))
                                  .arg(a, 2, 10, QLatin1Char('0'))
                                  .arg(b, 2, 10, QLatin1Char('0')));
        }
    }
    return leaves;
}

} // namespace

class PostingInvariantTest : public PostingTest
{
protected:
    void SetUp() override
    {
        PostingTest::SetUp();
        // Only the level-1 rows of the chart exist: posting creates the others.
        Sql::exec(db(), QStringLiteral("delete from account_ye where itembm not in "
                                       "('1001','1122','2202','6001')"));
    }

    // Every balance row's month columns equal the sums of the posted lines under its code, and
    // every parent's equal the sums of its children's.
    void expectBalancesMatchPostedLines() const
    {
        // Each posted line is added under its 4, 6 and 8 character prefixes, which for this 4-2-2
        // chart are its roots, parent and itself.
        QHash<QString, Columns> fromLines;
        QSqlQuery query =
            Sql::exec(db(),
                      QStringLiteral("select itembm,jfje,dfje,wbjf,wbdf from account where "
                                     "jzbz=1 and kjnf=? and kjyf=?"),
                      {Year, Month});
        while (query.next()) {
            const QString code = query.value(0).toString();
            for (int length : {4, 6, 8}) {
                Columns &c = fromLines[code.left(length)];
                c.jf += Money::fromSqlValue(query.value(1)).cents();
                c.df += Money::fromSqlValue(query.value(2)).cents();
                c.wbjf += Money::fromSqlValue(query.value(3)).cents();
                c.wbdf += Money::fromSqlValue(query.value(4)).cents();
            }
        }
        // Each row is added to the row whose code is its own minus the last two characters, its
        // parent in the 4-2-2 chart.
        QHash<QString, Columns> childSums;
        QSqlQuery rows =
            Sql::exec(db(), QStringLiteral("select itembm from account_ye where kjnf=?"), {Year});
        QStringList codes;
        while (rows.next())
            codes.append(rows.value(0).toString());
        for (const QString &code : codes) {
            const Columns own = *columns(code);
            // A row that no posted line reaches must hold zeros, the default value of the lookup.
            EXPECT_EQ(own, fromLines.value(code)) << qPrintable(code);
            if (code.size() > 4) {
                Columns &parent = childSums[code.left(code.size() - 2)];
                parent.jf += own.jf;
                parent.df += own.df;
                parent.wbjf += own.wbjf;
                parent.wbdf += own.wbdf;
            }
        }
        for (auto it = childSums.cbegin(); it != childSums.cend(); ++it)
            EXPECT_EQ(*columns(it.key()), it.value()) << "children of " << qPrintable(it.key());
        // Every code a posted line reaches must have a row.
        for (auto it = fromLines.cbegin(); it != fromLines.cend(); ++it)
            EXPECT_TRUE(columns(it.key()).has_value()) << "no row for " << qPrintable(it.key());
    }

    // Random balanced vouchers over the leaves, some reviewed; returns how many lines.
    int storeRandomVouchers(int first, int vouchers, QRandomGenerator &random) const
    {
        const QStringList leaves = threeLevelLeaves();
        int lines = 0;
        for (int n = first; n < first + vouchers; ++n) {
            QList<Line> voucher;
            qint64 debit = 0;
            // Each voucher has one to four debit lines and one credit line for their total, so its
            // home amounts balance; review is decided per voucher, with a chance of about two in
            // three.
            const int count = 1 + int(random.bounded(4));
            const bool reviewed = random.bounded(3) != 0;
            for (int i = 0; i < count; ++i) {
                // bounded gives 0 to 99999999, so each debit is between 1 cent and 1000000.00.
                const qint64 cents = 1 + random.bounded(100'000'000);
                debit += cents;
                voucher.append({leaves.at(int(random.bounded(qsizetype(leaves.size())))),
                                Money::fromCents(cents),
                                {},
                                Money::fromCents(random.bounded(2) ? cents / 7 : 0),
                                {},
                                Month,
                                reviewed});
            }
            voucher.append({leaves.at(int(random.bounded(qsizetype(leaves.size())))),
                            {},
                            Money::fromCents(debit),
                            Money::fromCents(debit / 3),
                            Money::fromCents(random.bounded(1000)),
                            Month,
                            reviewed});
            store(n, voucher);
            lines += int(voucher.size());
        }
        return lines;
    }
};

TEST_F(PostingInvariantTest, RandomVouchersPostedLeaveParentsEqualToTheirChildren)
{
    // A fixed seed makes the random vouchers the same on every run.
    QRandomGenerator random(20241205);
    const CodeLevels chart = levels({4, 2, 2, 0, 0, 0});
    storeRandomVouchers(1, 150, random);
    ASSERT_EQ(posting(chart).post().kind, PostingResult::Done);
    expectBalancesMatchPostedLines();

    // Review the rest and add more; post again.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1,fh='复核' where fhbz=0"));
    storeRandomVouchers(151, 100, random);
    ASSERT_EQ(posting(chart).post().kind, PostingResult::Done);
    expectBalancesMatchPostedLines();
    EXPECT_GT(count("jzbz=1"), 0);
    EXPECT_GT(count("jzbz=0"), 0);

    ASSERT_EQ(posting(chart).unpost().kind, PostingResult::Done);
    // Unposting both rounds leaves every month column back at zero.
    EXPECT_TRUE(touchedCodes().isEmpty());
}

// Two workstations press 登帐 at the same moment: one posts everything, the other waits and
// finds nothing left; the balances are those of one posting.
TEST_F(PostingInvariantTest, TwoPostingsAtTheSameMomentPostOnce)
{
    QRandomGenerator random(7);
    storeRandomVouchers(1, 300, random);
    // With every line reviewed, each must be posted by exactly one of the two postings.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1,fh='复核'"));
    const int lines = count("1=1");

    // Both threads wait here until each has opened its connection, so that the two postings start
    // together.
    std::latch start(2);
    PostingResult results[2];
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            // Each thread opens a connection under its own name and uses it only within that
            // thread, as Qt requires of database connections.
            DbConnection connection(QStringLiteral("poster-%1").arg(w), m_books.settings(),
                                    m_set.code);
            const Posting poster(connection.db(), session(levels({4, 2, 2, 0, 0, 0})));
            start.arrive_and_wait();
            results[w] = poster.post();
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const PostingResult &r : results)
        ASSERT_NE(r.kind, PostingResult::Failed) << qPrintable(r.detail);
    // The two line counts add up to all the lines: none is posted twice and none is missed.
    EXPECT_EQ(results[0].lines + results[1].lines, lines);
    EXPECT_TRUE(results[0].kind == PostingResult::NothingToDo
                || results[1].kind == PostingResult::NothingToDo);
    EXPECT_EQ(count("jzbz=1"), lines);
    expectBalancesMatchPostedLines();
}

// One workstation saves and reviews vouchers while another posts again and again: each voucher
// ends up posted whole or not at all, and the balances hold exactly the posted lines.
TEST_F(PostingInvariantTest, VouchersSavedWhilePostingArePostedWholeOrNotAtAll)
{
    constexpr int Vouchers = 60;
    std::atomic<bool> saving = true;
    std::atomic<int> failures = 0;
    std::thread writer([&] {
        {
            DbConnection connection(QStringLiteral("writer"), m_books.settings(), m_set.code);
            VoucherSession who{QStringLiteral("制单"), true, false, Year, Month};
            const VoucherService service(connection.db(), who);
            for (int i = 0; i < Vouchers; ++i) {
                // A new voucher for the 10th; only its first two lines are filled in, a debit and
                // a credit of 100 + i cents.
                Voucher voucher =
                    service.ini_input_pz(QDate(Year, Month, 10), QDate(Year, Month, 10));
                VoucherLine debit = voucher.line(0);
                debit.pzzy = QStringLiteral("收款");
                debit.itembm = QStringLiteral("1002001");
                debit.jfje = Money::fromCents(100 + i);
                voucher.setLine(0, debit);
                VoucherLine credit = voucher.line(1);
                credit.pzzy = QStringLiteral("收款");
                credit.itembm = QStringLiteral("1122");
                credit.dfje = Money::fromCents(100 + i);
                voucher.setLine(1, credit);
                // A failed save is counted, and its voucher is not reviewed.
                if (!service.save_pz(voucher, {}).ok()) {
                    ++failures;
                    continue;
                }
                // The review is a separate statement after the save, so the poster can find a
                // saved voucher still unreviewed and must then leave all of it.
                review(connection.db(), voucher.header.number);
            }
        }
        // The flag is cleared only after the writer's connection has gone out of scope.
        saving = false;
    });
    std::thread poster([&] {
        {
            DbConnection connection(QStringLiteral("poster"), m_books.settings(), m_set.code);
            const Posting posting(connection.db(), session());
            // Posts over and over until the writer has finished; any failed attempt is counted.
            while (saving) {
                if (posting.post().kind == PostingResult::Failed)
                    ++failures;
            }
        }
    });
    writer.join();
    poster.join();
    EXPECT_EQ(failures.load(), 0);

    // No voucher is half posted.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from (select pzbh from account "
                                               "group by pzbh having min(jzbz)<>max(jzbz)) v"))
                  .toInt(),
              0);
    // Whatever the poster happened to catch, the parent and the leaf each hold exactly the posted
    // 1002001 lines.
    const Columns before = *columns("1002");
    qint64 posted = 0;
    QSqlQuery query = Sql::exec(db(), QStringLiteral("select jfje from account where jzbz=1 and "
                                                     "itembm='1002001'"));
    while (query.next())
        posted += Money::fromSqlValue(query.value(0)).cents();
    EXPECT_EQ(before.jf, posted);
    EXPECT_EQ(columns("1002001")->jf, posted);

    // A last posting takes the vouchers reviewed after the poster's final pass, so all 60 two-line
    // vouchers end up posted.
    ASSERT_NE(posting().post().kind, PostingResult::Failed);
    EXPECT_EQ(count("jzbz=1"), 2 * Vouchers);
    qint64 all = 0;
    // 100 + 101 + ... + 159 = 7770 cents, which must now be in both 1002's debit and 1122's
    // credit.
    for (int i = 0; i < Vouchers; ++i)
        all += 100 + i;
    EXPECT_EQ(columns("1002")->jf, all);
    EXPECT_EQ(columns("1122")->df, all);
}
