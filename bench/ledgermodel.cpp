// Times showing a detail ledger of 250,000 rows (one busy account's year) in a grid, two ways:
// the chunked model over the core's compact rows, and the generic RowSetModel over the rows
// converted to a row set; and converting the rows for printing. Prints the figures and the
// growth of the resident memory.
//   bench_ledger_model [ROWS]

#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/detailledgermodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>

#include <cstdio>

namespace {

using DetailLedger::Row;
using DetailLedger::RowKind;

QList<Row> ledger(int count)
{
    QList<Row> rows;
    rows.reserve(count);
    Money balance;
    for (int i = 0; i < count; ++i) {
        Row row;
        row.kind = i == 0 ? RowKind::Opening : RowKind::Line;
        row.year = 2030;
        row.month = 1 + i * 12 / count;
        row.date = QDate(2030, row.month, 10);
        row.number = 1 + i % 9999;
        row.summary = QStringLiteral("销售收款");
        row.code = QStringLiteral("1002001");
        row.name = QStringLiteral("工商银行");
        row.fullName = QStringLiteral("1002001  银行存款/工商银行");
        row.counter = QStringLiteral("5001001");
        (i % 3 ? row.debit : row.credit) = Money::fromCents(12345 + i);
        balance += row.debit - row.credit;
        row.balance = balance;
        row.direction = QStringLiteral("借");
        rows << row;
    }
    return rows;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Shows the model in a grid and lets it paint its first screen.
double firstScreen(QAbstractItemModel *model)
{
    QElapsedTimer timer;
    timer.start();
    QTableView view;
    view.setModel(model);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    view.grab();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 250000;
    const QList<Row> rows = ledger(count);
    std::printf("detail ledger of %d rows\n", count);
    DetailLedgerModel warmUp; // the first view pays for fonts and styles
    firstScreen(&warmUp);

    long before = residentKb();
    QElapsedTimer timer;
    timer.start();
    DetailLedgerModel chunked;
    chunked.setRows(rows);
    const double setChunked = timer.nsecsElapsed() / 1e6;
    const double shownChunked = firstScreen(&chunked);
    std::printf("chunked model:  set %.1f ms, first screen %.1f ms, +%ld kB\n", setChunked,
                shownChunked, residentKb() - before);

    before = residentKb();
    timer.restart();
    RowSetModel generic(DetailLedger::toRowSet(rows));
    const double setGeneric = timer.nsecsElapsed() / 1e6;
    const double shownGeneric = firstScreen(&generic);
    std::printf("RowSetModel:    set %.1f ms, first screen %.1f ms, +%ld kB\n", setGeneric,
                shownGeneric, residentKb() - before);

    timer.restart();
    const RowSet printed = chunked.filteredRowSet();
    std::printf("print row set:  %.1f ms for %d rows\n", timer.nsecsElapsed() / 1e6,
                printed.rowCount());
    return 0;
}
