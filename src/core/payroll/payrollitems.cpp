/*
 * Keeps the wage-item table gz_xm: it reads items in id order, seeds the three reserved totals
 * into an empty table, and carries out the editor's add, save, remove and move, each with its
 * refusals. Every read goes through the private read helper, and all() also seeds the table first,
 * so add, find, checkRemove and move see the reserved rows even on a fresh table. Add and save run
 * the name-and-kind checks first and then the formula check against the items in use. Updates
 * address rows by field_id, because move swaps ids; remove deletes by name.
 */
#include "core/payroll/payrollitems.h"

#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"
#include "core/payroll/payrollformula.h"

#include <QSqlQuery>

namespace PayrollItems {

namespace {

// condition is pasted as it stands after the table name, so an empty text reads every row. Rows
// with equal ids are settled by field_id. Only a sybz of exactly 1 reads as in use.
QList<Item> read(const QSqlDatabase &db, const QString &condition)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select id, xmmc, field_id, sybz, exp, zjbz from gz_xm %1 order by id, "
                           "field_id")
                .arg(condition));
    QList<Item> items;
    while (query.next())
        items.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt(),
                      query.value(3).toInt() == 1, query.value(4).toString(),
                      query.value(5).toString()});
    return items;
}

// The first other item whose name contains `name` or is contained in it.
std::optional<QString> clashingName(const QSqlDatabase &db, const QString &name,
                                    const QString &except)
{
    // Reads without seeding and compares both ways: a new name AB clashes with an item ABC, which
    // contains it, and with an item A, which it contains.
    for (const Item &item : read(db, {})) {
        // except is a null string when adding, so nothing is skipped; when saving it is the item's
        // current name, so the item does not clash with itself.
        if (!except.isNull() && item.xmmc == except)
            continue;
        // The isEmpty guard keeps a stored empty name from matching every new name through the
        // second test.
        if (item.xmmc.contains(name) || (!item.xmmc.isEmpty() && name.contains(item.xmmc)))
            return item.xmmc;
    }
    return std::nullopt;
}

// The checks of the editor's save for name and kind; the trimmed name on success.
Result<QString> checkNameAndKind(const QSqlDatabase &db, const Edit &edit, const QString &except)
{
    // The checks run in this order and the first one that fails gives the refusal; the kind is
    // looked at only after the name passes.
    const QString name = edit.name.trimmed();
    if (name.isEmpty())
        return Refusal{Messages::NoName};
    if (const Status text = TextFields::check(QStringLiteral("gz_xm"), QStringLiteral("xmmc"),
                                              QStringLiteral("项目名称"), name);
        !text)
        return Refusal{text.message()};
    if (const std::optional<QString> found = clashingName(db, name, except))
        return Refusal{Messages::duplicate(*found)};
    // The kind must equal one of the two constant texts exactly; an empty kind is refused too.
    if (edit.kind != Addition && edit.kind != Deduction)
        return Refusal{Messages::NoKind};
    return name;
}

// A formula is handed back by the formula editor only when it passes the check (or is empty).
Result<QString> checkedFormula(const QSqlDatabase &db, const QString &formula)
{
    // A blank formula is stored as empty text, which makes the item hand-entered: computed() is
    // false for it.
    const QString trimmed = formula.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    if (const Status checked = checkFormula(db, trimmed); !checked)
        return Refusal{checked.message()};
    return trimmed;
}

} // namespace

QString Messages::duplicate(const QString &found)
{
    return QStringLiteral("该项目名称与'") + found
           + QStringLiteral("'重复或是名称的一部分,请重新输入。  ");
}

QString Messages::notFound(const QString &name)
{
    return QStringLiteral("工资项目不存在：%1").arg(name);
}

// On an empty table this inserts the reserved rows before reading, so the result holds at least
// those three rows.
QList<Item> all(const QSqlDatabase &db)
{
    ensureReserved(db);
    return read(db, {});
}

// Does not seed, so on an empty table the list is empty.
QList<Item> inUse(const QSqlDatabase &db)
{
    return read(db, QStringLiteral("where sybz=1"));
}

void ensureReserved(const QSqlDatabase &db)
{
    // Seeds only when the table has no row at all; a table with any row is left as it is, whether
    // or not the reserved rows are there.
    if (Sql::scalar(db, QStringLiteral("select count(*) from gz_xm")).toInt() > 0)
        return;
    Sql::execBatch(
        db,
        QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz, exp, zjbz) "
                       "values (?, ?, ?, 1, '', '')"),
        {{1, GrossName, GrossField}, {2, DeductionsName, DeductionsField}, {3, NetName, NetField}});
}

// Exact match on the stored name. It goes through all(), so the call may seed the table.
std::optional<Item> find(const QSqlDatabase &db, const QString &name)
{
    for (const Item &item : all(db)) {
        if (item.xmmc == name)
            return item;
    }
    return std::nullopt;
}

// A plain substring test over every item's formula, in use or not: a name A counts as used when
// some formula contains AB. The empty name is excluded because every text contains it.
bool usedInFormula(const QSqlDatabase &db, const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const Item &item : read(db, {})) {
        if (item.exp.contains(name))
            return true;
    }
    return false;
}

