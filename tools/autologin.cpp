/*
 * Builds the two automatic login steps as lambdas. The server step derives a connection prefix
 * from the home folder's data folder, stores it in AppContext.ConnPrefix and connects the master
 * database. The account-set step reads that stored prefix, so it must run after the server step.
 * Each step sets AppContext.DialogResult to "1" only as its last action, so a caught DbError or a
 * failed login leaves it unset and shows the message instead.
 */
#include "autologin.h"

#include "core/context/appcontext.h"
#include "core/context/homefolder.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/login/accountsetsetup.h"
#include "core/login/openbooks.h"
#include "core/login/operators.h"
#include "ui/app/frame.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"

#include <QDate>
#include <QSqlRecord>

LoginSteps autoLoginSteps(const QString &home)
{
    LoginSteps steps;
    // home is captured by value, so the lambda keeps its own copy after autoLoginSteps returns.
    steps.serverDialog = [home] {
        ConnectionSettings settings;
        settings.dataFolder = HomeFolder::dataFolder(home);
        AppContext.ConnPrefix = settings.prefix();
        try {
            Tdm1::current().connectMaster(AppContext.ConnPrefix);
            AppContext.DialogResult = QStringLiteral("1");
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    };
    steps.accountSetDialog = [] {
        try {
            Tdm1 &dm = Tdm1::current();
            dm.accountSets().bootstrap();
            // QList::value(0) yields a default-constructed AccountSet when the list is empty, and
            // connectSet then gets that set's code.
            const AccountSet first = dm.accountSets().list().value(0);
            dm.connectSet(AppContext.ConnPrefix, first.code);
            if (!AccountSetSetup::isInitialised(dm.ADOConnection1())) {
                AccountSetSetup::Settings settings;
                settings.year = QDate::currentDate().year();
                settings.month = QDate::currentDate().month();
                const Status initialised =
                    AccountSetSetup::initialise(dm.ADOConnection1(), settings);
                // A failed initialisation is thrown as DbError, so the catch below reports it the
                // same way as connection errors.
                if (!initialised)
                    throw DbError(initialised.message());
            }
            // The screenshots are taken as the administrator, who has no password yet.
            BooksLogin::Request request;
            request.administratorOnly = true;
            const std::optional<QSqlRecord> admin =
                Operators::read(dm.ADOConnection1(), Operators::AdministratorId);
            // Without an administrator row the operator name stays at its default, and only
            // administratorOnly shapes the request.
            if (admin)
                request.operatorName = admin->value(QStringLiteral("name")).toString();
            const Result<OpenBooks> login = BooksLogin::logIn(dm.ADOConnection1(), first, request);
            if (!login) {
                ShowInfo(login.message());
                return;
            }
            // The context is filled from the opened books before rights and the status bar use it.
            AppContext.fillFrom(login.value());
            Frame::current()->ApplyRights(login->operatorRow);
            RefreshStatusBar();
            AppContext.DialogResult = QStringLiteral("1");
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    };
    return steps;
}
