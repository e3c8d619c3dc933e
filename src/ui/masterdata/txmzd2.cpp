/*
 * Lets the user choose a project from a CodePickDialog whose code and name entries are supplied by
 * a lambda that reads Projects::list on the current connection.
 */
#include "ui/masterdata/txmzd2.h"

#include "core/context/tdm1.h"
#include "core/masterdata/projects.h"

Txmzd2::Txmzd2(QWidget *parent)
    : CodePickDialog(QStringLiteral("xmzd2"), QStringLiteral("项目选择"), parent)
{
    setEntries([] {
        QList<Entry> entries;
        for (const Projects::Project &project : Projects::list(Tdm1::current().ADOConnection1()))
            entries.append({project.xmbm, project.xmmc});
        return entries;
    });
}
