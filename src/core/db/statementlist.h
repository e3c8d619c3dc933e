#pragma once

#include <QSqlDatabase>

// The statements every set lists in bb_excel: 101 资产负债表, 102 利润表 and 103 现金流量表 of
// the small-enterprise standard. Their workbooks are written into the home folder's table/ where
// missing (ShippedStatements).
namespace StatementList {

void insertShipped(const QSqlDatabase &db); // throws DbError

} // namespace StatementList
