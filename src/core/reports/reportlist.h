#pragma once

#include "core/common/result.h"
#include "core/rowset/rowset.h"

#include <QSqlDatabase>
#include <QString>

// The list of financial statements (table bb_excel) and their workbooks in the home folder:
// adding a report creates its workbook, renaming moves it along, deleting keeps it on disk.
namespace ReportList {

namespace Messages {
inline const QString CodeEmpty = QStringLiteral("请输入报表编码。");
inline const QString FileUsed = QStringLiteral("报表编码已经使用，请重新定义一个报表编码");
inline const QString Duplicate = QStringLiteral("报表编码重复,请重新输入。 ");
inline const QString DeleteQuestion = QStringLiteral("确实要删除吗?    ");
inline const QString Caption = QStringLiteral("提示");
} // namespace Messages

// Columns bm (报表编码) and name (报表名称), in code order.
RowSet list(const QSqlDatabase &db);
// The report's name, empty when the list does not hold the code.
QString nameOf(const QSqlDatabase &db, const QString &code);

// The checks of the name dialog, in its order: a code, a code usable as a file name, a workbook
// file not already there (only when the code changes), a code no other report has.
Status checkName(const QSqlDatabase &db, const QString &home, const QString &code,
                 const QString &previousCode = {});

// Adds the report and writes its empty workbook. A workbook that cannot be written is refused
// after the row was saved, as the report then exists without its file.
Status add(const QSqlDatabase &db, const QString &home, const QString &code, const QString &name);
// Gives the report a new code and name; its workbook file is renamed along with the code.
Status rename(const QSqlDatabase &db, const QString &home, const QString &code,
              const QString &newCode, const QString &name);
// Removes the report from the list; its workbook stays on disk.
void remove(const QSqlDatabase &db, const QString &code);

} // namespace ReportList
