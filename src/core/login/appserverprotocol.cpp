/*
 * Builds and parses the length-prefixed JSON messages exchanged with the application server. frame
 * puts a 4-byte big-endian length before a compact JSON object, and takeMessage reverses this on a
 * receive buffer, one message per call, so it can be called in a loop until it returns Incomplete.
 * callMessage, answerMessage and errorMessage build the three message shapes, and readCall and
 * readAnswer check the version and fields before returning a Call or Answer. LoginMeCall converts
 * the thirteen LoginMe_FN arguments to and from the JSON array. integerOf decides what counts as
 * an integer everywhere here.
 */
#include "core/login/appserverprotocol.h"

#include <QJsonDocument>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace AppServerProtocol {

namespace {

const QString VersionKey = QStringLiteral("version");
const QString CallKey = QStringLiteral("call");
const QString ResultKey = QStringLiteral("result");
const QString ArgsKey = QStringLiteral("args");
const QString ErrorKey = QStringLiteral("error");
const QString WaitKey = QStringLiteral("wait");
const QString UncheckedKey = QStringLiteral("unchecked");

// JSON numbers arrive as doubles, so only a value with no fraction that fits an int is accepted:
// 3.0 gives 3, while 3.5, 3e10 or the string "3" give nothing.
std::optional<int> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

} // namespace

// The order is the wire order and matches fromArguments. operatorId at index 5 and number13 at
// index 12 are the only numbers; every other slot is text.
QJsonArray LoginMeCall::arguments() const
{
    return {userName,   scrambledPassword, computerName, mode,     text5,  operatorId, dbUser,
            dbPassword, dbServer,          text10,       instance, text12, number13};
}

std::optional<LoginMeCall> LoginMeCall::fromArguments(const QJsonArray &arguments)
{
    if (arguments.size() != ArgumentCount)
        return std::nullopt;
    // Every slot other than 5 and 12 must be a JSON string. A number at index 0, or the string "7"
    // at index 5, refuses the whole array.
    constexpr int IntegerSlots[] = {5, 12};
    for (int i = 0; i < ArgumentCount; ++i) {
        const bool integer = i == IntegerSlots[0] || i == IntegerSlots[1];
        if (integer ? !integerOf(arguments.at(i)) : !arguments.at(i).isString())
            return std::nullopt;
    }
    LoginMeCall call;
    // nullptr at index 5 skips operatorId. The table has twelve entries for indices 0 to 11; index
    // 12 is filled separately below.
    QString *texts[] = {&call.userName,     &call.scrambledPassword,
                        &call.computerName, &call.mode,
                        &call.text5,        nullptr,
                        &call.dbUser,       &call.dbPassword,
                        &call.dbServer,     &call.text10,
                        &call.instance,     &call.text12};
    for (int i = 0; i < 12; ++i) {
        if (texts[i])
            *texts[i] = arguments.at(i).toString();
    }
    // Both dereferences hold because the loop above already proved slots 5 and 12 are integers.
    call.operatorId = *integerOf(arguments.at(5));
    call.number13 = *integerOf(arguments.at(12));
    return call;
}

QByteArray frame(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // The uninitialised header is overwritten whole by qToBigEndian. A body of 300 bytes gives the
    // header bytes 00 00 01 2C.
    QByteArray bytes(HeaderBytes, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

Take takeMessage(QByteArray &buffer, QJsonObject *message)
{
    if (buffer.size() < HeaderBytes)
        return Take::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // A zero length or one above MaxMessageBytes is refused before any body arrives, so a bad
    // header cannot make the caller wait for or buffer a huge body. The buffer is left untouched
    // in this case.
    if (length == 0 || length > quint32(MaxMessageBytes))
        return Take::Broken;
    // The length is widened to qsizetype before the addition, so the sum cannot wrap in 32 bits.
    if (buffer.size() < HeaderBytes + qsizetype(length))
        return Take::Incomplete;
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(buffer.mid(HeaderBytes, length), &parseError);
    // The bytes are removed before the parse result is checked, so a broken body is consumed as
    // well.
    buffer.remove(0, HeaderBytes + length);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Take::Broken;
    *message = document.object();
    return Take::Message;
}

QJsonObject callMessage(const QString &method, const QJsonArray &arguments)
{
    return {{VersionKey, Version}, {CallKey, method}, {ArgsKey, arguments}};
}

QJsonObject answerMessage(int result, const QJsonArray &arguments, qint64 waitMs, bool checked)
{
    // wait and unchecked are added only when they differ from the default. An ordinary answer
    // carries just version, result and args, and readAnswer reads missing keys as 0 and checked.
    QJsonObject answer{{VersionKey, Version}, {ResultKey, result}, {ArgsKey, arguments}};
    if (waitMs > 0)
        answer.insert(WaitKey, waitMs);
    if (!checked)
        answer.insert(UncheckedKey, true);
    return answer;
}

QJsonObject errorMessage(const QString &text)
{
    return {{VersionKey, Version}, {ErrorKey, text}};
}

std::optional<Call> readCall(const QJsonObject &message, QString *why)
{
    // A missing or non-integer version gives nullopt, which never equals Version, so it fails the
    // same way as a wrong number.
    if (integerOf(message.value(VersionKey)) != Version) {
        *why = QStringLiteral("unsupported protocol version");
        return std::nullopt;
    }
    if (!message.value(CallKey).isString() || !message.value(ArgsKey).isArray()) {
        *why = QStringLiteral("a call needs a method name and an argument list");
        return std::nullopt;
    }
    return Call{message.value(CallKey).toString(), message.value(ArgsKey).toArray()};
}

std::optional<Answer> readAnswer(const QJsonObject &message, QString *why)
{
    if (integerOf(message.value(VersionKey)) != Version) {
        *why = QStringLiteral("unsupported protocol version");
        return std::nullopt;
    }
    // An error object is recognised before the result is looked at, and its text is passed out
    // through why.
    if (message.value(ErrorKey).isString()) {
        *why = message.value(ErrorKey).toString();
        return std::nullopt;
    }
    const std::optional<int> result = integerOf(message.value(ResultKey));
    if (!result || !message.value(ArgsKey).isArray()) {
        *why = QStringLiteral("an answer needs a result and an argument list");
        return std::nullopt;
    }
    // A missing or non-integer wait becomes 0, and a negative one is clamped to 0. unchecked
    // counts only when it is JSON true, because toBool of any other type gives false.
    const std::optional<int> waitMs = integerOf(message.value(WaitKey));
    return Answer{*result, message.value(ArgsKey).toArray(), std::max(0, waitMs.value_or(0)),
                  !message.value(UncheckedKey).toBool()};
}

} // namespace AppServerProtocol
