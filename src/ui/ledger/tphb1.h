#pragma once

#include <QDialog>

class PeriodFields;
class QSpinBox;

// 平衡表条件: year, month and level of a trial balance. Kept between showings.
class Tphb1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tphb1(QWidget *parent = nullptr);

    PeriodFields *period() const { return m_period; }
    QSpinBox *level() const { return m_level; }

    void run(); // 确定

protected:
    void showEvent(QShowEvent *event) override;

private:
    PeriodFields *m_period;
    QSpinBox *m_level;
};
