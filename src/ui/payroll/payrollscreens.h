#pragma once

class Frame;

// The payroll screens behind the entries of the payroll menu (工资管理), which the main window
// shows only when the open set has payroll turned on.
void registerPayrollScreens(Frame &frame);
