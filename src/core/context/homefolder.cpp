/*
 * Finds the program's home folder and remembers the one chosen for the run. It tries an explicit
 * option first, then LANX_HOME, then the executable's folder. While nothing has been set,
 * current() resolves the folder again on each call.
 */
#include "core/context/homefolder.h"

#include <QCoreApplication>
#include <QDir>

namespace HomeFolder {

namespace {
QString currentHome;
}

void setCurrent(const QString &home)
{
    currentHome = home;
}

QString current()
{
    return currentHome.isEmpty() ? resolve(QString()) : currentHome;
}

QString resolve(const QString &option)
{
    // A relative option is made absolute against the process's working directory.
    if (!option.isEmpty())
        return QDir(option).absolutePath();
    const QString fromEnvironment = qEnvironmentVariable("LANX_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString dataFolder(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("data"));
}

} // namespace HomeFolder
