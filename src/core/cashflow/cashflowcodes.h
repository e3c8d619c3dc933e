#pragma once

#include "core/common/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The cash-flow items (xjll_code): a tree of at most four levels whose codes are built of
// two-character segments, the parent's code followed by the item's own segment. `parent` holds
// the parent item's id (-1 at the top). Each item is an inflow or an outflow; vouchers are split
// over the leaf items only, and an item that splits name (a used item) keeps its code.
namespace CashFlowCodes {

constexpr int SegmentLength = 2;
constexpr int MaxLevels = 4;

inline const QString Inflow = QStringLiteral("流入");
inline const QString Outflow = QStringLiteral("流出");

struct Item
{
    int id = 0;
    int parent = -1;
    QString bm;
    QString mc;
    QString fx;
};

namespace Messages {
inline const QString TooDeep = QStringLiteral("代码最多4级。");
inline const QString UsedNoChild = QStringLiteral("代码已使用不能增加下级。");
inline const QString HasChildren = QStringLiteral("     不能删除汇总代码。");
inline const QString UsedNoDelete = QStringLiteral("     代码已使用不能删除。");
inline const QString RemoveQuestion = QStringLiteral("     确认要删除？   ");
inline const QString SegmentWrong = QStringLiteral("每级编码长度为2位");
inline const QString NoName = QStringLiteral("请输入项目名称");
inline const QString Taken = QStringLiteral("项目编码已经被使用");
inline const QString AskSaveChanges = QStringLiteral("是否保存已做的修改？");
// Our own words for what the editor's fields cannot offer but a script can ask for.
inline const QString WrongDirection = QStringLiteral("余额方向只能是流入或流出");
inline const QString NoParent = QStringLiteral("上级代码不存在。");
inline const QString CodeFixed = QStringLiteral("汇总代码或已使用的代码不能修改。");
QString notFound(const QString &code); // "现金流量项目不存在：…"
} // namespace Messages

QList<Item> list(const QSqlDatabase &db); // by code
// The items no other code extends, the only ones a split may name, by code.
QList<Item> leaves(const QSqlDatabase &db);
std::optional<Item> find(const QSqlDatabase &db, const QString &code);

// The code without its last segment; empty at the top.
QString parentCode(const QString &code);
bool hasChildren(const QSqlDatabase &db, const QString &code);
// A used item is named by a split or an opening value.
bool isUsed(const QSqlDatabase &db, const QString &code);

// Whether an item may be added below `code`: not below the fourth level, not below a used item.
Status canAddChild(const QSqlDatabase &db, const QString &code);
// The own segment of an item may change only while it is an unused leaf.
bool codeChangeable(const QSqlDatabase &db, const QString &code);

// The editor's save: the code is `prefix` followed by the trimmed segment. A null `oldCode` adds
// an item below the item `prefix` (at the top when empty), otherwise the item of that code is
// changed. Returns the code saved.
Result<QString> save(const QSqlDatabase &db, const QString &prefix, const QString &segment,
                     const QString &name, const QString &direction,
                     const QString &oldCode = QString());
// A new item given by its whole code.
Result<QString> add(const QSqlDatabase &db, const QString &code, const QString &name,
                    const QString &direction);

// The deletion rules, in the order the user is told them; the item must exist.
Status checkRemove(const QSqlDatabase &db, const QString &code);
Status remove(const QSqlDatabase &db, const QString &code);

} // namespace CashFlowCodes
