/*
 * Matches what a user types against the chart of accounts, either as a code prefix or as the
 * initials of the account names taken character by character. Initials of other characters come
 * from a resource table read once on first use, while ASCII letters and digits stand for
 * themselves. matchTypedAccount walks the chart in its given order, builds each account's name
 * path from its parent's, collects every match and chooses one to propose, preferring the first
 * leaf.
 */
#include "core/masterdata/accountinitials.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

// The table: one line a set of initials, "<letters>\t<characters>"; "#" starts a comment.
QHash<QChar, QString> readTable()
{
    QHash<QChar, QString> table;
    QFile file(QStringLiteral(":/lanx/masterdata/pinyininitials.tsv"));
    // A missing resource leaves the table empty, so only ASCII letters and digits can then match.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QString letters = line.section(QLatin1Char('\t'), 0, 0);
        // Every character after the tab maps to the letters before it; a character listed on
        // several lines keeps the letters of the last one.
        for (const QChar c : line.section(QLatin1Char('\t'), 1))
            table.insert(c, letters);
    }
    return table;
}

const QHash<QChar, QString> &table()
{
    // Read on the first call only and kept for the life of the program.
    static const QHash<QChar, QString> readings = readTable();
    return readings;
}

bool hasLeaf(const QList<AccountRecord> &chart, int index)
{
    const QString &code = chart.at(index).itembm;
    // Assumes each account is directly followed by its children in the chart: it is a leaf when
    // the next code does not start with its own, or when it is the last row.
    return index + 1 >= chart.size() || !chart.at(index + 1).itembm.startsWith(code);
}

} // namespace

QString AccountInitials::initialsOf(QChar c)
{
    // Returned in lower case so that typed letters match in either case.
    if (c.isDigit() || (c.unicode() < 128 && c.isLetter()))
        return QString(c.toLower());
    return table().value(c);
}

bool AccountInitials::matches(const QString &text, const QString &typed)
{
    qsizetype next = 0;
    for (const QChar c : text) {
        if (next == typed.size())
            break;
        // A character without initials, such as a blank, is skipped and uses up no typed letter;
        // each other character must offer the next typed letter. "Bank" matches "ba" but not "bk",
        // since the "a" must match the second typed letter.
        const QString initials = initialsOf(c);
        if (initials.isEmpty())
            continue;
        if (!initials.contains(typed.at(next).toLower()))
            return false;
        ++next;
    }
    // Empty input never matches, and the typed letters must all be used.
    return next == typed.size() && !typed.isEmpty();
}

bool AccountInitials::isInitials(const QString &typed)
{
    // Any letter makes the text initials; only digits and other signs are taken as a code prefix.
    for (const QChar c : typed) {
        if (c.isLetter())
            return true;
    }
    return false;
}

TypedAccountMatch matchTypedAccount(const QList<AccountRecord> &chart, const QString &typed)
{
    TypedAccountMatch match;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return match;
    const bool initials = AccountInitials::isInitials(text);
    QHash<int, QString> pathOf; // id -> the names from level 1 down, joined
    bool firstIsLeaf = false;
    for (int i = 0; i < chart.size(); ++i) {
        const AccountRecord &account = chart.at(i);
        // Relies on a parent coming before its children so that its path is already stored; an
        // unseen parent contributes an empty path.
        const QString path = pathOf.value(account.parent) + account.itemmc;
        pathOf.insert(account.id, path);
        const bool found = initials ? AccountInitials::matches(account.itemmc, text)
                                          || AccountInitials::matches(path, text)
                                    : account.itembm.startsWith(text);
        if (!found)
            continue;
        match.codes.insert(account.itembm);
        const bool leaf = hasLeaf(chart, i);
        // The first match is kept until a leaf matches; the first matching leaf then takes its
        // place and stays.
        if (match.first.isEmpty() || (leaf && !firstIsLeaf)) {
            match.first = account.itembm;
            match.category = account.zl;
            firstIsLeaf = leaf;
        }
    }
    if (match.codes.isEmpty() && !initials) {
        // When no code starts with the typed digits, ever shorter prefixes are tried until some
        // account shares one, and only its category is reported; typed 1099 tries 109, then 10,
        // then 1.
        for (qsizetype length = text.size() - 1; length > 0 && match.category == 0; --length) {
            for (const AccountRecord &account : chart) {
                if (account.itembm.startsWith(text.left(length))) {
                    match.category = account.zl;
                    break;
                }
            }
        }
    }
    return match;
}
