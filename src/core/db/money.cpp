/*
 * Converts amounts between text, database values and integer cents. parse and isOutOfRange share
 * parseDecimal with the books' limit, while fromSqlValue uses the wider decimal(18,2) limit. All
 * three text forms come from one formatter that writes digits backwards into a fixed buffer.
 */
#include "core/db/money.h"

#include <QRegularExpression>

#include <cmath>
#include <iterator>

std::optional<Money> Money::parse(QStringView text)
{
    return parseDecimal(text, MaxAmountCents);
}

bool Money::isOutOfRange(QStringView text)
{
    if (parse(text))
        return false;
    // Well formed but too large: a sign, digits (grouped or not) and at most two decimals.
    static const QRegularExpression amount(
        QStringLiteral("^\\s*[+-]?[0-9][0-9,]*(\\.[0-9]{0,2})?\\s*$"));
    // This is reached only when parse failed, so a match means the shape was right and only the
    // size was wrong: "1,000,000,000,000,000" matches, while "1.234" does not.
    return amount.match(text).hasMatch();
}

QString Money::outOfRangeMessage()
{
    return QStringLiteral("金额超出范围，绝对值不能超过") + fromCents(MaxAmountCents).toDisplay();
}

std::optional<Money> Money::parseDecimal(QStringView text, qint64 maxCents)
{
    QStringView s = text.trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    bool sawDigit = false;
    int significantDigits = 0;
    int decimals = -1; // -1: no decimal point seen yet
    for (QChar c : s) {
        // Commas are skipped only after a digit and before the point, and their grouping is not
        // checked: "1,2,3" reads as 123, while ",5" and "1.0,5" are refused.
        if (c == u',' && decimals < 0 && sawDigit)
            continue;
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        const int digit = c.unicode() - '0';
        sawDigit = true;
        if (decimals < 0) {
            // Leading zeros do not count toward the sixteen digits, which keeps whole * 100 + 99
            // within qint64.
            if ((whole != 0 || digit != 0) && ++significantDigits > 16)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else {
            if (++decimals > 2)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        }
    }
    if (!sawDigit)
        return std::nullopt;
    // A single decimal means tenths: in "1.5" the fraction 5 becomes 50, so cents is 150.
    if (decimals == 1)
        fraction *= 10;
    const qint64 cents = whole * 100 + fraction;
    if (cents > maxCents)
        return std::nullopt;
    return Money(negative ? -cents : cents);
}

Money Money::fromSqlValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Money(value.toLongLong() * 100);
    case QMetaType::QString:
        if (auto exact = parseDecimal(value.toString(), MaxCents))
            return *exact;
        break;
    default:
        break;
    }
    // Doubles, and text that does not parse exactly, are rounded to the nearest cent, so
    // 0.30000000000000004 becomes 30.
    return Money(std::llround(value.toDouble() * 100.0));
}

QVariant Money::toSqlValue() const
{
    return toFixed();
}

QString Money::format(bool group, bool trimDecimals) const
{
    // Imports and lists format amounts by the million: the text is built in place, from the
    // last digit backwards.
    char16_t text[32];
    qsizetype at = std::size(text);
    // The magnitude is negated in unsigned arithmetic, so the most negative qint64 does not
    // overflow.
    quint64 magnitude = m_cents < 0 ? 0 - quint64(m_cents) : quint64(m_cents);
    const int fraction = int(magnitude % 100);
    magnitude /= 100;
    // With trimDecimals, 12.50 becomes 12.5 and 12.00 becomes 12. The loop below always writes at
    // least one integer digit, so 0.05 stays 0.05.
    if (!trimDecimals || fraction != 0) {
        if (!trimDecimals || fraction % 10 != 0)
            text[--at] = char16_t(u'0' + fraction % 10);
        text[--at] = char16_t(u'0' + fraction / 10);
        text[--at] = u'.';
    }
    for (int digits = 0; digits == 0 || magnitude != 0; ++digits) {
        if (group && digits > 0 && digits % 3 == 0)
            text[--at] = u',';
        text[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    if (m_cents < 0)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(text + at), std::size(text) - at);
}

QString Money::toPlain() const
{
    return format(false, true);
}

QString Money::toFixed() const
{
    return format(false, false);
}

QString Money::toDisplay() const
{
    return m_cents == 0 ? QString() : format(true, false);
}
