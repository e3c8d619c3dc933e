// The detail ledger's table model: chunked fetching, the account filter, and the same values
// as the row set that printing and lanx-cli take.

#include "ui/ledger/detailledgermodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTableView>

namespace {

using DetailLedger::Row;
using DetailLedger::RowKind;

// An account's block: the opening, `lines` lines of January alternating debit and credit, and
// the two totals.
QList<Row> block(const QString &code, int lines)
{
    // Every row of the block shares year 2030, the code as name and full name, and the date 31
    // January; only a YearTotal row gets an empty direction, and every other kind gets "借".
    const auto row = [&code](RowKind kind, const QString &summary) {
        Row r;
        r.kind = kind;
        r.year = 2030;
        r.code = code;
        r.summary = summary;
        r.name = r.fullName = code;
        r.direction = kind == RowKind::YearTotal ? QString() : QStringLiteral("借");
        r.date = QDate(2030, 1, 31);
        return r;
    };
    // A block has lines + 3 rows: the opening, the lines, the month total and the year total.
    // block("1002", 3) gives 6 rows.
    QList<Row> rows{row(RowKind::Opening, QStringLiteral("期初余额"))};
    Money balance;
    for (int i = 1; i <= lines; ++i) {
        Row line = row(RowKind::Line, QStringLiteral("摘要"));
        line.month = 1;
        line.number = i;
        (i % 2 ? line.debit : line.credit) = Money::fromCents(i * 100);
        // The running balance adds debits and subtracts credits. After four lines it is 100 − 200
        // + 300 − 400 = −200 cents.
        balance += i % 2 ? line.debit : -line.credit;
        line.balance = balance;
        // Each line gets a non-zero rate, so the rate column has a value to compare.
        line.rate = 1.5;
        rows << line;
    }
    Row month = row(RowKind::MonthTotal, QStringLiteral("本月合计"));
    // The month total carries 7 cents, a value unrelated to the lines' sum, so the model must show
    // the row's own amount.
    month.debit = Money::fromCents(7);
    rows << month << row(RowKind::YearTotal, QStringLiteral("本年累计"));
    return rows;
}

} // namespace

// The two blocks hold 4503 and 6 rows, 4509 rows in all.
TEST(DetailLedgerModel, HandsTheViewItsRowsInChunksAndFiltersOneAccountsBlock)
{
    DetailLedgerModel model;
    // In Fatal mode the tester aborts the test on any break of the model's contract, including
    // during the inserts that fetching makes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QList<Row> first = block(QStringLiteral("1001"), 4500);
    const QList<Row> second = block(QStringLiteral("1002"), 3);
    model.setRows(first + second);
    // After setRows only the first chunk is exposed; canFetchMore reports that the rest is still
    // held back.
    EXPECT_EQ(model.rowCount(), DetailLedgerModel::FetchChunk);
    EXPECT_TRUE(model.canFetchMore({}));

    // A view scrolled to its end asks for the rest.
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    // The loop is capped at ten rounds so the test cannot hang. processEvents lets the view notice
    // its scroll position and call fetchMore.
    for (int i = 0; i < 10 && model.canFetchMore({}); ++i) {
        view.scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.rowCount(), first.size() + second.size());

    // Filtering on "1002" leaves only the second block's 6 rows.
    model.setAccountFilter(QStringLiteral("1002"));
    EXPECT_EQ(model.rowCount(), second.size());
    EXPECT_EQ(model.filteredCount(), second.size());
    EXPECT_EQ(model.index(0, DetailLedgerModel::Itembm).data().toString(), "1002");
    // The filtered rows convert to the same RowSet as the block they came from.
    EXPECT_EQ(model.filteredRowSet(), DetailLedger::toRowSet(second));
    // A code that matches no block gives zero rows rather than an error.
    model.setAccountFilter(QStringLiteral("9999"));
    EXPECT_EQ(model.rowCount(), 0);
    // An empty filter shows every account again: 4503 + 6 rows.
    model.setAccountFilter({});
    EXPECT_EQ(model.filteredCount(), first.size() + second.size());
}

// Both the column names and the cell values must match the RowSet column by column.
TEST(DetailLedgerModel, ShowsWhatThePrintedRowSetHoldsUnderItsColumnNames)
{
    DetailLedgerModel model;
    const QList<Row> rows = block(QStringLiteral("1001"), 3);
    model.setRows(rows);
    const RowSet printed = DetailLedger::toRowSet(rows);
    // This is an ASSERT so that the loop below never indexes past the row set's columns.
    ASSERT_EQ(model.columnCount(), printed.columnCount());
    for (int column = 0; column < model.columnCount(); ++column) {
        ASSERT_EQ(
            model.headerData(column, Qt::Horizontal, DetailLedgerModel::ColumnNameRole).toString(),
            printed.columns().at(column).name);
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.index(row, column).data(), printed.value(row, column))
                << printed.columns().at(column).name.toStdString() << " row " << row;
    }
}
