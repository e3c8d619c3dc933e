// The department, project and multi-column ledgers on a busy year, on the backend of
// LANX_TEST_PROVIDER (LANX_TEST_PG for PostgreSQL): a generated book of 1,000,000 lines over
// 2,000 leaf accounts on three levels (4-3-2) under 40 level-1 accounts, one busy leaf carrying an
// eighth of the lines; one line in four carries one of 40 leaf departments (10 departments of 4
// sub-departments each, 50 in all) and one of 20 projects. The 200 leaves of the first four
// level-1 accounts are kept by department and project, each with an opening per leaf department
// and per project. The lines stay unposted: these ledgers read the lines, posted or not.
// Prints the time of the department and project summary and detail ledgers for the year, of the
// multi-column ledger of the busy level-1 account with 20 analysis columns, and of the blocks of
// one department built the way of one statement per block and month, for comparison.
// Arguments: [lines, default 1000000] [leaf accounts, default 2000]

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/ledger/auxiliaryledger.h"
#include "core/ledger/balances.h"
#include "core/ledger/multicolumnledger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int Year = 2024;
constexpr int Parents = 40;
constexpr int FlaggedParents = 4;

void insertRows(const QSqlDatabase &db, const QString &head, int columns,
                const QList<QVariantList> &rows)
{
    constexpr qsizetype PerStatement = 50;
    const QString one =
        QLatin1Char('(') + QStringLiteral("?,").repeated(columns).chopped(1) + QLatin1Char(')');
    for (qsizetype first = 0; first < rows.size(); first += PerStatement) {
        const qsizetype count = std::min(PerStatement, rows.size() - first);
        QStringList tuples;
        QVariantList values;
        for (qsizetype i = first; i < first + count; ++i) {
            tuples << one;
            values += rows.at(i);
        }
        Sql::exec(db, head + QStringLiteral(" values ") + tuples.join(QLatin1Char(',')), values);
    }
}

struct Book
{
    QStringList leaves;      // every leaf account
    QStringList flagged;     // the leaves kept by department and project
    QStringList departments; // the leaf departments the lines carry
    QStringList projects;
};

// The chart (level-1 accounts 7000.., ten leaves under each level-2 account), the departments,
// the projects and the openings.
Book addChart(const QSqlDatabase &db, int leaves)
{
    Book book;
    QList<QVariantList> accounts;
    const int perParent = (leaves + Parents - 1) / Parents;
    const int middles = (perParent + 9) / 10;
    for (int p = 0; p < Parents; ++p) {
        const QString parent = QString::number(7000 + p);
        const int jhd = p % 4 == 3 ? 0 : 1;
        const int flag = p < FlaggedParents ? 1 : 0;
        accounts.append({parent, QStringLiteral("科目%1").arg(p), jhd, 1, 0});
        for (int m = 0; m < middles; ++m) {
            const QString middle =
                parent + QStringLiteral("%1").arg(m + 1, 3, 10, QLatin1Char('0'));
            accounts.append({middle, QStringLiteral("二级%1-%2").arg(p).arg(m), jhd, 2, 0});
            for (int l = 0; l < 10 && book.leaves.size() < leaves; ++l) {
                const QString leaf =
                    middle + QStringLiteral("%1").arg(l + 1, 2, 10, QLatin1Char('0'));
                accounts.append(
                    {leaf, QStringLiteral("明细%1").arg(book.leaves.size()), jhd, 3, flag});
                book.leaves << leaf;
                if (flag)
                    book.flagged << leaf;
            }
        }
    }
    QList<QVariantList> departments, projects, deptOpenings, projectOpenings;
    for (int top = 1; top <= 10; ++top) {
        const QString code = QStringLiteral("%1").arg(top, 2, 10, QLatin1Char('0'));
        departments.append({code, QStringLiteral("部门%1").arg(code), -1});
        for (int sub = 1; sub <= 4; ++sub) {
            const QString leaf = code + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0'));
            departments.append({leaf, QStringLiteral("部门%1").arg(leaf), top});
            book.departments << leaf;
        }
    }
    for (int p = 1; p <= 20; ++p) {
        const QString code = QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
        projects.append({code, QStringLiteral("项目%1").arg(code)});
        book.projects << code;
    }
    for (const QString &account : std::as_const(book.flagged)) {
        for (const QString &dept : std::as_const(book.departments))
            deptOpenings.append({Year, dept, account, Money::fromCents(12345).toSqlValue()});
        for (const QString &project : std::as_const(book.projects))
            projectOpenings.append({Year, project, account, Money::fromCents(6789).toSqlValue()});
    }
    Transaction transaction(db);
    insertRows(db, QStringLiteral("insert into iteminfo (itembm,itemmc,jhd,kmjc,bmhs)"), 5,
               accounts);
    Sql::exec(db, QStringLiteral("update iteminfo set xmhs=bmhs"));
    insertRows(db, QStringLiteral("insert into bmbm (bmbm,bmmc,parent)"), 3, departments);
    insertRows(db, QStringLiteral("insert into xmbm (xmbm,xmmc)"), 2, projects);
    insertRows(db, QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye)"), 4, deptOpenings);
    insertRows(db, QStringLiteral("insert into xmqc (kjnf,xmbm,itembm,qcye)"), 4, projectOpenings);
    transaction.commit();
    return book;
}

