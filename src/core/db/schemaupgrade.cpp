#include "core/db/schemaupgrade.h"

#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/statementlist.h"
#include "core/db/transaction.h"

#include <QSqlRecord>

#include <functional>

namespace {

struct Step
{
    int revision; // the revision a set has once the step has run
    std::function<void(const QSqlDatabase &)> apply;
};

// The steps in order. Each one is written in statements both backends accept (or through the
// dialect), changes only what it must, and keeps every row.
const QList<Step> &steps()
{
    static const QList<Step> all = {
        {2,
         [](const QSqlDatabase &db) {
             // Sets from before numbered revisions kept only the template's fingerprint.
             Sql::exec(db, QStringLiteral("alter table schema_version add column revision int"));
         }},
        // --- revision 4: payroll ---
        {4,
         [](const QSqlDatabase &db) {
             // The payroll switch; the payroll menu stays hidden until it is turned on.
             // The table's name as both backends know it: PostgreSQL folds it to lower case.
             if (db.record(QStringLiteral("ztinfo")).contains(QStringLiteral("gzbz")))
                 return;
             Sql::exec(db, QStringLiteral("alter table ztInfo add column gzbz smallint default 0"));
             Sql::exec(db, QStringLiteral("update ztInfo set gzbz = 0"));
         }},
        // --- end of revision 4 ---
        // ---- revision 5: statements ----
        {5,
         [](const QSqlDatabase &db) {
             // The further figure columns statements may store for one another (a set that
             // lost its revision number may have them already).
             const QSqlRecord columns = db.record(QStringLiteral("rpt_data"));
             for (int figure = 2; figure <= 20; ++figure) {
                 const QString column = QStringLiteral("LR%1").arg(figure, 2, 10, QLatin1Char('0'));
                 if (!columns.contains(column))
                     Sql::exec(db,
                               QStringLiteral("alter table rpt_data add column %1 decimal(18,2) "
                                              "default 0")
                                   .arg(column));
             }
             // The three statements of the small-enterprise standard, when the set lists none.
             if (Sql::scalar(db, QStringLiteral("select count(*) from bb_excel")).toInt() == 0)
                 StatementList::insertShipped(db);
         }},
        // ---- end of revision 5 ----
        {6,
         [](const QSqlDatabase &db) {
             // Changes of the chart, the departments and the projects are announced to the
             // other workstations, which keep those tables in memory between statements.
             for (const QString &statement : SqlDialect::of(db).codeChangeAnnouncements())
                 Sql::exec(db, statement);
         }},
    };
    return all;
}

bool hasRevisionColumn(const QSqlDatabase &db)
{
    return db.record(QStringLiteral("schema_version")).contains(QStringLiteral("revision"));
}

} // namespace

namespace SchemaUpgrade {

int revisionOf(const QSqlDatabase &db)
{
    if (!hasRevisionColumn(db))
        return 1;
    const QVariant revision =
        Sql::scalar(db, QStringLiteral("select max(revision) from schema_version"));
    return revision.isNull() ? 1 : revision.toInt();
}

void bringUpToDate(const QSqlDatabase &db)
{
    const auto refuseNewer = [](int revision) {
        if (revision > CurrentRevision)
            throw DbError(QStringLiteral("帐套的数据版本(%1)比本程序的(%2)新，请用新版程序打开。")
                              .arg(revision)
                              .arg(CurrentRevision));
    };
    int revision = revisionOf(db);
    refuseNewer(revision);
    if (revision == CurrentRevision)
        return;
    Transaction transaction(db);
    // Another workstation may be upgrading the same set: writing the row queues behind it, and
    // the revision is read again once it has finished.
    Sql::exec(db, QStringLiteral("update schema_version set version = version"));
    revision = revisionOf(db);
    refuseNewer(revision);
    for (const Step &step : steps()) {
        if (step.revision > revision)
            step.apply(db);
    }
    Sql::exec(db, QStringLiteral("update schema_version set revision = ?"), {CurrentRevision});
    transaction.commit();
}

} // namespace SchemaUpgrade
