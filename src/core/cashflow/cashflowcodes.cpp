/*
 * Maintains the cash-flow item tree in xjll_code, where an item's place comes from its code. The
 * parent's code is the item's code without its last two-character segment, and the descendants are
 * the longer codes that start with it. save validates its input, resolves the parent row's id when
 * adding, and then inserts or updates. add splits a whole code and calls save, while checkRemove
 * and remove guard deletion. hasChildren and isUsed (rows in xjll_workSheet) are the two facts
 * behind the rules for adding below an item, recoding it and deleting it.
 */
#include "core/cashflow/cashflowcodes.h"

#include "core/db/sql.h"
#include "core/db/textfields.h"

#include <QSqlQuery>

namespace CashFlowCodes {

namespace {

const QString Columns = QStringLiteral("id, parent, bm, mc, fx");

Item itemOf(const QSqlQuery &query)
{
    // A NULL parent column reads as -1, the same value top items are inserted with.
    const QVariant parent = query.value(1);
    return {query.value(0).toInt(), parent.isNull() ? -1 : parent.toInt(),
            query.value(2).toString(), query.value(3).toString(), query.value(4).toString()};
}

bool exists(const QSqlDatabase &db, const QString &code)
{
    return Sql::scalar(db, QStringLiteral("select bm from xjll_code where bm=?"), {code}).isValid();
}

} // namespace

QString Messages::notFound(const QString &code)
{
    return QStringLiteral("现金流量项目不存在：%1").arg(code);
}

QList<Item> list(const QSqlDatabase &db)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("select %1 from xjll_code order by bm").arg(Columns));
    QList<Item> items;
    while (query.next())
        items.append(itemOf(query));
    return items;
}

QList<Item> leaves(const QSqlDatabase &db)
{
    const QList<Item> all = list(db);
    QList<Item> result;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // In code order the items below an item follow it directly.
        const bool parent = i + 1 < all.size() && all.at(i + 1).bm.size() > all.at(i).bm.size()
                            && all.at(i + 1).bm.startsWith(all.at(i).bm);
        if (!parent)
            result.append(all.at(i));
    }
    return result;
}

std::optional<Item> find(const QSqlDatabase &db, const QString &code)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("select %1 from xjll_code where bm=?").arg(Columns), {code});
    if (!query.next())
        return std::nullopt;
    return itemOf(query);
}

QString parentCode(const QString &code)
{
    // 0102 gives 01, and a one-segment code gives an empty string.
    return code.size() > SegmentLength ? code.left(code.size() - SegmentLength) : QString();
}

bool hasChildren(const QSqlDatabase &db, const QString &code)
{
    // Any longer code whose first code.size() characters equal the code counts, at any depth.
    return Sql::scalar(db,
                       QStringLiteral("select bm from xjll_code where length(bm) > ? "
                                      "and substr(bm, 1, ?) = ?"),
                       {int(code.size()), int(code.size()), code})
        .isValid();
}

bool isUsed(const QSqlDatabase &db, const QString &code)
{
    return Sql::scalar(db, QStringLiteral("select distinct bm from xjll_workSheet where bm=?"),
                       {code})
        .isValid();
}

Status canAddChild(const QSqlDatabase &db, const QString &code)
{
    // A code of 8 characters is already at the fourth level, so nothing may go below it.
    if (code.size() >= SegmentLength * MaxLevels)
        return Refusal{Messages::TooDeep};
    if (isUsed(db, code))
        return Refusal{Messages::UsedNoChild};
    return Done{};
}

bool codeChangeable(const QSqlDatabase &db, const QString &code)
{
    return !isUsed(db, code) && !hasChildren(db, code);
}

Result<QString> save(const QSqlDatabase &db, const QString &prefix, const QString &segment,
                     const QString &name, const QString &direction, const QString &oldCode)
{
    const QString own = segment.trimmed();
    const QString code = prefix + own;
    const bool adding = oldCode.isNull();
    // The checks run in this order and the first failure is returned: segment length, name, name
    // length, control characters in the segment, direction.
    if (own.size() != SegmentLength)
        return Refusal{Messages::SegmentWrong};
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return Refusal{Messages::NoName};
    if (const Status text = TextFields::check(QStringLiteral("xjll_code"), QStringLiteral("mc"),
                                              QStringLiteral("项目名称"), trimmedName);
        !text)
        return Refusal{text.message()};
    if (TextFields::hasControlCharacters(own))
        return Refusal{TextFields::controlCharactersMessage(QStringLiteral("项目代码"))};
    if (direction != Inflow && direction != Outflow)
        return Refusal{Messages::WrongDirection};

    int parent = -1;
    if (adding) {
        // Top items (empty prefix) keep parent -1. Below a prefix, the parent must exist and
        // accept children, and its id becomes parent.
        if (!prefix.isEmpty()) {
            const std::optional<Item> above = find(db, prefix);
            if (!above)
                return Refusal{Messages::NoParent};
            if (const Status allowed = canAddChild(db, prefix); !allowed)
                return Refusal{allowed.message()};
            parent = above->id;
        }
    } else if (!exists(db, oldCode)) {
        return Refusal{Messages::notFound(oldCode)};
    }
    // When editing, the item's own code is excluded, so keeping it is not a clash.
    const QVariant taken =
        adding ? Sql::scalar(db, QStringLiteral("select bm from xjll_code  where bm=?"), {code})
               : Sql::scalar(db, QStringLiteral("select bm from xjll_code where bm=? and bm <> ?"),
                             {code, oldCode});
    if (taken.isValid())
        return Refusal{Messages::Taken};
    if (adding) {
        Sql::exec(db, QStringLiteral("insert into xjll_code (parent, bm, mc, fx) values (?,?,?,?)"),
                  {parent, code, trimmedName, direction});
        return code;
    }
    // Splits name an item by its code, and the items below a parent carry its code as their
    // prefix: only an unused leaf may take a new code.
    if (code != oldCode && !codeChangeable(db, oldCode))
        return Refusal{Messages::CodeFixed};
    // Name and direction can change even when the code stays fixed.
    Sql::exec(db, QStringLiteral("update xjll_code set bm=?, mc=?, fx=? where bm=?"),
              {code, trimmedName, direction, oldCode});
    return code;
}

Result<QString> add(const QSqlDatabase &db, const QString &code, const QString &name,
                    const QString &direction)
{
    const QString typed = code.trimmed();
    // 010203 passes as three segments and is split into prefix 0102 and segment 03. 0102030405 is
    // refused as too deep.
    if (typed.isEmpty() || typed.size() % SegmentLength != 0)
        return Refusal{Messages::SegmentWrong};
    if (typed.size() > SegmentLength * MaxLevels)
        return Refusal{Messages::TooDeep};
    return save(db, parentCode(typed), typed.right(SegmentLength), name, direction);
}

Status checkRemove(const QSqlDatabase &db, const QString &code)
{
    if (!exists(db, code))
        return Refusal{Messages::notFound(code)};
    // Children are checked before use, so a used parent reports HasChildren.
    if (hasChildren(db, code))
        return Refusal{Messages::HasChildren};
    if (isUsed(db, code))
        return Refusal{Messages::UsedNoDelete};
    return Done{};
}

Status remove(const QSqlDatabase &db, const QString &code)
{
    const Status allowed = checkRemove(db, code);
    // Only the one row is deleted, and checkRemove has already ensured that no longer code depends
    // on it.
    if (allowed)
        Sql::exec(db, QStringLiteral("delete from xjll_code where bm=?"), {code});
    return allowed;
}

} // namespace CashFlowCodes
