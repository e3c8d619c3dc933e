/*
 * Asks for the year and period a statement is generated for and returns them through AppContext. A
 * file-local choice lasts across showings within one run: the constructor starts from it, or from
 * the current year and month before anything was confirmed, and confirm stores it again.
 * Cancelling leaves the stored choice unchanged.
 */
#include "ui/reports/tbaobiao4.h"

#include "core/context/appcontext.h"
#include "core/reports/askformula.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Year 0 and index -1 mean no choice has been confirmed yet in this run.
struct Choice
{
    int year = 0;
    int index = -1;
};

Choice &lastChoice()
{
    static Choice choice;
    return choice;
}

} // namespace

Tbaobiao4::Tbaobiao4(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("baobiao4"));
    setWindowTitle(QStringLiteral("选择期间"));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    m_year->setRange(1900, 2050);
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("ComboBox1"));
    // The months carry a leading blank in the list, as the labels are read trimmed.
    for (const QString &label : AskFormula::ReportPeriod::labels())
        m_period->addItem(label.endsWith(QStringLiteral("月")) ? u' ' + label : label);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("年度："), m_year);
    form->addRow(QStringLiteral("期间："), m_period);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &Tbaobiao4::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &Tbaobiao4::cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    const Choice &last = lastChoice();
    m_year->setValue(last.year ? last.year : int(AppContext.CurYear));
    // With no stored choice, month 3 proposes index 2; a month of 0 or less is clamped to index 0,
    // the first entry.
    m_period->setCurrentIndex(last.index >= 0 ? last.index : std::max(0, AppContext.CurMonth - 1));
    // The outputs are reset on opening, so closing the window by any way other than 确定 reads as a
    // cancel.
    AppContext.DialogValue = 0;
    AppContext.PickedCode.clear();
}

void Tbaobiao4::confirm()
{
    AppContext.DialogValue = m_year->value();
    // The label is handed back as the list shows it, so a month label keeps its leading blank.
    AppContext.PickedCode = m_period->currentText();
    lastChoice() = {m_year->value(), m_period->currentIndex()};
    accept();
}

void Tbaobiao4::cancel()
{
    AppContext.DialogValue = 0;
    AppContext.PickedCode.clear();
    reject();
}
