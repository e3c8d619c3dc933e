#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

// A decimal(18,6) value (a rate in percent) held exactly as an integer count of millionths, as
// Money holds cents: "0.7917" is 791700.
namespace Rate {

constexpr qint64 One = 1'000'000;

// Reads a column value as either backend returns it: exact text (PostgreSQL numeric), a double
// (SQLite REAL, rounded to the millionth), an integer, or NULL (zero).
qint64 fromSqlValue(const QVariant &value);
// Exact decimal text to bind for a decimal(18,6) parameter.
QVariant toSqlValue(qint64 micros);
// At most `decimals` decimals, trailing zeros dropped ("0.####" with 4): "0.7917", "5", "0".
QString toText(qint64 micros, int decimals = 6);
// An optional sign, digits and at most six decimals; nothing otherwise.
std::optional<qint64> parse(QStringView text);

} // namespace Rate
