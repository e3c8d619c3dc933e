/*
 * The dialog for one employee: it lays out labelled fields two to a row, fills them from an
 * Employee with display and turns them back into an Employee with edited for Employees::save.
 * m_oldCode tells save which record is meant; a null code means a new one, and after each
 * successful save it holds the saved code. AppContext.FormMode is set to 1 or 2 when the dialog
 * opens and back to 1 when 增加 starts another employee. The text fields are kept in m_texts under
 * their column names, which is how field finds them.
 */
#include "ui/payroll/tgz_ygzd1.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/departments.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QSqlDatabase books()
{
    return Tdm1::current().ADOConnection1();
}

// An empty date shows as a blank at the lowest date.
const QDate NoDate(1900, 1, 1);

QDateEdit *dateEdit(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // QDateEdit shows the special value text when the date equals its minimum, so NoDate appears
    // as a blank.
    edit->setMinimumDate(NoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setCalendarPopup(true);
    edit->setDate(NoDate);
    return edit;
}

QDate dateOf(const QDateEdit *edit)
{
    // The blank is mapped back to a null QDate, so an empty date is saved as null rather than
    // 1900-01-01.
    return edit->date() == NoDate ? QDate() : edit->date();
}

} // namespace

Tgz_ygzd1::Tgz_ygzd1(const QString &code, QWidget *parent)
    : QDialog(parent)
    , m_oldCode(code)
{
    setObjectName(QStringLiteral("gz_ygzd1"));
    setWindowTitle(QStringLiteral("员工信息"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto *grid = new QGridLayout(this);
    int row = 0;
    int column = 0;
    // Fields alternate between two column pairs: 编号 goes to row 0 columns 0 and 1, 姓名 to row 0
    // columns 2 and 3, and 性别 then starts row 1.
    const auto place = [&](const QString &label, QWidget *editor) {
        grid->addWidget(new QLabel(label, this), row, column * 2);
        grid->addWidget(editor, row, column * 2 + 1);
        column = 1 - column;
        row += column == 0 ? 1 : 0;
    };
    // The column name is both the object name and the key in m_texts; field, display and edited
    // rely on the same names.
    const auto text = [&](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        m_texts.insert(QString::fromLatin1(name), edit);
        place(label, edit);
    };
    m_sex = new QComboBox(this);
    m_sex->addItems(Employees::Sexes);
    m_department = new QComboBox(this);
    try {
        // Only leaf departments are offered, their name shown and their code kept as the item
        // data; on a DbError the list holds what was read before it.
        for (const Departments::Department &d : Departments::leaves(books()))
            m_department->addItem(d.bmmc, d.bmbm);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    m_education = new QComboBox(this);
    // The leading empty item lets an employee have no education; display falls back to it.
    m_education->addItem(QString());
    m_education->addItems(Employees::Educations);
    m_active = new QCheckBox(this);
    m_joined = dateEdit(this);
    m_born = dateEdit(this);
    // The order of these calls is the order on screen; moving one shifts every later field to the
    // other column.
    text("ygbh", QStringLiteral("编号："));
    text("name", QStringLiteral("姓名："));
    place(QStringLiteral("性别："), m_sex);
    place(QStringLiteral("部门："), m_department);
    text("zw", QStringLiteral("职务："));
    text("ph2", QStringLiteral("联系电话："));
    place(QStringLiteral("学历："), m_education);
    place(QStringLiteral("入职日期："), m_joined);
    text("email", QStringLiteral("邮箱："));
    text("sfzh", QStringLiteral("身份证号："));
    place(QStringLiteral("出生日期："), m_born);
    text("jg", QStringLiteral("籍贯："));
    place(QStringLiteral("在职："), m_active);
    text("zip", QStringLiteral("邮编："));
    text("ph1", QStringLiteral("家庭电话："));
    text("addr", QStringLiteral("家庭住址："));
    text("bz", QStringLiteral("备注："));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("确定"), [this] { accept(); });
    button(QStringLiteral("取消"), [this] { reject(); });
    button(QStringLiteral("增加"), [this] { saveAndAdd(); });
    // After the 17 fields the last row, row 8, holds only 备注, so the buttons go to row 9 across
    // all four columns.
    grid->addLayout(buttons, row + 1, 0, 1, 4);

    Employees::Employee employee;
    // isNull and not isEmpty: only a null code adds; an empty but non-null code takes the editing
    // branch.
    if (m_oldCode.isNull()) {
        AppContext.FormMode = 1;
        employee.ygbh = Employees::proposeCode(books());
    } else {
        AppContext.FormMode = 2;
        // An unknown code shows a blank employee, still in editing mode with m_oldCode kept.
        employee = Employees::find(books(), m_oldCode).value_or(Employees::Employee{});
    }
    display(employee);
    field(QStringLiteral("ygbh"))->setFocus();
}

QLineEdit *Tgz_ygzd1::field(const QString &column) const
{
    // Unknown names give nullptr.
    return m_texts.value(column);
}

void Tgz_ygzd1::display(const Employees::Employee &e)
{
    const QList<std::pair<const char *, QString>> texts = {
        {"ygbh", e.ygbh},   {"name", e.name}, {"zw", e.zw}, {"ph2", e.ph2},
        {"email", e.email}, {"sfzh", e.sfzh}, {"jg", e.jg}, {"zip", e.zip},
        {"ph1", e.ph1},     {"addr", e.addr}, {"bz", e.bz}};
    for (const auto &[name, value] : texts)
        field(QString::fromLatin1(name))->setText(value);
    // An empty sex selects the first item; a sex not in the list leaves the box at index -1.
    m_sex->setCurrentIndex(e.sex.isEmpty() ? 0 : m_sex->findText(e.sex));
    // A department code not among the leaves leaves the box empty, and edited then yields an empty
    // code.
    m_department->setCurrentIndex(m_department->findData(e.bmbm));
    // findText gives -1 for an unknown education; qMax turns that into the empty first item.
    m_education->setCurrentIndex(qMax(0, m_education->findText(e.sl)));
    m_active->setChecked(e.zz);
    m_joined->setDate(e.rzdate.isValid() ? e.rzdate : NoDate);
    m_born->setDate(e.csdate.isValid() ? e.csdate : NoDate);
}

Employees::Employee Tgz_ygzd1::edited() const
{
    const auto text = [this](const char *name) { return field(QString::fromLatin1(name))->text(); };
    // The values go in the order of Employee's fields, so this list must change with that type.
    return {text("ygbh"),
            text("name"),
            m_sex->currentText(),
            m_department->currentData().toString(),
            text("zw"),
            m_education->currentText(),
            text("ph2"),
            m_active->isChecked(),
            dateOf(m_joined),
            text("email"),
            text("sfzh"),
            dateOf(m_born),
            text("jg"),
            text("zip"),
            text("ph1"),
            text("addr"),
            text("bz")};
}

bool Tgz_ygzd1::save()
{
    try {
        const Result<QString> saved = Employees::save(books(), edited(), m_oldCode);
        if (!saved) {
            ShowInfo(saved.message());
            // The field to focus is chosen by comparing the message text: missing or duplicate
            // code goes to 编号, a missing name to 姓名, any other refusal to 部门.
            const bool codeField = saved.message() == Employees::Messages::NoCode
                                   || saved.message() == Employees::Messages::Duplicate;
            if (codeField)
                field(QStringLiteral("ygbh"))->setFocus();
            else if (saved.message() == Employees::Messages::NoName)
                field(QStringLiteral("name"))->setFocus();
            else
                m_department->setFocus();
            return false;
        }
        // The saved code replaces the old one, so a further save in this dialog goes to that
        // record, also when its code was changed.
        m_oldCode = saved.value();
        return true;
    } catch (const DbError &) {
        // The transaction rolled back; the editor stays open as it was.
        return false;
    }
}

void Tgz_ygzd1::accept()
{
    // The dialog closes only after a save went through; a refusal keeps it open with the message
    // shown.
    if (save())
        QDialog::accept();
}

void Tgz_ygzd1::saveAndAdd()
{
    if (!save())
        return;
    // A null string, not just an empty one, so the next save adds a new employee.
    m_oldCode = QString();
    AppContext.FormMode = 1;
    Employees::Employee next;
    // The code is proposed after the save has gone through, and display resets every field for the
    // next employee.
    next.ygbh = Employees::proposeCode(books());
    display(next);
    field(QStringLiteral("ygbh"))->setFocus();
}
