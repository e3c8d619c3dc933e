/*
 * The editor for one cash-flow code. A code is a read-only parent prefix plus an editable last
 * segment, with a name and a direction. start(mode, code) loads the fields: mode 2 adds a child
 * under the code, mode 3 edits the code, and other modes add a sibling under the code's parent.
 * save writes through Codes::save and then restarts in mode 3 on the saved code. confirm,
 * saveAndAdd and the 上一个 and 下一个 steps all build on it.
 */
#include "ui/cashflow/txjllzd1.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/textfields.h"
#include "ui/masterdata/dictionarylist.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Codes = CashFlowCodes;

Txjllzd1::Txjllzd1(const QSqlDatabase &db, const QString &currentCode, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("xjllzd1"));
    setWindowTitle(QStringLiteral("代码修改"));

    m_prefixBox = new QLineEdit(this);
    m_prefixBox->setObjectName(QStringLiteral("Edit1"));
    m_prefixBox->setReadOnly(true);
    m_prefixBox->setFixedWidth(80);
    m_dash = new QLabel(QStringLiteral("---"), this);
    m_segment = new QLineEdit(this);
    m_segment->setObjectName(QStringLiteral("Edit2"));
    // Only the last segment is typed; its length is capped at the code's segment length.
    m_segment->setMaxLength(Codes::SegmentLength);
    m_segment->setFixedWidth(48);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    // The name is capped at the width of the mc field of xjll_code.
    m_name->setMaxLength(TextFields::width(QStringLiteral("xjll_code"), QStringLiteral("mc")));
    m_name->setMinimumWidth(320);
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("DBComboBox1"));
    m_direction->addItems({Codes::Inflow, Codes::Outflow});

    auto *codeRow = new QHBoxLayout;
    codeRow->setSpacing(4);
    codeRow->addWidget(m_prefixBox);
    codeRow->addWidget(m_dash);
    codeRow->addWidget(m_segment);
    codeRow->addStretch();
    auto *directionRow = new QHBoxLayout;
    directionRow->addWidget(m_direction);
    directionRow->addStretch();
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(12);
    form->addWidget(new QLabel(QStringLiteral("项目代码："), this), 0, 0, Qt::AlignRight);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("项目名称："), this), 1, 0, Qt::AlignRight);
    form->addWidget(m_name, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("余额方向："), this), 2, 0, Qt::AlignRight);
    form->addLayout(directionRow, 2, 1);

    m_saveAndAdd = DictionaryFlow::pictureButton(this, QStyle::SP_FileDialogNewFolder,
                                                 QStringLiteral("保存并增加同级"));
    m_previous =
        DictionaryFlow::pictureButton(this, QStyle::SP_ArrowBack, QStringLiteral("上一个"));
    m_next = DictionaryFlow::pictureButton(this, QStyle::SP_ArrowForward, QStringLiteral("下一个"));
    m_ok = new QPushButton(QStringLiteral("确认"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(m_saveAndAdd, &QToolButton::clicked, this, &Txjllzd1::saveAndAdd);
    connect(m_previous, &QToolButton::clicked, this, &Txjllzd1::previous);
    connect(m_next, &QToolButton::clicked, this, &Txjllzd1::next);
    connect(m_ok, &QPushButton::clicked, this, &Txjllzd1::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveAndAdd);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(18);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    // The mode comes from AppContext.FormMode, which the caller sets before building the editor.
    start(AppContext.FormMode, currentCode);
}

void Txjllzd1::start(int mode, const QString &code)
{
    m_mode = mode;
    m_code = code;
    // A new child hangs under the given code itself. A new sibling or an edited code keeps the
    // code's parent as its prefix.
    m_prefix = mode == 2 ? code : Codes::parentCode(code);
    m_loadedSegment.clear();
    m_loadedName.clear();
    m_loadedDirection = Codes::Inflow; // a new item starts as an inflow
    bool segmentFree = true;
    if (mode == 3) {
        // When editing, the segment is the last SegmentLength characters of the code.
        m_loadedSegment = code.right(Codes::SegmentLength);
        try {
            if (const std::optional<Codes::Item> item = Codes::find(m_db, code)) {
                m_loadedName = item->mc;
                m_loadedDirection = item->fx;
            }
            // When the code may not change, the segment box is disabled and focus goes to the name
            // instead.
            segmentFree = Codes::codeChangeable(m_db, code);
        } catch (const DbError &error) {
            // On a database error, the empty or partly loaded fields are shown, and the segment
            // stays editable.
            ShowInfo(error.message());
        }
    }
    m_prefixBox->setText(m_prefix);
    // A top-level item has an empty prefix, so the prefix box and the dash are hidden.
    m_prefixBox->setVisible(!m_prefix.isEmpty());
    m_dash->setVisible(!m_prefix.isEmpty());
    m_segment->setText(m_loadedSegment);
    m_segment->setEnabled(segmentFree);
    m_name->setText(m_loadedName);
    m_direction->setCurrentText(m_loadedDirection);
    if (segmentFree)
        m_segment->setFocus();
    else
        m_name->setFocus();
}

bool Txjllzd1::changed() const
{
    // A new item always counts as changed, so moving away from it asks whether to save.
    if (m_mode != 3)
        return true; // a new item is a pending change until it is written or discarded
    // The segment is compared trimmed; the name and direction are compared exactly.
    return m_segment->text().trimmed() != m_loadedSegment || m_name->text() != m_loadedName
           || m_direction->currentText() != m_loadedDirection;
}

bool Txjllzd1::save()
{
    // An unchanged edit counts as saved without a write, so confirm just closes.
    if (m_mode == 3 && !changed())
        return true;
    // The preset refusal gives saved a value before the try assigns it.
    Result<QString> saved = Refusal{};
    try {
        saved = Codes::save(m_db, m_prefix, m_segment->text(), m_name->text(),
                            m_direction->currentText(), m_mode == 3 ? m_code : QString());
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return false;
    }
    if (!saved) {
        ShowWarning(saved.message());
        // Focus goes to the name when the message mentions 名称 or when the segment is locked.
        // Otherwise it goes to the segment.
        const bool aboutName = saved.message().contains(QStringLiteral("名称"));
        (aboutName || !m_segment->isEnabled() ? m_name : m_segment)->setFocus();
        return false;
    }
    m_saved = saved.value();
    // A restart as an edit of the saved code, so later change checks compare against what was just
    // written, and m_code becomes the saved code.
    start(3, m_saved);
    return true;
}

void Txjllzd1::confirm()
{
    if (save())
        accept();
}

void Txjllzd1::saveAndAdd()
{
    // After save, m_code is the saved code. Mode 1 takes its parent as the prefix, giving an empty
    // sibling of the item just saved.
    if (save())
        start(1, m_code);
}

void Txjllzd1::next()
{
    move(1);
}

void Txjllzd1::previous()
{
    move(-1);
}

void Txjllzd1::move(int step)
{
    // OK saves (and stays when saving fails), Cancel drops the change; then the next item.
    if (changed() && ConfirmOkCancel(Codes::Messages::AskSaveChanges, QStringLiteral("提示"))
        && !save())
        return;
    QStringList codes;
    // The codes are listed again on each step, so items saved meanwhile are included.
    try {
        for (const Codes::Item &item : Codes::list(m_db))
            codes << item.bm;
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    // With no codes at all, the editor stays where it is.
    if (!codes.isEmpty())
        start(3, DictionaryFlow::stepFrom(codes, m_code, step));
}
