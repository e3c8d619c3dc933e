#pragma once

#include "core/login/appserverprotocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One user the application server knows, with the database login it hands out.
struct AppServerUser
{
    QString name;
    QString password;
    int operatorId = 0;
    QString dbUser;
    QString dbPassword;
    QString dbServer;
    QString instance;
};

// How refused logins slow down the next try. After more than freeTries failures in a row, a
// connection, and separately a user name, waits firstWaitMs, then twice as long after each
// further failure, up to maxWaitMs. A success ends both waits.
struct AppServerBackOff
{
    int freeTries = 2;
    qint64 firstWaitMs = 1000;
    qint64 maxWaitMs = 60000;

    qint64 waitAfter(int failures) const;
};

// What the handler remembers about one connection.
struct AppServerPeer
{
    int failures = 0;
    qint64 waitUntilMs = 0; // on the handler's clock
};

// The application server's answers, apart from the network: it checks a user's name and
// password and hands back the database login, scrambled with AppServerKey. A try made while
// the connection or the user name has to wait is refused without looking at the password, so
// that guessing gains nothing from sending faster.
class AppServerHandler
{
public:
    // A user name is logged up to this many characters.
    static constexpr int LoggedNameChars = 40;

    AppServerHandler();
    explicit AppServerHandler(QList<AppServerUser> users, AppServerBackOff backOff = {});

    // The users file: UTF-8 text, one user per line, seven fields separated by TAB characters:
    //   user name, password, operator id, database user, database password, database server,
    //   instance (the last may be left off)
    // Lines starting with "#" and blank lines are skipped. Nothing, and the reason with its line
    // number, when a line is malformed or a user name comes twice.
    static std::optional<QList<AppServerUser>> parseUsers(const QString &text, QString *error);
    static std::optional<QList<AppServerUser>> readUsers(const QString &path, QString *error);

    // The answer to one message received on the connection of peer.
    QJsonObject handle(const QJsonObject &message, AppServerPeer &peer);
    // How long the connection of peer is not to be read from.
    qint64 waitMs(const AppServerPeer &peer) const;

    // Receives one line per login attempt (who, from where, accepted or not).
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    // text fit for one log line: control characters and the backslash escaped in C style,
    // cut after maxChars characters with "..." appended.
    static QString escapeForLog(const QString &text, int maxChars = LoggedNameChars);

private:
    struct Failures
    {
        int count = 0;
        qint64 waitUntilMs = 0;
        qint64 lastMs = 0;
    };

    // Count 1 and the slots filled for a known user with the right password (the password
    // comes scrambled with AppServerKey), else count 0 and the slots as they came.
    QJsonObject loginMe(AppServerProtocol::LoginMeCall call, AppServerPeer &peer);
    const AppServerUser *findUser(const QString &name) const;
    Failures *failuresOf(const QString &userName);
    void log(const AppServerProtocol::LoginMeCall &call, const QString &outcome) const;

    QList<AppServerUser> m_users;
    AppServerBackOff m_backOff;
    QHash<QString, Failures> m_userFailures; // by user name, bounded
    QElapsedTimer m_clock;
    std::function<void(const QString &)> m_log;
};
