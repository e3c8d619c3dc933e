/*
 * Works out the structure of account codes from the six segment lengths of an account set and
 * applies it to the iteminfo table. A code's level follows from its length alone, its parent is
 * its prefix of the previous level's length, and its ancestors follow by repeating that. The
 * lengths come from OpenBooks or from the published AppContext; each overload without CodeLevels
 * or a database uses the context and the current Tdm1 connection. A new child's segment is the
 * highest sibling's plus one, or the lowest unused number when that no longer fits the segment.
 */
#include "core/masterdata/accountcodes.h"

#include "core/context/appcontext.h"
#include "core/context/syspublic.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/login/openbooks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

CodeLevels::CodeLevels(const std::array<int, MaxLevel> &segmentLengths)
    : m_lengths(segmentLengths)
{}

CodeLevels CodeLevels::fromBooks(const OpenBooks &books)
{
    return CodeLevels({books.levels[0], books.levels[1], books.levels[2], books.levels[3],
                       books.levels[4], books.levels[5]});
}

CodeLevels CodeLevels::fromContext()
{
    return CodeLevels({AppContext.LevelLen1, AppContext.LevelLen2, AppContext.LevelLen3,
                       AppContext.LevelLen4, AppContext.LevelLen5, AppContext.LevelLen6});
}

int CodeLevels::segmentLength(int level) const
{
    return level >= 1 && level <= MaxLevel ? m_lengths[level - 1] : 0;
}

int CodeLevels::codeLength(int level) const
{
    int length = 0;
    // Levels beyond 6 are capped and level 0 or below gives 0; with lengths 4,3,3, codeLength(2) =
    // 7.
    for (int k = 1; k <= qMin(level, MaxLevel); ++k)
        length += m_lengths[k - 1];
    return length;
}

// With lengths 4,3,3,0: length 7 gives level 2; length 5 gives 0 because the sum jumps from 4 to
// 7; length 12 gives 0 because level 4 has no length.
int CodeLevels::levelOfLength(int length) const
{
    int sum = 0;
    for (int k = 1; k <= MaxLevel; ++k) {
        // A level without a length (an account set not yet initialised) has no codes.
        if (m_lengths[k - 1] <= 0)
            return 0;
        sum += m_lengths[k - 1];
        if (sum == length)
            return k;
        if (sum > length)
            return 0;
    }
    return 0;
}

QString ParentAccountCode(const QString &code, const CodeLevels &levels)
{
    // With lengths 4,3,3, code 1002001 has level 2 and parent 1002; a level-1 code or a length
    // that is no level's gives no parent.
    const int level = levels.levelOf(code);
    if (level <= 1)
        return QString();
    return code.left(levels.codeLength(level - 1));
}

QString ParentAccountCode(const QString &code)
{
    return ParentAccountCode(code, CodeLevels::fromContext());
}

int ChildCodeLength(int codeLength, const CodeLevels &levels)
{
    const int level = levels.levelOfLength(codeLength);
    // With lengths 4,3,3,0: a code length of 4 gives 7; 10 gives 0 because level 4 has no segment;
    // level 6 never has a child.
    if (level < 1 || level >= CodeLevels::MaxLevel || levels.segmentLength(level + 1) <= 0)
        return 0;
    return levels.codeLength(level + 1);
}

int ChildCodeLength(int codeLength)
{
    return ChildCodeLength(codeLength, CodeLevels::fromContext());
}

