#pragma once

#include <QDialog>

class CodeRangeFields;
class PeriodFields;
class QCheckBox;
class QRadioButton;

// 明细帐条件: year, months, account range, format and the two switches of a detail ledger run.
// Kept between showings, so it keeps the last choice.
class Tmxz1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tmxz1(QWidget *parent = nullptr);

    PeriodFields *period() const { return m_period; }
    CodeRangeFields *range() const { return m_range; }
    QRadioButton *foreignFormat() const { return m_foreign; }
    QCheckBox *includeUnposted() const { return m_unposted; }
    QCheckBox *activeOnly() const { return m_activeOnly; }

    // 确定: checks the conditions, builds the ledgers and shows them.
    void run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    PeriodFields *m_period;
    CodeRangeFields *m_range;
    QRadioButton *m_amount, *m_foreign;
    QCheckBox *m_unposted, *m_activeOnly;
};
