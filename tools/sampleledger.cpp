/*
 * Writes sample books into the logged-in set through plain SQL on ADOConnection1, then drives
 * ledger dialogs by widget names. writeSampleLedger first sets up departments, an opening and a
 * multi-column ledger for 5602. For each month from 1 to AppContext.CurMonth it then inserts five
 * vouchers into account. As it goes it sums each line's debit and credit into a Figures map keyed
 * by the account code and its four-character parent. At the end those sums replace the year's
 * account_ye rows. runLedgerConditions picks a dialog by objectName, fills whichever named
 * children it finds, skips absent ones, and clicks the OK button.
 */
#include "sampleledger.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/ledger/multicolumnledger.h"
#include "ui/ledger/ledgerparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

// jf and df hold the debit and credit totals per month, at index month - 1. They are
// value-initialised, so months with no postings still write a value.
struct Figures
{
    Money opening;
    std::array<Money, 12> jf{}, df{};
};

// A null department leaves bmbm NULL on the inserted line.
struct Posting
{
    const char *code;
    qint64 debit, credit; // cents
    const char *department = nullptr;
};

} // namespace

void writeSampleLedger()
{
    const QSqlDatabase db = Tdm1::current().ADOConnection1();
    const int year = AppContext.CurYear;
    // 管理费用 kept by department, with its departments and their openings, and a multi-column
    // ledger over its sub-accounts.
    Sql::exec(db, QStringLiteral("update iteminfo set bmhs=1 where itembm in "
                                 "('5602','5602001','5602002','5602003')"));
    // All four departments are inserted with parent -1.
    const char *const departments[][2] = {
        {"01", "行政部"}, {"0101", "总经理室"}, {"0102", "财务室"}, {"02", "销售部"}};
    for (const auto &[code, name] : departments)
        Sql::exec(db, QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values (?,?,-1)"),
                  {QString::fromLatin1(code), QString::fromUtf8(name)});
    Sql::exec(db, QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) values (?,?,?,?)"),
              {year, QStringLiteral("0101"), QStringLiteral("5602001"),
               Money::fromCents(1250000).toSqlValue()});
    // The result of save is discarded. mid(0, 4) keeps at most the first four arranged columns.
    static_cast<void>(
        MultiColumnLedger::save(db,
                                {QStringLiteral("管理费用多栏"), QStringLiteral("5602"),
                                 MultiColumnLedger::arrange(db, QStringLiteral("5602")).mid(0, 4)},
                                {}));
    // The stored set and the running context are both set to start month 1, so the two agree.
    Sql::exec(db, QStringLiteral("update ztInfo set qykjyf=1"));
    AppContext.StartMonth = 1;
    QMap<QString, Figures> figures;
    figures[QStringLiteral("1001")].opening = Money::fromCents(200000);
    figures[QStringLiteral("1002")].opening = Money::fromCents(15000000);
    figures[QStringLiteral("2211")].opening = Money::fromCents(1000000);
    for (int month = 1; month <= AppContext.CurMonth; ++month) {
        // Month 3 gives sale = 500000 + 11250 = 511250 cents and trip = 12000 + 2550 = 14550
        // cents.
        const qint64 sale = 500000 + month * 3750;
        const qint64 trip = 12000 + month * 850;
        // Each voucher balances. The fifth debits 45000 + 3200 + trip and credits 48200 + trip.
        const QList<QList<Posting>> vouchers = {
            {{"1002", sale, 0}, {"5001001", 0, sale}},
            {{"1001", 80000, 0}, {"1002", 0, 80000}},
            {{"2211", 60000, 0}, {"1001", 0, 60000}},
            {{"1001", 113000, 0}, {"5001001", 0, 100000}, {"2221", 0, 13000}},
            {{"5602001", 45000, 0, "0101"},
             {"5602002", 3200, 0, "0102"},
             {"5602003", trip, 0, "02"},
             {"1001", 0, 48200 + trip}},
        };
        const char *const summaries[] = {"销售收款", "提取现金", "发放工资", "现金销售",
                                         "管理费用"};
        // number becomes pzbh and position becomes pzfl. The day is min(5 + number * 5, 28):
        // voucher 1 falls on day 10, and voucher 5 is capped from 30 to 28.
        for (int number = 1; number <= vouchers.size(); ++number) {
            const QList<Posting> &lines = vouchers.at(number - 1);
            for (int position = 1; position <= lines.size(); ++position) {
                const Posting &line = lines.at(position - 1);
                const QString code = QString::fromLatin1(line.code);
                // The counter account of the first line is the second line's code. Every other
                // line gets the first line's code.
                const QString counter = QString::fromLatin1(lines.at(position == 1 ? 1 : 0).code);
                Sql::exec(db,
                          QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                         "jfje,dfje,wbjf,zd,fjs,fhbz,jzbz,linecount,dfkm,bmbm) "
                                         "values (?,?,?,?,?,?,?,?,?,0,?,1,1,1,?,?,?)"),
                          {year, month, number, position,
                           Sql::dateValue(QDate(year, month, std::min(5 + number * 5, 28))),
                           QString::fromUtf8(summaries[number - 1]), code,
                           Money::fromCents(line.debit).toSqlValue(),
                           Money::fromCents(line.credit).toSqlValue(), QStringLiteral("管理员"),
                           int(lines.size()), counter,
                           line.department ? QVariant(QString::fromLatin1(line.department))
                                           : QVariant()});
                // Posting adds a line into its account and every ancestor.
                for (const QString &target : {code.left(4), code}) {
                    // For 5602001 the line is added to 5602 and then to 5602001. For a
                    // four-character code like 1001, left(4) equals the code, so the break stops
                    // after one addition.
                    figures[target].jf[month - 1] += Money::fromCents(line.debit);
                    figures[target].df[month - 1] += Money::fromCents(line.credit);
                    if (target == code)
                        break;
                }
            }
        }
    }
    // Each month's sale to the bank is split over the cash-flow items, so that the worksheet
    // shows a split below the list.
    Sql::exec(db,
              QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm,lrje,lcje) select "
                             "kjnf,kjyf,pzbh,'010101',jfje,0 from account where kjnf=? and "
                             "pzbh=1 and pzfl=1"),
              {year});
    // Marks every line of voucher 1 in the year, the voucher whose first lines fed the worksheet
    // above.
    Sql::exec(db, QStringLiteral("update account set xjllcf=1 where kjnf=? and pzbh=1"), {year});
    // The fresh set's zero rows make way for the sample's.
    Sql::exec(db, QStringLiteral("delete from account_ye where kjnf=?"), {year});
    // Each row has 3 + 24 = 27 columns. The placeholders are "?," repeated 27 times with the last
    // comma chopped.
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        QStringList columns{QStringLiteral("kjnf"), QStringLiteral("itembm"),
                            QStringLiteral("ncye")};
        QVariantList values{year, it.key(), it->opening.toSqlValue()};
        for (int month = 1; month <= 12; ++month) {
            columns << QStringLiteral("jf%1").arg(month) << QStringLiteral("df%1").arg(month);
            values << it->jf[month - 1].toSqlValue() << it->df[month - 1].toSqlValue();
        }
        Sql::exec(
            db,
            QStringLiteral("insert into account_ye (%1) values (%2)")
                .arg(columns.join(u','), QStringLiteral("?,").repeated(columns.size()).chopped(1)),
            values);
    }
}

