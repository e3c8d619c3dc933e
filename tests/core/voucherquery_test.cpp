// The voucher query: each of the seven conditions, their combinations, texts that must match
// literally, account ranges compared as text, the voucher numbering of the list and bad input.

#include "testbooks.h"

#include "core/db/sql.h"
#include "core/voucher/voucherquery.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using VoucherQuery::Conditions;
using VoucherQuery::Flag;

namespace {

// One stored voucher line. `key` is split into year, month, number and line; amounts are text read
// by `m`.
struct StoredLine
{
    const char *key; // "year-month-number/line"
    const char *date;
    const char *itembm;
    const char *pzzy;
    const char *jfje;
    const char *dfje;
    int fhbz;
    int jzbz;
};

// Vouchers over two years. 100101 and 100201 are not in the chart.
// clang-format off
const StoredLine Book[] = {
    {"2024-2-1/1", "2024-02-29", "1001",   "期初调整",   "9999.99", "0",       1, 1},
    {"2024-2-1/2", "2024-02-29", "1002",   "期初调整",   "0",       "9999.99", 1, 1},
    {"2024-3-1/1", "2024-03-01", "1001",   "提现 100%",  "100",     "0",       1, 1},
    {"2024-3-1/2", "2024-03-01", "100201", "提现 1000",  "0",       "100",     1, 1},
    {"2024-3-2/1", "2024-03-15", "100101", "a_b",        "50.5",    "0",       1, 0},
    {"2024-3-2/2", "2024-03-15", "100201", "axb",        "0",       "50.5",    1, 0},
    {"2024-3-3/1", "2024-03-31", "1122",   "O'Brien",    "0.29",    "0",       0, 0},
    {"2024-3-3/2", "2024-03-31", "1122",   "ab",         "0.01",    "0",       0, 0},
    {"2024-3-3/3", "2024-03-31", "2202",   "a\\b",       "0",       "0.29",    0, 0},
    {"2024-3-3/4", "2024-03-31", "2202",   "好!",        "0",       "0.01",    0, 0},
    {"2024-4-3/1", "2024-04-01", "1001",   "ABC公司",    "200",     "0",       0, 0},
    {"2024-4-3/2", "2024-04-01", "1002",   "Ａ全角",     "0",       "200",     0, 0},
    {"2025-4-3/1", "2025-04-15", "1002",   "abc公司",    "-30",     "0",       0, 0},
    {"2025-4-3/2", "2025-04-15", "1001",   "好",         "0",       "-30",     0, 0},
};
// clang-format on

const QDate AllFrom(2024, 1, 1);
// Together with `AllFrom` this spans every date in `Book`.
const QDate AllTo(2025, 12, 31);

// Only the dates are set, because conditions without them are refused with `NoDates`. Every other
// condition stays at its default and does not filter.
Conditions everything()
{
    Conditions c;
    c.from = AllFrom;
    c.to = AllTo;
    return c;
}

// Reads an amount text into `Money`, used both to store the book's amounts and to build amount
// conditions.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// Fixture that writes `Book` straight into `account` with SQL. This bypasses the entry checks,
// which is how codes missing from the chart, such as 100101, can be stored.
class VoucherQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
        for (const StoredLine &line : Book) {
            // "2024-3-1/2" splits on '-' and '/' into 2024, 3, 1, 2, which go to kjnf, kjyf, pzbh
            // and pzfl.
            const QStringList key = QString::fromLatin1(line.key).split(QRegularExpression("[-/]"));
            Sql::exec(
                db(),
                QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,itembm,pzzy,"
                               "jfje,dfje,fhbz,jzbz) values (?,?,?,?,?,?,?,?,?,?,?)"),
                {key[0].toInt(), key[1].toInt(), key[2].toInt(), key[3].toInt(),
                 Sql::dateValue(QDate::fromString(QString::fromLatin1(line.date), Qt::ISODate)),
                 QString::fromLatin1(line.itembm), QString::fromUtf8(line.pzzy),
                 m(line.jfje).toSqlValue(), m(line.dfje).toSqlValue(), line.fhbz, line.jzbz});
        }
    }

    QSqlDatabase db() const { return m_conn->db(); }

    // A failed query records a test failure with its message, and an empty `RowSet` is returned so
    // the caller's checks still run.
    RowSet run(const Conditions &conditions) const
    {
        const Result<RowSet> rows = VoucherQuery::run(db(), conditions);
        EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
        return rows.ok() ? rows.value() : RowSet();
    }

    // The lines listed, as "year-month-number/line".
    QStringList keys(const Conditions &conditions) const
    {
        const RowSet rows = run(conditions);
        QStringList result;
        for (int r = 0; r < rows.rowCount(); ++r)
            result << QStringLiteral("%1-%2-%3/%4")
                          .arg(rows.value(r, 0).toInt())
                          .arg(rows.value(r, 1).toInt())
                          .arg(rows.value(r, 2).toInt())
                          .arg(rows.value(r, 3).toInt());
        return result;
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(VoucherQueryTest, EachConditionAloneAndCombined)
{
    struct Case
    {
        const char *what;
        std::function<void(Conditions &)> set;
        QStringList expected;
    };
    const QStringList march = {"2024-3-1/1", "2024-3-1/2", "2024-3-2/1", "2024-3-2/2",
                               "2024-3-3/1", "2024-3-3/2", "2024-3-3/3", "2024-3-3/4"};
    // Account ranges compare codes as text. "100101" lies between "1001" and "1002", but "100201"
    // comes after "1002", and "1002zz" takes it back in since '0' < 'z'. The from-account "2"
    // keeps only the 2202 lines, and the to-account "1001" leaves out 100101. The to-account "
    // 1002 " is trimmed before comparing.
    const Case cases[] = {
        {"the month of the first showing", [](Conditions &c) { c = Conditions::ofMonth(2024, 3); },
         march},
        {"both days included",
         [](Conditions &c) {
             c.from = QDate(2024, 2, 29);
             c.to = QDate(2024, 3, 1);
         },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1", "2024-3-1/2"}},
        {"one day", [](Conditions &c) { c.from = c.to = QDate(2024, 3, 31); }, march.mid(4)},
        {"across the year",
         [](Conditions &c) {
             c.from = QDate(2024, 4, 1);
             c.to = QDate(2025, 4, 15);
         },
         {"2024-4-3/1", "2024-4-3/2", "2025-4-3/1", "2025-4-3/2"}},
        {"one account: that code only, not its sub-accounts",
         [](Conditions &c) { c.accountFrom = c.accountTo = QStringLiteral("1002"); },
         {"2024-2-1/2", "2024-4-3/2", "2025-4-3/1"}},
        {"1001 to 1002 takes in 100101 but not 100201",
         [](Conditions &c) {
             c.accountFrom = QStringLiteral("1001");
             c.accountTo = QStringLiteral(" 1002 ");
         },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1", "2024-3-2/1", "2024-4-3/1", "2024-4-3/2",
          "2025-4-3/1", "2025-4-3/2"}},
        {"1002 to 1002zz: the code and everything under it",
         [](Conditions &c) {
             c.accountFrom = QStringLiteral("1002");
             c.accountTo = QStringLiteral("1002zz");
         },
         {"2024-2-1/2", "2024-3-1/2", "2024-3-2/2", "2024-4-3/2", "2025-4-3/1"}},
        {"from-account only",
         [](Conditions &c) { c.accountFrom = QStringLiteral("2"); },
         {"2024-3-3/3", "2024-3-3/4"}},
        {"to-account only",
         [](Conditions &c) { c.accountTo = QStringLiteral("1001"); },
         {"2024-2-1/1", "2024-3-1/1", "2024-4-3/1", "2025-4-3/2"}},
        {"summary: a part, trimmed",
         [](Conditions &c) { c.summary = QStringLiteral(" 提现 "); },
         {"2024-3-1/1", "2024-3-1/2"}},
        {"summary: Latin letters in any case, full-width letters as they are",
         [](Conditions &c) { c.summary = QStringLiteral("aBc"); },
         {"2024-4-3/1", "2025-4-3/1"}},
        {"summary: a full-width letter is not folded",
         [](Conditions &c) { c.summary = QStringLiteral("ａ"); },
         {}},
        {"amount: either side",
         [](Conditions &c) { c.amountFrom = c.amountTo = m("100"); },
         {"2024-3-1/1", "2024-3-1/2"}},
        {"amount from",
         [](Conditions &c) { c.amountFrom = m("50.50"); },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1", "2024-3-1/2", "2024-3-2/1", "2024-3-2/2",
          "2024-4-3/1", "2024-4-3/2"}},
        {"amount to, to the cent",
         [](Conditions &c) { c.amountTo = m("0.29"); },
         {"2024-3-3/1", "2024-3-3/2", "2024-3-3/3", "2024-3-3/4", "2025-4-3/1", "2025-4-3/2"}},
        {"amount from 0.30 leaves 0.29 out",
         [](Conditions &c) {
             c.amountFrom = m("0.3");
             c.amountTo = m("1");
         },
         {}},
        {"a negative amount",
         [](Conditions &c) { c.amountFrom = c.amountTo = m("-30"); },
         {"2025-4-3/1", "2025-4-3/2"}},
        {"reviewed",
         [](Conditions &c) { c.reviewed = Flag::Yes; },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1", "2024-3-1/2", "2024-3-2/1", "2024-3-2/2"}},
        {"not reviewed", [](Conditions &c) { c.reviewed = Flag::No; },
         march.mid(4) + QStringList{"2024-4-3/1", "2024-4-3/2", "2025-4-3/1", "2025-4-3/2"}},
        {"posted",
         [](Conditions &c) { c.posted = Flag::Yes; },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1", "2024-3-1/2"}},
        {"numbers", [](Conditions &c) { c.numberFrom = c.numberTo = 3; },
         march.mid(4) + QStringList{"2024-4-3/1", "2024-4-3/2", "2025-4-3/1", "2025-4-3/2"}},
        {"number to",
         [](Conditions &c) { c.numberTo = 1; },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1", "2024-3-1/2"}},
        {"reviewed, not posted",
         [](Conditions &c) {
             c.reviewed = Flag::Yes;
             c.posted = Flag::No;
         },
         {"2024-3-2/1", "2024-3-2/2"}},
        {"account, amount, number and month together",
         [](Conditions &c) {
             c.from = QDate(2024, 2, 1);
             c.to = QDate(2024, 3, 31);
             c.accountFrom = QStringLiteral("1001");
             c.accountTo = QStringLiteral("1002");
             c.amountFrom = m("100");
             // Within February and March, with codes 1001 to 1002 and amounts of at least 100,
             // only 100201 keeps 2024-3-1/2 out of voucher 1.
             c.numberTo = 1;
         },
         {"2024-2-1/1", "2024-2-1/2", "2024-3-1/1"}},
        {"summary, state and year together",
         [](Conditions &c) {
             c.summary = QStringLiteral("ABC");
             c.reviewed = Flag::No;
             c.posted = Flag::No;
             c.from = QDate(2025, 1, 1);
         },
         {"2025-4-3/1"}},
    };
    // Each case starts from `everything()`, so only the conditions the case sets are narrowed.
    for (const Case &test : cases) {
        Conditions conditions = everything();
        test.set(conditions);
        EXPECT_EQ(keys(conditions), test.expected) << test.what;
    }
}

// Wildcard, escape and quote characters in the summary must each find only the line that contains
// them literally. "[a-z]" and a text that closes and reopens a quoted literal match nothing.
TEST_F(VoucherQueryTest, SummaryTextMatchesLiterally)
{
    // Each text finds its own line and none of the lines it would find as a pattern.
    const struct
    {
        const char *summary;
        QStringList expected;
    } cases[] = {
        {"100%", {"2024-3-1/1"}}, // not "提现 1000"
        {"%", {"2024-3-1/1"}},
        {"a_b", {"2024-3-2/1"}}, // not "axb"
        {"_", {"2024-3-2/1"}},
        {"a\\b", {"2024-3-3/3"}}, // not "ab", as a backslash escape would have it
        {"\\", {"2024-3-3/3"}},
        {"O'Brien", {"2024-3-3/1"}},
        {"'", {"2024-3-3/1"}},
        {"好!", {"2024-3-3/4"}}, // not "好"
        {"!", {"2024-3-3/4"}},
        {"[a-z]", {}},
        {"%' or ''='", {}},
    };
    for (const auto &test : cases) {
        Conditions conditions = everything();
        conditions.summary = QString::fromUtf8(test.summary);
        EXPECT_EQ(keys(conditions), test.expected) << test.summary;
    }
}

// Query number 3 in every month: eight lines across three vouchers.
TEST_F(VoucherQueryTest, ListsTheColumnsAndNumbersTheVouchersOfTheList)
{
    Conditions conditions = everything();
    conditions.numberFrom = conditions.numberTo = 3;
    const RowSet rows = run(conditions);
    EXPECT_EQ(rows.columnNames(),
              (QStringList{"kjnf", "kjyf", "pzbh", "pzfl", "rq", "itembm", "pzzy", "jfje", "dfje",
                           "fhbz", "jzbz", "hh", "kmmc"}));
    QStringList captions;
    for (const RowSet::Column &column : rows.columns())
        captions << column.caption;
    EXPECT_EQ(captions, (QStringList{"", "", "凭证号", "", "日期", "科目编码", "摘要", "借方金额",
                                     "贷方金额", "审核", "登帐", "", "科目名称"}));
    ASSERT_EQ(rows.rowCount(), 8);
    // Number 3 of March, of April and of April a year later are three vouchers: the month, and
    // then the year, changes.
    QList<int> hh;
    for (int r = 0; r < rows.rowCount(); ++r)
        hh << rows.value(r, QStringLiteral("hh")).toInt();
    // `hh` counts vouchers within the list. It goes up when the month or the year changes, not
    // only when the number does.
    EXPECT_EQ(hh, (QList<int>{1, 1, 1, 1, 2, 2, 3, 3}));

    // Amounts come back as text with two decimals, with "0.00" for the empty side. `kmmc` is taken
    // from the chart.
    EXPECT_EQ(rows.row(0), (QVariantList{2024, 3, 3, 1, QDate(2024, 3, 31), "1122", "O'Brien",
                                         "0.29", "0.00", 0, 0, 1, "应收账款"}));
    EXPECT_EQ(rows.row(6), (QVariantList{2025, 4, 3, 1, QDate(2025, 4, 15), "1002", "abc公司",
                                         "-30.00", "0.00", 0, 0, 3, "银行存款"}));

    conditions = everything();
    conditions.reviewed = Flag::Yes;
    const RowSet reviewed = run(conditions);
    // Row 3 of the reviewed lines is 2024-3-1/2 on 100201, which has no name.
    EXPECT_EQ(reviewed.value(3, QStringLiteral("kmmc")).toString(), QString())
        << "a code that is not in the chart";
    EXPECT_EQ(reviewed.value(3, QStringLiteral("jfje")).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(reviewed.value(3, QStringLiteral("dfje")).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(reviewed.value(0, QStringLiteral("fhbz")).toInt(), 1);
    EXPECT_EQ(reviewed.value(0, QStringLiteral("jzbz")).toInt(), 1);
    EXPECT_EQ(reviewed.value(0, QStringLiteral("jfje")).toString(), QStringLiteral("9999.99"));
}

// Reading by pages of any size must join into the same rows as one `run`. This holds for all
// lines, for number 3 and for the summary "A".
TEST_F(VoucherQueryTest, PagesListTheSameLinesAsOneReading)
{
    Conditions numbers = everything();
    numbers.numberFrom = numbers.numberTo = 3;
    Conditions summary = everything();
    summary.summary = QStringLiteral("A");
    for (const Conditions &conditions : {everything(), numbers, summary}) {
        const RowSet whole = run(conditions);
        // Pages that end inside a voucher, on its last line and one line past the end.
        for (const int limit : {1, 3, 4, whole.rowCount()}) {
            Result<VoucherQuery::Pages> opened = VoucherQuery::Pages::open(db(), conditions);
            ASSERT_TRUE(opened.ok());
            VoucherQuery::Pages pages = opened.value();
            RowSet paged(whole.columns());
            int reads = 0;
            // The cap of 100 reads ends the loop should `atEnd` never turn true.
            while (!pages.atEnd() && ++reads < 100) {
                const RowSet page = pages.next(limit);
                EXPECT_LE(page.rowCount(), limit);
                for (int row = 0; row < page.rowCount(); ++row)
                    paged.appendRow(page.row(row));
            }
            EXPECT_EQ(paged, whole) << "pages of " << limit;
            // Past the end, `next` gives an empty page.
            EXPECT_EQ(pages.next(limit).rowCount(), 0);
        }
    }
}

TEST_F(VoucherQueryTest, FindsTheRowOfAnOpenedVoucher)
{
    const RowSet rows = run(everything());
    // The rows go Feb (0 to 1), 3-1 (2 to 3), 3-2 (4 to 5), then 3-3 from 6 to 9, so 2024-4-3
    // starts at 10.
    EXPECT_EQ(VoucherQuery::rowOfVoucher(rows, {2024, 3, 3}), 6);
    EXPECT_EQ(VoucherQuery::rowOfVoucher(rows, {2024, 4, 3}), 10);
    // A voucher that is not listed falls back to the first row. An empty list gives -1.
    EXPECT_EQ(VoucherQuery::rowOfVoucher(rows, {2024, 3, 9}), 0) << "gone: the first row";
    EXPECT_EQ(VoucherQuery::rowOfVoucher(RowSet(), {2024, 3, 3}), -1);

    // Read page by page: whether the rows read so far can tell.
    Result<VoucherQuery::Pages> pages = VoucherQuery::Pages::open(db(), everything());
    ASSERT_TRUE(pages.ok());
    // A copy of the opened `Pages` is read once for five rows, rows 0 to 4.
    const RowSet first = VoucherQuery::Pages(pages.value()).next(5); // up to 2024-3-2/1
    EXPECT_TRUE(VoucherQuery::reaches(first, {2024, 2, 1}));
    // Only the first line of 2024-3-2 was read, and that is enough to reach it. 2024-3-3 and
    // anything later are not reached.
    EXPECT_TRUE(VoucherQuery::reaches(first, {2024, 3, 2}));
    EXPECT_FALSE(VoucherQuery::reaches(first, {2024, 3, 3}));
    EXPECT_FALSE(VoucherQuery::reaches(first, {2025, 1, 1}));
    EXPECT_FALSE(VoucherQuery::reaches(RowSet(), {2024, 2, 1}));

    // A voucher whose first line the conditions leave out: its first listed line.
    Conditions conditions = everything();
    conditions.accountFrom = QStringLiteral("2202");
    const RowSet some = run(conditions);
    EXPECT_EQ(VoucherQuery::rowOfVoucher(some, {2024, 3, 3}), 0);
    EXPECT_EQ(some.value(0, QStringLiteral("pzfl")).toInt(), 3);
}

TEST_F(VoucherQueryTest, RefusesBadConditionsWithAMessage)
{
    Conditions reversed = everything();
    reversed.from = QDate(2024, 4, 1);
    reversed.to = QDate(2024, 3, 31);
    Conditions noDates;
    Conditions badNumber = everything();
    badNumber.numberTo = 10000;
    Conditions negativeNumber = everything();
    negativeNumber.numberFrom = -1;
    Conditions hugeAmount = everything();
    // One cent above the largest amount `Money` allows.
    hugeAmount.amountTo = Money::fromCents(Money::MaxAmountCents + 1);
    const struct
    {
        Conditions conditions;
        QString message;
    } cases[] = {
        {reversed, VoucherQuery::Messages::FromAfterTo},
        {noDates, VoucherQuery::Messages::NoDates},
        {badNumber, VoucherQuery::Messages::BadNumber.arg(10000)},
        {negativeNumber, VoucherQuery::Messages::BadNumber.arg(-1)},
        {hugeAmount, Money::outOfRangeMessage()},
    };
    // `run` and `Pages::open` must refuse with the same message.
    for (const auto &test : cases) {
        const Result<RowSet> rows = VoucherQuery::run(db(), test.conditions);
        ASSERT_FALSE(rows.ok()) << test.message.toStdString();
        EXPECT_EQ(rows.message(), test.message);
        EXPECT_EQ(VoucherQuery::Pages::open(db(), test.conditions).message(), test.message);
    }
}

TEST(VoucherQueryInput, ParsesAmountsAndNumbersOrSaysWhatIsWrong)
{
    const struct
    {
        const char *text;
        // An empty or blank text reads as 0. Commas and surrounding spaces are accepted, and two
        // decimals at most. The message quotes the text exactly as given.
        std::optional<qint64> cents; // nothing: refused
    } amounts[] = {
        {"", 0},       {"  ", 0},     {"100", 10000}, {" 12,345.6 ", 1234560},
        {"-0.05", -5}, {"abc", {}},   {"1.234", {}},  {"1e5", {}},
        {"12 3", {}},  {"100元", {}},
    };
    for (const auto &test : amounts) {
        const QString text = QString::fromUtf8(test.text);
        const Result<Money> amount = VoucherQuery::parseAmount(text);
        if (!test.cents) {
            ASSERT_FALSE(amount.ok()) << test.text;
            EXPECT_EQ(amount.message(), VoucherQuery::Messages::BadAmount.arg(text));
        } else {
            ASSERT_TRUE(amount.ok()) << test.text;
            EXPECT_EQ(amount.value().cents(), *test.cents) << test.text;
        }
    }
    // Too large is told with `Money`'s own range message, not `BadAmount`.
    EXPECT_EQ(VoucherQuery::parseAmount(QStringLiteral("99999999999999999")).message(),
              Money::outOfRangeMessage());

    const struct
    {
        const char *text;
        // Numbers are read as whole numbers from 0 to 9999, after trimming. An empty text is 0.
        int number; // -1: refused
    } numbers[] = {
        {"", 0},    {"0", 0},    {" 12 ", 12}, {"9999", 9999}, {"10000", -1},
        {"-1", -1}, {"3.5", -1}, {"abc", -1},  {"1e2", -1},
    };
    for (const auto &test : numbers) {
        const QString text = QString::fromUtf8(test.text);
        const Result<int> number = VoucherQuery::parseNumber(text);
        if (test.number < 0) {
            ASSERT_FALSE(number.ok()) << test.text;
            EXPECT_EQ(number.message(), VoucherQuery::Messages::BadNumber.arg(text));
        } else {
            ASSERT_TRUE(number.ok()) << test.text;
            EXPECT_EQ(number.value(), test.number) << test.text;
        }
    }
}
