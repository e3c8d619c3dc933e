#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

// 帐套信息: the settings the initialisation fixed, and the three working rules and the payroll
// switch (启用工资管理, which shows the payroll menu), which only the administrator may change.
class Tztxx : public QDialog
{
    Q_OBJECT

public:
    explicit Tztxx(QWidget *parent = nullptr);

    QCheckBox *ruleBox(int rule) const { return m_rules[rule - 1]; }
    QCheckBox *payrollBox() const { return m_payroll; }
    QString infoText() const;

protected:
    void done(int result) override;

private:
    QLabel *m_lines[4] = {};
    QCheckBox *m_rules[3] = {};
    bool m_stored[3] = {};
    QCheckBox *m_payroll = nullptr; // 启用工资管理
    bool m_storedPayroll = false;
};
