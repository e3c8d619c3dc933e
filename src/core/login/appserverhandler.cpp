/*
 * Answers application-server messages apart from the network: handle checks a message is a
 * well-formed LoginMe_FN call and passes it to loginMe, which weighs the connection's and the user
 * name's back-off, checks the password and fills in the database login. Two failure records work
 * together: an AppServerPeer held by the caller for each connection and a bounded table keyed by
 * the first characters of the user name, both timed on one monotonic clock started at
 * construction. The users list comes from parseUsers or readUsers and is only read afterwards;
 * escapeForLog keeps logged names to a single readable line.
 */
#include "core/login/appserverhandler.h"

#include "core/context/scramble.h"

#include <QFile>

#include <algorithm>

using namespace AppServerProtocol;

namespace {

// Failures of a user name are forgotten after this long without another.
constexpr qint64 ForgetAfterMs = 15 * 60 * 1000;
// Upper bound on the per-name failure table; once it is full of recent entries, new names get no
// table entry.
constexpr qsizetype MaxRememberedNames = 4096;
// Names are keyed by this many leading characters, so very long names cost a bounded key and share
// a record with any name of the same prefix.
constexpr qsizetype MaxRememberedNameChars = 64;

} // namespace

qint64 AppServerBackOff::waitAfter(int failures) const
{
    if (failures <= freeTries)
        return 0;
    // With the defaults (2 free, 1000 first, 60000 most): failure 3 waits 1000 ms, 4 waits 2000
    // ms, 8 waits 32000 ms, and 9 would be 64000 but is capped at 60000; the shift is kept to 30
    // so it cannot overflow even with many failures.
    const int doublings = std::min(failures - freeTries - 1, 30);
    return std::min(maxWaitMs, firstWaitMs << doublings);
}

AppServerHandler::AppServerHandler()
{
    m_clock.start();
}

AppServerHandler::AppServerHandler(QList<AppServerUser> users, AppServerBackOff backOff)
    : m_users(std::move(users))
    , m_backOff(backOff)
{
    m_clock.start();
}

std::optional<QList<AppServerUser>> AppServerHandler::parseUsers(const QString &text,
                                                                 QString *error)
{
    QList<AppServerUser> users;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Lines from CRLF files lose their trailing carriage return, so the last field does not
        // keep it.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only a "#" in the very first column marks a comment; blank or all-whitespace lines are
        // skipped too.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        auto fail = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        const QStringList fields = line.split(u'\t');
        // With six fields the instance is left off; fields.value(6) then gives an empty string.
        if (fields.size() != 6 && fields.size() != 7)
            return fail(QStringLiteral("expected 6 or 7 fields separated by tabs, found %1")
                            .arg(fields.size()));
        AppServerUser user{fields.at(0), fields.at(1),   0, fields.at(3), fields.at(4),
                           fields.at(5), fields.value(6)};
        bool isNumber = false;
        // Spaces round the operator id are allowed; a zero, negative or non-numeric id is rejected
        // below.
        user.operatorId = fields.at(2).trimmed().toInt(&isNumber);
        if (user.name.isEmpty())
            return fail(QStringLiteral("the user name is empty"));
        if (!isNumber || user.operatorId <= 0)
            return fail(QStringLiteral("the operator id is not a positive integer"));
        // Duplicate names are found by comparing with every user read so far, so the first
        // duplicate line is the one reported.
        for (const AppServerUser &other : std::as_const(users)) {
            if (other.name == user.name)
                return fail(QStringLiteral("user %1 is already listed").arg(user.name));
        }
        users.append(user);
    }
    return users;
}

std::optional<QList<AppServerUser>> AppServerHandler::readUsers(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    std::optional<QList<AppServerUser>> users =
        parseUsers(QString::fromUtf8(file.readAll()), error);
    if (!users)
        *error = path + QStringLiteral(", ") + *error;
    return users;
}

const AppServerUser *AppServerHandler::findUser(const QString &name) const
{
    for (const AppServerUser &user : m_users) {
        if (user.name == name)
            return &user;
    }
    return nullptr;
}

AppServerHandler::Failures *AppServerHandler::failuresOf(const QString &userName)
{
    // Names are remembered only so far, and forgotten once quiet for long: a stream of made-up
    // names must not grow the table without end. The connection's own wait still applies.
    const QString key = userName.left(MaxRememberedNameChars);
    // A record quiet for longer than ForgetAfterMs is reset in place, so an old streak no longer
    // adds to the wait.
    const qint64 now = m_clock.elapsed();
    auto found = m_userFailures.find(key);
    if (found != m_userFailures.end() && found->lastMs + ForgetAfterMs < now)
        *found = Failures();
    if (found == m_userFailures.end()) {
        // Before giving up on a full table, every entry past the forget time is dropped to make
        // room.
        if (m_userFailures.size() >= MaxRememberedNames)
            m_userFailures.removeIf(
                [now](const auto &entry) { return entry.value().lastMs + ForgetAfterMs < now; });
        // Still full: the caller gets null and only the connection's own back-off applies to this
        // name.
        if (m_userFailures.size() >= MaxRememberedNames)
            return nullptr;
        found = m_userFailures.insert(key, Failures());
    }
    return &*found;
}

