/*
 * Offers the profit-and-loss carry-forward of the current period. On 确定, CarryForward proposes the
 * voucher lines for AppContext's current year and month. A good proposal is prefilled into the
 * voucher entry screen, opened modally in mode 1 while this window is hidden, and the window
 * closes once that screen returns. A refused proposal only shows its message first.
 */
#include "ui/period/tjzsy.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/period/carryforward.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tjzsy::Tjzsy(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("jzsy"));
    setWindowTitle(CarryForwardMessages::Title);
    auto *text = new QLabel(QStringLiteral("自动生成一张结转凭证，将损益结转本年度利润。"), this);
    auto *after = new QLabel(QStringLiteral("确认后"), this);
    auto *condition = new QLabel(QStringLiteral("前提条件：需要事先将本月全部凭证登帐"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &Tjzsy::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(after);
    layout->addWidget(condition);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The window is fixed at its hinted size, but never smaller than 360 by 150.
    setFixedSize(sizeHint().expandedTo(QSize(360, 150)));
}

void Tjzsy::confirm()
{
    const CarryForwardProposal proposal = CarryForward::propose(
        Tdm1::current().ADOConnection1(), AppContext.CurYear, AppContext.CurMonth);
    if (!proposal.ok()) {
        ShowInfo(proposal.message);
        // Only these two refusals keep the window open after the message, so 确定 can be pressed
        // again; every other refusal closes it.
        if (proposal.kind != CarryForwardProposal::NotAllPosted
            && proposal.kind != CarryForwardProposal::AlreadyCarried)
            close();
        return;
    }
    // The voucher screen is modal over the main window; this window has done its part.
    hide();
    // FormMode lives in the shared AppContext, so it is set before the voucher screen is created
    // and prefilled.
    AppContext.FormMode = 1;
    {
        Tzw_kjpz form(parentWidget());
        form.prefill(proposal.lines);
        form.exec();
    }
    close();
}
