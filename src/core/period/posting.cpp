#include "core/period/posting.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/money.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/transaction.h"
#include "core/login/openbooks.h"
#include "core/period/currentperiod.h"
#include "core/voucher/voucherlists.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// A lock that timed out, a lost connection or a balance row another workstation inserted
// meanwhile may pass on another try: the work re-reads everything inside its transaction.
constexpr int Attempts = 5;

// The count that carries "no balance rows for the year" out of the transaction, which then
// rolls back.
constexpr int NoRows = -1;
// The count that carries "the period moved meanwhile" out of the transaction.
constexpr int PeriodMoved = -2;

const QStringList AmountKinds = {QStringLiteral("jf"), QStringLiteral("df"), QStringLiteral("wbjf"),
                                 QStringLiteral("wbdf")};

// The cumulative code lengths of the set's levels: 4-2-2 gives 4, 6, 8.
QList<int> levelLengths(const CodeLevels &levels)
{
    QList<int> lengths;
    for (int level = 1; level <= CodeLevels::MaxLevel && levels.segmentLength(level) > 0; ++level)
        lengths.append(levels.codeLength(level));
    return lengths;
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

} // namespace

PostingSession PostingSession::fromBooks(const OpenBooks &books)
{
    return {books.operatorName, books.curYear, books.curMonth, CodeLevels::fromBooks(books)};
}

PostingSession PostingSession::fromAppContext()
{
    return {AppContext.OperatorName, AppContext.CurYear, AppContext.CurMonth,
            CodeLevels::fromContext()};
}

Posting::Posting(const QSqlDatabase &db, PostingSession session)
    : m_db(db)
    , m_session(std::move(session))
{}

PostingResult Posting::post() const
{
    return run(Direction::Post);
}

PostingResult Posting::unpost() const
{
    return run(Direction::Unpost);
}

PostingResult Posting::run(Direction direction) const
{
    const bool posting = direction == Direction::Post;
    PostingResult result;
    for (int attempt = 1;; ++attempt) {
        try {
            result.lines = posting ? postInTransaction() : unpostInTransaction();
            break;
        } catch (const DbError &error) {
            if ((error.isTransient() || error.isConflict()) && attempt < Attempts)
                continue;
            result.kind = PostingResult::Failed;
            result.lines = 0;
            result.message = posting ? PostingMessages::PostFailed : PostingMessages::UnpostFailed;
            result.detail = error.message();
            return result;
        }
    }
    if (result.lines == PeriodMoved) {
        result.lines = 0;
        result.kind = PostingResult::PeriodChanged;
        result.message = PostingMessages::PeriodChanged;
    } else if (result.lines == NoRows) {
        result.lines = 0;
        result.kind = PostingResult::NoBalanceRows;
        result.message = posting ? PostingMessages::NoLedger : PostingMessages::LedgerNotOpen;
    } else if (result.lines == 0) {
        result.kind = PostingResult::NothingToDo;
        result.message = posting ? QString() : PostingMessages::NothingToUnpost;
    } else {
        result.message = posting ? PostingMessages::Posted : PostingMessages::Unposted;
    }
    return result;
}

int Posting::postInTransaction() const
{
    const int year = m_session.curYear;
    const int month = m_session.curMonth;
    Transaction transaction(m_db);
    PeriodLock::take(m_db, year, month);
    // Closing and reopening commit under the same lock: a month closed meanwhile stays as it
    // was closed, and a month reopened away from stays with nothing posted.
    if (BooksMonth{year, month} != ReadBooksPeriods(m_db).current)
        return PeriodMoved;
    if (!hasBalanceRows())
        return linesToPostCount() == 0 ? 0 : NoRows;
    // The lines this posting signs are those posted after it less those posted before it: only
    // posting and un-posting change jzbz of the month's lines, and both hold the lock, while a
    // reviewer may commit between any two statements here. Summing before and after keeps the
    // lines to one update.
    createTotals();
    addTotals(-1);
    const int signedLines =
        Sql::exec(m_db,
                  QStringLiteral("update account set jzbz=1,jz=? where fhbz=1 and jzbz=0 and "
                                 "kjnf=? and kjyf=?"),
                  {m_session.operatorName, year, month})
            .numRowsAffected();
    if (signedLines <= 0)
        return 0;
    addTotals(+1);
    applyTotals(Direction::Post);
    transaction.commit();
    return signedLines;
}

