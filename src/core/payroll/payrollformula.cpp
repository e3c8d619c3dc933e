/*
 * Checks payroll formulas and compiles them into a postfix program that computes a Money amount
 * from one row. A formula is arithmetic over item names and numbers, using + - * / and
 * parentheses. Both check and compile first replace each item name with a blank and a placeholder
 * character, then scan applies the text rules. compile goes on to run Parser, a recursive descent
 * that emits Steps in postfix order. Program::evaluate runs those steps on a stack of exact
 * fractions, fails on overflow or a zero divisor, and rounds to cents only at the end.
 */
#include "core/payroll/payrollformula.h"

#include <QVarLengthArray>

#include <optional>

namespace PayrollFormula {

namespace {

// Each item name becomes a blank and one placeholder character from the private-use area, so
// that the scan sees an item reference as a single operand and knows which item it names.
constexpr char16_t PlaceholderBase = 0xE000;
// Names past this count get no placeholder and stay as plain text for scan to judge.
constexpr qsizetype MaxNames = 0x1000;

bool isPlaceholder(QChar c)
{
    return c.unicode() >= PlaceholderBase && c.unicode() < PlaceholderBase + MaxNames;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNumberChar(QChar c)
{
    return isDigit(c) || c == u'.';
}

bool isOperator(QChar c) // the set O of the check
{
    // The point counts as an operator, so a point at either end or beside another operator is
    // refused. A point inside a number passes, because a digit precedes it.
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'.';
}

bool isArithmetic(QChar c) // + - * /
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

bool isOperandEnd(QChar c)
{
    return isPlaceholder(c) || isNumberChar(c);
}

QString withPlaceholders(const QString &trimmed, const QStringList &names)
{
    QString text = trimmed;
    // Placeholder k stands for names[k] and, in compile, for fields[k], so the two lists must be
    // parallel. Names are replaced in list order, so where one name contains another, the one
    // listed first is matched first. Empty names are skipped.
    for (qsizetype k = 0; k < names.size() && k < MaxNames; ++k) {
        if (!names.at(k).isEmpty())
            text.replace(names.at(k),
                         QStringLiteral(" ") + QChar(char16_t(PlaceholderBase + char16_t(k))));
    }
    return text;
}

// Rule 4: a "/" followed, after blanks, by a number whose value is zero.
bool dividesByZeroLiteral(const QString &text, qsizetype slash)
{
    // Example: "/ 0.00" is refused and "/0.5" is not. A zero reached through parentheses or an
    // item, as in "/(0)", is left for evaluate.
    qsizetype i = slash + 1;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool digit = false;
    for (; i < text.size() && isNumberChar(text.at(i)); ++i) {
        if (isDigit(text.at(i))) {
            if (text.at(i) != u'0')
                return false;
            digit = true;
        }
    }
    return digit;
}

// Rule 3: an operand starts at `i` right after another, with only blanks between.
bool followsOperand(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    // A number starts at its first number character, so the later digits of "12" are not a second
    // operand. A placeholder always starts one.
    const bool starts =
        isPlaceholder(c) || (isNumberChar(c) && (i == 0 || !isNumberChar(text.at(i - 1))));
    if (!starts)
        return false;
    qsizetype j = i - 1;
    while (j >= 0 && text.at(j) == u' ')
        --j;
    // Example: "2 3" and two names separated only by a blank are refused, while "2+3" passes
    // because an operator comes before any operand end.
    return j >= 0 && isOperandEnd(text.at(j));
}

Status scan(const QString &text)
{
    // An operator, the point included, may neither open nor close the text, so "-5" and "5." are
    // both refused.
    if (isOperator(text.front()) || isOperator(text.back()))
        return Refusal{Messages::Invalid};
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The characters before and after; a null QChar where there is none.
        const QChar p = i > 0 ? text.at(i - 1) : QChar();
        const QChar n = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (isOperator(c) && isOperator(p))
            return Refusal{Messages::AdjacentOperators};
        if (followsOperand(text, i))
            return Refusal{Messages::AdjacentOperands};
        if (c == u'/' && dividesByZeroLiteral(text, i))
            return Refusal{Messages::DivideByZero};
        // After substitution, any letter left over is text that matched no name.
        if (!isDigit(c) && !isPlaceholder(c) && c != u' ' && c != u'(' && c != u')'
            && !isOperator(c))
            return Refusal{Messages::IllegalCharacter};
        if (c == u'(') {
            ++depth;
            // A "(" must open the text or directly follow "(" or an arithmetic operator, with no
            // blank between. So "2(3)" and "2 + (3)" are refused while "2+(3)" passes. An empty
            // "()" or an operator right after "(" is refused as well.
            if (!p.isNull() && p != u'(' && !isArithmetic(p))
                return Refusal{Messages::Parentheses};
            if (n == u')' || isArithmetic(n))
                return Refusal{Messages::Invalid};
        } else if (c == u')') {
            --depth;
            // These mirror the rules for "(": ")" may not follow an arithmetic operator, and it
            // must end the text or be directly followed by ")" or one. A depth below zero means a
            // ")" with no "(" before it.
            if (isArithmetic(p))
                return Refusal{Messages::Parentheses};
            if (!n.isNull() && n != u')' && !isArithmetic(n))
                return Refusal{Messages::Invalid};
            if (depth < 0)
                return Refusal{Messages::Parentheses};
        }
    }
    if (depth != 0)
        return Refusal{Messages::Parentheses};
    return Done{};
}

// --- exact fractions ---

struct Fraction
{
    // After reduced, d is positive and n/d is in lowest terms, with zero as 0/1.
    Wide n = 0;
    Wide d = 1;
};

Wide gcd(Wide a, Wide b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

std::optional<Fraction> reduced(Wide n, Wide d)
{
    if (d < 0) {
        // A negative denominator moves its sign to the numerator: reduced(6, -4) gives -3/2.
        // Negating the smallest Wide value overflows and yields nothing.
        if (__builtin_mul_overflow(n, Wide(-1), &n) || __builtin_mul_overflow(d, Wide(-1), &d))
            return std::nullopt;
    }
    const Wide g = gcd(n, d);
    return Fraction{g > 1 ? n / g : n, g > 1 ? d / g : d};
}

std::optional<Fraction> add(Fraction a, Fraction b, bool subtract)
{
    if (subtract)
        b.n = -b.n;
    if (a.d == b.d) {
        Wide n;
        if (__builtin_add_overflow(a.n, b.n, &n))
            return std::nullopt;
        return reduced(n, a.d);
    }
    Wide x, y, n, d;
    if (__builtin_mul_overflow(a.n, b.d, &x) || __builtin_mul_overflow(b.n, a.d, &y)
        || __builtin_add_overflow(x, y, &n) || __builtin_mul_overflow(a.d, b.d, &d))
        return std::nullopt;
    return reduced(n, d);
}

std::optional<Fraction> multiply(Fraction a, Fraction b)
{
    // Cross-reduce first: keeps the terms small for the usual "amount * rate".
    const Wide g1 = gcd(a.n, b.d);
    const Wide g2 = gcd(b.n, a.d);
    if (g1 > 1) {
        a.n /= g1;
        b.d /= g1;
    }
    if (g2 > 1) {
        b.n /= g2;
        a.d /= g2;
    }
    Wide n, d;
    if (__builtin_mul_overflow(a.n, b.n, &n) || __builtin_mul_overflow(a.d, b.d, &d))
        return std::nullopt;
    return reduced(n, d);
}

// Cents, halves away from zero; nothing when outside the amounts the books hold.
std::optional<Money> toMoney(Fraction value)
{
    Wide scaled;
    if (__builtin_mul_overflow(value.n, Wide(100), &scaled))
        return std::nullopt;
    // d is positive, so the remainder takes the sign of scaled. For 1/8: scaled 100, q 12, r 4;
    // twice r equals d, so q becomes 13, that is 0.13. Likewise -1/8 gives -0.13.
    Wide q = scaled / value.d;
    const Wide r = scaled % value.d;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= value.d)
        q += scaled < 0 ? -1 : 1;
    if (q > Money::MaxAmountCents || q < -Money::MaxAmountCents)
        return std::nullopt;
    return Money::fromCents(qint64(q));
}

// --- parsing the checked text ---

class Parser
{
public:
    Parser(const QString &text, const QList<int> &fields)
        : m_text(text)
        , m_fields(fields)
    {}

