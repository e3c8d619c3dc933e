/*
 * The condition dialog has an operator combo, with the all-operators item first, and two date
 * boxes that start at the first and last day of the current accounting month. A date box holding
 * NoDate, its minimum, is shown blank through the special-value text, and dateOf turns it into a
 * null QDate, meaning no bound. confirm builds a fresh Filter from the three boxes and accepts the
 * dialog.
 */
#include "ui/app/tsjlog1.h"

#include "core/context/appcontext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The value an emptied date box holds; shown as a blank.
const QDate NoDate(1899, 12, 30);

QDateEdit *dateBox(QWidget *parent, const char *name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    // Qt shows the special-value text only at the minimum date, so making NoDate the minimum is
    // what lets clearDate blank a box.
    box->setMinimumDate(NoDate);
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

} // namespace

Tsjlog1::Tsjlog1(const QStringList &operatorNames, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("sjlog1"));
    setWindowTitle(QStringLiteral("过滤条件"));
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("ComboBox1"));
    m_operator->addItem(OpLog::AllOperators);
    m_operator->addItems(operatorNames);
    // With no selection (index -1), confirm sets no operator, the same as choosing the
    // all-operators item at index 0.
    m_operator->setCurrentIndex(-1);
    m_from = dateBox(this, "DateEdit1");
    m_to = dateBox(this, "DateEdit2");
    const QDate first(AppContext.CurYear, AppContext.CurMonth, 1);
    // An invalid year or month, such as month 0, leaves both boxes at their default date.
    // Otherwise, for month 2, the end is the 1st plus one month minus one day, which gives the
    // 28th or the 29th.
    if (first.isValid()) {
        m_from->setDate(first);
        m_to->setDate(first.addMonths(1).addDays(-1));
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员姓名："), m_operator);
    auto *range = new QHBoxLayout;
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("—"), this));
    range->addWidget(m_to);
    form->addRow(QStringLiteral("日期范围："), range);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tsjlog1::confirm);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void Tsjlog1::clearDate(QDateEdit *box)
{
    box->setDate(NoDate);
}

QDate Tsjlog1::dateOf(const QDateEdit *box)
{
    return box->date() == NoDate ? QDate() : box->date();
}

void Tsjlog1::confirm()
{
    // Starting from a fresh Filter keeps the values of an earlier confirm from carrying over.
    m_condition = OpLog::Filter();
    if (m_operator->currentIndex() > 0)
        m_condition.operatorName = m_operator->currentText();
    m_condition.from = dateOf(m_from);
    m_condition.to = dateOf(m_to);
    accept();
}
