/*
 * Edits one project's code and name in a modal dialog. The constructor reads FormMode once: in
 * mode 2 it loads the name by scanning Projects::list and locks the code when Projects::isUsed
 * reports the project in use; otherwise the fields start empty. Confirming hands both fields to
 * Projects::save, with the original code in mode 2. The dialog closes only on a successful save
 * and keeps the returned code for savedCode.
 */
#include "ui/masterdata/txmzd1.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/masterdata/projects.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/dictionarylist.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

Txmzd1::Txmzd1(const QSqlDatabase &db, const QString &code, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_mode(AppContext.FormMode)
{
    setObjectName(QStringLiteral("xmzd1"));
    setWindowTitle(QStringLiteral("项目编辑"));

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("DBEdit1"));
    m_code->setMaxLength(Projects::CodeMaxLength);
    m_code->setFixedWidth(60);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit2"));
    m_name->setMaxLength(Projects::NameMaxLength);
    m_name->setMinimumWidth(240);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("编    码："), m_code);
    form->addRow(QStringLiteral("项目名称："), m_name);

    const DictionaryFlow::EditorButtons buttons = DictionaryFlow::placeEditor(this, form);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &Txmzd1::confirm);
    setFixedSize(sizeHint());

    // Mode 2 is editing an existing project; m_oldCode is what save receives as the original code.
    if (m_mode == 2) {
        m_oldCode = code;
        m_code->setText(code);
        try {
            // The whole list is scanned; no match leaves the name empty.
            for (const Projects::Project &project : Projects::list(m_db)) {
                if (project.xmbm == code)
                    m_name->setText(project.xmmc);
            }
            // Voucher lines and openings name the project by its code.
            m_code->setReadOnly(Projects::isUsed(m_db, code));
        } catch (const DbError &error) {
            // A database failure is reported, and the dialog still opens with whatever was loaded.
            ShowInfo(error.message());
        }
    }
    (m_code->isReadOnly() ? m_name : m_code)->setFocus();
}

void Txmzd1::confirm()
{
    try {
        const Result<QString> saved = Projects::save(m_db, m_code->text(), m_name->text(),
                                                     m_mode == 2 ? m_oldCode : QString());
        // A refused save keeps the dialog open with focus on the code so it can be corrected.
        if (!saved) {
            ShowMessage(QStringLiteral("提示"), saved.message());
            m_code->setFocus();
            return;
        }
        // savedCode returns this value once the dialog is accepted.
        m_saved = saved.value();
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    accept();
}
