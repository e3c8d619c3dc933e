/*
 * Implements Decimal as a fraction of two 128-bit integers and DecimalExpr::evaluate as a
 * recursive-descent parser over it. Arithmetic results pass through make, which keeps the
 * denominator positive, in lowest terms and at most 10^36. Each step checks for overflow with the
 * compiler builtins and reports it as nothing. toText does exact long division to sixteen
 * significant digits and rounds to fifteen; toMoney rounds to cents. The Parser reads expression,
 * term and factor levels, calling an optional resolver for anything that is not a number, operator
 * or parenthesis.
 */
#include "core/reports/decimalexpr.h"

#include <numeric>

namespace {

using Int = Decimal::Int;

// Denominators stay below this, so that the long division that writes a number out never
// overflows (a remainder times ten must fit).
constexpr Int MaxDenominator = Int(1'000'000'000'000'000'000LL) * Int(1'000'000'000'000'000'000LL);

Int absOf(Int value)
{
    return value < 0 ? -value : value;
}

// Works on magnitudes; gcdOf(0, b) is |b|, so make reduces a zero numerator to 0/1.
Int gcdOf(Int a, Int b)
{
    a = absOf(a);
    b = absOf(b);
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

bool mul(Int a, Int b, Int &out)
{
    return !__builtin_mul_overflow(a, b, &out);
}

bool add(Int a, Int b, Int &out)
{
    return !__builtin_add_overflow(a, b, &out);
}

// Writes a non-negative value in decimal; zero gives "0" because the loop runs once.
QString digitsOf(Int value)
{
    QString text;
    do {
        text.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return text;
}

} // namespace

Decimal::Decimal(Int num, Int den)
    : m_num(num)
    , m_den(den)
{}

std::optional<Decimal> Decimal::make(Int num, Int den)
{
    // A negative denominator moves its sign to the numerator, keeping m_den positive.
    if (den == 0)
        return std::nullopt;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const Int g = gcdOf(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    // Checked after reduction, so only a fraction whose lowest terms still exceed 10^36 is
    // refused.
    if (den > MaxDenominator)
        return std::nullopt;
    return Decimal(num, den);
}

Decimal Decimal::fromMoney(Money amount)
{
    // Cents over 100 in lowest terms, e.g. 150050 cents become 3001/2; a denominator of at most
    // 100 never exceeds the limit, so make cannot fail here.
    return *make(amount.cents(), 100);
}

Decimal Decimal::fromInt(qint64 value)
{
    return Decimal(value, 1);
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    bool negative = false;
    // At most one leading sign; the rest must be digits with at most one point, so "+", "." and
    // "1.2.3" are refused.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    Int num = 0;
    Int den = 1;
    bool point = false;
    bool digits = false;
    for (QChar c : text) {
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits = true;
        // Example: "-250.75" builds 25075 over 100 and make reduces it to -1003/4; more digits
        // than 128 bits hold give nothing.
        if (!mul(num, 10, num) || !add(num, c.unicode() - u'0', num))
            return std::nullopt;
        if (point && !mul(den, 10, den))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    return make(negative ? -num : num, den);
}

std::optional<Decimal> Decimal::plus(const Decimal &other) const
{
    // Adds over the least common denominator: for 1/6 + 1/4, g is 2, a is 1·2, b is 1·3, giving 5
    // over 6·2 = 12.
    const Int g = gcdOf(m_den, other.m_den);
    Int a, b, sum, den;
    if (!mul(m_num, other.m_den / g, a) || !mul(other.m_num, m_den / g, b) || !add(a, b, sum)
        || !mul(m_den, other.m_den / g, den))
        return std::nullopt;
    return make(sum, den);
}

std::optional<Decimal> Decimal::minus(const Decimal &other) const
{
    return plus(Decimal(-other.m_num, other.m_den));
}

std::optional<Decimal> Decimal::times(const Decimal &other) const
{
    // Cross-cancelling first keeps the products small.
    const Int g1 = gcdOf(m_num, other.m_den);
    const Int g2 = gcdOf(other.m_num, m_den);
    const Int d1 = g1 == 0 ? 1 : g1;
    const Int d2 = g2 == 0 ? 1 : g2;
    Int num, den;
    // Example: 2/3 times 9/4 cancels 2 against 4 and 9 against 3, multiplying 1·3 over 1·2 to give
    // 3/2.
    if (!mul(m_num / d1, other.m_num / d2, num) || !mul(m_den / d2, other.m_den / d1, den))
        return std::nullopt;
    return make(num, den);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal &other) const
{
    if (other.m_num == 0)
        return std::nullopt;
    // The reciprocal gets a positive denominator and the divisor's sign is put back afterwards;
    // times then reduces and checks the size.
    return times(Decimal(other.m_den, other.m_num < 0 ? -other.m_num : other.m_num)
                     .withSign(other.m_num < 0));
}

Decimal Decimal::withSign(bool negate) const
{
    return negate ? Decimal(-m_num, m_den) : *this;
}

QString Decimal::toText() const
{
    if (m_num == 0)
        return QStringLiteral("0");
    constexpr int Significant = 15;
    const Int a = absOf(m_num);
    // rest stays below m_den, at most 10^36, so rest times ten fits in 128 bits throughout.
    Int rest = a % m_den;
    const Int whole = a / m_den;

    // The first sixteen significant digits, and the power of ten of the first one.
    QString digits;
    int exponent = 0;
    // A whole part longer than sixteen digits is cut to sixteen, while its exponent still counts
    // all of them.
    if (whole != 0) {
        digits = digitsOf(whole);
        exponent = int(digits.size()) - 1;
        digits.truncate(Significant + 1);
    } else {
        // Scaling rest until the first nonzero digit sets the exponent: for 1/8 the first step
        // already gives 10 ≥ 8, so the exponent stays -1.
        exponent = -1;
        while (rest * 10 < m_den) {
            rest *= 10;
            --exponent;
        }
    }
    while (digits.size() < Significant + 1) {
        rest *= 10;
        digits.append(QChar(u'0' + int(rest / m_den)));
        rest %= m_den;
    }
    // Halves away from zero, on the sixteenth digit.
    const bool up = digits.at(Significant) >= u'5';
    digits.truncate(Significant);
    if (up) {
        int i = Significant - 1;
        while (i >= 0 && digits.at(i) == u'9')
            digits[i--] = u'0';
        // Carried through all nines, the digits become 1 and zeros and the exponent grows, e.g.
        // 9.9999999999999999 prints as 10.
        if (i < 0) {
            digits.prepend(u'1');
            digits.chop(1);
            ++exponent;
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
        }
    }
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text;
    // Exponent notation from 10^15 up and below 10^-4: 1/100000 has exponent -5 and prints as
    // 1E-5, while 1/10000 prints as 0.0001.
    if (exponent >= Significant || exponent < -4) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += QStringLiteral("E") + QString::number(exponent);
    } else if (exponent >= 0) {
        // Digits short of the integer part are padded with zeros, e.g. digits 15 with exponent 3
        // give 1500.
        text = digits.left(exponent + 1).leftJustified(exponent + 1, u'0');
        if (digits.size() > exponent + 1)
            text += u'.' + digits.mid(exponent + 1);
    } else {
        // A magnitude below one: 1/8, with exponent -1 and digits 125, gives 0.125.
        text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    }
    return m_num < 0 ? u'-' + text : text;
}

Money Decimal::toMoney() const
{
    Int scaled;
    // An amount too large for 128 bits once scaled saturates at the largest cents of its sign, as
    // does a rounded result above Money::MaxCents.
    if (!mul(absOf(m_num), 100, scaled))
        return Money::fromCents(m_num < 0 ? -Money::MaxCents : Money::MaxCents);
    Int cents = scaled / m_den;
    // Rounding works on the magnitude, so halves go away from zero: 1/200 is half a cent and
    // becomes 1 cent, -1/200 becomes -1 cent.
    if ((scaled % m_den) * 2 >= m_den)
        ++cents;
    if (cents > Money::MaxCents)
        cents = Money::MaxCents;
    return Money::fromCents(qint64(m_num < 0 ? -cents : cents));
}

namespace {

// Recursive descent over the text: expression, term, factor.
class Parser
{
public:
    Parser(QStringView text, const DecimalExpr::Resolver &resolver)
        : m_text(text)
        , m_resolver(resolver)
    {}

    // The whole text must be consumed, so "1 2" leaves the second number unread and gives nothing.
    std::optional<Decimal> whole()
    {
        auto value = expression();
        skipBlanks();
        if (!value || m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    // Only the space character counts as a blank; a tab is not skipped.
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == u' ')
            ++m_pos;
    }

    // The next character after blanks, consumed when it is `c`.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Left-associative loops: 10-3-2 is (10-3)-2 = 5; a failing operand or operation ends the loop
    // with nothing.
    std::optional<Decimal> expression()
    {
        auto value = term();
        while (value) {
            if (take(u'+')) {
                const auto right = term();
                value = right ? value->plus(*right) : std::nullopt;
            } else if (take(u'-')) {
                const auto right = term();
                value = right ? value->minus(*right) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<Decimal> term()
    {
        auto value = factor();
        while (value) {
            if (take(u'*')) {
                const auto right = factor();
                value = right ? value->times(*right) : std::nullopt;
            } else if (take(u'/')) {
                const auto right = factor();
                value = right ? value->dividedBy(*right) : std::nullopt;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<Decimal> factor()
    {
        // Depth counts factors nested inside one another, not factors side by side, as it drops on
        // return; signs and parentheses both nest through here.
        if (++m_depth > MaxDepth)
            return std::nullopt;
        const auto value = unary();
        --m_depth;
        return value;
    }

    std::optional<Decimal> unary()
    {
        if (take(u'-')) {
            const auto value = factor();
            // Negation is zero minus the operand, so "--5" is 5 and "-(2*3)" is -6.
            return value ? Decimal().minus(*value) : std::nullopt;
        }
        if (take(u'+'))
            return factor();
        if (take(u'(')) {
            const auto value = expression();
            return value && take(u')') ? value : std::nullopt;
        }
        skipBlanks();
        const qsizetype start = m_pos;
        // isDigit also accepts non-ASCII digits, but parse refuses them, so such a run gives
        // nothing, as does a run with two points.
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == u'.'))
            ++m_pos;
        if (m_pos > start)
            return Decimal::parse(m_text.mid(start, m_pos - start));
        // Without a resolver, or at the end of the text, anything else is an error; a resolver
        // claiming zero or negative length is refused so the position always advances.
        if (!m_resolver || m_pos == m_text.size())
            return std::nullopt;
        const auto operand = m_resolver(m_text.mid(m_pos));
        if (!operand || operand->length <= 0)
            return std::nullopt;
        m_pos += operand->length;
        return operand->value;
    }

    static constexpr int MaxDepth = 200; // nesting deep enough to exhaust the stack is refused

    QStringView m_text;
    // Held by reference, so the resolver must outlive the Parser; evaluate's default argument
    // lasts for the whole call.
    const DecimalExpr::Resolver &m_resolver;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

namespace DecimalExpr {

std::optional<Decimal> evaluate(QStringView text, const Resolver &resolver)
{
    return Parser(text, resolver).whole();
}

} // namespace DecimalExpr
