/*
 * The dialog that unposts the current month's posted vouchers. confirm runs Posting::unpost for
 * the session from AppContext and shows its message under an error or info caption. The result
 * kind decides the dialog's ending: Done accepts, NoBalanceRows keeps it open, any other kind
 * rejects.
 */
#include "ui/period/tfjz.h"

#include "core/context/tdm1.h"
#include "core/period/posting.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tfjz::Tfjz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fjz"));
    setWindowTitle(QStringLiteral("恢复登帐"));
    auto *text = new QLabel(QStringLiteral("将本月已记帐凭证恢复到记帐前状态"), this);
    auto *after = new QLabel(QStringLiteral("确认后"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &Tfjz::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(after);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The size is fixed at the layout's hint, at least 320 by 130.
    setFixedSize(sizeHint().expandedTo(QSize(320, 130)));
}

void Tfjz::confirm()
{
    const PostingResult result =
        Posting(Tdm1::current().ADOConnection1(), PostingSession::fromAppContext()).unpost();
    // The message is shown for every outcome, before the dialog decides how to close.
    ShowMessage(result.isError() ? PostingMessages::ErrorCaption : PostingMessages::InfoCaption,
                result.message);
    // Without balance rows the operator may open the books and try again.
    if (result.kind == PostingResult::NoBalanceRows)
        return;
    if (result.kind == PostingResult::Done)
        accept();
    else
        reject();
}
