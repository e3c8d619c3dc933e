#pragma once

#include "core/voucher/voucher.h"

#include <QString>
#include <QVariantList>

// A voucher line as a row of the table `account`: the columns written by a save and their
// values in that order.
namespace VoucherRows {

extern const QString Columns; // "kjnf,kjyf,pzbh,...", comma-separated
QVariantList values(const VoucherLine &line);

} // namespace VoucherRows
