// The print engine's output compared with the expected outputs in tests/report/expected: small
// ledgers, a voucher and the chart list rendered with the shipped templates, each page written
// as text (every text with its cell, alignment and font; the rules counted). A change to the
// engine or a template that moves, drops or reformats anything shows up as a difference here.
//
// After an intended change, run with LANX_UPDATE_EXPECTED=1 to write the new outputs, and look
// at the difference in version control before committing it.

#include "reporttestsupport.h"

#include "core/db/money.h"
#include "report/reportrenderer.h"
#include "core/rowset/rowsetmodel.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace ReportTestSupport;

namespace {

RowSet withColumns(std::initializer_list<const char *> names)
{
    QList<RowSet::Column> columns;
    for (const char *name : names)
        columns.append({QString::fromLatin1(name), QString()});
    return RowSet(columns);
}

// A detail ledger of account 1002 银行存款 with `count` lines spread over 2024, its running
// balance computed from an opening balance of 50,000.00 as a ledger builder will.
RowSet smallLedger(int count)
{
    RowSet rows = withColumns({"rq", "pzbh", "pzzy", "dfkm", "hl", "wbjf", "jfje", "wbdf", "dfje",
                               "jhdmc", "wbye", "kmmc_long"});
    for (int i = 0; i < count; ++i) {
        const bool debit = i % 3 != 1;
        const Money amount = Money::fromCents(123456 + 98765LL * i);
        const QString summary =
            debit ? (i % 2 ? QStringLiteral("收到货款") : QStringLiteral("收回欠款 'A'"))
                  : (i % 2 ? QStringLiteral("支付房租") : QStringLiteral("支付工资及社保费用"));
        rows.appendRow({QDate(2024, 1, 1).addDays(i * 365 / count), i + 1, summary,
                        debit ? QStringLiteral("1122") : QStringLiteral("6602"), 0.0,
                        QStringLiteral("0.00"), debit ? amount.toFixed() : QStringLiteral("0.00"),
                        QStringLiteral("0.00"), debit ? QStringLiteral("0.00") : amount.toFixed(),
                        QStringLiteral("借"), QStringLiteral("0.00"),
                        QStringLiteral("1002  银行存款")});
    }
    rows.appendColumn({QStringLiteral("ye"), {}}, [](const RowSet &set, int row) {
        const auto amount = [&set](int at, const char *name) {
            return *Money::parse(set.value(at, QString::fromLatin1(name)).toString());
        };
        const Money before = row == 0 ? Money::fromCents(5000000) : amount(row - 1, "ye");
        return (before + amount(row, "jfje") - amount(row, "dfje")).toFixed();
    });
    return rows;
}

// Two vouchers of March 2024: one of two lines (filled up with blank lines), one of eight.
RowSet twoVouchers()
{
    RowSet rows = withColumns({"kjnf", "kjyf", "pzbh", "rq", "fjs", "pzzy", "itembm", "kmmc",
                               "jfje", "dfje", "zd", "fh", "jz"});
    auto add = [&rows](int number, const QString &summary, const QString &code, const QString &name,
                       const QString &debit, const QString &credit) {
        rows.appendRow({2024, 3, number, QDate(2024, 3, 26), 2, summary, code, name, debit, credit,
                        QStringLiteral("张三"), number == 1 ? QStringLiteral("李四") : QString(),
                        QString()});
    };
    add(1, QStringLiteral("提取现金"), QStringLiteral("1001"), QStringLiteral("库存现金"),
        QStringLiteral("1234.56"), QStringLiteral("0.00"));
    add(1, QStringLiteral("提取现金"), QStringLiteral("1002001"), QStringLiteral("银行存款/基本户"),
        QStringLiteral("0.00"), QStringLiteral("1234.56"));
    for (int i = 0; i < 7; ++i)
        add(2, QStringLiteral("支付货款%1").arg(i + 1), QStringLiteral("2202"),
            QStringLiteral("应付帐款"), QStringLiteral("100.00"), QStringLiteral("0.00"));
    add(2, QStringLiteral("支付货款"), QStringLiteral("1002001"), QStringLiteral("银行存款/基本户"),
        QStringLiteral("0.00"), QStringLiteral("700.00"));
    return rows;
}

// A few accounts as the chart list gives them.
RowSet someAccounts()
{
    RowSet rows = withColumns({"itembm", "itemmc", "erpKmcode", "jhdmc", "fzhs", "zlmc"});
    rows.appendRow({"1001", "库存现金", "", "借", "", "资产"});
    rows.appendRow({"1002", "银行存款", "100201", "借", "外币核算", "资产"});
    rows.appendRow({"1002001", "基本户", "", "借", "外币核算,部门核算,项目核算", "资产"});
    rows.appendRow({"2202", "应付帐款", "", "贷", "", "负债"});
    rows.appendRow({"6602", "管理费用", "", "借", "部门核算", "损益"});
    return rows;
}

struct PrintCase
{
    const char *name;   // the expected output's file name, without .txt
    const char *family; // the shipped template
    int templateIndex;
    RowSet rows;
    QStringList variableNames;
    QStringList variableValues;
};

QString render(const PrintCase &c)
{
    const QList<ReportTemplate> templates = shippedTemplates(QString::fromLatin1(c.family));
    if (c.templateIndex >= templates.size())
        return QStringLiteral("no template %1 in %2")
            .arg(c.templateIndex)
            .arg(QLatin1String(c.family));
    RowSetModel model(c.rows);
    ReportRenderer renderer(templates.at(c.templateIndex), &model,
                            ReportVariables::forPrint(QStringLiteral("澜序商贸有限公司"),
                                                      int(c.variableNames.size()), c.variableNames,
                                                      c.variableValues));
    renderer.setPrintDate(QDate(2024, 12, 31));
    QStringList lines;
    for (int page = 0; page < renderer.pageCount(); ++page) {
        lines << QStringLiteral("--- page %1 of %2").arg(page + 1).arg(renderer.pageCount());
        lines << renderer.pageLayout(page);
    }
    return lines.join(u'\n') + u'\n';
}

QString expectedPath(const char *name)
{
    return QStringLiteral(LANX_EXPECTED_DIR "/%1.txt").arg(QLatin1String(name));
}

// The first line where the texts part, with both versions of it.
std::string firstDifference(const QString &expected, const QString &actual)
{
    const QStringList want = expected.split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < qMax(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i))
            return QStringLiteral("line %1\n  expected: %2\n  actual:   %3")
                .arg(i + 1)
                .arg(want.value(i), got.value(i))
                .toStdString();
    }
    return {};
}

} // namespace

