#include "ui/masterdata/tbmzdnew.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/departments.h"
#include "ui/widgets/listlayout.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/dictionarylist.h"
#include "ui/masterdata/tbmzdnew1.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString Caption = QStringLiteral("提示");

QSqlDatabase set()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

Tbmzdnew::Tbmzdnew(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("bmzdnew"));
    setWindowTitle(QStringLiteral("部门编码"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("编码"), QStringLiteral("部门名称")});
    m_tree->header()->resizeSection(0, 150);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAlternatingRowColors(true);

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    const std::pair<const char *, void (Tbmzdnew::*)()> actions[] = {
        {"增加同级", &Tbmzdnew::addSibling},
        {"增加下级", &Tbmzdnew::addChild},
        {"修 改", &Tbmzdnew::edit},
        {"删 除", &Tbmzdnew::remove},
    };
    QList<QPushButton *> buttons = {back};
    for (const auto &[caption, slot] : actions) {
        buttons.append(new QPushButton(QString::fromUtf8(caption), this));
        connect(buttons.last(), &QPushButton::clicked, this, slot);
    }
    ListLayout::placeWithButtons(this, m_tree, buttons);
    resize(520, 420);

    reload(QString());
}

QPushButton *Tbmzdnew::button(const QString &caption) const
{
    return DictionaryFlow::buttonByCaption(this, caption);
}

void Tbmzdnew::reload(const QString &selected)
{
    m_tree->clear();
    QList<Departments::Department> departments;
    try {
        departments = Departments::list(set());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // In code order each department comes after its parent, whose code is its own without the
    // last segment.
    QHash<QString, QTreeWidgetItem *> items;
    for (const Departments::Department &department : std::as_const(departments)) {
        QTreeWidgetItem *parent = items.value(Departments::parentCode(department.bmbm));
        const QStringList texts = {department.bmbm, department.bmmc};
        auto *item =
            parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(m_tree, texts);
        items.insert(department.bmbm, item);
    }
    m_tree->expandAll();
    selectCode(selected);
}

QString Tbmzdnew::currentCode() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->text(0) : QString();
}

void Tbmzdnew::selectCode(const QString &code)
{
    DictionaryFlow::selectInTree(
        m_tree, [&code](const QTreeWidgetItem *item) { return item->text(0) == code; });
}

void Tbmzdnew::addSibling()
{
    openEditor(1);
}

void Tbmzdnew::addChild()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        const Status allowed = Departments::canAddChild(set(), code);
        if (!allowed) {
            ShowMessage(Caption, allowed.message());
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    openEditor(2);
}

void Tbmzdnew::edit()
{
    if (currentCode().isEmpty())
        return;
    openEditor(3);
}

void Tbmzdnew::openEditor(int formMode)
{
    QString shown = currentCode();
    AppContext.FormMode = formMode;
    try {
        Tbmzdnew1 editor(set(), shown, this);
        editor.exec();
        if (!editor.savedCode().isEmpty())
            shown = editor.savedCode();
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload(shown);
}

void Tbmzdnew::remove()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    const bool removed = DictionaryFlow::removeEntry(
        {[&code] { return Departments::checkRemove(set(), code); }, Departments::RemoveQuestion,
         DictionaryFlow::Ask::OkCancel, [&code] { return Departments::remove(set(), code); }});
    if (!removed)
        return;
    const QTreeWidgetItem *next = DictionaryFlow::rowAfterRemoval(m_tree);
    reload(next ? next->text(0) : QString());
}
