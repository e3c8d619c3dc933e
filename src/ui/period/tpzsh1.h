#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;

// 选择月份: the month of the review list and whether it lists unreviewed vouchers only. 确定
// refuses a month before the opening period, then hands the choice on (the caller shows the
// review list read for that month) and closes. Opened non-modal from the menu, modal from the
// list's 查询条件.
class Tpzsh1 : public QDialog
{
    Q_OBJECT

public:
    using ShowList = std::function<void(int year, int month, bool onlyUnreviewed)>;

    explicit Tpzsh1(ShowList showList, QWidget *parent = nullptr);

    QSpinBox *yearEdit() const { return m_year; }
    QComboBox *monthEdit() const { return m_month; }
    QCheckBox *onlyUnreviewedBox() const { return m_onlyUnreviewed; }

    void confirm(); // 确定
    // Centres the window on the screen.
    void centre();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSpinBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QCheckBox *m_onlyUnreviewed = nullptr;
    ShowList m_showList;
};
