/*
 * Edits one department. Its code is shown as a read-only parent code, a dash and an editable
 * segment, with the name below. start sets the mode and fills the fields. save writes through
 * Departments::save and, when that succeeds, reopens the written department in mode 3. The picture
 * buttons save, or settle unsaved changes, before starting a sibling or stepping to another
 * department. start resets m_mode, m_code and m_parentCode, and save and move read them.
 */
#include "ui/masterdata/tbmzdnew1.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/masterdata/departments.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/dictionarylist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

Tbmzdnew1::Tbmzdnew1(const QSqlDatabase &db, const QString &currentCode, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("bmzdnew1"));
    setWindowTitle(QStringLiteral("部门修改"));

    m_parentBox = new QLineEdit(this);
    m_parentBox->setObjectName(QStringLiteral("Edit1"));
    m_parentBox->setReadOnly(true);
    m_parentBox->setFixedWidth(80);
    m_dash = new QLabel(QStringLiteral("---"), this);
    m_segment = new QLineEdit(this);
    m_segment->setObjectName(QStringLiteral("Edit2"));
    m_segment->setMaxLength(Departments::SegmentLength);
    m_segment->setFixedWidth(48);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setMaxLength(Departments::NameMaxLength);
    m_name->setMinimumWidth(240);

    auto *codeRow = new QHBoxLayout;
    codeRow->setSpacing(4);
    codeRow->addWidget(m_parentBox);
    codeRow->addWidget(m_dash);
    codeRow->addWidget(m_segment);
    codeRow->addStretch();
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(12);
    form->addWidget(new QLabel(QStringLiteral("部门编码："), this), 0, 0, Qt::AlignRight);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("部门名称："), this), 1, 0, Qt::AlignRight);
    form->addWidget(m_name, 1, 1);

    m_saveAndAdd = DictionaryFlow::pictureButton(this, QStyle::SP_FileDialogNewFolder,
                                                 QStringLiteral("保存并增加同级"));
    m_previous =
        DictionaryFlow::pictureButton(this, QStyle::SP_ArrowBack, QStringLiteral("上一个"));
    m_next = DictionaryFlow::pictureButton(this, QStyle::SP_ArrowForward, QStringLiteral("下一个"));
    m_ok = new QPushButton(QStringLiteral("确认"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_saveAndAdd, &QToolButton::clicked, this, &Tbmzdnew1::saveAndAdd);
    connect(m_previous, &QToolButton::clicked, this, &Tbmzdnew1::previous);
    connect(m_next, &QToolButton::clicked, this, &Tbmzdnew1::next);
    connect(m_ok, &QPushButton::clicked, this, &Tbmzdnew1::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveAndAdd);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(18);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The size is fixed before start hides the parent box and dash, so the window keeps room for
    // them even for a top-level department.
    setFixedSize(sizeHint());

    // The mode comes from the global AppContext.FormMode, so a caller sets it before constructing
    // the editor.
    start(AppContext.FormMode, currentCode);
}

void Tbmzdnew1::start(int mode, const QString &code)
{
    m_mode = mode;
    m_code = code;
    // In mode 2 the given code itself is the parent. In modes 1 and 3 the parent is the code's own
    // parent, so a new sibling in mode 1 and the entry edited in mode 3 share the same prefix.
    m_parentCode = mode == 2 ? code : Departments::parentCode(code);
    m_loadedSegment.clear();
    m_loadedName.clear();
    bool segmentFree = true;
    // Only mode 3 loads anything; in modes 1 and 2 the segment and the name start empty and the
    // segment stays editable.
    if (mode == 3) {
        // The last SegmentLength characters of the code are the department's own segment.
        m_loadedSegment = code.right(Departments::SegmentLength);
        try {
            m_loadedName =
                Sql::scalar(m_db, QStringLiteral("select bmmc from bmbm where bmbm = ?"), {code})
                    .toString();
            segmentFree = Departments::codeChangeable(m_db, code);
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    }
    m_parentBox->setText(m_parentCode);
    // A top-level department has an empty parent code; the parent box and the dash are then
    // hidden.
    m_parentBox->setVisible(!m_parentCode.isEmpty());
    m_dash->setVisible(!m_parentCode.isEmpty());
    m_segment->setText(m_loadedSegment);
    m_segment->setEnabled(segmentFree);
    m_name->setText(m_loadedName);
    // Focus goes to the first field the user may change.
    if (segmentFree)
        m_segment->setFocus();
    else
        m_name->setFocus();
}

bool Tbmzdnew1::changed() const
{
    // For a new entry, any typed text counts as a change. In mode 3 the segment is compared
    // trimmed but the name exactly, so a name that differs only in spaces counts as changed.
    if (m_mode != 3)
        return !m_segment->text().isEmpty() || !m_name->text().isEmpty();
    return m_segment->text().trimmed() != m_loadedSegment || m_name->text() != m_loadedName;
}

bool Tbmzdnew1::save()
{
    // An unchanged edit counts as saved and is not sent. A new entry is always sent, even when
    // empty, so Departments::save decides what to refuse.
    if (m_mode == 3 && !changed())
        return true;
    // Starts as a refusal so that the variable has a value before the try; it is replaced when
    // Departments::save returns.
    Result<QString> saved = Refusal{};
    try {
        saved = Departments::save(m_db, m_parentCode, m_segment->text(), m_name->text(),
                                  m_mode == 3 ? m_code : QString());
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return false;
    }
    if (!saved) {
        ShowWarning(saved.message());
        // Focus goes to the name when the refusal mentions 名称 or when the segment is locked, and
        // to the segment otherwise.
        const bool aboutName = saved.message().contains(QStringLiteral("名称"));
        (aboutName || !m_segment->isEnabled() ? m_name : m_segment)->setFocus();
        return false;
    }
    // Reopening the written entry in mode 3 makes the loaded values equal the fields, so changed()
    // is false until the user types again.
    m_saved = saved.value();
    start(3, m_saved);
    return true;
}

void Tbmzdnew1::confirm()
{
    if (save())
        accept();
}

void Tbmzdnew1::saveAndAdd()
{
    // The save has just set m_code to the saved code through start(3, m_saved), so mode 1 starts a
    // sibling of the entry just written.
    if (save())
        start(1, m_code);
}

void Tbmzdnew1::next()
{
    move(1);
}

void Tbmzdnew1::previous()
{
    move(-1);
}

void Tbmzdnew1::move(int step)
{
    // Unsaved changes are settled first; when the user wanted them saved and saving failed, the
    // editor stays on the entry.
    if (!DictionaryFlow::settleChanges(changed(), [this] { return save(); }))
        return;
    // The codes are read again on every step, in the order Departments::list gives them.
    QStringList codes;
    try {
        for (const Departments::Department &department : Departments::list(m_db))
            codes << department.bmbm;
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    // Whatever the mode, the step lands in mode 3 on an existing department. When the list is
    // empty the editor stays as it is.
    if (!codes.isEmpty())
        start(3, DictionaryFlow::stepFrom(codes, m_code, step));
}
