// Posting and un-posting a busy month on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG for
// PostgreSQL): 84,000 reviewed lines (21,000 vouchers of four lines) over 450 leaf accounts
// under 30 level-1 accounts. Prints the time of the first posting (which creates the leaves'
// balance rows), of un-posting, and of posting again onto existing rows.
// Arguments: [lines, default 84000] [leaf accounts, default 450]

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/period/posting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

constexpr int Year = 2024;
constexpr int Month = 6;
// Number of level-1 accounts. Leaf i goes under parent 7000 + i % 30, so the leaves are dealt
// round-robin over the parents.
constexpr int Parents = 30;

// Level-1 accounts 7000.. with three-digit leaves under them; only the level-1 accounts have
// balance rows, as in a set whose sub-accounts were added during the year.
QStringList addChart(const QSqlDatabase &db, int leaves)
{
    QList<QVariantList> accounts;
    QList<QVariantList> balances;
    QStringList codes;
    for (int p = 0; p < Parents; ++p) {
        const QString parent = QString::number(7000 + p);
        // Level-1 rows take parent -1 and level 1. The columns zl and jhd are fixed to 1 by the
        // statement below.
        accounts.append({parent, QStringLiteral("测试科目%1").arg(p), -1, 1});
        balances.append({Year, parent});
    }
    for (int i = 0; i < leaves; ++i) {
        const QString parent = QString::number(7000 + i % Parents);
        // The suffix is 1 + i / 30, padded to three digits. For example, i = 31 gives parent 7001
        // and suffix 002, so the code is 7001002. With 450 leaves each parent gets suffixes 001 to
        // 015.
        const QString code =
            parent + QStringLiteral("%1").arg(1 + i / Parents, 3, 10, QLatin1Char('0'));
        accounts.append({code, QStringLiteral("明细%1").arg(i), parent.toInt(), 2});
        codes.append(code);
    }
    Sql::execBatch(db,
                   QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                  "values (?,?,?,1,1,?)"),
                   accounts);
    // Balance rows are written for the 30 parents only, so none of the leaves has one before the
    // first posting.
    Sql::execBatch(db, QStringLiteral("insert into account_ye (kjnf,itembm) values (?,?)"),
                   balances);
    return codes;
}

void addLines(const QSqlDatabase &db, const QStringList &accounts, int lineCount)
{
    // A fixed seed makes every run draw the same accounts and amounts, so timings of different
    // runs compare.
    QRandomGenerator random(13);
    QList<QVariantList> rows;
    const QVariant date = Sql::dateValue(QDate(Year, Month, 15));
    for (int i = 0; i < lineCount; ++i) {
        const int voucher = 1 + i / 4;
        const int line = 1 + i % 4;
        // Each line draws its own amount of 100 to 10,000,099 cents.
        const Money amount = Money::fromCents(100 + random.bounded(10'000'000));
        const bool debit = line <= 2;
        rows.append({Year, Month, voucher, line, date, QStringLiteral("业务摘要"),
                     accounts.at(int(random.bounded(qsizetype(accounts.size())))),
                     debit ? amount.toSqlValue() : QVariant(0),
                     debit ? QVariant(0) : amount.toSqlValue(),
                     random.bounded(10) == 0 ? amount.toSqlValue() : QVariant(0)});
    }
    Transaction transaction(db);
    Sql::execBatch(db,
                   QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,"
                                  "dfje,wbjf,wbdf,zd,fhbz,fh,jzbz,linecount) values "
                                  "(?,?,?,?,?,?,?,?,?,?,0,'制单',1,'复核',0,4)"),
                   rows);
    transaction.commit();
}

// Times one call by wall clock. The detail text is printed in every case; the FAILED marker
// precedes it only when the result's kind is Failed.
void timed(const char *what, const std::function<PostingResult()> &run)
{
    QElapsedTimer timer;
    timer.start();
    const PostingResult result = run();
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("%-42s %6d lines  %.3f s%s%s\n", what, result.lines, seconds,
                result.kind == PostingResult::Failed ? "  FAILED: " : "",
                qPrintable(result.detail));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The arguments go through toInt, so a non-numeric argument gives 0.
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 84000;
    const int leaves = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 450;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("登帐测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-posting"));
    const QSqlDatabase db = conn->db();
    const QStringList accounts = addChart(db, leaves);
    addLines(db, accounts, lines);
    std::printf("%s: %d lines over %d leaf accounts, month %d\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", lines,
                leaves, Month);

    const Posting posting(db,
                          {QStringLiteral("记帐员"), Year, Month, CodeLevels({4, 3, 0, 0, 0, 0})});
    // The order matters. The first post meets leaves without balance rows, the second meets the
    // rows the first one left, and the last unpost precedes the timing of the list.
    timed("post (creating the leaves' balance rows)", [&] { return posting.post(); });
    timed("unpost", [&] { return posting.unpost(); });
    timed("post again (rows exist)", [&] { return posting.post(); });
    timed("unpost again", [&] { return posting.unpost(); });
    QElapsedTimer timer;
    timer.start();
    const int listed = posting.linesToPost().rowCount();
    std::printf("%-42s %6d lines  %.3f s\n", "the posting window's list", listed,
                timer.elapsed() / 1000.0);
    return 0;
}
