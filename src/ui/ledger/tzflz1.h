/*
 * Declares the general ledger condition dialog; its accessors expose the widgets so other code can
 * read or preset them, and run is what the OK button calls.
 */
#pragma once

#include <QDialog>

class CodeRangeFields;
class PeriodFields;
class QCheckBox;
class QSpinBox;

// 总帐条件: year, months, account range, level and 无发生不显示. Kept between showings.
class Tzflz1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tzflz1(QWidget *parent = nullptr);

    PeriodFields *period() const { return m_period; }
    CodeRangeFields *range() const { return m_range; }
    QSpinBox *level() const { return m_level; }
    QCheckBox *hideInactive() const { return m_hide; }

    void run(); // 确定

protected:
    void showEvent(QShowEvent *event) override;

private:
    PeriodFields *m_period;
    CodeRangeFields *m_range;
    QSpinBox *m_level;
    QCheckBox *m_hide;
};
