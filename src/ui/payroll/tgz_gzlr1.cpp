/*
 * Asks for a payroll year and month, refuses one before the books' opening month, and hands an
 * accepted month to the caller's opener. The choice is kept at namespace level, so each later
 * dialog of this kind starts on the month accepted last.
 */
#include "ui/payroll/tgz_gzlr1.h"

#include "core/context/appcontext.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The month chosen last, shared by the month dialogs of the payroll menu.
PayrollMonth::Month lastChosen;

} // namespace

Tgz_gzlr1::Tgz_gzlr1(const QString &beforeStartMessage, Opener open, QWidget *parent)
    : QDialog(parent)
    , m_message(beforeStartMessage)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("gz_gzlr1"));
    setWindowTitle(QStringLiteral("选择月份"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A year of 0 is taken to mean nothing has been chosen yet, so the dialog starts on the
    // current accounting month.
    if (lastChosen.year == 0)
        lastChosen = {AppContext.CurYear, AppContext.CurMonth};
    m_year = new QSpinBox(this);
    m_year->setRange(1900, 2050);
    m_year->setValue(lastChosen.year);
    m_month = new QComboBox(this);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString::number(month).rightJustified(4), month);
    // The remembered month is clamped before it becomes an index. For example, 3 selects index 2,
    // and 13 would select the last entry.
    m_month->setCurrentIndex(qBound(1, lastChosen.month, 12) - 1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &Tgz_gzlr1::accept);
    connect(cancel, &QPushButton::clicked, this, &Tgz_gzlr1::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("年    份："), m_year);
    form->addRow(QStringLiteral("月    份："), m_month);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
}

void Tgz_gzlr1::accept()
{
    const PayrollMonth::Month chosen{m_year->value(), m_month->currentData().toInt()};
    if (!PayrollMonth::checkMonth(chosen, {AppContext.StartYear, AppContext.StartMonth})) {
        ShowInfo(m_message);
        return;
    }
    // Only an accepted month is remembered. A refused one leaves the previous choice for the next
    // dialog.
    lastChosen = chosen;
    QDialog::accept();
    // The opener runs after the dialog has finished accepting.
    if (m_open)
        m_open(chosen);
}
