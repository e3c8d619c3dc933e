/*
 * Lets the user pick a year, a month and whether only unreviewed vouchers are listed, and passes
 * the choice to the ShowList callback given at construction. The fields are reset from
 * AppContext's current period each time the dialog shows. confirm checks the month with
 * ReviewService before it calls the callback. It then ends the dialog with accept when modal, and
 * closes it as a plain window otherwise.
 */
#include "ui/period/tpzsh1.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/period/review.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

Tpzsh1::Tpzsh1(ShowList showList, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_showList(std::move(showList))
{
    setObjectName(QStringLiteral("pzsh1"));
    setWindowTitle(QStringLiteral("选择月份"));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    // Years outside 1900 to 2050 cannot be chosen, and a current year outside that range is
    // clamped when it is set on show.
    m_year->setRange(1900, 2050);
    // The year changes with the arrows only.
    m_year->findChild<QLineEdit *>()->setReadOnly(true);
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("ComboBox1"));
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(QString::number(month), month);
    m_onlyUnreviewed = new QCheckBox(QStringLiteral("仅包括未复核凭证"), this);
    m_onlyUnreviewed->setObjectName(QStringLiteral("CheckBox1"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("年 份："), m_year);
    form->addRow(QStringLiteral("月 份："), m_month);
    form->addRow(m_onlyUnreviewed);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tpzsh1::confirm);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(260);
}

void Tpzsh1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs on every show, so a reopened dialog starts again from the current period; month 3
    // selects index 2.
    m_year->setValue(AppContext.CurYear);
    m_month->setCurrentIndex(AppContext.CurMonth - 1);
}

void Tpzsh1::centre()
{
    // Falls back to the primary screen before the window has one of its own; with no screen at
    // all, the window stays where it is.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Tpzsh1::confirm()
{
    const int year = m_year->value();
    const int month = m_month->currentData().toInt();
    const ReviewService service(Tdm1::current().ADOConnection1(), ReviewSession::fromAppContext());
    // A refused month keeps the dialog open after the message.
    if (const Status valid = service.checkMonth(year, month); !valid) {
        ShowInfo(valid.message());
        return;
    }
    // The callback runs before the dialog ends, while this object is still alive.
    m_showList(year, month, m_onlyUnreviewed->isChecked());
    if (isModal())
        accept();
    else
        close(); // the open-once window is freed
}
