#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

// 多栏帐定义: the account, the name and the analysis columns of a multi-column ledger. New with
// AppContext.FormMode 1; with 2 it changes the definition named by AppContext.PickedCode and, once
// saved, sets AppContext.PickedCode to "pz_modified".
class Tdlz2 : public QDialog
{
    Q_OBJECT

public:
    explicit Tdlz2(QWidget *parent = nullptr);

    QLineEdit *account() const { return m_account; }
    QLineEdit *name() const { return m_name; }
    QTableWidget *columns() const { return m_columns; }

    // The account the picker returned: a summary account becomes the ledger's, named after it.
    void chooseAccount(const QString &code, const QString &name);
    void arrange();      // 自动编排
    void removeColumn(); // 删除
    void save();         // 确定

private:
    void pickAccount();
    void addColumn(const QString &code, const QString &caption, const QString &side);

    QLineEdit *m_account, *m_name;
    QTableWidget *m_columns;
    QString m_oldName;
};
