/*
 * A small window that asks for the depreciation voucher lines of AppContext's current year and
 * month and hands them to the voucher entry form.
 */
#include "ui/assets/tgdzc_zzpz.h"

#include "core/assets/depreciationrun.h"
#include "core/context/appcontext.h"
#include "ui/assets/assetgrid.h"
#include "ui/voucher/tzw_kjpz.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tgdzc_zzpz::Tgdzc_zzpz(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gdzc_zzpz"));
    setWindowTitle(QStringLiteral("制作折旧凭证"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &Tgdzc_zzpz::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("自动生成折旧凭证"), this));
    layout->addWidget(new QLabel(QStringLiteral("注意：请先进行本月折旧。"), this));
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(320, 130)));
}

void Tgdzc_zzpz::confirm()
{
    const QList<GeneratedLine> lines =
        DepreciationVoucher::propose(AssetGrid::set(), AppContext.CurYear, AppContext.CurMonth);
    // Hidden before the voucher form opens modally, and closed afterwards whether or not any lines
    // came back.
    hide();
    // An empty proposal opens no form and gives no message; the window simply closes.
    if (!lines.isEmpty()) {
        AppContext.FormMode = 1;
        // Parented to this window's parent, since this window closes right after the form returns.
        Tzw_kjpz form(parentWidget());
        form.prefill(lines);
        form.exec();
    }
    close();
}
