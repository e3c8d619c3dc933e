#pragma once

#include "core/ledger/trialbalance.h"

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QLineEdit;

// 科目汇总条件: the date range (the current month when created), the voucher-number bounds
// (empty or 0: none) and the 复核 and 登帐 choices 全部/是/否. Kept between showings.
class Tkmhz1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tkmhz1(QWidget *parent = nullptr);

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QLineEdit *numberFrom() const { return m_numberFrom; }
    QLineEdit *numberTo() const { return m_numberTo; }
    QButtonGroup *reviewed() const { return m_reviewed; }
    QButtonGroup *posted() const { return m_posted; }

    void run(); // 确定

private:
    QButtonGroup *choices(const char *name, class QHBoxLayout *row);

    QDateEdit *m_from, *m_to;
    QLineEdit *m_numberFrom, *m_numberTo;
    QButtonGroup *m_reviewed, *m_posted;
};
