#include "dialogguard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

UnansweredDialogGuard::UnansweredDialogGuard(int intervalMs)
{
    connect(&m_timer, &QTimer::timeout, this, &UnansweredDialogGuard::look);
    m_timer.start(intervalMs);
}

void UnansweredDialogGuard::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal != m_seen) {
        m_seen = modal;
        return;
    }
    m_seen = nullptr;
    ADD_FAILURE() << "a modal " << modal->metaObject()->className() << " \""
                  << modal->windowTitle().toStdString() << "\" stayed open unanswered";
    // reject() ends the dialog's own event loop as a click on 取消 would; a window that
    // refuses to close is hidden, which ends it as well.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
    if (modal->isVisible())
        modal->hide();
}
