#pragma once

#include "cli/cliargs.h"
#include "cli/rowsource.h"

#include <QTextStream>

#include <optional>

// lanx-cli payroll: the wage items and the formula check, the employees, the monthly entry and
// recalculation, the distribution rules and the payroll voucher, the payslips and the payroll
// tables. The first group needs the right bz7 (工资数据维护), the tables bz8 (工资信息查询);
// the commands work whether or not the set shows its payroll menu.
int runPayrollCommand(const CliArgs &args, QTextStream &out, QTextStream &err);

namespace PayrollPrints {
constexpr int MaintenanceRight = 7; // bz7 工资数据维护
constexpr int QueryRight = 8;       // bz8 工资信息查询
// The builders the print group uses for the payroll templates.
std::optional<RowsBuilder> payslips(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> sheet(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> summary(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> employees(const CliArgs &args, QTextStream &err);
} // namespace PayrollPrints
