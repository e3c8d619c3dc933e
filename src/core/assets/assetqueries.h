#pragma once

#include "core/common/result.h"
#include "core/rowset/rowset.h"

#include <QSqlDatabase>
#include <QString>

// The five fixed-asset queries: depreciation of a month and the assets in use in a month, each
// by department or by category, and the workload of a range of months. Each ends with a total
// line whose code column reads "合计" (not the workload query).
namespace AssetQueries {

enum class By : quint8 { Department, Category };

inline const QString TotalLabel = QStringLiteral("合计");

// The refusals of the period dialogs, a month before the opening month.
inline const QString DepreciationBeforeStart = QStringLiteral("注意不能小于开帐日期");
inline const QString AssetsByDepartmentBeforeStart = QStringLiteral("年月不能小于开帐日期");
inline const QString WorkloadBeforeStart = QStringLiteral("起始月份不能小于开帐日期");

// Department filter: the department and its sub-departments; category filter: exactly that
// category. An empty filter shows everything.
RowSet depreciation(const QSqlDatabase &db, int year, int month, By by,
                    const QString &filter = QString());
RowSet assets(const QSqlDatabase &db, int year, int month, By by,
              const QString &filter = QString());
RowSet workload(const QSqlDatabase &db, int year, int fromMonth, int toMonth);

// The text of the window's top panel.
QString depreciationPanel(int year, int month);
QString assetsPanel(int year, int month);
QString workloadPanel(int year, int fromMonth, int toMonth);

// The template each query prints with.
QString templateOf(bool depreciationQuery, By by);
inline const QString WorkloadTemplate = QStringLiteral("rpt44");

} // namespace AssetQueries
