#pragma once

#include <QDialog>

class PeriodFields;
class QCheckBox;
class QComboBox;
class QRadioButton;

// 日记帐条件: year, months, the cash or bank account, format and the two switches of a journal.
// Kept between showings, so it keeps the last choice.
class Trjz1 : public QDialog
{
    Q_OBJECT

public:
    explicit Trjz1(QWidget *parent = nullptr);

    PeriodFields *period() const { return m_period; }
    QComboBox *account() const { return m_account; }
    QRadioButton *foreignFormat() const { return m_foreign; }
    QCheckBox *includeUnposted() const { return m_unposted; }
    QCheckBox *expand() const { return m_expand; }

    // 确定: checks the conditions, builds the journal and shows it.
    void run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadAccounts();

    PeriodFields *m_period;
    QComboBox *m_account;
    QRadioButton *m_amount, *m_foreign;
    QCheckBox *m_unposted, *m_expand;
};
