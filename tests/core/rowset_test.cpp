// The row set and its one table model, watched by Qt's model tester.

#include "core/db/money.h"
#include "core/rowset/rowsetmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDate>
#include <QSignalSpy>

namespace {

// Three columns, the first with no caption. The second row gives only two values, so it exercises
// the padding.
RowSet entries()
{
    RowSet rows({{QStringLiteral("id"), {}},
                 {QStringLiteral("czy"), QStringLiteral("操作员")},
                 {QStringLiteral("rq"), QStringLiteral("时间")}});
    rows.appendRow({1, QStringLiteral("张三"), QDate(2024, 3, 5)});
    rows.appendRow({2, QStringLiteral("O'Neil")}); // a short row is padded with nulls
    return rows;
}

} // namespace

TEST(RowSetModel, ServesNamesCaptionsAndRawValuesUnderTheModelTester)
{
    RowSetModel model;
    // The fatal tester checks the model's signals and answers through every reset below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRowSet(entries());
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    const QStringList names = {"id", "czy", "rq"};
    const QStringList captions = {"id", "操作员",
                                  "时间"}; // the name stands in for a missing caption
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, RowSetModel::ColumnNameRole), names.at(c));
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), captions.at(c));
    }
    // Display and edit roles both hand back the stored QDate itself, not formatted text.
    for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole)})
        EXPECT_EQ(model.index(0, 2).data(role), QVariant(QDate(2024, 3, 5)));
    // The padded cell holds null, so the model returns an invalid variant.
    EXPECT_FALSE(model.index(1, 2).data().isValid());
    // Lookup by column name ignores case, and an unknown name yields an invalid value.
    EXPECT_EQ(model.rowSet().value(1, QStringLiteral("CZY")), QStringLiteral("O'Neil"));
    EXPECT_FALSE(model.rowSet().value(0, QStringLiteral("nope")).isValid());
    EXPECT_FALSE(model.index(0, 0).flags() & Qt::ItemIsEditable);

    // New rows with other columns replace the old ones in one reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    RowSet other({{QStringLiteral("itembm"), QStringLiteral("科目编码")}});
    other.appendRow({QStringLiteral("1001")});
    model.setRowSet(other);
    // Swapping in a set with a different column layout emits exactly one modelReset.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(), QStringLiteral("1001"));
    // An empty set clears the columns as well as the rows.
    model.setRowSet(RowSet());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(RowSetModel, ReadsAPagedListAsTheViewAsksAndTheRestOnDemand)
{
    // A list of 600 numbers handed out in the pages asked for.
    const int total = 600;
    // served is shared by every call, so each page continues where the last one stopped. A page
    // shorter than its limit marks the end.
    int served = 0;
    QList<int> asked;
    const auto page = [&](int limit) {
        asked << limit;
        RowSet rows({{QStringLiteral("n"), {}}});
        for (; served < total && rows.rowCount() < limit; ++served)
            rows.appendRow({served});
        return rows;
    };
    RowSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The first ten rows arrive with the set, and the fetcher is kept for later pages.
    model.setRowSet(page(10), page);
    EXPECT_EQ(model.rowCount(), 10);
    ASSERT_TRUE(model.canFetchMore());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), 10 + RowSetModel::PageRows);
    EXPECT_EQ(inserted.count(), 1);
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_FALSE(model.canFetchMore());
    // Four limits are recorded: the opening ten, the one fetchMore, and two from fetchAll, whose
    // last page comes back short.
    EXPECT_EQ(asked.size(), 4) << "the short third page ends the list without a fourth";
    for (int row = 0; row < total; ++row)
        ASSERT_EQ(model.index(row, 0).data().toInt(), row);

    // A list that ends on a whole page asks once more and finds nothing.
    served = 0;
    asked.clear();
    // Starting with 600 − 2×PageRows rows, two whole pages reach 600 exactly, so a fourth call
    // returns nothing and ends the list.
    model.setRowSet(page(total - 2 * RowSetModel::PageRows), page);
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_EQ(asked.size(), 4);
    // A whole list replaces a paged one and asks for nothing more.
    model.setRowSet(entries());
    EXPECT_FALSE(model.canFetchMore());
}

TEST(RowSet, AComputedColumnReadsTheRowsBeforeIt)
{
    RowSet rows({{QStringLiteral("jfje"), {}}, {QStringLiteral("dfje"), {}}});
    const char *amounts[][2] = {{"100.00", "0.00"}, {"0.00", "30.50"}, {"0.05", "0.00"}};
    for (const auto &[debit, credit] : amounts)
        rows.appendRow({QString::fromLatin1(debit), QString::fromLatin1(credit)});
    // 100000 cents is an opening balance of 1000.00.
    const Money opening = Money::fromCents(100000);
    // Each row reads the previous row's ye in column 2, so rows must be computed in order: 1000.00
    // + 100.00 = 1100.00, then − 30.50 = 1069.50, then + 0.05 = 1069.55.
    rows.appendColumn({QStringLiteral("ye"), QStringLiteral("余额")}, [&](const RowSet &set,
                                                                          int row) {
        const Money before = row == 0 ? opening : *Money::parse(set.value(row - 1, 2).toString());
        return (before + *Money::parse(set.value(row, 0).toString())
                - *Money::parse(set.value(row, 1).toString()))
            .toFixed();
    });
    EXPECT_EQ(rows.columnNames(), (QStringList{"jfje", "dfje", "ye"}));
    QStringList balances;
    for (int row = 0; row < rows.rowCount(); ++row)
        balances << rows.value(row, QStringLiteral("ye")).toString();
    EXPECT_EQ(balances, (QStringList{"1100.00", "1069.50", "1069.55"}));
}