    std::optional<QList<Step>> parse()
    {
        // The whole text must be consumed; anything left after a complete expression fails the
        // parse.
        if (!expression() || (skipBlanks(), m_at != m_text.size()))
            return std::nullopt;
        return m_steps;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at) == u' ')
            ++m_at;
    }
    bool take(QChar c)
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text.at(m_at) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // expression handles + and -, term handles * and /, and factor handles a number, an item or a
    // parenthesized expression. So * binds tighter, and chains group to the left. Each operator
    // step is appended after both its operands: a+b*2 yields Column a, Column b, Constant 2,
    // Multiply, Add.
    bool expression()
    {
        if (!term())
            return false;
        for (;;) {
            const bool plus = take(u'+');
            if (!plus && !take(u'-'))
                return true;
            if (!term())
                return false;
            m_steps.append(Step{plus ? Step::Add : Step::Subtract});
        }
    }
    bool term()
    {
        if (!factor())
            return false;
        for (;;) {
            const bool times = take(u'*');
            if (!times && !take(u'/'))
                return true;
            if (!factor())
                return false;
            m_steps.append(Step{times ? Step::Multiply : Step::Divide});
        }
    }
    bool factor()
    {
        // No sign before a number is parsed here, so text such as "( -5)", which scan lets
        // through, still fails as Messages::Invalid.
        if (take(u'(')) {
            return expression() && take(u')');
        }
        skipBlanks();
        if (m_at >= m_text.size())
            return false;
        const QChar c = m_text.at(m_at);
        if (isPlaceholder(c)) {
            ++m_at;
            const qsizetype k = c.unicode() - PlaceholderBase;
            // A placeholder beyond the fields list fails the parse, which compile reports as
            // invalid.
            if (k >= m_fields.size())
                return false;
            m_steps.append(Step{Step::Column, m_fields.at(k)});
            return true;
        }
        return number();
    }
    bool number()
    {
        Wide n = 0;
        Wide d = 1;
        bool point = false;
        bool digits = false;
        // Example: "1.25" reads as 125 over 100 and is stored as 5/4. A second point, or overflow,
        // fails the parse.
        for (; m_at < m_text.size() && isNumberChar(m_text.at(m_at)); ++m_at) {
            const QChar c = m_text.at(m_at);
            if (c == u'.') {
                if (point)
                    return false;
                point = true;
                continue;
            }
            digits = true;
            if (__builtin_mul_overflow(n, Wide(10), &n)
                || __builtin_add_overflow(n, Wide(c.unicode() - u'0'), &n)
                || (point && __builtin_mul_overflow(d, Wide(10), &d)))
                return false;
        }
        if (!digits)
            return false;
        const std::optional<Fraction> value = reduced(n, d);
        if (!value)
            return false;
        m_steps.append(Step{Step::Constant, 0, value->n, value->d});
        return true;
    }

