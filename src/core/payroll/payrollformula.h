#pragma once

#include "core/common/result.h"
#include "core/db/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The formula language of the wage items: item names, numbers, + - * / and parentheses. A
// formula is checked against the names of the items in use; only a formula that passes is ever
// compiled, and it is computed here, exactly, never handed to the database as text.
namespace PayrollFormula {

namespace Messages {
inline const QString Correct = QStringLiteral("公式正确。   ");
inline const QString Invalid = QStringLiteral("算式不合法,请重新输入公式。  ");
inline const QString AdjacentOperators = QStringLiteral("两个运算符相邻出错,请重新输入公式。");
inline const QString AdjacentOperands = QStringLiteral("两个项目相邻出错,请重新输入公式。");
inline const QString DivideByZero = QStringLiteral("被零除错误,请重新输入公式。");
inline const QString IllegalCharacter = QStringLiteral("含有非法字符,请重新输入公式。");
inline const QString Parentheses = QStringLiteral("括号前后不匹配,请重新输入公式。");
} // namespace Messages

// The check of the formula editor. `names` are the items a formula may name (the items in use,
// in order). An empty text fails with an empty message.
Status check(const QString &text, const QStringList &names);

// The values of one gz_list row: index N holds jeN (index 0 unused); NULL columns are 0.
using RowValues = std::array<Money, 51>;

// A checked formula ready to compute: its steps in postfix order over exact fractions.
__extension__ typedef __int128 Wide;
struct Step
{
    enum Op : quint8 { Constant, Column, Add, Subtract, Multiply, Divide };
    Op op = Constant;
    int column = 0; // Column: the N of jeN
    Wide numerator = 0;
    Wide denominator = 1; // Constant: numerator / denominator, denominator > 0
};

struct Program
{
    enum class Failure : quint8 { None, DivideByZero, OutOfRange };
    QList<Step> steps;

    // The formula's value on a row, rounded to cents (halves away from zero). On a failure the
    // amount is 0 and *failure says why.
    Money evaluate(const RowValues &row, Failure *failure) const;
    // The gz_list columns the formula reads.
    QList<int> columns() const;
};

// Checks the trimmed text and compiles it: `names` are the items a formula may name and
// `fields` their gz_list column numbers, in step. The refusal carries the check's message.
Result<Program> compile(const QString &text, const QStringList &names, const QList<int> &fields);

} // namespace PayrollFormula
