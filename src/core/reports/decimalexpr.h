#pragma once

#include "core/db/money.h"

#include <QString>

#include <functional>
#include <optional>

// Exact arithmetic for the statement cells: a number is a fraction of two 128-bit integers, so
// that sums of amounts stay exact and a quotient is rounded only when it is written out (to 15
// significant digits). 1000/3 is 333.333333333333, never 333.
class Decimal
{
public:
    __extension__ using Int = __int128;

    Decimal() = default;
    static Decimal fromMoney(Money amount);
    static Decimal fromInt(qint64 value);
    // Plain decimal text: optional sign, digits, optional fraction ("250.75", "-3", ".5").
    static std::optional<Decimal> parse(QStringView text);

    bool isZero() const { return m_num == 0; }
    bool isNegative() const { return m_num < 0; }

    // Nothing when the result would overflow, or on a division by zero.
    std::optional<Decimal> plus(const Decimal &other) const;
    std::optional<Decimal> minus(const Decimal &other) const;
    std::optional<Decimal> times(const Decimal &other) const;
    std::optional<Decimal> dividedBy(const Decimal &other) const;

    // The general number format with at most 15 significant digits: "1234.5", "-20", "0",
    // exponent notation for very large or very small magnitudes ("1E-15", "1.5E20").
    QString toText() const;
    // The nearest amount in cents, halves away from zero.
    Money toMoney() const;

private:
    Decimal(Int num, Int den);
    Decimal withSign(bool negate) const;
    static std::optional<Decimal> make(Int num, Int den);

    Int m_num = 0;
    Int m_den = 1; // always positive, the fraction kept in lowest terms
};

// An arithmetic expression of numbers, + - * / (unary + and - too), parentheses and blanks,
// with the usual precedence. A resolver, when given, turns what else the text holds (a cell
// reference, a function call) into a number: it is handed the text from the current position
// and returns the number and how many characters it read, or nothing when it cannot.
namespace DecimalExpr {

struct Operand
{
    Decimal value;
    qsizetype length = 0;
};
using Resolver = std::function<std::optional<Operand>(QStringView rest)>;

// Nothing when the text is not a whole expression, or when it divides by zero or overflows.
std::optional<Decimal> evaluate(QStringView text, const Resolver &resolver = {});

} // namespace DecimalExpr