// Columns of all rows count as taken, including out-of-use items; nullopt once all 47 columns from
// 4 to 50 are held.
std::optional<int> freeField(const QSqlDatabase &db)
{
    QList<int> taken;
    for (const Item &item : read(db, {}))
        taken.append(item.fieldId);
    for (int field = FirstUserField; field <= LastField; ++field) {
        if (!taken.contains(field))
            return field;
    }
    return std::nullopt;
}

Status checkFormula(const QSqlDatabase &db, const QString &formula)
{
    QStringList names;
    for (const Item &item : inUse(db))
        names.append(item.xmmc);
    return PayrollFormula::check(formula, names);
}

// The limit counts every row, the reserved ones included.
Result<Item> add(const QSqlDatabase &db, const Edit &edit)
{
    const QList<Item> items = all(db);
    if (items.size() >= MaxItems)
        return Refusal{Messages::TooMany};
    const Result<QString> name = checkNameAndKind(db, edit, QString());
    if (!name)
        return Refusal{name.message()};
    const Result<QString> formula = checkedFormula(db, edit.formula);
    if (!formula)
        return Refusal{formula.message()};
    const std::optional<int> field = freeField(db);
    if (!field)
        return Refusal{Messages::NoFreeColumn};
    // all() orders by id, so the last id is the largest: ids 1 to 7 give the new item id 8.
    const Item item{items.isEmpty() ? 1 : items.last().id + 1,
                    name.value(),
                    *field,
                    edit.inUse,
                    formula.value(),
                    edit.kind};
    Sql::exec(db,
              QStringLiteral("insert into gz_xm (id, xmmc, field_id, sybz, exp, zjbz) "
                             "values (?, ?, ?, ?, ?, ?)"),
              {item.id, item.xmmc, item.fieldId, item.inUse ? 1 : 0, item.exp, item.zjbz});
    return item;
}

Result<Item> save(const QSqlDatabase &db, const QString &oldName, const Edit &edit)
{
    const std::optional<Item> found = find(db, oldName);
    if (!found)
        return Refusal{Messages::notFound(oldName)};
    Item item = *found;
    // An item counts as fixed when it is reserved or its name occurs in any formula (substring,
    // see usedInFormula). For such an item the edit must keep name, kind and flag, and only the
    // formula is taken.
    const bool fixedOnly = item.reserved() || usedInFormula(db, item.xmmc);
    // The name is compared after trimming, so extra blanks around it do not count as a change.
    const bool identityChanged =
        edit.name.trimmed() != item.xmmc || edit.kind != item.zjbz || edit.inUse != item.inUse;
    if (fixedOnly && identityChanged)
        return Refusal{item.reserved() ? Messages::ReservedFixed : Messages::UsedPartly};
    if (!fixedOnly) {
        const Result<QString> name = checkNameAndKind(db, edit, item.xmmc);
        if (!name)
            return Refusal{name.message()};
        item.xmmc = name.value();
        item.zjbz = edit.kind;
        item.inUse = edit.inUse;
    }
    const Result<QString> formula = checkedFormula(db, edit.formula);
    if (!formula)
        return Refusal{formula.message()};
    item.exp = formula.value();
    // The row is addressed by field_id, which save never changes.
    Sql::exec(db, QStringLiteral("update gz_xm set xmmc=?, sybz=?, exp=?, zjbz=? where field_id=?"),
              {item.xmmc, item.inUse ? 1 : 0, item.exp, item.zjbz, item.fieldId});
    return item;
}

Status checkRemove(const QSqlDatabase &db, const QString &name)
{
    const QList<Item> items = all(db);
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items.at(row).xmmc != name)
            continue;
        // Reservation here is decided by position in id order: the first ReservedCount rows cannot
        // be deleted.
        if (row < ReservedCount)
            return Refusal{Messages::ReservedNoDelete};
        if (usedInFormula(db, name))
            return Refusal{Messages::UsedNoDelete};
        return Done{};
    }
    return Refusal{Messages::notFound(name)};
}

Status remove(const QSqlDatabase &db, const QString &name)
{
    const Status allowed = checkRemove(db, name);
    // Deletes only after the same checks pass; the status returned is the check's status.
    if (allowed)
        Sql::exec(db, QStringLiteral("delete from gz_xm where xmmc=?"), {name});
    return allowed;
}

Status move(const QSqlDatabase &db, const QString &name, bool up)
{
    const QList<Item> items = all(db);
    qsizetype row = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // With repeated names, the last matching row is the one moved.
        if (items.at(i).xmmc == name)
            row = i;
    }
    if (row < 0)
        return Refusal{Messages::notFound(name)};
    const qsizetype other = up ? row - 1 : row + 1;
    // Positions 0 to 2 are the reserved rows. Moving position 3 up targets 2 and is refused;
    // moving the last row down targets a position past the end and is refused.
    if (row < ReservedCount || other < ReservedCount || other >= items.size())
        return Refusal{Messages::CannotMove};
    // Both updates run in one transaction and address rows by field_id: after the first update two
    // rows hold the same id, so addressing the second update by id would hit both rows.
    Transaction transaction(db);
    const QString update = QStringLiteral("update gz_xm set id=? where field_id=?");
    Sql::exec(db, update, {items.at(other).id, items.at(row).fieldId});
    Sql::exec(db, update, {items.at(row).id, items.at(other).fieldId});
    transaction.commit();
    return Done{};
}

} // namespace PayrollItems