TEST(PrintOutput, MatchesTheExpectedOutputs)
{
    const QStringList ledgerVariables = {QStringLiteral("会计年度"), QStringLiteral("期间")};
    const QStringList ledgerValues = {QStringLiteral("2024年"), QStringLiteral("1月--12月")};
    const PrintCase cases[] = {
        {"rpt08-1-ledger", "rpt08", 0, smallLedger(42), ledgerVariables, ledgerValues},
        {"rpt08-2-ledger-foreign", "rpt08", 1, smallLedger(26), ledgerVariables, ledgerValues},
        {"rpt11-vouchers", "rpt11", 0, twoVouchers(), {}, {}},
        {"rpt61-chart", "rpt61", 0, someAccounts(), {}, {}},
    };
    const bool update = qEnvironmentVariableIntValue("LANX_UPDATE_EXPECTED") == 1;
    for (const PrintCase &c : cases) {
        const QString actual = render(c);
        const QString path = expectedPath(c.name);
        if (update) {
            QSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(actual.toUtf8()) >= 0
                        && file.commit())
                << path.toStdString();
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << path.toStdString() << " is missing: run with LANX_UPDATE_EXPECTED=1 to write it";
        const QString expected = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(expected == actual) << c.name << ": " << firstDifference(expected, actual);
    }
}
