/*
 * Routes every user message, question and prompt through one switch. While a ScriptedMessages
 * object is active, the file-level script pointer is set, and each function records its kind,
 * caption and text there and takes its answer from the queued script. Otherwise it shows a modal
 * Qt box or dialog over the active window. The ScriptedMessages constructor sets that pointer, so
 * the object constructed last is the one in use. Captions come from the caller, from the fixed
 * confirmation caption, or from the title stored by SetApplicationTitle.
 */
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

ScriptedMessages *script = nullptr;

const QString ConfirmCaption = QStringLiteral("操作确认");

QString applicationTitle;

// Shared by ConfirmNoDefault and ConfirmYesDefault, which differ only in the recorded kind and the
// default button.
bool ask(const QString &kind, const QString &text, QMessageBox::StandardButton defaultButton)
{
    if (script) {
        script->record(kind, ConfirmCaption, text);
        return script->nextAnswer();
    }
    QMessageBox box(QMessageBox::Question, ConfirmCaption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void SetApplicationTitle(const QString &title)
{
    applicationTitle = title;
}

QString ApplicationTitle()
{
    return applicationTitle;
}

void ShowMessage(const QString &caption, const QString &text)
{
    if (script) {
        script->record(QStringLiteral("message"), caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void ShowInfo(const QString &text)
{
    // The caption is the title as it stands at the time of the call.
    const QString caption = applicationTitle;
    if (script) {
        script->record(QStringLiteral("info"), caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool ConfirmNoDefault(const QString &text)
{
    return ask(QStringLiteral("confirmNo"), text, QMessageBox::No);
}

bool ConfirmYesDefault(const QString &text)
{
    return ask(QStringLiteral("confirmYes"), text, QMessageBox::Yes);
}

Answer ConfirmYesNoCancel(const QString &text)
{
    if (script) {
        script->record(QStringLiteral("confirmYesCancel"), ConfirmCaption, text);
        return script->nextChoice();
    }
    QMessageBox box(QMessageBox::Question, ConfirmCaption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Cancel and closing the box both land in the default branch, since Cancel is also the escape
    // button.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

bool ConfirmWarning(const QString &text, const QString &caption)
{
    if (script) {
        // This is recorded under the same kind as ShowWarning; unlike ShowWarning, it takes a
        // queued answer.
        script->record(QStringLiteral("warning"), caption, text);
        return script->nextAnswer();
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void ShowWarning(const QString &text)
{
    const QString caption = applicationTitle;
    if (script) {
        script->record(QStringLiteral("warning"), caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool ConfirmOkCancel(const QString &text, const QString &caption)
{
    if (script) {
        script->record(QStringLiteral("okCancel"), caption, text);
        return script->nextAnswer();
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

void ShowNoRight()
{
    // This goes through ShowInfo, so a script records it as "info" with the application title as
    // caption.
    ShowInfo(QStringLiteral("您没有使用授权！若需要请与管理员协商"));
}

void ShowConnectionFailed(const QString &reason)
{
    const QString failed = QStringLiteral("数据库连接失败！    ");
    // A reason that does not yet carry the prefix gets the prefix and a line break: "timeout"
    // becomes the prefix, a newline, then "timeout".
    ShowInfo(reason.startsWith(failed) ? reason : failed + u'\n' + reason);
}

QString ChooseSaveFile(const QString &caption, const QString &proposal, const QString &filter)
{
    if (script) {
        // The text field records the proposal here; for ChooseOpenFile it records the folder.
        script->record(QStringLiteral("saveFile"), caption, proposal);
        return script->nextText();
    }
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposal, filter);
}

QString ChooseOpenFile(const QString &caption, const QString &folder, const QString &filter)
{
    if (script) {
        script->record(QStringLiteral("openFile"), caption, folder);
        return script->nextText();
    }
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString AskText(const QString &caption, const QString &label, const QString &proposal)
{
    if (script) {
        script->record(QStringLiteral("text"), caption, label);
        return script->nextText();
    }
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, label,
                                               QLineEdit::Normal, proposal, &ok);
    // Cancel returns an empty text even if something was typed, so callers cannot tell it from an
    // empty answer.
    return ok ? text : QString();
}

ScriptedMessages::ScriptedMessages()
{
    script = this;
}

ScriptedMessages::~ScriptedMessages()
{
    // Clearing only while still active keeps an older object's destruction from unregistering a
    // newer one; an older object is not reinstated when the newer one goes.
    if (script == this)
        script = nullptr;
}

ScriptedMessages *ScriptedMessages::active()
{
    return script;
}

void ScriptedMessages::answer(bool yes)
{
    m_answers.append(yes ? Answer::Yes : Answer::No);
}

void ScriptedMessages::cancel()
{
    m_answers.append(Answer::Cancel);
}

void ScriptedMessages::answerText(const QString &text)
{
    m_texts.append(text);
}

QString ScriptedMessages::nextText()
{
    if (m_texts.isEmpty()) {
        // An unscripted prompt is counted and answered with empty text, as a cancelled dialog
        // would be.
        ++m_unanswered;
        return QString();
    }
    return m_texts.takeFirst();
}

QStringList ScriptedMessages::texts() const
{
    QStringList texts;
    for (const Message &message : m_messages)
        texts << message.text;
    return texts;
}

void ScriptedMessages::record(const QString &kind, const QString &caption, const QString &text)
{
    m_messages.append({kind, caption, text});
}

bool ScriptedMessages::nextAnswer()
{
    // Only a queued Yes gives true: Cancel reads as No, and for ConfirmOkCancel a Yes stands for
    // OK.
    return nextChoice() == Answer::Yes;
}

Answer ScriptedMessages::nextChoice()
{
    if (m_answers.isEmpty()) {
        // An unscripted question is counted and answered No.
        ++m_unanswered;
        return Answer::No;
    }
    return m_answers.takeFirst();
}
