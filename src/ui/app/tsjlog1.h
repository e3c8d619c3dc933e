#pragma once

#include "core/context/oplogquery.h"

#include <QDialog>

class QComboBox;
class QDateEdit;

// 过滤条件: operator and date range of the usage log; 确定 accepts with the condition chosen,
// which the log then filters by or deletes. The date boxes may be emptied (no bound); the end
// date compares with midnight at the start of that day.
class Tsjlog1 : public QDialog
{
    Q_OBJECT

public:
    // The operators offered are those of the log's list, in its order.
    Tsjlog1(const QStringList &operatorNames, QWidget *parent);

    QComboBox *operatorBox() const { return m_operator; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    // An empty date box: no bound.
    static void clearDate(QDateEdit *box);

    void confirm(); // 确定
    const OpLog::Filter &condition() const { return m_condition; }

private:
    static QDate dateOf(const QDateEdit *box);

    OpLog::Filter m_condition;
    QComboBox *m_operator = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
};
