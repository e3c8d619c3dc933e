// The desktop program: one copy per computer, the data module, the main window with the screens
// of every subsystem behind its menu, and the login chain that the main window runs once it is
// shown.

#include "core/context/homefolder.h"
#include "core/context/singleinstanceguard.h"
#include "core/context/tdm1.h"
#include "ui/app/guardedapplication.h"
#include "ui/widgets/messages.h"
#include "ui/app/startup.h"
#include "ui/app/tmainform.h"
#include "ui/login/loginsteps.h"
#include "ui/screens.h"

#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    PrepareApplication();

    QCommandLineParser parser;
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("home folder"),
                                        QStringLiteral("DIR"));
    parser.addOption(homeOption);
    parser.process(app);

    const SingleInstanceGuard guard;
    if (AnotherCopyIsRunning(guard))
        return 0;

    const QString home = HomeFolder::resolve(parser.value(homeOption));
    HomeFolder::setCurrent(home);
    Tdm1 dataModule;
    Tmainform mainForm;
    registerScreens(mainForm);
    mainForm.setLoginSteps(loginSteps(home));

    SetApplicationTitle(Tmainform::Title);
    mainForm.show();
    return app.exec();
}
