#pragma once

#include "core/payroll/payrollmonth.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QSpinBox;

// 选择月份: the payroll month of the entry window and of the payroll tables. The first time it
// opens it shows the current accounting month, later the month chosen last. 确定 refuses a
// month before the books' opening month with the member's message and stays open; otherwise
// the month goes to `open` and the dialog closes.
class Tgz_gzlr1 : public QDialog
{
    Q_OBJECT

public:
    using Opener = std::function<void(PayrollMonth::Month)>;
    Tgz_gzlr1(const QString &beforeStartMessage, Opener open, QWidget *parent = nullptr);

    QSpinBox *year() const { return m_year; }
    QComboBox *month() const { return m_month; }
    void accept() override;

private:
    QString m_message;
    Opener m_open;
    QSpinBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
};
