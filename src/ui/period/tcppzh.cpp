#include "ui/period/tcppzh.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/period/renumbering.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tcppzh::Tcppzh(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("cppzh"));
    setWindowTitle(QStringLiteral("重排凭证号"));
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("\n\n        凭证号重排只对当月凭证处理，如发现\n\n"
                                      "   凭证断号，自动将断点后凭证的凭证号向前顺延。"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tcppzh::confirm);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    resize(420, 220);
}

void Tcppzh::confirm()
{
    const Renumbering renumbering(Tdm1::current().ADOConnection1(), AppContext.CurYear,
                                  AppContext.CurMonth);
    const std::optional<int> gap = renumbering.firstGap();
    if (!gap) {
        ShowInfo(RenumberMessages::NoGap);
    } else if (ConfirmYesDefault(Renumbering::question(*gap))) {
        const Result<int> moved = renumbering.renumber();
        ShowInfo(moved ? RenumberMessages::Done : moved.message());
    }
    accept();
}
