/*
 * Converts decimal(18,6) values exactly between SQL column values, integer millionths and text.
 * fromSqlValue tries parse on text first so numeric strings stay exact, and toSqlValue binds the
 * six-decimal text that toText builds.
 */
#include "core/assets/rate.h"

#include <QRegularExpression>

#include <cmath>

qint64 Rate::fromSqlValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers are whole units: 5 becomes 5000000.
        return value.toLongLong() * One;
    case QMetaType::QString:
        if (const std::optional<qint64> exact = parse(value.toString()))
            return *exact;
        break;
    default:
        break;
    }
    // Doubles, and text that parse rejects, are rounded to the nearest millionth.
    return std::llround(value.toDouble() * double(One));
}

QVariant Rate::toSqlValue(qint64 micros)
{
    return toText(micros, 6);
}

QString Rate::toText(qint64 micros, int decimals)
{
    qint64 scale = One;
    for (int i = 0; i < decimals; ++i)
        scale /= 10;
    // Half away from zero, as the "0.####" formats round.
    const qint64 magnitude = micros < 0 ? -micros : micros;
    // With 4 decimals the scale is 100, so 791749 becomes (791749+50)/100*100 = 791700, giving
    // "0.7917". A negative value that rounds to 0 gets no minus sign.
    const qint64 rounded = (magnitude + scale / 2) / scale * scale;
    QString text = QString::number(rounded / One);
    QString fraction = QStringLiteral("%1").arg(rounded % One, 6, 10, QLatin1Char('0'));
    fraction.truncate(decimals);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return micros < 0 && rounded != 0 ? QLatin1Char('-') + text : text;
}

std::optional<qint64> Rate::parse(QStringView text)
{
    // At most twelve whole digits keep whole*One inside qint64. "-.5" gives -500000, and a lone
    // "." is refused by the check below.
    static const QRegularExpression form(QStringLiteral("^([+-]?)(\\d{0,12})(?:\\.(\\d{0,6}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed().toString());
    if (!match.hasMatch() || (match.capturedView(2).isEmpty() && match.capturedView(3).isEmpty()))
        return std::nullopt;
    const qint64 whole = match.capturedView(2).isEmpty() ? 0 : match.capturedView(2).toLongLong();
    const QString fraction = match.captured(3).leftJustified(6, QLatin1Char('0'));
    const qint64 micros = whole * One + fraction.toLongLong();
    return match.capturedView(1) == QLatin1String("-") ? -micros : micros;
}
