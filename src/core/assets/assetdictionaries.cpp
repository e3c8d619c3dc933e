/*
 * Reads, numbers, checks, writes and deletes the entries of the three asset dictionaries from one
 * table of differences: shape() maps each Kind to its table, columns, messages and usage checks,
 * and every public function builds its SQL from that. save() and remove() open a transaction
 * before they call check() or checkRemove(), so the checks and the write share it. They commit
 * only when nothing refused, and an early return leaves the transaction uncommitted. Codes are
 * read as decimal integers both when they are sorted and when the next one is proposed.
 */
#include "core/assets/assetdictionaries.h"

#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"

namespace AssetDictionaries {
namespace {

// A usage check on deletion: the table and column that must not name the code.
struct Usage
{
    QString table;
    QString column;
    QString message;
};

// How one dictionary differs from the others.
struct Shape
{
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString kindColumn; // empty for categories
    QString nameLabel;
    // The messages for an empty name, for a kind not chosen, and for a name already in the table.
    QString emptyName;
    QString emptyKind;
    QString duplicateName;
    // checkRemove() goes through these in list order, and the first table that names the code
    // gives the refusal.
    QList<Usage> usages;
};

// Returns references to function-local statics that are built on the first call. States, and any
// value that is neither Categories nor Methods, fall through to the states shape.
const Shape &shape(Kind kind)
{
    static const QString InUse = QStringLiteral("已使用不能删除。  ");
    // Categories have no kind column, so kindColumn and emptyKind stay empty. A category cannot be
    // deleted while a card or a depreciation row names it.
    static const Shape categories{QStringLiteral("gdzc_zcType"),
                                  QStringLiteral("lbbm"),
                                  QStringLiteral("lbmc"),
                                  {},
                                  QStringLiteral("类别名称"),
                                  QStringLiteral("请输入类别名称。  "),
                                  {},
                                  QStringLiteral("类别名称重复,请重新输入。"),
                                  {{QStringLiteral("gdzc_kp"), QStringLiteral("lbbm"),
                                    QStringLiteral("固资卡片已使用不能删除。  ")},
                                   {QStringLiteral("gdzc_zjlist"), QStringLiteral("lbbm"),
                                    QStringLiteral("折旧已使用不能删除。  ")}}};
    // Methods keep their kind in fs, and only a card naming the code in zjbm blocks a deletion.
    static const Shape methods{QStringLiteral("gdzc_zjfs"),
                               QStringLiteral("zjbm"),
                               QStringLiteral("zjmc"),
                               QStringLiteral("fs"),
                               QStringLiteral("名称"),
                               QStringLiteral("请输入增减方式名称。  "),
                               QStringLiteral("请输入增加减少方式。  "),
                               QStringLiteral("增减方式名称重复,请重新输入。"),
                               {{QStringLiteral("gdzc_kp"), QStringLiteral("zjbm"), InUse}}};
    static const Shape states{QStringLiteral("gdzc_useInfo"),
                              QStringLiteral("zkbm"),
                              QStringLiteral("zkmc"),
                              QStringLiteral("zjbz"),
                              QStringLiteral("名称"),
                              QStringLiteral("请输入使用方式名称。  "),
                              QStringLiteral("请输入是否折旧。     "),
                              QStringLiteral("使用方式名称重复,请重新输入。"),
                              {{QStringLiteral("gdzc_kp"), QStringLiteral("zkbm"), InUse}}};
    switch (kind) {
    case Kind::Categories:
        return categories;
    case Kind::Methods:
        return methods;
    case Kind::States:
        break;
    }
    return states;
}

// Treats an invalid QVariant from Sql::scalar as no matching row.
bool exists(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return Sql::scalar(db, statement, values).isValid();
}

} // namespace

// check() requires an entry's kind to be one of these texts, so a categories entry is never
// checked against them.
QStringList kinds(Kind kind)
{
    switch (kind) {
    case Kind::Categories:
        return {};
    case Kind::Methods:
        return {Increase, Decrease};
    case Kind::States:
        break;
    }
    return {Depreciate, NoDepreciation};
}

bool hasKind(Kind kind)
{
    return kind != Kind::Categories;
}

QList<Entry> list(const QSqlDatabase &db, Kind kind, const QString &onlyKind)
{
    const Shape &s = shape(kind);
    // Categories select the literal '' as their third column, so every row still has three values
    // and Entry.kind comes out empty.
    const QString third = hasKind(kind) ? s.kindColumn : QStringLiteral("''");
    QString statement =
        QStringLiteral("select %1,%2,%3 from %4").arg(s.codeColumn, s.nameColumn, third, s.table);
    QVariantList values;
    // The kind filter is ignored for categories, which have no column to filter on.
    if (!onlyKind.isEmpty() && hasKind(kind)) {
        statement += QStringLiteral(" where %1=?").arg(s.kindColumn);
        values << onlyKind;
    }
    QList<Entry> entries;
    for (const QVariantList &row : Sql::rows(db, statement, values))
        entries.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toString()});
    // Code order is numeric order: "10" after "9".
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Equal numbers fall back to text order, for example "01" against "1", or non-numeric
        // codes, which all read as 0.
        return a.code.toLongLong() != b.code.toLongLong()
                   ? a.code.toLongLong() < b.code.toLongLong()
                   : a.code < b.code;
    });
    return entries;
}

