/*
 * Reads and writes the single settings row of an account set in ztInfo: the opening period, the
 * six code-level lengths, three voucher rules and the payroll switch. An opening year still equal
 * to UninitialisedYear marks a set not yet initialised. initialise validates the settings, then
 * runs the initialised check and the updates in one transaction, also moving the balance rows to
 * the opening year. Afterwards only the rules and the payroll switch are changed.
 */
#include "core/login/accountsetsetup.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QSqlQuery>
#include <QStringList>

namespace AccountSetSetup {

bool isInitialised(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("select qykjnf from ztInfo")).toInt()
           != UninitialisedYear;
}

Info read(const QSqlDatabase &db)
{
    Info info;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from ztInfo"));
    // With no settings row, every field keeps its default.
    if (!q.next())
        return info;
    auto value = [&q](const QString &column) { return q.value(column).toInt(); };
    info.settings.year = value(QStringLiteral("qykjnf"));
    info.settings.month = value(QStringLiteral("qykjyf"));
    for (int i = 0; i < 6; ++i)
        info.settings.levels[i] = value(QStringLiteral("kmcd%1").arg(i + 1));
    info.settings.sameReviewer = value(QStringLiteral("bz1")) != 0;
    info.settings.editOthers = value(QStringLiteral("bz2")) != 0;
    info.settings.importAgain = value(QStringLiteral("bz3")) != 0;
    info.currentYear = value(QStringLiteral("kjnf"));
    info.currentMonth = value(QStringLiteral("kjyf"));
    return info;
}

Status initialise(const QSqlDatabase &db, const Settings &s)
{
    // The year must lie above UninitialisedYear, so the marker year itself can never be stored as
    // an opening year.
    if (s.year <= UninitialisedYear || s.year > 9999 || s.month < 1 || s.month > 12)
        return Refusal{QStringLiteral("开帐会计期间不正确。   ")};
    if (s.levels[0] != 4 || s.levels[1] != 3)
        return Refusal{QStringLiteral("一级科目长度为4，二级科目长度为3。   ")};
    // Each of levels three to six is 2 or 3, so a full code is at most 4+3+4×3 = 19 characters.
    for (int i = 2; i < 6; ++i) {
        if (s.levels[i] != 2 && s.levels[i] != 3)
            return Refusal{QStringLiteral("三至六级科目长度只能是2或3。   ")};
    }
    // The initialised check and the updates share this transaction; a refusal returns before the
    // commit.
    Transaction transaction(db);
    if (isInitialised(db))
        return Refusal{QStringLiteral("帐套已经初始化，不能再次设置。   ")};
    // The current period starts equal to the opening period.
    QString sql = QStringLiteral("update ztInfo set qykjnf=?,qykjyf=?,kjnf=?,kjyf=?,kmcd1=?,"
                                 "kmcd2=?,kmcd3=?,kmcd4=?,kmcd5=?,kmcd6=?");
    // Rules are only switched on here; an unticked rule leaves the stored value as it was.
    if (s.sameReviewer)
        sql += QStringLiteral(",bz1=1");
    if (s.editOthers)
        sql += QStringLiteral(",bz2=1");
    if (s.importAgain)
        sql += QStringLiteral(",bz3=1");
    Sql::exec(db, sql,
              {s.year, s.month, s.year, s.month, s.levels[0], s.levels[1], s.levels[2], s.levels[3],
               s.levels[4], s.levels[5]});
    Sql::exec(db, QStringLiteral("update account_ye set kjnf=?"), {s.year});
    transaction.commit();
    return Done{};
}

void saveRules(const QSqlDatabase &db, bool sameReviewer, bool editOthers, bool importAgain)
{
    // Unlike initialise, this writes all three flags, so unticked rules are stored as 0.
    Sql::exec(db, QStringLiteral("update ztInfo set bz1=?,bz2=?,bz3=?"),
              {int(sameReviewer), int(editOthers), int(importAgain)});
}

bool payrollEnabled(const QSqlDatabase &db)
{
    // Any gzbz value other than 1 reads as disabled.
    return Sql::scalar(db, QStringLiteral("select gzbz from ztInfo")).toInt() == 1;
}

void savePayrollSwitch(const QSqlDatabase &db, bool enabled)
{
    Sql::exec(db, QStringLiteral("update ztInfo set gzbz=?"), {int(enabled)});
}

std::optional<Settings> parseLevels(const QString &text, Settings base)
{
    const QStringList parts = text.split(u'-');
    // "4-3-2" gives nothing, while "4-3-2-2-2-2" fills the six lengths. The lengths are not
    // range-checked here (initialise refuses bad ones), and the other fields of base are kept.
    if (parts.size() != 6)
        return std::nullopt;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        base.levels[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return base;
}

} // namespace AccountSetSetup
