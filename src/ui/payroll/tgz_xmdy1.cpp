/*
 * Edits one wage item, either adding a new one or changing the one named at construction.
 * m_oldName tells which: while it is null, the next save adds. After a successful save it holds
 * the saved name, so later saves change that item. modified compares the form with the stored
 * item, so an unchanged form closes without writing. The formula comes only from the formula
 * editor, passed back through AppContext.
 */
#include "ui/payroll/tgz_xmdy1.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/payroll/payrollitems.h"
#include "ui/payroll/tgz_xmdy2.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace Items = PayrollItems;

Tgz_xmdy1::Tgz_xmdy1(const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_oldName(name)
{
    setObjectName(QStringLiteral("gz_xmdy1"));
    setWindowTitle(QStringLiteral("项目编辑"));
    m_kind = new QComboBox(this);
    m_kind->addItems({Items::Addition, Items::Deduction});
    m_name = new QLineEdit(this);
    m_inUse = new QCheckBox(QStringLiteral("正在使用"), this);
    m_formula = new QLineEdit(this);
    // The formula cannot be typed here. Only 编辑公式 changes it.
    m_formula->setReadOnly(true);
    auto *editFormula = new QPushButton(QStringLiteral("编辑公式"), this);
    auto *saveAndAdd = new QPushButton(QStringLiteral("保存并增加"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *button : {editFormula, saveAndAdd, ok, cancel})
        button->setAutoDefault(false);
    connect(editFormula, &QPushButton::clicked, this, &Tgz_xmdy1::editFormula);
    connect(saveAndAdd, &QPushButton::clicked, this, &Tgz_xmdy1::saveAndAdd);
    connect(ok, &QPushButton::clicked, this, &Tgz_xmdy1::accept);
    connect(cancel, &QPushButton::clicked, this, &Tgz_xmdy1::reject);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("增减类别："), m_kind);
    form->addRow(QStringLiteral("项目名称："), m_name);
    form->addRow(QString(), m_inUse);
    auto *formulaRow = new QHBoxLayout;
    formulaRow->addWidget(m_formula, 1);
    formulaRow->addWidget(editFormula);
    form->addRow(QStringLiteral("公式："), formulaRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveAndAdd);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    resize(460, sizeHint().height());

    const QSqlDatabase db = Tdm1::current().ADOConnection1();
    if (m_oldName.isNull()) {
        startNew();
        return;
    }
    AppContext.FormMode = 2;
    const std::optional<Items::Item> item = Items::find(db, m_oldName);
    // A name that matches no item leaves the form blank, still in edit mode.
    if (!item)
        return;
    // A kind text that is not one of the two choices leaves the box with no selection.
    m_kind->setCurrentIndex(m_kind->findText(item->zjbz));
    m_name->setText(item->xmmc);
    m_inUse->setChecked(item->inUse);
    m_formula->setText(item->exp);
    // The formula as loaded is kept so that modified can tell whether it changed.
    m_loadedFormula = item->exp;
    // A reserved item, or one named in a formula, keeps its kind, name and in-use flag fixed. Only
    // its formula can change.
    const bool fixed = item->reserved() || Items::usedInFormula(db, item->xmmc);
    for (QWidget *field : {static_cast<QWidget *>(m_kind), static_cast<QWidget *>(m_name),
                           static_cast<QWidget *>(m_inUse)})
        field->setEnabled(!fixed);
}

void Tgz_xmdy1::startNew()
{
    AppContext.FormMode = 1;
    m_oldName = QString();
    // Index -1 leaves the kind unchosen, and a new item starts out in use.
    m_kind->setCurrentIndex(-1);
    m_name->clear();
    m_inUse->setChecked(true);
    m_formula->clear();
    m_loadedFormula.clear();
    for (QWidget *field : {static_cast<QWidget *>(m_kind), static_cast<QWidget *>(m_name),
                           static_cast<QWidget *>(m_inUse)})
        field->setEnabled(true);
    m_name->setFocus();
}

bool Tgz_xmdy1::modified() const
{
    // Adding always counts as modified, and so does an item that has gone from the table.
    if (m_oldName.isNull())
        return true;
    const std::optional<Items::Item> item =
        Items::find(Tdm1::current().ADOConnection1(), m_oldName);
    return !item || item->xmmc != m_name->text() || item->zjbz != m_kind->currentText()
           || item->inUse != m_inUse->isChecked() || m_formula->text() != m_loadedFormula;
}

void Tgz_xmdy1::editFormula()
{
    // The formula editor reads its starting text from PickedCode and reports through DialogValue.
    // Only the value 1, set by its 确定, brings new text back.
    AppContext.PickedCode = m_formula->text();
    AppContext.DialogValue = 0;
    Tgz_xmdy2 editor(this);
    editor.exec();
    if (AppContext.DialogValue == 1)
        m_formula->setText(AppContext.PickedCode);
}

bool Tgz_xmdy1::save()
{
    const Items::Edit edit{m_name->text(), m_kind->currentText(), m_inUse->isChecked(),
                           m_formula->text()};
    try {
        const QSqlDatabase db = Tdm1::current().ADOConnection1();
        const Result<Items::Item> saved =
            m_oldName.isNull() ? Items::add(db, edit) : Items::save(db, m_oldName, edit);
        // A refusal is shown, focus returns to the name and the dialog stays open.
        if (!saved) {
            ShowInfo(saved.message());
            m_name->setFocus();
            return false;
        }
        m_oldName = saved->xmmc;
        m_loadedFormula = saved->exp;
        return true;
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return false;
    }
}

void Tgz_xmdy1::saveAndAdd()
{
    // An unchanged form starts a new item without saving. A refused save keeps the current item.
    if ((!modified() || save()))
        startNew();
}

void Tgz_xmdy1::accept()
{
    // Closes without writing when nothing changed, and stays open when the save is refused.
    if (!modified() || save())
        QDialog::accept();
}
