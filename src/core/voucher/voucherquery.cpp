#include "core/voucher/voucherquery.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"

#include <QSqlQuery>

#include <tuple>

namespace VoucherQuery {

namespace {

constexpr int MaxNumber = 9999;

// The escape character of the summary pattern. A backslash would be read differently by
// PostgreSQL when standard_conforming_strings is off; '!' is plain in every string syntax.
constexpr QChar LikeEscape = u'!';

// A part of a text to look for anywhere in a column, as a LIKE pattern in which the user's
// '%', '_' and the escape character match themselves.
QString containsPattern(const QString &text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == LikeEscape)
            pattern += LikeEscape;
        pattern += c;
    }
    return pattern + u'%';
}

// A..Z to a..z and nothing else, as SqlDialect::asciiLowerCase does in the statement.
QString asciiLower(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

// The conditions beyond the dates, each added when it is set: " and <condition>" to `text`,
// its value to `values`.
void addConditions(const QSqlDatabase &db, const Conditions &c, QString *text, QVariantList *values)
{
    const auto add = [&](const QString &condition, const QVariant &value) {
        *text += QStringLiteral(" and ") + condition;
        values->append(value);
    };
    if (const QString code = c.accountFrom.trimmed(); !code.isEmpty())
        add(QStringLiteral("a.itembm>=?"), code);
    if (const QString code = c.accountTo.trimmed(); !code.isEmpty())
        add(QStringLiteral("a.itembm<=?"), code);
    if (const QString summary = c.summary.trimmed(); !summary.isEmpty())
        add(SqlDialect::of(db).asciiLowerCase(QStringLiteral("a.pzzy"))
                + QStringLiteral(" like ? escape '%1'").arg(LikeEscape),
            containsPattern(asciiLower(summary)));
    // In whole cents: SQLite keeps amounts as doubles, and a sum of two may miss by a hair.
    const QString amount = QStringLiteral("round((a.jfje+a.dfje)*100)");
    if (!c.amountFrom.isZero())
        add(amount + QStringLiteral(">=?"), c.amountFrom.cents());
    if (!c.amountTo.isZero())
        add(amount + QStringLiteral("<=?"), c.amountTo.cents());
    if (c.reviewed != Flag::Any)
        add(QStringLiteral("a.fhbz=?"), c.reviewed == Flag::Yes ? 1 : 0);
    if (c.posted != Flag::Any)
        add(QStringLiteral("a.jzbz=?"), c.posted == Flag::Yes ? 1 : 0);
    if (c.numberFrom > 0)
        add(QStringLiteral("a.pzbh>=?"), c.numberFrom);
    if (c.numberTo > 0)
        add(QStringLiteral("a.pzbh<=?"), c.numberTo);
}

// The statement and its values; every value the user gave is bound. A page goes on after the
// line where the list read so far ends and takes at most `limit` lines (0: all).
QString statement(const QSqlDatabase &db, const Conditions &c, const ListEnd &after, int limit,
                  QVariantList *values)
{
    // Every line carries the year and month of its date, so the date range also bounds
    // (kjnf, kjyf): said in that form, the voucher index finds the months' lines and hands them
    // over in the order of the list, where rq alone would read the whole table.
    QString text = QStringLiteral(
        "select a.kjnf,a.kjyf,a.pzbh,a.pzfl,a.rq,a.itembm,a.pzzy,a.jfje,a.dfje,a.fhbz,a.jzbz,"
        "i.itemmc from account a left join iteminfo i on i.itembm=a.itembm "
        "where (a.kjnf,a.kjyf)>=(?,?) and (a.kjnf,a.kjyf)<=(?,?) and a.rq>=? and a.rq<=?");
    *values << c.from.year() << c.from.month() << c.to.year() << c.to.month()
            << Sql::dateValue(c.from) << Sql::dateValue(c.to);
    addConditions(db, c, &text, values);
    if (after.line > 0) {
        text += QStringLiteral(" and (a.kjnf,a.kjyf,a.pzbh,a.pzfl)>(?,?,?,?)");
        *values << after.voucher.year << after.voucher.month << after.voucher.number << after.line;
    }
    text += QStringLiteral(" order by a.kjnf,a.kjyf,a.pzbh,a.pzfl");
    if (limit > 0) {
        text += QStringLiteral(" limit ?");
        values->append(limit);
    }
    return text;
}

RowSet emptyList()
{
    QList<RowSet::Column> columns;
    for (const QString &name : columnNames())
        columns.append({name, QString()});
    RowSet rows(std::move(columns));
    // The grid's headings; the columns without one are not shown.
    const char *const captions[][2] = {
        {"rq", "日期"},   {"pzbh", "凭证号"},     {"fhbz", "审核"},
        {"jzbz", "登帐"}, {"itembm", "科目编码"}, {"kmmc", "科目名称"},
        {"pzzy", "摘要"}, {"jfje", "借方金额"},   {"dfje", "贷方金额"},
    };
    for (const auto &caption : captions)
        rows.setCaption(QString::fromLatin1(caption[0]), QString::fromUtf8(caption[1]));
    return rows;
}

// Reads the lines of an executed statement into `rows`, numbering the vouchers on from `end`:
// a new voucher starts where the year, the month or the number changes.
void readLines(QSqlQuery &query, RowSet &rows, ListEnd &end)
{
    while (query.next()) {
        const VoucherKey key{query.value(0).toInt(), query.value(1).toInt(),
                             query.value(2).toInt()};
        if (end.vouchers == 0 || key != end.voucher)
            ++end.vouchers;
        end.voucher = key;
        end.line = query.value(3).toInt();
        rows.appendRow({key.year, key.month, key.number, end.line, Sql::dateOf(query.value(4)),
                        query.value(5).toString(), query.value(6).toString(),
                        Money::fromSqlValue(query.value(7)).toFixed(),
                        Money::fromSqlValue(query.value(8)).toFixed(), query.value(9).toInt(),
                        query.value(10).toInt(), end.vouchers, query.value(11).toString()});
    }
}

} // namespace

