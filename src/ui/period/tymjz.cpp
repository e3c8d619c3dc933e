#include "ui/period/tymjz.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/period/closing.h"
#include "ui/app/syspublicui.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void PublishCurrentPeriod(const BooksMonth &period)
{
    AppContext.CurYear = quint16(period.year);
    AppContext.CurMonth = quint16(period.month);
    AppContext.CurPeriod = period.number();
    RefreshStatusBar();
}

Tymjz::Tymjz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ymjz"));
    setWindowTitle(QStringLiteral("月末结帐"));
    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("memo"));
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("\n\n     结帐后不能再输入新的凭证，因此在结帐前,应将本期\n\n"
                                      "  编制的凭证全部登记入帐，同时各种成本费用帐户，也应\n\n"
                                      "  当在结帐前进行结转，并登记入帐。"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &Tymjz::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    resize(460, 260);
    ok->setFocus();
}

void Tymjz::confirm()
{
    const Closing closing(Tdm1::current().ADOConnection1(), ClosingSession::fromAppContext());
    ClosingResult result = closing.close();
    if (result.kind == ClosingResult::AskUncarried) {
        if (!ConfirmNoDefault(result.message)) {
            reject();
            return;
        }
        result = closing.close(true);
    }
    ShowInfo(result.message);
    if (result.moved() || result.kind == ClosingResult::PeriodChanged)
        PublishCurrentPeriod(result.current);
    if (result.moved())
        accept();
    else if (result.closeWindow)
        reject();
}
