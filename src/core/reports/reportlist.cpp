/*
 * Keeps the bb_excel table of reports in step with their workbook files in the home folder.
 * checkName runs the name dialog's checks on the trimmed code, and add and rename call it before
 * changing anything. add then inserts the row and writes an empty workbook. rename moves the
 * workbook before updating the row, moving it back if the update throws.
 */
#include "core/reports/reportlist.h"

#include "core/db/sql.h"
#include "core/reports/statementbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace ReportList {

RowSet list(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select bm,name from bb_excel order by bm"));
    RowSet rows = RowSet::fromQuery(query);
    rows.setCaption(QStringLiteral("bm"), QStringLiteral("报表编码"));
    rows.setCaption(QStringLiteral("name"), QStringLiteral("报表名称"));
    return rows;
}

QString nameOf(const QSqlDatabase &db, const QString &code)
{
    return Sql::scalar(db, QStringLiteral("select name from bb_excel where bm=?"), {code})
        .toString();
}

Status checkName(const QSqlDatabase &db, const QString &home, const QString &code,
                 const QString &previousCode)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return Refusal{Messages::CodeEmpty};
    if (const Status usable = StatementBook::checkCode(trimmed); !usable)
        return usable;
    // The file check is skipped when the code is unchanged, since the report's own workbook
    // already stands there.
    if (trimmed != previousCode && QFileInfo::exists(StatementBook::workbookPath(home, trimmed)))
        return Refusal{Messages::FileUsed};
    // bm<>? leaves out the row being renamed; when adding, previousCode is empty, so only a row
    // with an empty code would be left out.
    const QVariant other =
        Sql::scalar(db, QStringLiteral("select count(*) from bb_excel where bm=? and bm<>?"),
                    {trimmed, previousCode});
    if (other.toInt() > 0)
        return Refusal{Messages::Duplicate};
    return Done{};
}

Status add(const QSqlDatabase &db, const QString &home, const QString &code, const QString &name)
{
    if (const Status checked = checkName(db, home, code); !checked)
        return checked;
    const QString trimmed = code.trimmed();
    Sql::exec(db, QStringLiteral("insert into bb_excel (bm,name) values (?,?)"), {trimmed, name});
    return StatementBook::createEmpty(StatementBook::workbookPath(home, trimmed));
}

Status rename(const QSqlDatabase &db, const QString &home, const QString &code,
              const QString &newCode, const QString &name)
{
    if (const Status checked = checkName(db, home, newCode, code); !checked)
        return checked;
    const QString trimmed = newCode.trimmed();
    const QString from = StatementBook::workbookPath(home, code);
    const QString to = StatementBook::workbookPath(home, trimmed);
    // The workbook follows the code, so that the report still finds it.
    const bool move = trimmed != code && QFileInfo::exists(from);
    if (move && !QFile::rename(from, to))
        return Refusal{QStringLiteral("报表文件无法改名：%1").arg(QDir::toNativeSeparators(from))};
    try {
        Sql::exec(db, QStringLiteral("update bb_excel set bm=?, name=? where bm=?"),
                  {trimmed, name, code});
    } catch (...) {
        // The database failure is passed on after the file gets its old name back, so row and file
        // keep matching codes.
        if (move)
            QFile::rename(to, from);
        throw;
    }
    return Done{};
}

void remove(const QSqlDatabase &db, const QString &code)
{
    Sql::exec(db, QStringLiteral("delete from bb_excel where bm=?"), {code});
}

} // namespace ReportList
