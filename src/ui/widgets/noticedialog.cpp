/*
 * Builds the body of a notice dialog: a read-only text box above a right-aligned row holding 确定
 * and 取消, installed as the dialog's layout.
 */
#include "ui/widgets/noticedialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *placeNotice(QDialog *dialog, const QString &boxName, const QString &text)
{
    auto *box = new QPlainTextEdit(dialog);
    box->setObjectName(boxName);
    box->setReadOnly(true);
    box->setPlainText(text);
    auto *ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Only 取消 is connected here. 确定 is returned unconnected, so clicking it or pressing Enter does
    // nothing until the caller connects it.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(box);
    layout->addLayout(buttons);
    return ok;
}
