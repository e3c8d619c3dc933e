/*
 * Builds a RowSet for printing one voucher, with one row per line shown. Lines removed but not yet
 * saved are left out. The value list of each row follows the column list in the same order.
 */
#include "core/voucher/voucherprint.h"

namespace VoucherPrint {

RowSet rows(const Voucher &voucher)
{
    QList<RowSet::Column> columns;
    for (const char *name : {"rq",   "pzbh", "fjs",  "pzzy", "itembm", "kmmc", "jfje", "dfje",
                             "zd",   "fh",   "jz",   "kjnf", "kjyf",   "pzfl", "bmbm", "bmmc",
                             "xmbm", "xmmc", "wbjf", "wbdf", "hl",     "dfkm", "pzly"})
        columns.append({QString::fromLatin1(name), QString()});
    RowSet rows(std::move(columns));
    for (const VoucherLine &line : voucher.lines()) {
        rows.appendRow({line.rq,
                        line.pzbh,
                        line.fjs,
                        line.pzzy,
                        line.itembm,
                        line.kmmc,
                        line.jfje.toFixed(),
                        line.dfje.toFixed(),
                        line.zd,
                        line.fh,
                        line.jz,
                        line.kjnf,
                        line.kjyf,
                        line.pzfl,
                        line.bmbm,
                        line.bmmc,
                        line.xmbm,
                        line.xmmc,
                        line.wbjf.toFixed(),
                        line.wbdf.toFixed(),
                        line.hl,
                        line.dfkm,
                        line.pzly});
    }
    return rows;
}

} // namespace VoucherPrint