int Posting::unpostInTransaction() const
{
    const int year = m_session.curYear;
    const int month = m_session.curMonth;
    Transaction transaction(m_db);
    PeriodLock::take(m_db, year, month);
    // Closing and reopening commit under the same lock: a month closed meanwhile stays as it
    // was closed, and a month reopened away from stays with nothing posted.
    if (BooksMonth{year, month} != ReadBooksPeriods(m_db).current)
        return PeriodMoved;
    const int posted = Sql::scalar(m_db,
                                   QStringLiteral("select count(*) from account where jzbz=1 and "
                                                  "kjnf=? and kjyf=?"),
                                   {year, month})
                           .toInt();
    if (posted == 0)
        return 0;
    if (!hasBalanceRows())
        return NoRows;
    createTotals();
    addTotals(-1);
    applyTotals(Direction::Unpost);
    Sql::exec(m_db,
              QStringLiteral("update account set jzbz=0,jz='' where jzbz=1 and kjnf=? and kjyf=?"),
              {year, month});
    transaction.commit();
    return posted;
}

bool Posting::hasBalanceRows() const
{
    return Sql::scalar(m_db, QStringLiteral("select 1 from account_ye where kjnf=? limit 1"),
                       {m_session.curYear})
        .isValid();
}

int Posting::linesToPostCount() const
{
    return Sql::scalar(m_db,
                       QStringLiteral("select count(*) from account where fhbz=1 and jzbz=0 and "
                                      "kjnf=? and kjyf=?"),
                       {m_session.curYear, m_session.curMonth})
        .toInt();
}

// The sums by account and ancestor, in cents, gathered inside the transaction and dropped at its
// end (a rollback drops it too).
void Posting::createTotals() const
{
    Sql::exec(m_db, QStringLiteral("create temporary table posting_totals (code varchar(20), "
                                   "jf bigint, df bigint, wbjf bigint, wbdf bigint)"));
}

// Adds the month's posted lines, times `sign`, to the totals of their account and of every
// ancestor. A line reaches every prefix of its code that is a level's length; a code whose
// length is no level's reaches only itself, as ParentAccountCode gives it no parent.
void Posting::addTotals(int sign) const
{
    const SqlDialect &dialect = SqlDialect::of(m_db);
    const QList<int> lengths = levelLengths(m_session.levels);
    QVariantList values{m_session.curYear, m_session.curMonth};
    QStringList branches;
    for (qsizetype k = 0; k < lengths.size(); ++k) {
        const QList<int> reaching = lengths.mid(k); // codes of this level and below
        branches.append(QStringLiteral("select substr(code,1,?),cast(sum(jf) as bigint),"
                                       "cast(sum(df) as bigint),cast(sum(wbjf) as bigint),"
                                       "cast(sum(wbdf) as bigint) from leaf where len in (%1) "
                                       "group by 1")
                            .arg(placeholders(reaching.size())));
        values.append(lengths.at(k));
        for (int length : reaching)
            values.append(length);
    }
    QString own = QStringLiteral("select code,jf,df,wbjf,wbdf from leaf where len>0");
    if (!lengths.isEmpty())
        own += QStringLiteral(" and len not in (%1)").arg(placeholders(lengths.size()));
    branches.append(own);
    for (int length : lengths)
        values.append(length);
    const QString minus = sign < 0 ? QStringLiteral("-") : QString();
    QStringList sums;
    for (const char *column : {"jfje", "dfje", "wbjf", "wbdf"})
        sums.append(minus + dialect.sumCents(QString::fromLatin1(column)));
    Sql::exec(m_db,
              QStringLiteral("insert into posting_totals (code,jf,df,wbjf,wbdf) "
                             "with leaf as (select itembm as code,length(itembm) as len,"
                             "%1 as jf,%2 as df,%3 as wbjf,%4 as wbdf from account "
                             "where jzbz=1 and kjnf=? and kjyf=? group by itembm) %5")
                  .arg(sums.at(0), sums.at(1), sums.at(2), sums.at(3),
                       branches.join(QStringLiteral(" union all "))),
              values);
}

