#include "ui/period/tfymjz.h"

#include "core/context/tdm1.h"
#include "core/period/closing.h"
#include "ui/period/tymjz.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfymjz::Tfymjz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fymjz"));
    setWindowTitle(QStringLiteral("反结帐"));
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("memo"));
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("\n\n     反结帐是将会计期间恢复到结帐前状态，恢复之前\n\n"
                                      "  如有已登帐凭证，请使用反登帐恢复凭证登帐前状态。"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &Tfymjz::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    resize(460, 220);
    ok->setFocus();
}

void Tfymjz::confirm()
{
    const ClosingResult result =
        Closing(Tdm1::current().ADOConnection1(), ClosingSession::fromAppContext()).reopen();
    ShowInfo(result.message);
    if (result.moved() || result.kind == ClosingResult::PeriodChanged)
        PublishCurrentPeriod(result.current);
    if (result.moved())
        accept();
    else
        reject();
}