// Codes are trimmed and read as integers, and a non-numeric code counts as 0. For example, codes
// 1, 2 and 10 give "11".
QString nextCode(const QSqlDatabase &db, Kind kind)
{
    const Shape &s = shape(kind);
    qint64 highest = 0;
    for (const QVariantList &row :
         Sql::rows(db, QStringLiteral("select %1 from %2").arg(s.codeColumn, s.table)))
        highest = std::max(highest, row.at(0).toString().trimmed().toLongLong());
    return QString::number(highest + 1);
}

std::optional<Refused> check(const QSqlDatabase &db, Kind kind, const Entry &entry,
                             const QString &oldName)
{
    const Shape &s = shape(kind);
    // The new name is trimmed before it is checked and compared, but oldName is compared exactly
    // as the caller gives it.
    const QString name = entry.name.trimmed();
    if (name.isEmpty())
        return Refused{Field::Name, s.emptyName};
    if (const Status text = TextFields::check(s.table, s.nameColumn, s.nameLabel, name); !text)
        return Refused{Field::Name, text.message()};
    // An empty kind, or one outside the two texts of the dictionary, is refused.
    if (hasKind(kind) && !kinds(kind).contains(entry.kind))
        return Refused{Field::Kind, s.emptyKind};
    QString statement = QStringLiteral("select 1 from %1 where %2=?").arg(s.table, s.nameColumn);
    QVariantList values{name};
    // In edit mode the entry's own old name is excluded, so keeping the name is not a duplicate.
    // In add mode any existing row with the name refuses.
    if (!oldName.isNull()) {
        statement += QStringLiteral(" and %1<>?").arg(s.nameColumn);
        values << oldName;
    }
    if (exists(db, statement, values))
        return Refused{Field::Name, s.duplicateName};
    return std::nullopt;
}

Result<QString> save(const QSqlDatabase &db, Kind kind, Entry entry, const QString &oldName)
{
    const Shape &s = shape(kind);
    Transaction transaction(db);
    if (const std::optional<Refused> refused = check(db, kind, entry, oldName))
        return Refusal{refused->message};
    entry.name = entry.name.trimmed();
    const QString third = hasKind(kind) ? s.kindColumn : QString();
    const bool adding = oldName.isNull();
    // An added entry keeps a code the caller supplied, and only an empty code is replaced by
    // nextCode().
    if (adding && entry.code.isEmpty())
        entry.code = nextCode(db, kind);
    // The order is name, then kind if there is one, then code. It matches the insert's column list
    // (name, kind, code) and also the update's set list followed by its where clause.
    QVariantList values{entry.name};
    if (hasKind(kind))
        values << entry.kind;
    values << entry.code;
    if (adding) {
        Sql::exec(db,
                  hasKind(kind) ? QStringLiteral("insert into %1 (%3,%4,%2) values (?,?,?)")
                                      .arg(s.table, s.codeColumn, s.nameColumn, third)
                                : QStringLiteral("insert into %1 (%3,%2) values (?,?)")
                                      .arg(s.table, s.codeColumn, s.nameColumn),
                  values);
    } else {
        // An edit finds its row by code and writes only the name and kind, so a code never changes
        // here.
        Sql::exec(db,
                  hasKind(kind) ? QStringLiteral("update %1 set %3=?,%4=? where %2=?")
                                      .arg(s.table, s.codeColumn, s.nameColumn, third)
                                : QStringLiteral("update %1 set %3=? where %2=?")
                                      .arg(s.table, s.codeColumn, s.nameColumn),
                  values);
    }
    transaction.commit();
    return entry.code;
}

Status checkRemove(const QSqlDatabase &db, Kind kind, const QString &code)
{
    // A code no table names passes, whether or not the dictionary holds it.
    for (const Usage &usage : shape(kind).usages) {
        if (exists(db, QStringLiteral("select 1 from %1 where %2=?").arg(usage.table, usage.column),
                   {code}))
            return Refusal{usage.message};
    }
    return Done{};
}

Status remove(const QSqlDatabase &db, Kind kind, const QString &code)
{
    const Shape &s = shape(kind);
    // The usage checks run inside the transaction that deletes. A code with no row still returns
    // Done.
    Transaction transaction(db);
    if (const Status allowed = checkRemove(db, kind, code); !allowed)
        return allowed;
    Sql::exec(db, QStringLiteral("delete from %1 where %2=?").arg(s.table, s.codeColumn), {code});
    transaction.commit();
    return Done{};
}

} // namespace AssetDictionaries