// Creates the balance rows posting needs, and adds the totals to the month's columns in one
// statement.
void Posting::applyTotals(Direction direction) const
{
    const SqlDialect &dialect = SqlDialect::of(m_db);
    const int year = m_session.curYear;
    if (direction == Direction::Post)
        Sql::exec(m_db,
                  QStringLiteral("insert into account_ye (kjnf,itembm) select distinct "
                                 "cast(? as smallint),code from posting_totals t where not "
                                 "exists (select 1 from account_ye y where y.kjnf=? and "
                                 "y.itembm=t.code)"),
                  {year, year});
    QStringList sets;
    for (const QString &kind : AmountKinds) {
        const QString column = kind + QString::number(m_session.curMonth);
        sets.append(column + QLatin1Char('=')
                    + dialect.addCents(column, QStringLiteral("t.") + kind));
    }
    Sql::exec(m_db,
              QStringLiteral("update account_ye set %1 from (select code,sum(jf) as jf,"
                             "sum(df) as df,sum(wbjf) as wbjf,sum(wbdf) as wbdf from "
                             "posting_totals group by code) t where account_ye.kjnf=? and "
                             "account_ye.itembm=t.code")
                  .arg(sets.join(QLatin1Char(','))),
              {year});
    Sql::exec(m_db, QStringLiteral("drop table posting_totals"));
}

RowSet Posting::linesToPost() const
{
    // The names first: a statement run while a result is open discards it on PostgreSQL.
    VoucherLists lists;
    lists.load(m_db, m_session.levels.segmentLength(1));
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("select rq,pzbh,itembm,pzzy,jzbz,jfje,dfje,kjnf,kjyf,pzfl from account "
                       "where fhbz=1 and jzbz=0 and kjnf=? and kjyf=? order by kjnf,kjyf,pzbh,"
                       "pzfl"),
        {m_session.curYear, m_session.curMonth});
    // clang-format off
    RowSet rows({{QStringLiteral("rq"), QStringLiteral("日期")},
                 {QStringLiteral("pzbh"), QStringLiteral("凭证号")},
                 {QStringLiteral("itembm"), QStringLiteral("科目编码")},
                 {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                 {QStringLiteral("pzzy"), QStringLiteral("摘要")},
                 {QStringLiteral("jzbz"), QStringLiteral("登帐")},
                 {QStringLiteral("jfje"), QStringLiteral("借方金额")},
                 {QStringLiteral("dfje"), QStringLiteral("贷方金额")},
                 {QStringLiteral("kjnf")}, {QStringLiteral("kjyf")}, {QStringLiteral("pzfl")}});
    // clang-format on
    while (query.next()) {
        const QString code = query.value(2).toString();
        rows.appendRow({Sql::dateOf(query.value(0)), query.value(1).toInt(), code,
                        lists.accountName(code), query.value(3).toString(), query.value(4).toInt(),
                        Money::fromSqlValue(query.value(5)).toFixed(),
                        Money::fromSqlValue(query.value(6)).toFixed(), query.value(7).toInt(),
                        query.value(8).toInt(), query.value(9).toInt()});
    }
    return rows;
}

PeriodStatus Posting::status() const
{
    // A voucher counts as reviewed when all its lines are, and as posted when any line is.
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("select coalesce(sum(case when p=0 and r=0 then 1 else 0 end),0),"
                       "coalesce(sum(case when p=0 and r=1 then 1 else 0 end),0),"
                       "coalesce(sum(case when p=1 then 1 else 0 end),0) from (select pzbh,"
                       "min(fhbz) as r,max(jzbz) as p from account where kjnf=? and kjyf=? "
                       "group by pzbh) v"),
        {m_session.curYear, m_session.curMonth});
    PeriodStatus status{m_session.curYear, m_session.curMonth};
    if (query.next()) {
        status.unreviewed = query.value(0).toInt();
        status.reviewed = query.value(1).toInt();
        status.posted = query.value(2).toInt();
    }
    return status;
}

RowSet BalanceRows(const QSqlDatabase &db, int year, std::optional<int> month)
{
    QStringList columns{QStringLiteral("itembm"), QStringLiteral("ncye")};
    for (int m = month.value_or(1); m <= month.value_or(12); ++m) {
        for (const QString &kind : AmountKinds)
            columns.append(kind + QString::number(m));
    }
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select %1 from account_ye where kjnf=? "
                                               "order by itembm")
                                    .arg(columns.join(QLatin1Char(','))),
                                {year});
    QList<RowSet::Column> header;
    for (const QString &column : columns)
        header.append({column});
    RowSet rows(header);
    while (query.next()) {
        QVariantList row{query.value(0).toString()};
        for (qsizetype i = 1; i < columns.size(); ++i)
            row.append(Money::fromSqlValue(query.value(int(i))).toFixed());
        rows.appendRow(row);
    }
    return rows;
}