void runLedgerConditions(QWidget *dialog)
{
    // The cash-flow worksheet: the year so far, split vouchers included.
    if (dialog->objectName() == QLatin1String("xjllgzdg1")) {
        // The worksheet is handled on its own and returns before the ledger list is checked.
        if (auto *from = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1")))
            from->setCurrentIndex(0);
        if (auto *split = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox1")))
            split->setChecked(true);
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
            ok->click();
        return;
    }
    // Only dialogs whose objectName is in this list are filled. Any other window is left
    // untouched.
    static const QStringList ledgers = {"mxz1",    "rjz1",  "zflz1", "phb1",    "kmhz1",
                                        "jzsy",    "dlz1",  "bmzz1", "bmmx1",   "bmkmzz1",
                                        "bmkmmx1", "xmzz1", "xmmx1", "xmkmzz1", "xmkmmx1"};
    if (!ledgers.contains(dialog->objectName()))
        return;
    // When toMonth() is nonzero the range starts at month 1, otherwise at CurMonth. It always ends
    // at CurMonth.
    if (auto *period = dialog->findChild<PeriodFields *>())
        period->setMonths(period->toMonth() ? 1 : AppContext.CurMonth, AppContext.CurMonth);
    if (auto *first = dialog->findChild<QLineEdit *>(QStringLiteral("edCode1")))
        first->setText(QStringLiteral("1001"));
    if (auto *expand = dialog->findChild<QCheckBox *>(QStringLiteral("cbExpand")))
        expand->setChecked(true);
    // The click comes last, after every field that was found has been set.
    if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnOk")))
        ok->click();
}