namespace {

QString padded(qlonglong number, int segmentLength)
{
    // A number wider than the segment is not cut: 1000 in a three-character segment stays "1000",
    // which NextSubAccountCode detects by its length.
    return QString::number(number).rightJustified(segmentLength, u'0');
}

// After the highest segment of a level ("999") the next number no longer fits: the lowest
// number that no sibling uses takes its place, so that a gap left by a deleted account is
// offered instead of a code that the length check would refuse.
QString lowestFreeSegment(const QSqlDatabase &db, const QString &parentCode, int level,
                          int segmentLength)
{
    QSet<QString> used;
    // The siblings are the codes of this level (kmjc) that begin with the parent's code; only
    // their own segment is kept.
    QSqlQuery siblings = Sql::exec(db,
                                   QStringLiteral("select itembm from iteminfo where "
                                                  "substr(itembm,1,?)=? and kmjc=?"),
                                   {int(parentCode.size()), parentCode, level});
    while (siblings.next())
        used.insert(siblings.value(0).toString().mid(parentCode.size()));
    qlonglong limit = 1;
    // limit is 10 to the power of the segment length, capped at 10^9; for a segment of 3 it is
    // 1000.
    for (int i = 0; i < segmentLength && limit < 1'000'000'000; ++i)
        limit *= 10;
    // Trying only 1..used.size()+1 suffices, as that many numbers cannot all be taken by
    // used.size() siblings.
    for (qlonglong n = 1; n < limit && n <= used.size() + 1; ++n) {
        const QString segment = padded(n, segmentLength);
        if (!used.contains(segment))
            return segment;
    }
    // Empty when every number of the segment is taken; the caller then keeps its overlong
    // proposal.
    return QString();
}

} // namespace

QString NextSubAccountCode(const QSqlDatabase &db, const QString &parentCode, int level,
                           int segmentLength)
{
    if (level <= 1)
        return QString();
    // The maximum is taken over the code text; for siblings of equal length made of digits the
    // highest text is also the highest number.
    const QString highest =
        Sql::scalar(db,
                    QStringLiteral("select max(itembm) from iteminfo where substr(itembm,1,?)=? "
                                   "and kmjc=?"),
                    {int(parentCode.size()), parentCode, level})
            .toString();
    const QString segment = highest.mid(parentCode.size());
    bool ok = false;
    const qlonglong number = segment.toLongLong(&ok);
    // No sibling or a non-numeric segment gives 1, "001" for a segment of 3; under parent 1002
    // with highest 1002015, 15 gives "016".
    const QString proposal =
        IsAllDigits(segment) && ok ? padded(number + 1, segmentLength) : padded(1, segmentLength);
    // The highest segment "999" gives "1000", four characters where three fit, so a free gap is
    // looked for.
    if (proposal.size() > segmentLength) {
        const QString gap = lowestFreeSegment(db, parentCode, level, segmentLength);
        if (!gap.isEmpty())
            return gap;
    }
    return proposal;
}

QString NextSubAccountCode(const QString &parentCode, int level, int segmentLength)
{
    return NextSubAccountCode(Tdm1::current().ADOConnection1(), parentCode, level, segmentLength);
}

namespace {

// The code and its ancestors, level 1 first.
QStringList codePath(const QString &code, const CodeLevels &levels)
{
    // Code 1002001 with lengths 4,3 gives [1002, 1002001]; the loop stops when ParentAccountCode
    // returns empty.
    QStringList path{code};
    for (QString parent = ParentAccountCode(code, levels); !parent.isEmpty();
         parent = ParentAccountCode(parent, levels))
        path.prepend(parent);
    return path;
}

} // namespace

QString AccountFullName(const QString &code, const CodeLevels &levels,
                        const QHash<QString, QString> &names)
{
    if (code.isEmpty())
        return QString();
    QStringList found;
    for (const QString &each : codePath(code, levels)) {
        // An ancestor without a name is skipped instead of leaving an empty part between the
        // slashes.
        if (const auto name = names.constFind(each); name != names.cend())
            found << *name;
    }
    return code + QStringLiteral("  ") + found.join(u'/');
}

QString AccountFullName(const QSqlDatabase &db, const QString &code, const CodeLevels &levels)
{
    if (code.isEmpty())
        return QString();
    // The code and its ancestors read in one statement.
    const QStringList path = codePath(code, levels);
    QVariantList values;
    for (const QString &each : path)
        values << each;
    // One placeholder per path entry: a path of two codes gives "?,?".
    const QString placeholders = QStringLiteral("?,").repeated(path.size()).chopped(1);
    QSqlQuery rows =
        Sql::exec(db,
                  QStringLiteral("select itembm, itemmc from iteminfo where itembm in (%1)")
                      .arg(placeholders),
                  values);
    QHash<QString, QString> names;
    while (rows.next())
        names.insert(rows.value(0).toString(), rows.value(1).toString());
    return AccountFullName(code, levels, names);
}

QString AccountFullName(const QString &code)
{
    return AccountFullName(Tdm1::current().ADOConnection1(), code, CodeLevels::fromContext());
}
