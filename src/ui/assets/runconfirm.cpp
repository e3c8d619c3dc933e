/*
 * Lays out the confirmation dialog shared by the depreciation run and its reversal. It also runs
 * their work so the dialog closes with one message, whether the work succeeds or fails.
 */
#include "ui/assets/runconfirm.h"

#include "core/db/dberror.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/widgets/messages.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

void placeRunDialog(QDialog *dialog, const QString &objectName, const QString &title,
                    const QStringList &text, const std::function<void()> &run)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto *label = new QLabel(text.join(u'\n'), dialog);
    label->setWordWrap(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addSpacing(12);
    layout->addLayout(okCancelButtons(dialog, run));
}

void runAndClose(QDialog *dialog, const std::function<QString()> &work, const QString &failed)
{
    QString message;
    try {
        message = work();
    } catch (const DbError &) {
        message = failed;
    }
    ShowInfo(message);
    dialog->accept();
}