// A year of vouchers of 2 to 14 lines, the same number of lines each month.
void addYear(const QSqlDatabase &db, const Book &book, int lineCount)
{
    QRandomGenerator random(2024);
    const QString busy = book.leaves.first();
    const QString head = QStringLiteral(
        "insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,dfje,zd,fhbz,jzbz,"
        "linecount,bmbm,xmbm)");
    const int perMonth = lineCount / 12;
    for (int month = 1; month <= 12; ++month) {
        QList<QVariantList> rows;
        int voucher = 0;
        for (int written = 0; written < perMonth;) {
            ++voucher;
            int lines = std::min(2 + int(random.bounded(13)), perMonth - written);
            if (perMonth - written - lines == 1)
                ++lines;
            qint64 total = 0;
            const QVariant date = Sql::dateValue(QDate(Year, month, 1 + voucher % 28));
            for (int l = 1; l <= lines; ++l) {
                const bool last = l == lines && lines > 1;
                const qint64 cents = last ? total : 100 + random.bounded(10'000'000);
                total += last ? 0 : cents;
                const QString code = random.bounded(8) == 0
                                         ? busy
                                         : book.leaves.at(random.bounded(book.leaves.size()));
                const QVariant amount = Money::fromCents(cents).toSqlValue();
                const bool analysed = random.bounded(4) == 0;
                const QVariant dept =
                    analysed
                        ? QVariant(book.departments.at(random.bounded(book.departments.size())))
                        : QVariant();
                const QVariant project =
                    analysed ? QVariant(book.projects.at(random.bounded(book.projects.size())))
                             : QVariant();
                rows.append({Year, month, voucher, l, date, QStringLiteral("业务摘要"), code,
                             last ? QVariant(0) : amount, last ? amount : QVariant(0),
                             QStringLiteral("制单"), 0, 0, lines, dept, project});
            }
            written += lines;
        }
        Transaction transaction(db);
        insertRows(db, head, 15, rows);
        transaction.commit();
    }
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1'000'000;
    const int leaves = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 2000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("部门帐测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-deptledgers"));
    const QSqlDatabase db = conn->db();
    Sql::exec(db, QStringLiteral("delete from iteminfo"));
    Sql::exec(db, QStringLiteral("delete from account_ye"));
    Book book;
    const double loading = seconds([&] {
        book = addChart(db, leaves);
        addYear(db, book, lines);
    });
    std::printf("%s: %d lines over %d leaf accounts, %lld of them kept by %lld leaf departments "
                "(50 in all) and %lld projects; loaded in %.1f s\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", lines,
                leaves, qlonglong(book.flagged.size()), qlonglong(book.departments.size()),
                qlonglong(book.projects.size()), loading);

    OpenBooks open;
    open.startYear = open.curYear = Year;
    open.startMonth = 1;
    open.curMonth = 12;
    open.levels[0] = 4;
    open.levels[1] = 3;
    open.levels[2] = 2;

    using AuxiliaryLedger::Dimension;
    for (const Dimension dimension : {Dimension::Department, Dimension::Project}) {
        const char *name = dimension == Dimension::Department ? "department" : "project";
        const AuxiliaryLedger::Request request{dimension, Year, 1, 12, true};
        int rows = 0;
        double time = seconds([&] {
            const auto ledger = AuxiliaryLedger::buildSummary(db, request);
            rows = AuxiliaryLedger::toRowSet(ledger.rows, dimension).rowCount();
        });
        std::printf("%-56s %8d rows  %.3f s\n",
                    qPrintable(QStringLiteral("%1 summary ledger, the year").arg(name)), rows,
                    time);
        time = seconds([&] {
            const auto ledger = AuxiliaryLedger::buildDetail(db, request);
            rows = AuxiliaryLedger::toRowSet(ledger.rows, dimension).rowCount();
        });
        std::printf("%-56s %8d rows  %.3f s\n",
                    qPrintable(QStringLiteral("%1 detail ledger, the year").arg(name)), rows, time);
    }

    // Twenty blocks of one leaf department the way of one statement per block and month: an
    // opening, an activity test, the months before and each month of the span; extrapolated to
    // the 200 accounts and 50 departments.
    int statements = 0;
    const QStringList sample = book.flagged.mid(0, 20);
    const double perBlock = seconds([&] {
        const QString dept = book.departments.first();
        for (const QString &account : sample) {
            (void)Balances::ReadDeptOpening(db, account, dept, Year);
            (void)Balances::ReadDeptSums(db, account, dept, Year, 0, 12, 1);
            statements += 2;
            for (int month = 1; month <= 12; ++month) {
                (void)Balances::ReadDeptSums(db, account, dept, Year, 0, month, month);
                ++statements;
            }
        }
    });
    std::printf("%-56s %8d stmts %.3f s (all blocks: about %.0f s)\n",
                "20 blocks' summary, a statement per block and month", statements, perBlock,
                perBlock * 50 * double(book.flagged.size()) / double(sample.size()));

    // The busy level-1 account (an eighth of the lines fall on one of its leaves) and a common
    // one, each with its first 20 sub-accounts as columns.
    for (const QString &parent : {book.leaves.first().left(4), QStringLiteral("7001")}) {
        MultiColumnLedger::Definition definition{parent, parent,
                                                 MultiColumnLedger::arrange(db, parent).mid(0, 20)};
        if (const Status saved = MultiColumnLedger::save(db, definition, {}); !saved) {
            std::printf("definition refused: %s\n", qPrintable(saved.message()));
            return 1;
        }
        MultiColumnLedger::Ledger ledger;
        double time = seconds([&] {
            ledger = MultiColumnLedger::build(db, open, {Year, 1, 12, true}, parent).value();
        });
        std::printf(
            "%-56s %8lld rows  %.3f s\n",
            qPrintable(
                QStringLiteral("multi-column ledger of %1, 20 columns, the year").arg(parent)),
            qlonglong(ledger.rows.size()), time);
        int rows = 0;
        time = seconds([&] { rows = MultiColumnLedger::toRowSet(ledger).rowCount(); });
        std::printf("%-56s %8d rows  %.3f s\n", "  the same as a row set (window, print)", rows,
                    time);
    }
    std::printf("%-56s %8ld MB\n", "peak memory of the process", peakMegabytes());
    return 0;
}
