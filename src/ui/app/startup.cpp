/*
 * Startup helpers that run before any window opens. They name the application, install Qt's
 * Chinese translation when it loads, and stop a second running copy after telling the user.
 */
#include "ui/app/startup.h"

#include "core/context/singleinstanceguard.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator *PrepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("lanx"));
    SetApplicationTitle(QStringLiteral("N8-ZIZ OF LANX SOFTWARE CO."));
    // Parented to qApp so the application owns it. A failed load deletes it and returns nullptr,
    // which leaves Qt's texts untranslated.
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QApplication::installTranslator(translator);
    return translator;
}

bool AnotherCopyIsRunning(const SingleInstanceGuard &guard)
{
    if (guard.acquired())
        return false;
    ShowMessage(QStringLiteral("澜序软件"), QStringLiteral("澜序财务已经运行！"));
    return true;
}
