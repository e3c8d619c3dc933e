// Saves pictures of the program's windows for a look by eye: the main window after the login,
// the login dialogs, and each window that the menu entries named on the command line open.
//   lanx-screenshot [--size WxH] [--ledger-sample] OUT_DIR [menu-component ...]
// --ledger-sample writes a year of posted vouchers into the set and presses 确定 on the ledger
// conditions dialogs the entries open, so that the ledger windows are pictured with rows.
// Runs on the platform Qt is given (offscreen or an X server) in a fresh home folder.

#include "core/context/tdm1.h"
#include "ui/widgets/messages.h"
#include "ui/app/startup.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/login/tfrmlogindb.h"
#include "ui/login/tfrmlogindbsel.h"
#include "ui/login/tlogin2.h"
#include "ui/login/tlogin3.h"
#include "ui/login/tztxx.h"
#include "ui/screens.h"
#include "autologin.h"
#include "sampleledger.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --size WxH shows the main window and every window it opens at that size, to see how
    // they lay out on a small or a large screen.
    QSize size;
    if (args.size() >= 2 && args.first() == QLatin1String("--size")) {
        const QStringList parts = args.at(1).split(u'x');
        size = parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
        if (!size.isValid() || size.isEmpty()) {
            std::fprintf(stderr, "lanx-screenshot: --size wants WIDTHxHEIGHT\n");
            return 2;
        }
        args = args.mid(2);
    }
    const bool ledgerSample = !args.isEmpty() && args.first() == QLatin1String("--ledger-sample");
    if (ledgerSample)
        args = args.mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: lanx-screenshot [--size WxH] [--ledger-sample] OUT_DIR "
                             "[menu-component ...]\n");
        return 2;
    }
    const QDir out(args.first());
    QDir().mkpath(out.path());
    QTemporaryDir home;
    PrepareApplication();
    SetApplicationTitle(Tmainform::Title);

    Tdm1 dataModule;
    Tmainform form;
    registerScreens(form);
    form.setLoginSteps(autoLoginSteps(home.path()));
    if (size.isValid())
        form.resize(size);
    form.show();
    QTimer::singleShot(300, [&] {
        form.grab().save(out.filePath(QStringLiteral("mainform.png")));
        ScriptedMessages quiet;
        // The login dialogs, which the automatic login skips.
        const QList<QDialog *> dialogs = {new TfrmLoginDb(home.path()), new TfrmLoginDbSel,
                                          new Tlogin3(QString(), QString()), new Tztxx,
                                          new Tlogin2(home.path())};
        for (QDialog *dialog : dialogs) {
            dialog->show();
            dialog->grab().save(
                out.filePath(dialog->metaObject()->className() + QStringLiteral(".png")));
            delete dialog;
        }
        // Scheduled before the entries run: a screen that is a modal dialog keeps its own event
        // loop, and the pictures are taken from inside it.
        QTimer::singleShot(300, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window == &form || !window->isVisible() || window->objectName().isEmpty())
                    continue;
                if (size.isValid()) {
                    window->resize(size);
                    QCoreApplication::processEvents();
                }
                window->grab().save(out.filePath(window->objectName() + QStringLiteral(".png")));
            }
            app.quit();
        });
        if (ledgerSample)
            writeSampleLedger();
        for (const QString &component : args.mid(1)) {
            if (QAction *action = form.action(component))
                action->trigger();
            if (!ledgerSample)
                continue;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible())
                    runLedgerConditions(window);
            }
        }
    });
    return app.exec();
}
