#pragma once

#include "core/common/result.h"
#include "core/rowset/rowset.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The employee register (gz_YGInfo): the people paid through payroll. Each belongs to a
// last-level department and is active (在职) or not; payroll rows refer to an employee by code.
namespace Employees {

struct Employee
{
    QString ygbh;
    QString name;
    QString sex;
    QString bmbm;
    QString zw;
    QString sl;
    QString ph2;
    bool zz = true;
    QDate rzdate;
    QString email;
    QString sfzh;
    QDate csdate;
    QString jg;
    QString zip;
    QString ph1;
    QString addr;
    QString bz;
};

inline const QStringList Sexes = {QStringLiteral("男"), QStringLiteral("女")};
inline const QStringList Educations = {QStringLiteral("中学"), QStringLiteral("大专"),
                                       QStringLiteral("本科"), QStringLiteral("硕士"),
                                       QStringLiteral("博士"), QStringLiteral("博士后")};

namespace Messages {
inline const QString NoCode = QStringLiteral("请输入员工编号。   ");
inline const QString Duplicate = QStringLiteral("员工编号重复,请重新输入。  ");
inline const QString NoName = QStringLiteral("请输入员工姓名。   ");
inline const QString NoDepartment = QStringLiteral("请输入员工所属部门。   ");
inline const QString Used = QStringLiteral("已使用不能删除。");
inline const QString UsedCaption = QStringLiteral("提示");
inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?");
inline const QString RemoveCaption = QStringLiteral("确认信息");
// Our own words for what the editor's drop-down lists cannot offer but a script can ask for.
inline const QString NotLastLevel = QStringLiteral("员工所属部门必须是末级部门。");
inline const QString WrongSex = QStringLiteral("性别只能是男或女。");
inline const QString WrongEducation =
    QStringLiteral("学历只能是中学、大专、本科、硕士、博士或博士后。");
QString notFound(const QString &code); // "员工不存在：…"
} // namespace Messages

// One sort key of the register's list: a column of the list and its direction.
struct SortKey
{
    QString column;
    bool descending = false;
};

// The register as listed and printed: every column of gz_YGInfo and the department's name
// `bmmc`, active employees first, then by code, unless `order` names other keys.
RowSet list(const QSqlDatabase &db, const QList<SortKey> &order = {});
std::optional<Employee> find(const QSqlDatabase &db, const QString &code);

// The code proposed for a new employee: the count of employees plus one, at least 4 digits;
// empty when an employee already has that code.
QString proposeCode(const QSqlDatabase &db);

// The editor's save. A null `oldCode` adds the employee; otherwise the employee of that code is
// changed, and his payroll rows follow a new code in the same transaction. Returns the code.
Result<QString> save(const QSqlDatabase &db, const Employee &employee,
                     const QString &oldCode = QString());

Status checkRemove(const QSqlDatabase &db, const QString &code);
Status remove(const QSqlDatabase &db, const QString &code);

} // namespace Employees