void AppServerHandler::log(const LoginMeCall &call, const QString &outcome) const
{
    if (m_log)
        m_log(QStringLiteral("LoginMe_FN %1 from %2: %3")
                  .arg(escapeForLog(call.userName), escapeForLog(call.computerName), outcome));
}

QJsonObject AppServerHandler::loginMe(LoginMeCall call, AppServerPeer &peer)
{
    const qint64 now = m_clock.elapsed();
    Failures *userFailures = failuresOf(call.userName);
    // No table entry means no per-name wait; the per-connection wait is still checked below.
    const qint64 userWait = userFailures ? userFailures->waitUntilMs - now : 0;
    // Each call counts one more failure against this connection and sets its next allowed time
    // from the back-off.
    auto failConnection = [&] {
        ++peer.failures;
        const qint64 wait = m_backOff.waitAfter(peer.failures);
        peer.waitUntilMs = now + wait;
        return wait;
    };
    // While either wait is running the password is not looked at, yet the try still counts against
    // the connection, so sending during a wait only lengthens it: with freeTries 2, a fourth send
    // made inside the 1000 ms wait raises it to 2000 ms.
    if (userWait > 0 || peer.waitUntilMs > now) {
        const qint64 wait = std::max({userWait, peer.waitUntilMs - now, failConnection()});
        log(call, QStringLiteral("not checked, wait %1 ms").arg(wait));
        // The final false marks the answer as not checked, which the client uses to leave out the
        // wrong-password message.
        return answerMessage(0, call.arguments(), wait, false);
    }

    const AppServerUser *user = findUser(call.userName);
    // An unknown name and a wrong password give the same refusal, so the answer does not tell
    // which names exist.
    const bool accepted =
        user && Unscramble(call.scrambledPassword, AppServerKey) == user->password;
    if (!accepted) {
        qint64 wait = failConnection();
        // The name's streak grows only when it has a table entry; the answer's wait is the longer
        // of the two back-offs.
        if (userFailures) {
            userFailures->lastMs = now;
            userFailures->waitUntilMs = now + m_backOff.waitAfter(++userFailures->count);
            wait = std::max(wait, userFailures->waitUntilMs - now);
        }
        log(call,
            wait > 0 ? QStringLiteral("refused, wait %1 ms").arg(wait) : QStringLiteral("refused"));
        return answerMessage(0, call.arguments(), wait);
    }
    // A success clears both the connection's record and the name's record, using the same
    // truncated key failuresOf uses.
    peer = AppServerPeer();
    m_userFailures.remove(call.userName.left(MaxRememberedNameChars));
    log(call, QStringLiteral("accepted"));
    call.text5 = user->name;
    call.operatorId = user->operatorId;
    call.dbUser = Scramble(user->dbUser, AppServerKey);
    call.dbPassword = Scramble(user->dbPassword, AppServerKey);
    call.dbServer = Scramble(user->dbServer, AppServerKey);
    // The tenth text slot always goes back holding an empty string scrambled with the same key as
    // the database fields.
    call.text10 = Scramble(QString(), AppServerKey);
    call.instance = Scramble(user->instance, AppServerKey);
    return answerMessage(1, call.arguments());
}

QJsonObject AppServerHandler::handle(const QJsonObject &message, AppServerPeer &peer)
{
    // Each failure to read the message is turned into an error answer, not a refusal, so it never
    // touches either back-off.
    QString why;
    const std::optional<Call> received = readCall(message, &why);
    if (!received)
        return errorMessage(why);
    if (received->method != LoginMeMethod)
        return errorMessage(QStringLiteral("unknown call %1").arg(received->method));
    const std::optional<LoginMeCall> call = LoginMeCall::fromArguments(received->arguments);
    if (!call)
        return errorMessage(QStringLiteral("LoginMe_FN takes thirteen arguments"));
    return loginMe(*call, peer);
}

qint64 AppServerHandler::waitMs(const AppServerPeer &peer) const
{
    // Clamped at zero, so a wait already over reads as no wait.
    return std::max<qint64>(0, peer.waitUntilMs - m_clock.elapsed());
}

QString AppServerHandler::escapeForLog(const QString &text, int maxChars)
{
    QString escaped;
    // Only the first maxChars characters are escaped; the "..." below marks that more existed.
    const QString shown = text.left(maxChars);
    for (const QChar c : shown) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            continue;
        case u'\n':
            escaped += QStringLiteral("\\n");
            continue;
        case u'\r':
            escaped += QStringLiteral("\\r");
            continue;
        case u'\t':
            escaped += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        // Line and paragraph separators and direction marks can fake a line break or turn the
        // line round in a viewer; surrogates are passed in pairs.
        const QChar::Category category = c.category();
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format
                            || category == QChar::Separator_Line
                            || category == QChar::Separator_Paragraph
                            || category == QChar::Other_NotAssigned;
        // A surrogate half is copied as it is, so a character outside the basic plane stays a
        // valid pair instead of becoming two escapes.
        if (hidden && !c.isSurrogate())
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    if (text.size() > maxChars)
        escaped += QStringLiteral("...");
    return escaped;
}
