#pragma once

#include "core/payroll/payrollmonth.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTableView;
class RowSetModel;

// The read-only views of a payroll month, printed through the print preview: the payslips
// (打印工资条, "rpt03"), the payroll sheet with its total line (打印工资表, "rpt12") and the
// summary by department (工资汇总表, "rpt59", whose 删除 takes a line off the view only). The
// first two have a department filter.
class Tgz_gzt : public QWidget
{
    Q_OBJECT

public:
    enum class Kind : quint8 { Payslips, Sheet, Summary };

    explicit Tgz_gzt(Kind kind, QWidget *parent = nullptr);

    // The window's name for the open-once rule ("gzt", "gzffb", "gzhzb"), its caption, its
    // template family and the month dialog's refusal of a month before the opening month.
    static QString windowName(Kind kind);
    static QString printFamily(Kind kind);
    static QString beforeStartMessage(Kind kind);

    void showMonth(PayrollMonth::Month month);
    void reload();
    void removeLine(); // 删除, the summary only
    void print();      // 打印预览

    QLabel *panel() const { return m_panel; }
    QComboBox *departments() const { return m_departments; }
    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }

private:
    Kind m_kind;
    PayrollMonth::Month m_month;
    QLabel *m_panel = nullptr;
    QComboBox *m_departments = nullptr;
    QTableView *m_grid = nullptr;
    RowSetModel *m_model = nullptr;
};
