#pragma once

#include "core/common/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The three small dictionaries the asset cards refer to: categories (gdzc_zcType), methods of
// increase and decrease (gdzc_zjfs) and usage states (gdzc_useInfo). Their codes are decimal
// integers without leading zeros; methods and states carry a kind chosen from two texts.
namespace AssetDictionaries {

enum class Kind : quint8 { Categories, Methods, States };

struct Entry
{
    QString code;
    QString name;
    QString kind; // fs or zjbz; empty for categories
    bool operator==(const Entry &) const = default;
};

// Which field a refusal of the editor is about.
enum class Field : quint8 { None, Name, Kind };

struct Refused
{
    Field field = Field::None;
    QString message;
};

inline const QString Increase = QStringLiteral("增加");
inline const QString Decrease = QStringLiteral("减少");
inline const QString Depreciate = QStringLiteral("计提折旧");
inline const QString NoDepreciation = QStringLiteral("不计提折旧");

// The texts the kind of an entry may take; empty for categories.
QStringList kinds(Kind kind);
bool hasKind(Kind kind);

// In code order; methods may be restricted to one kind ("增加" for the cards, "减少" for
// reductions).
QList<Entry> list(const QSqlDatabase &db, Kind kind, const QString &onlyKind = {});
// The largest code read as an integer, plus one; "1" for an empty table.
QString nextCode(const QSqlDatabase &db, Kind kind);

// The editor's checks in their order (name given, kind chosen, name unique); `oldName` is the
// name the entry had when the editor opened, null in add mode.
std::optional<Refused> check(const QSqlDatabase &db, Kind kind, const Entry &entry,
                             const QString &oldName = QString());
// Checks and writes the entry: a new one (null oldName) takes the next code when it has none.
// Returns the code written.
Result<QString> save(const QSqlDatabase &db, Kind kind, Entry entry,
                     const QString &oldName = QString());

// What the list asks before it deletes.
inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?   ");
// The usage checks in their order; the entry may be deleted when none refuses.
Status checkRemove(const QSqlDatabase &db, Kind kind, const QString &code);
Status remove(const QSqlDatabase &db, Kind kind, const QString &code);

} // namespace AssetDictionaries
