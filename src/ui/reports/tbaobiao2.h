#pragma once

#include <QDialog>

class QLineEdit;

// 报表名称: the code and name of a report. AppContext.FormMode 1 adds a report, 2 renames the
// one given. 确定 runs the checks of the report list in their order: the first failure is shown
// and the dialog stays open with the focus on the code; otherwise AppContext.DialogResult
// becomes "1" and the dialog closes, leaving the change to the caller.
class Tbaobiao2 : public QDialog
{
    Q_OBJECT

public:
    explicit Tbaobiao2(const QString &code = {}, const QString &name = {},
                       QWidget *parent = nullptr);

    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    QString code() const;
    QString name() const;

    void confirm(); // 确定

private:
    QString m_shownCode; // the code when the dialog was shown, in rename mode
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
};