Conditions Conditions::ofMonth(int year, int month)
{
    Conditions conditions;
    conditions.from = QDate(year, month, 1);
    conditions.to = conditions.from.addMonths(1).addDays(-1);
    return conditions;
}

Result<Money> parseAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Money();
    if (Money::isOutOfRange(trimmed))
        return Refusal{Money::outOfRangeMessage()};
    if (const std::optional<Money> amount = Money::parse(trimmed))
        return *amount;
    return Refusal{Messages::BadAmount.arg(text)};
}

Result<int> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int number = trimmed.toInt(&ok);
    if (!ok || number < 0 || number > MaxNumber)
        return Refusal{Messages::BadNumber.arg(text)};
    return number;
}

Status check(const Conditions &conditions)
{
    if (!conditions.from.isValid() || !conditions.to.isValid())
        return Refusal{Messages::NoDates};
    if (conditions.from > conditions.to)
        return Refusal{Messages::FromAfterTo};
    for (const int number : {conditions.numberFrom, conditions.numberTo}) {
        if (number < 0 || number > MaxNumber)
            return Refusal{Messages::BadNumber.arg(number)};
    }
    for (const Money amount : {conditions.amountFrom, conditions.amountTo}) {
        if (!Money::inRange(amount))
            return Refusal{Money::outOfRangeMessage()};
    }
    return Done{};
}

QStringList columnNames()
{
    return {QStringLiteral("kjnf"), QStringLiteral("kjyf"), QStringLiteral("pzbh"),
            QStringLiteral("pzfl"), QStringLiteral("rq"),   QStringLiteral("itembm"),
            QStringLiteral("pzzy"), QStringLiteral("jfje"), QStringLiteral("dfje"),
            QStringLiteral("fhbz"), QStringLiteral("jzbz"), QStringLiteral("hh"),
            QStringLiteral("kmmc")};
}

Result<RowSet> run(const QSqlDatabase &db, const Conditions &conditions)
{
    if (Status checked = check(conditions); !checked)
        return Refusal{checked.message()};
    QVariantList values;
    const ListEnd start;
    QSqlQuery query = Sql::exec(db, statement(db, conditions, start, 0, &values), values);
    RowSet rows = emptyList();
    ListEnd end;
    readLines(query, rows, end);
    return rows;
}

Pages::Pages(const QSqlDatabase &db, const Conditions &conditions)
    : m_db(db)
    , m_conditions(conditions)
{}

Result<Pages> Pages::open(const QSqlDatabase &db, const Conditions &conditions)
{
    if (Status checked = check(conditions); !checked)
        return Refusal{checked.message()};
    return Pages(db, conditions);
}

RowSet Pages::next(int limit)
{
    RowSet rows = emptyList();
    if (m_atEnd || limit <= 0)
        return rows;
    QVariantList values;
    QSqlQuery query = Sql::exec(m_db, statement(m_db, m_conditions, m_end, limit, &values), values);
    readLines(query, rows, m_end);
    m_atEnd = rows.rowCount() < limit;
    return rows;
}

bool reaches(const RowSet &rows, const VoucherKey &key)
{
    if (rows.rowCount() == 0)
        return false;
    const QVariantList &last = rows.row(rows.rowCount() - 1);
    const auto listed = std::make_tuple(last.at(0).toInt(), last.at(1).toInt(), last.at(2).toInt());
    return listed >= std::make_tuple(key.year, key.month, key.number);
}

int rowOfVoucher(const RowSet &rows, const VoucherKey &key)
{
    if (rows.rowCount() == 0)
        return -1;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariantList &values = rows.row(row);
        if (values.at(0).toInt() == key.year && values.at(1).toInt() == key.month
            && values.at(2).toInt() == key.number)
            return row;
    }
    return 0;
}

} // namespace VoucherQuery
