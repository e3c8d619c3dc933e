/*
 * Checks user text against the widths of the schema's char and varchar columns and against control
 * characters. The widths are parsed once, from two pieces of DDL, into one map keyed by lower-case
 * table and column. check() tests control characters before length, so a text that fails both gets
 * only the control-character refusal.
 */
#include "core/db/textfields.h"

#include "core/db/schema.h"

#include <QHash>
#include <QRegularExpression>

namespace {

using Widths = QHash<QString, int>; // "table.column" in lower case -> characters

QString key(const QString &table, const QString &column)
{
    return table.toLower() + u'.' + column.toLower();
}

// Scans line by line. A CREATE TABLE line names the current table, and a later line that begins
// with a column of type (n)varchar or (n)char(n) records n under it, e.g. "  ItemMC varchar(60),"
// below that table gives iteminfo.itemmc = 60. Column lines seen before any table are skipped, and
// a repeated key keeps the last width read.
void readWidths(const QString &ddl, Widths *widths)
{
    static const QRegularExpression table(QStringLiteral("CREATE TABLE\\s+(\\w+)\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(
        QStringLiteral("^\\s*(\\w+)\\s+(?:n?varchar|n?char)\\s*\\(\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QString current;
    for (const QString &line : ddl.split(u'\n')) {
        if (const QRegularExpressionMatch match = table.match(line); match.hasMatch()) {
            current = match.captured(1);
            continue;
        }
        if (const QRegularExpressionMatch match = column.match(line);
            match.hasMatch() && !current.isEmpty())
            widths->insert(key(current, match.captured(1)), match.captured(2).toInt());
    }
}

const Widths &allWidths()
{
    // Built on the first call only; the set-list statement is read second, so its width wins on a
    // key both define.
    static const Widths widths = [] {
        Widths read;
        readWidths(Schema::resourceText(QStringLiteral("schema.sql")), &read);
        readWidths(Schema::setListStatement(), &read);
        return read;
    }();
    return widths;
}

} // namespace

namespace TextFields {

int width(const QString &table, const QString &column)
{
    return allWidths().value(key(table, column), 0);
}

bool hasControlCharacters(QStringView text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString controlCharactersMessage(const QString &label)
{
    return label + QStringLiteral("不能含有制表符、换行等控制字符");
}

QString tooLongMessage(const QString &label, int width)
{
    return label + QStringLiteral("不能超过%1个字符").arg(width);
}

Status check(const QString &table, const QString &column, const QString &label, QStringView text)
{
    if (hasControlCharacters(text))
        return Refusal{controlCharactersMessage(label)};
    const int limit = width(table, column);
    // A width of 0 means no known limit. size() counts UTF-16 units, so a character outside the
    // BMP counts as two.
    if (limit > 0 && text.size() > limit)
        return Refusal{tooLongMessage(label, limit)};
    return Done{};
}

} // namespace TextFields
