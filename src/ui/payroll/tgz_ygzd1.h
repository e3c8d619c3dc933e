#pragma once

#include "core/payroll/employees.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// 员工信息: one employee. A null code adds an employee (AppContext.FormMode 1) with the proposed
// code; otherwise the employee of that code is edited (FormMode 2). 确定 saves and closes, 增加
// saves and starts another new employee.
class Tgz_ygzd1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tgz_ygzd1(const QString &code = QString(), QWidget *parent = nullptr);

    QLineEdit *field(const QString &column) const; // ygbh, name, zw, ph2, email, sfzh, ...
    QComboBox *sex() const { return m_sex; }
    QComboBox *department() const { return m_department; }
    QComboBox *education() const { return m_education; }
    QCheckBox *active() const { return m_active; }

    bool save(); // false after a refusal, which was shown
    void accept() override;
    void saveAndAdd(); // 增加

private:
    void display(const Employees::Employee &employee);
    Employees::Employee edited() const;

    QString m_oldCode; // null while adding
    QHash<QString, QLineEdit *> m_texts;
    QComboBox *m_sex = nullptr;
    QComboBox *m_department = nullptr;
    QComboBox *m_education = nullptr;
    QCheckBox *m_active = nullptr;
    QDateEdit *m_joined = nullptr;
    QDateEdit *m_born = nullptr;
};
