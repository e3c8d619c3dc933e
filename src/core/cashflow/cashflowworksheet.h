#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/rowset/rowset.h"

#include <QSqlDatabase>
#include <QString>

struct OpenBooks;

// The cash-flow worksheet: the lines of the vouchers of some months that touch a cash-flow
// account, for splitting them one by one, and the sums of the splits the statements read.
namespace CashFlowWorksheet {

inline const QString StartBeforeOpening = QStringLiteral("起始月份不能小于开帐日期");

struct Conditions
{
    int year = 0;
    int fromMonth = 0;
    int toMonth = 0;
    bool includeSplit = false; // 包括已拆分凭证
};

// The voucher lines of the months in voucher order, of every voucher that touches a cash-flow
// account (or was split already), without the split ones unless asked. Columns: kjnf, kjyf,
// pzbh, pzfl, rq, itembm, kmmc, pzzy, jfje, dfje, xjllcf and hh, the voucher's ordinal in the
// list (1 for the first) that shades the rows. Refused when the months start before the books
// were opened.
Result<RowSet> build(const QSqlDatabase &db, const OpenBooks &books, const Conditions &conditions);

// The header texts of the window and the printed list: "2024年" and "3月--5月".
QString yearText(const Conditions &conditions);
QString monthsText(const Conditions &conditions);

} // namespace CashFlowWorksheet

// The split amounts of the items whose code starts with `code` in the months of a year: the
// inflows for "流入", the outflows for "流出", 0 for any other kind or when there are none.
Money CashFlowFigure(const QSqlDatabase &db, const QString &code, int year, int fromMonth,
                     const QString &kind, int toMonth);
