#pragma once

#include "core/common/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The wage items (gz_xm): each names one money column jeN of gz_list (N = field_id), is an
// addition to pay or a deduction, may be out of use, and may carry a formula over the other
// items. The first three rows are the reserved totals: gross pay, total deductions, net pay.
// Items are listed and computed in `id` order; `id` is no key (a move swaps two ids), so rows
// are addressed by their column number, which no two items share.
namespace PayrollItems {

constexpr int MaxItems = 100;
constexpr int ReservedCount = 3;
constexpr int FirstUserField = 4;
constexpr int LastField = 50;
constexpr int GrossField = 1;
constexpr int DeductionsField = 2;
constexpr int NetField = 3;

inline const QString Addition = QStringLiteral("增项");
inline const QString Deduction = QStringLiteral("减项");
inline const QString GrossName = QStringLiteral("应发合计");
inline const QString DeductionsName = QStringLiteral("应扣合计");
inline const QString NetName = QStringLiteral("实发合计");

struct Item
{
    int id = 0;
    QString xmmc;
    int fieldId = 0;
    bool inUse = true;
    QString exp;
    QString zjbz;

    bool reserved() const { return id < FirstUserField; }
    bool computed() const { return !exp.trimmed().isEmpty(); }
    QString column() const { return QStringLiteral("je%1").arg(fieldId); }
};

namespace Messages {
inline const QString TooMany = QStringLiteral("项目最多100个。  ");
inline const QString NoName = QStringLiteral("请输入项目名称。   ");
inline const QString NoKind = QStringLiteral("请输入增减类别。   ");
inline const QString UsedPartly =
    QStringLiteral("公式中已使用只能部分修改，除非先删除公式中的定义");
inline const QString ReservedNoDelete = QStringLiteral("保留项目不能删除。   ");
inline const QString UsedNoDelete = QStringLiteral("公式中已使用不能删除，或先删除公式中的定义");
inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?");
inline const QString RemoveCaption = QStringLiteral("确认信息");
// Our own words where the item editor's fields cannot go but a script can.
inline const QString NoFreeColumn =
    QStringLiteral("工资数据的字段JE04至JE50已全部占用，不能再增加项目。");
inline const QString ReservedFixed = QStringLiteral("保留项目只能修改公式。");
inline const QString CannotMove = QStringLiteral("该项目不能再移动。");
QString duplicate(const QString &found); // "该项目名称与'…'重复或是名称的一部分,请重新输入。  "
QString notFound(const QString &name); // "工资项目不存在：…"
} // namespace Messages

// Every item in `id` order; inserts the reserved items first when the table is empty.
QList<Item> all(const QSqlDatabase &db);
// The items in use, in `id` order: what payroll screens show and computations use.
QList<Item> inUse(const QSqlDatabase &db);
// Inserts the three reserved items when there is no item at all.
void ensureReserved(const QSqlDatabase &db);
std::optional<Item> find(const QSqlDatabase &db, const QString &name);

// Whether the name occurs in any item's formula.
bool usedInFormula(const QSqlDatabase &db, const QString &name);
// The column a new item gets: the lowest number from 4 to 50 no item holds.
std::optional<int> freeField(const QSqlDatabase &db);

// What the editor writes: name, kind and in-use flag, and the formula.
struct Edit
{
    QString name;
    QString kind;
    bool inUse = true;
    QString formula;
};

// A new item appended after the last, with the lowest free column.
Result<Item> add(const QSqlDatabase &db, const Edit &edit);
// The item named `oldName` changed. Of a reserved item and of one that a formula names only
// the formula may change.
Result<Item> save(const QSqlDatabase &db, const QString &oldName, const Edit &edit);
// The deletion rules, in the order the user is told them.
Status checkRemove(const QSqlDatabase &db, const QString &name);
Status remove(const QSqlDatabase &db, const QString &name);
// Exchanges the item's place with its neighbour; user items stay below the reserved ones.
Status move(const QSqlDatabase &db, const QString &name, bool up);

// The check of a formula against the items in use, as the formula editor runs it.
Status checkFormula(const QSqlDatabase &db, const QString &formula);

} // namespace PayrollItems