    const QString &m_text;
    const QList<int> &m_fields;
    qsizetype m_at = 0;
    QList<Step> m_steps;
};

} // namespace

Status check(const QString &text, const QStringList &names)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Refusal{QString()};
    return scan(withPlaceholders(trimmed, names));
}

Result<Program> compile(const QString &text, const QStringList &names, const QList<int> &fields)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Refusal{QString()};
    const QString replaced = withPlaceholders(trimmed, names);
    if (const Status checked = scan(replaced); !checked)
        return Refusal{checked.message()};
    std::optional<QList<Step>> steps = Parser(replaced, fields).parse();
    if (!steps)
        return Refusal{Messages::Invalid};
    return Program{std::move(*steps)};
}

Money Program::evaluate(const RowValues &row, Failure *failure) const
{
    *failure = Failure::None;
    QVarLengthArray<Fraction, 16> stack;
    for (const Step &step : steps) {
        if (step.op == Step::Constant) {
            stack.append({step.numerator, step.denominator});
            continue;
        }
        if (step.op == Step::Column) {
            // A row value enters as its cents over 100, so 12.34 becomes 617/50.
            const std::optional<Fraction> value = reduced(row.at(step.column).cents(), 100);
            stack.append(*value);
            continue;
        }
        // The right operand b is popped first, then a, matching the postfix order Parser emits.
        const Fraction b = stack.last();
        stack.removeLast();
        const Fraction a = stack.last();
        stack.removeLast();
        std::optional<Fraction> result;
        switch (step.op) {
        case Step::Add:
        case Step::Subtract:
            result = add(a, b, step.op == Step::Subtract);
            break;
        case Step::Multiply:
            result = multiply(a, b);
            break;
        case Step::Divide:
            // Division multiplies by the reciprocal. A zero divisor coming from an item or a
            // subexpression is caught here, since scan sees only literal zeros.
            if (b.n == 0) {
                *failure = Failure::DivideByZero;
                return {};
            }
            result = multiply(a, {b.d, b.n});
            if (result)
                result = reduced(result->n, result->d);
            break;
        default:
            break;
        }
        if (!result) {
            *failure = Failure::OutOfRange;
            return {};
        }
        stack.append(*result);
    }
    // Only the final value is rounded to cents, so 10/3*3 yields exactly 10.00.
    const std::optional<Money> money = stack.isEmpty() ? Money() : toMoney(stack.last());
    if (!money) {
        *failure = Failure::OutOfRange;
        return {};
    }
    return *money;
}

QList<int> Program::columns() const
{
    QList<int> result;
    for (const Step &step : steps) {
        // Each column appears once, in order of first use.
        if (step.op == Step::Column && !result.contains(step.column))
            result.append(step.column);
    }
    return result;
}

} // namespace PayrollFormula
