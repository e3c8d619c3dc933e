/*
 * Base list screen for dictionaries whose codes form a tree, driven entirely by CodeTreeRules
 * callbacks. rows reads the entries, parentCode links each entry to its parent, canAddChild and
 * checkRemove guard the actions, runEditor edits and remove deletes. Every action ends in reload,
 * which rebuilds the whole tree from the database and reselects a code. openEditor sets
 * AppContext.FormMode before the editor runs and passes the current code as the code shown.
 */
#include "ui/masterdata/codetreedialog.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "ui/masterdata/dictionarylist.h"
#include "ui/widgets/messages.h"

#include <QHash>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QSqlDatabase set()
{
    // Each callback gets the account-set connection as it is at the moment of the call.
    return Tdm1::current().ADOConnection1();
}

} // namespace

CodeTreeDialog::CodeTreeDialog(CodeTreeRules rules, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_rules(std::move(rules))
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    m_tree->setColumnCount(int(m_rules.headers.size()));
    m_tree->setHeaderLabels(m_rules.headers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAlternatingRowColors(true);
}

QList<QPushButton *> CodeTreeDialog::actionButtons()
{
    // These captions must match exactly what button() searches for, including the spaces in 修 改
    // and 删 除.
    const std::pair<const char *, void (CodeTreeDialog::*)()> actions[] = {
        {"增加同级", &CodeTreeDialog::addSibling},
        {"增加下级", &CodeTreeDialog::addChild},
        {"修 改", &CodeTreeDialog::edit},
        {"删 除", &CodeTreeDialog::remove},
    };
    QList<QPushButton *> buttons;
    for (const auto &[caption, slot] : actions) {
        buttons.append(new QPushButton(QString::fromUtf8(caption), this));
        connect(buttons.last(), &QPushButton::clicked, this, slot);
    }
    return buttons;
}

QPushButton *CodeTreeDialog::button(const QString &caption) const
{
    return DictionaryFlow::buttonByCaption(this, caption);
}

void CodeTreeDialog::reload(const QString &selected)
{
    m_tree->clear();
    QList<QStringList> rows;
    try {
        // On a read error the tree stays empty and the selection below finds nothing.
        rows = m_rules.rows(set());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // In code order each entry comes after its parent.
    QHash<QString, QTreeWidgetItem *> items;
    for (const QStringList &texts : std::as_const(rows)) {
        // A parent is looked up only among items already created, so an entry whose parent code
        // was not read before it becomes a top-level entry. For example, if parentCode maps 0101
        // to 01 and 01 came first, 0101 goes below it.
        QTreeWidgetItem *parent = items.value(m_rules.parentCode(texts.first()));
        auto *item =
            parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(m_tree, texts);
        items.insert(texts.first(), item);
    }
    m_tree->expandAll();
    selectCode(selected);
}

QString CodeTreeDialog::currentCode() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->text(0) : QString();
}

void CodeTreeDialog::selectCode(const QString &code)
{
    DictionaryFlow::selectInTree(
        m_tree, [&code](const QTreeWidgetItem *item) { return item->text(0) == code; });
}

void CodeTreeDialog::addSibling()
{
    // Adding a sibling needs no current entry, so it works on an empty list as well.
    openEditor(1);
}

void CodeTreeDialog::addChild()
{
    const QString code = currentCode();
    // Without a current entry there is nothing to add below.
    if (code.isEmpty())
        return;
    try {
        if (const Status allowed = m_rules.canAddChild(set(), code); !allowed) {
            ShowMessage(QStringLiteral("提示"), allowed.message());
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    openEditor(2);
}

void CodeTreeDialog::edit()
{
    if (currentCode().isEmpty())
        return;
    openEditor(3);
}

void CodeTreeDialog::openEditor(int formMode)
{
    // The current code is kept as the code to show, so a cancelled editor or a database error
    // reloads with the same entry selected.
    QString shown = currentCode();
    AppContext.FormMode = formMode;
    try {
        if (const QString saved = m_rules.runEditor(set(), shown, this); !saved.isEmpty())
            shown = saved;
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload(shown);
}

void CodeTreeDialog::remove()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    const bool removed = DictionaryFlow::removeEntry(
        {[&] { return m_rules.checkRemove(set(), code); }, m_rules.removeQuestion,
         DictionaryFlow::Ask::OkCancel, [&] { return m_rules.remove(set(), code); }});
    if (!removed)
        return;
    // The neighbour below the removed entry, or above it when there is none, is taken before
    // reload destroys the items. It is reselected by its code text.
    const QTreeWidgetItem *next = DictionaryFlow::rowAfterRemoval(m_tree);
    reload(next ? next->text(0) : QString());
}
