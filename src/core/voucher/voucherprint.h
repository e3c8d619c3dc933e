#pragma once

#include "core/rowset/rowset.h"
#include "core/voucher/voucher.h"

// The voucher as it is printed (template family "rpt11"): one row per line shown, in line
// order, with the columns rq, pzbh, fjs, pzzy, itembm, kmmc, jfje, dfje, zd, fh, jz, kjnf, kjyf,
// then pzfl, bmbm, bmmc, xmbm, xmmc, wbjf, wbdf, hl, dfkm and pzly. Amounts are exact decimal
// texts; the names are those the voucher carries (fill them first).
namespace VoucherPrint {

RowSet rows(const Voucher &voucher);

} // namespace VoucherPrint
