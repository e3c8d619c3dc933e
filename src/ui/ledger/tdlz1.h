#pragma once

#include <QDialog>

class PeriodFields;
class QCheckBox;
class QTableWidget;

// 选择多栏帐: the multi-column ledger definitions with 增加, 修改 and 删除, and the conditions of
// a run (year, months, 包括未记帐凭证). Kept between showings, so it keeps the last choice.
class Tdlz1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tdlz1(QWidget *parent = nullptr);

    QTableWidget *list() const { return m_list; }
    PeriodFields *period() const { return m_period; }
    QCheckBox *includeUnposted() const { return m_unposted; }

    void reload();
    void add();    // 增加
    void change(); // 修改, and a double click
    void remove(); // 删除
    // 确定: builds the ledger of the selected definition and shows it.
    void run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableWidget *m_list;
    PeriodFields *m_period;
    QCheckBox *m_unposted;
};
