/*
 * Reads the lookup lists the voucher entry screen needs and answers name lookups from them. load
 * fills all of them. reloadChart refreshes the account names alone, using the level-1 length set
 * by the last load. fillNames uses the lookups to write the display names onto every line of a
 * voucher.
 */
#include "core/voucher/voucherlists.h"

#include "core/db/sql.h"
#include "core/masterdata/departments.h"

void VoucherLists::load(const QSqlDatabase &db, int levelLen1)
{
    // Must be set before reloadChart, which uses it to build the combined names.
    m_levelLen1 = levelLen1;
    reloadChart(db);

    m_departments.clear();
    for (const Departments::Department &department : Departments::leaves(db))
        m_departments.append({department.bmbm, department.bmmc});
    // The trailing blank entry lets the screen offer an empty choice.
    m_departments.append(Entry{});

    m_projects.clear();
    QSqlQuery projects = Sql::exec(db, QStringLiteral("select xmbm,xmmc from xmbm order by xmbm"));
    while (projects.next())
        m_projects.append({projects.value(0).toString(), projects.value(1).toString()});
    m_projects.append(Entry{});

    m_cashFlow.clear();
    QSqlQuery cashFlow =
        Sql::exec(db, QStringLiteral("select itembm from iteminfo where xjll=1 order by itembm"));
    while (cashFlow.next())
        m_cashFlow.insert(cashFlow.value(0).toString());
}

void VoucherLists::reloadChart(const QSqlDatabase &db)
{
    QHash<QString, QString> topNames;
    QSqlQuery top =
        Sql::exec(db, QStringLiteral("select itembm,itemmc from iteminfo where kmjc=1"));
    while (top.next())
        topNames.insert(top.value(0).toString(), top.value(1).toString());

    m_accountNames.clear();
    QSqlQuery all = Sql::exec(db, QStringLiteral("select itembm,itemmc from iteminfo"));
    while (all.next()) {
        const QString code = all.value(0).toString();
        QString name = all.value(1).toString();
        // Example: with levelLen1 4, code 100201 gets the name of 1002, then "/" and its own name.
        // If no level-1 account matches, the prefix is empty.
        if (m_levelLen1 > 0 && code.size() > m_levelLen1)
            name = topNames.value(code.left(m_levelLen1)) + QLatin1Char('/') + name;
        m_accountNames.insert(code, name);
    }
}

QString VoucherLists::accountName(const QString &code) const
{
    // Codes are trimmed before lookup.
    return m_accountNames.value(code.trimmed());
}

QString VoucherLists::departmentName(const QString &code) const
{
    // An empty code returns at once, never matching the blank trailing entry.
    if (code.isEmpty())
        return {};
    for (const Entry &entry : m_departments) {
        if (entry.code == code)
            return entry.name;
    }
    return {};
}

QString VoucherLists::projectName(const QString &code) const
{
    if (code.isEmpty())
        return {};
    for (const Entry &entry : m_projects) {
        if (entry.code == code)
            return entry.name;
    }
    return {};
}

void VoucherLists::fillNames(Voucher &voucher) const
{
    for (int row = 0; row < voucher.lineCount(); ++row) {
        const VoucherLine &line = voucher.line(row);
        // Goes through setDisplayNames, so the row states are left as they were.
        voucher.setDisplayNames(row, accountName(line.itembm), departmentName(line.bmbm),
                                projectName(line.xmbm));
    }
}
