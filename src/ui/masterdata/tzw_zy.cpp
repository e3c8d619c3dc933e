/*
 * Shows the summary phrases as a two-level tree: groups at the top and phrases beneath them. Each
 * item keeps its row id in Qt::UserRole of column 0. The buttons open Tzw_zy1 to add a sibling,
 * add a child under a top-level item, or edit a row. The tree is then rebuilt by reload, which
 * keeps the groups the user collapsed and reselects a row. 返回 copies the current item's text to
 * AppContext.PickedCode and accepts. Double-click and Enter do the same only in picking mode or
 * after 修改 was used.
 */
#include "ui/masterdata/tzw_zy.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/summaries.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/dictionarylist.h"
#include "ui/masterdata/tzw_zy1.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");

QSqlDatabase set()
{
    return Tdm1::current().ADOConnection1();
}

// A null item gives 0, so callers treat 0 as no current row.
int idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

} // namespace

Tzw_zy::Tzw_zy(QWidget *parent)
    : QDialog(parent)
    , m_mode(AppContext.FormMode)
{
    setObjectName(QStringLiteral("zw_zy"));
    setWindowTitle(QStringLiteral("凭证摘要"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({QStringLiteral(" 凭证摘要")});
    m_tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sends Enter in the tree to activate and consumes it there.
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Tzw_zy::activate);

    auto *buttons = new QVBoxLayout;
    // Caption and slot pairs; the buttons are created and stacked in this order.
    const std::pair<const char *, void (Tzw_zy::*)()> actions[] = {
        {"返回", &Tzw_zy::pick}, {"增加同级", &Tzw_zy::addSibling}, {"增加下级", &Tzw_zy::addChild},
        {"修改", &Tzw_zy::edit}, {"删除", &Tzw_zy::remove},
    };
    for (const auto &[caption, slot] : actions) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        // A focused auto-default button would become the default, and Enter would press it instead
        // of acting on the tree.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    auto *expand = new QPushButton(QStringLiteral("展开"), this);
    auto *collapse = new QPushButton(QStringLiteral("收敛"), this);
    for (QPushButton *button : {expand, collapse})
        button->setAutoDefault(false);
    connect(expand, &QPushButton::clicked, m_tree, &QTreeWidget::expandAll);
    connect(collapse, &QPushButton::clicked, m_tree, &QTreeWidget::collapseAll);
    buttons->addSpacing(12);
    buttons->addWidget(expand);
    buttons->addWidget(collapse);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(460, 420);

    reload(0);
    m_tree->expandAll();
    m_tree->setFocus();
}

QPushButton *Tzw_zy::button(const QString &caption) const
{
    return DictionaryFlow::buttonByCaption(this, caption);
}

void Tzw_zy::reload(int selectedId)
{
    // Only top-level items are looked at. The ids of the groups the user collapsed are remembered,
    // so those groups stay collapsed after the rebuild.
    QSet<int> collapsed;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (!m_tree->topLevelItem(i)->isExpanded())
            collapsed.insert(idOf(m_tree->topLevelItem(i)));
    }
    // On the first fill the tree is still empty, so every group is expanded.
    const bool first = m_tree->topLevelItemCount() == 0;
    m_tree->clear();
    QList<Summaries::Summary> rows;
    try {
        // After a read error the message is shown and the tree is left empty.
        rows = Summaries::list(set());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    QHash<int, QTreeWidgetItem *> groups;
    // Groups first, so that each phrase finds its group whatever the order of the ids.
    for (const Summaries::Summary &row : std::as_const(rows)) {
        if (!row.isGroup())
            continue;
        auto *item = new QTreeWidgetItem(m_tree, {row.info});
        item->setData(0, Qt::UserRole, row.id);
        groups[row.id] = item;
    }
    for (const Summaries::Summary &row : std::as_const(rows)) {
        if (row.isGroup())
            continue;
        // A phrase whose parent is not among the groups read is placed at the top level instead.
        QTreeWidgetItem *group = groups.value(row.parent);
        auto *item = group ? new QTreeWidgetItem(group, {row.info})
                           : new QTreeWidgetItem(m_tree, {row.info});
        item->setData(0, Qt::UserRole, row.id);
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        // Example: groups 3 and 7 exist and 7 was collapsed. After the rebuild 3 is expanded, 7
        // stays collapsed, and a new group 9 is expanded because it is not in the set.
        item->setExpanded(first || !collapsed.contains(idOf(item)));
    }
    selectId(selectedId);
}

int Tzw_zy::currentId() const
{
    return idOf(m_tree->currentItem());
}

void Tzw_zy::selectId(int id)
{
    DictionaryFlow::selectInTree(m_tree,
                                 [id](const QTreeWidgetItem *item) { return idOf(item) == id; });
}

void Tzw_zy::pick()
{
    // With no current item the dialog still closes and PickedCode is left as it was.
    if (const QTreeWidgetItem *item = m_tree->currentItem())
        AppContext.PickedCode = item->text(0);
    accept();
}

void Tzw_zy::activate()
{
    // Mode 2 is the picker. In mode 1, a double-click or Enter only picks once 修改 has been used.
    if (m_mode == 2 || m_edited)
        pick();
}

bool Tzw_zy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activate();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tzw_zy::addSibling()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // A top-level item has no parent, so its new sibling is a group. A new row added with nothing
    // selected is also a group.
    const QTreeWidgetItem *group = item ? item->parent() : nullptr;
    openEditor(group ? idOf(group) : Summaries::GroupParent, 0);
}

void Tzw_zy::addChild()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // An item with a parent is already at the second level, so it cannot take children.
    if (item->parent()) {
        ShowMessage(Caption, QStringLiteral("摘要最多2级。"));
        return;
    }
    openEditor(idOf(item), 0);
}

void Tzw_zy::edit()
{
    const int id = currentId();
    if (id == 0)
        return;
    // From now on, double-click and Enter pick and close even in maintenance mode.
    m_edited = true;
    // For an existing row, Tzw_zy1 replaces this parent with the one it reads from the row.
    openEditor(Summaries::GroupParent, id);
}

void Tzw_zy::openEditor(int parent, int id)
{
    // The current row stays selected unless the editor saved a row; then the last row it saved is
    // selected. A database error while building the editor still leads to the reload.
    int shown = currentId();
    try {
        Tzw_zy1 editor(set(), parent, id, this);
        editor.exec();
        if (editor.savedId() != 0)
            shown = editor.savedId();
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload(shown);
}

void Tzw_zy::remove()
{
    const int id = currentId();
    if (id == 0)
        return;
    const bool removed = DictionaryFlow::removeEntry(
        {[id] { return Summaries::checkRemove(set(), id); }, Summaries::RemoveQuestion,
         DictionaryFlow::Ask::OkCancel, [id] { return Summaries::remove(set(), id); }});
    // rowAfterRemoval is evaluated before reload clears the tree, so the row chosen to follow the
    // removed one can still be read.
    if (removed)
        reload(idOf(DictionaryFlow::rowAfterRemoval(m_tree)));
}
