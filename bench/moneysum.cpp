// Times the exact money aggregate over a month of one million voucher lines on the backend of
// LANX_TEST_PROVIDER (and LANX_TEST_PG for PostgreSQL). Prints the figures.

#include "testbooks.h"

#include "core/db/money.h"
#include "core/db/sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    QElapsedTimer timer;
    timer.start();
    // The recursive CTE counts i from 0 to 999,999, so a single statement writes a million lines.
    // pzbh is i/1000+1 and pzfl is i%1000+1, which gives vouchers 1 to 1000 with 1000 lines each,
    // and every jfje is one cent.
    Sql::exec(conn->db(),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n "
                             "WHERE i < 999999) INSERT INTO account (kjnf,kjyf,pzbh,pzfl,jfje) "
                             "SELECT 2024, 1, i/1000+1, i%1000+1, CAST(? AS decimal(18,2)) FROM n"),
              {Money::fromCents(1).toSqlValue()});
    // restart returns the insert time and resets the timer, so sumMs covers only the aggregate.
    const qint64 insertMs = timer.restart();
    // The sum expression comes from the connection's dialect, so its SQL differs per backend; a
    // million one-cent lines should print 10000.00.
    const qint64 cents =
        Sql::scalar(conn->db(), QStringLiteral("select %1 from account")
                                    .arg(conn->dialect().sumCents(QStringLiteral("jfje"))))
            .toLongLong();
    const qint64 sumMs = timer.elapsed();
    std::printf("%s: insert 1,000,000 lines %lld ms, exact sum %lld ms, total %s\n",
                qPrintable(ConnectionSettings::providerName(TestBooks::provider())), insertMs,
                sumMs, qPrintable(Money::fromCents(cents).toFixed()));
    return 0;
}
