/*
 * Shows the chart of accounts one category at a time as a tree, both for maintaining it and for
 * picking an account. Each showing reads FormMode and clears the previous pick; in the picker
 * modes it also loads the chart up to level 6 so that filterChanged can match typed text. reload
 * then rebuilds the tree from the current tab's accounts and hides what the match did not find.
 * The add, edit and delete actions open Tzw_kmzd1 or call ChartOfAccounts, then reload and
 * reselect the saved or a nearby account. Every close goes through done, which keeps the dialog
 * open while ERP codes are duplicated.
 */
#include "ui/masterdata/tzw_kmzd.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/accountlookup.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/tkmzddy.h"
#include "ui/masterdata/tzw_kmzd1.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString PromptCaption = QStringLiteral("提示");
// Each tree item keeps its index into m_accounts under this role, so currentAccount can map an
// item back to its record.
constexpr int IndexRole = Qt::UserRole;

} // namespace

Tzw_kmzd::Tzw_kmzd(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("zw_kmzd"));
    setWindowTitle(QStringLiteral("科目字典维护"));

    m_tabs = new QTabBar(this);
    // Tab index i holds category i+1; category and setCategory rely on this mapping.
    for (int category = 1; category <= 5; ++category)
        m_tabs->addTab(categoryName(category));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // A tab switch reloads without a code to select, so the first shown account becomes current.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { reload(QString()); });

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filterEdit"));
    m_filter->setPlaceholderText(QStringLiteral("科目编码或名称拼音首字母"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);
    connect(m_filter, &QLineEdit::textEdited, this, &Tzw_kmzd::filterChanged);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("DBTreeView1"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels(
        {QStringLiteral("科目编码"), QStringLiteral("科目名称"), QStringLiteral("ERP科目编码")});
    m_tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 230);
    m_tree->setColumnWidth(1, 250);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double-click activates instead of folding, since the tree is kept fully expanded.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { activateCurrent(); });

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_addSibling = new QPushButton(QStringLiteral("增加同级"), this);
    m_addChild = new QPushButton(QStringLiteral("增加下级"), this);
    m_edit = new QPushButton(QStringLiteral("修 改"), this);
    m_delete = new QPushButton(QStringLiteral("删 除"), this);
    m_list = new QPushButton(QStringLiteral("列表查询"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(m_ok, &QPushButton::clicked, this, &Tzw_kmzd::pick);
    connect(m_addSibling, &QPushButton::clicked, this, &Tzw_kmzd::addSibling);
    connect(m_addChild, &QPushButton::clicked, this, &Tzw_kmzd::addChild);
    connect(m_edit, &QPushButton::clicked, this, &Tzw_kmzd::editAccount);
    connect(m_delete, &QPushButton::clicked, this, &Tzw_kmzd::deleteAccount);
    connect(m_list, &QPushButton::clicked, this, &Tzw_kmzd::showList);
    connect(m_cancel, &QPushButton::clicked, this, &Tzw_kmzd::reject);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton *button : {m_ok, m_addSibling, m_addChild, m_edit, m_delete, m_list}) {
        // None of the buttons becomes a default button, so Enter is left to eventFilter rather
        // than clicking one of them.
        button->setAutoDefault(false);
        button->setMinimumWidth(92);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_cancel->setAutoDefault(false);
    m_cancel->setMinimumWidth(92);
    buttons->addWidget(m_cancel);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_filter);
    left->addSpacing(4);
    left->addWidget(m_tabs);
    left->addWidget(m_tree, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(760, 560);
}

void Tzw_kmzd::Execute(int formMode, QWidget *parent, const QString &typed)
{
    // Set before construction because showEvent copies it into m_mode; openEditor overwrites it
    // later for the editor.
    AppContext.FormMode = formMode;
    Tzw_kmzd dialog(parent);
    dialog.setTyped(typed);
    dialog.exec();
}

ChartOfAccounts Tzw_kmzd::chart() const
{
    // Built per call on the current connection and the code levels in AppContext, so no chart
    // object is kept between actions.
    return ChartOfAccounts(Tdm1::current().ADOConnection1(), CodeLevels::fromContext());
}

void Tzw_kmzd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: not a new showing
    // Centred only on the first showing; later showings keep wherever the dialog was moved.
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    m_mode = AppContext.FormMode;
    // Cleared on every showing so that a cancel leaves no earlier pick behind.
    AppContext.PickedCode.clear();
    AppContext.PickedName.clear();
    // Maintain mode hides the filter and loads no chart to match against.
    m_filter->setVisible(m_mode != Maintain);
    m_filter->setText(m_typed);
    m_chart.clear();
    if (m_mode != Maintain) {
        try {
            // A read failure leaves m_chart empty, so nothing can be matched.
            m_chart = chart().upToLevel(6);
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    }
    filterChanged();
    m_tree->setFocus();
}

void Tzw_kmzd::filterChanged()
{
    // m_match holds the codes found, the first of them and its category; a category of 0 or less
    // switches no tab.
    m_match = matchTypedAccount(m_chart, m_filter->text());
    if (m_match.category > 0 && m_match.category != category()) {
        // Blocks currentChanged so the tab switch does not start a second reload, which would
        // select nothing instead of m_match.first.
        const QSignalBlocker quiet(m_tabs);
        setCategory(m_match.category);
    }
    reload(m_match.first);
}

bool Tzw_kmzd::applyFilter(QTreeWidgetItem *item)
{
    // An item shows when its own code was found or any descendant shows; the call comes before the
    // `||`, so every child is visited and gets its hidden state set.
    bool shown = m_match.codes.contains(item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        shown = applyFilter(item->child(i)) || shown;
    item->setHidden(!shown);
    return shown;
}

int Tzw_kmzd::category() const
{
    return m_tabs->currentIndex() + 1;
}

void Tzw_kmzd::setCategory(int category)
{
    m_tabs->setCurrentIndex(category - 1);
}

void Tzw_kmzd::reload(const QString &selectedCode)
{
    try {
        // On a read failure the tree is rebuilt empty.
        m_accounts = chart().category(category());
    } catch (const DbError &error) {
        m_accounts.clear();
        ShowInfo(error.message());
    }
    // Updates are paused while the whole tree is rebuilt, so it is not repainted once per item.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    // The tree hangs on id and parent; the accounts come by code, so every level is in order.
    QHash<int, QTreeWidgetItem *> itemOf;
    QList<QTreeWidgetItem *> roots;
    for (int i = 0; i < m_accounts.size(); ++i) {
        const AccountRecord &account = m_accounts.at(i);
        // QHash::value gives nullptr for an id not yet inserted, such as a level-1 account's
        // parent.
        QTreeWidgetItem *parent = itemOf.value(account.parent);
        auto *item =
            new QTreeWidgetItem(QStringList{account.itembm, account.itemmc, account.erpKmcode});
        // The index, not the code, ties the item back to m_accounts.
        item->setData(0, IndexRole, i);
        if (parent)
            parent->addChild(item);
        else
            roots.append(item); // level 1, or an account whose parent row is missing
        itemOf.insert(account.id, item);
    }
    m_tree->addTopLevelItems(roots);
    m_tree->expandAll();
    // An empty or blank filter skips hiding, so every account shows.
    if (!m_filter->text().trimmed().isEmpty()) {
        for (QTreeWidgetItem *root : roots)
            applyFilter(root);
    }
    m_tree->setUpdatesEnabled(true);
    // Returns early when the code is found, at whatever level it sits.
    if (selectCode(selectedCode))
        return;
    // The first account shown; a filter that found nothing here leaves nothing current, so that
    // Enter picks nothing.
    QTreeWidgetItem *first = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !first; ++i) {
        if (!m_tree->topLevelItem(i)->isHidden())
            first = m_tree->topLevelItem(i);
    }
    m_tree->setCurrentItem(first);
}

bool Tzw_kmzd::selectCode(const QString &code)
{
    if (code.isEmpty())
        return false;
    const QList<QTreeWidgetItem *> found =
        m_tree->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return false;
    m_tree->setCurrentItem(found.first());
    m_tree->scrollToItem(found.first());
    return true;
}

std::optional<AccountRecord> Tzw_kmzd::currentAccount() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return std::nullopt;
    const int index = item->data(0, IndexRole).toInt();
    // Guards against an item whose stored index does not fit m_accounts.
    if (index < 0 || index >= m_accounts.size())
        return std::nullopt;
    return m_accounts.at(index);
}

bool Tzw_kmzd::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the filter takes the account found first; Down goes on to the tree.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activateCurrent();
            return true;
        }
        if (key == Qt::Key_Down) {
            m_tree->setFocus();
            return true;
        }
    }
    // The tree intercepts only Enter; other keys keep their default navigation.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activateCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tzw_kmzd::activateCurrent()
{
    const std::optional<AccountRecord> account = currentAccount();
    if (!account)
        return;
    // PickAny picks any account; PickLeaf picks only an account without sub-accounts and otherwise
    // does nothing; Maintain opens the editor in mode 3 to edit it.
    if (m_mode == PickAny) {
        pick();
    } else if (m_mode == PickLeaf) {
        try {
            if (!chart().hasSubAccounts(account->itembm))
                pick();
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    } else {
        const QString saved = openEditor(3);
        // Selects the saved code afterwards, or the edited account when nothing was saved.
        reload(saved.isEmpty() ? account->itembm : saved);
    }
}

void Tzw_kmzd::pick()
{
    if (const std::optional<AccountRecord> account = currentAccount()) {
        AppContext.PickedCode = account->itembm;
        AppContext.PickedName = account->itemmc;
    }
    // Accepts even with no current account, leaving PickedCode and PickedName as showEvent cleared
    // them.
    accept();
}

QString Tzw_kmzd::openEditor(int formMode)
{
    try {
        // Tzw_kmzd1 reads FormMode in its constructor: 1 adds a sibling, 2 adds a child, 3 edits
        // the current account.
        AppContext.FormMode = formMode;
        Tzw_kmzd1 editor(category(), currentAccount(), this);
        editor.exec();
        // Read whether the editor was accepted or cancelled, since 继续增加同级科目 can save before a
        // cancel.
        return editor.savedCode();
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return QString();
    }
}

void Tzw_kmzd::addSibling()
{
    const std::optional<AccountRecord> current = currentAccount();
    const QString saved = openEditor(1);
    // With nothing saved, the account that was current is reselected; with no current account
    // either, the code is empty and the first shown account becomes current.
    reload(saved.isEmpty() && current ? current->itembm : saved);
}

void Tzw_kmzd::addChild()
{
    const std::optional<AccountRecord> parent = currentAccount();
    if (!parent)
        return;
    const ChartOfAccounts accounts = chart();
    // A parent the core refuses stops here with the core's message.
    if (const Status allowed = accounts.canAddSubAccount(*parent); !allowed) {
        ShowMessage(PromptCaption, allowed.message());
        return;
    }
    bool used = false;
    try {
        used = accounts.hasVoucherLines(parent->itembm);
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    // A parent with voucher lines needs two confirmations, each defaulting to no; refusing either
    // one cancels.
    if (used
        && (!ConfirmNoDefault(ChartOfAccounts::UsedParentWarning)
            || !ConfirmNoDefault(ChartOfAccounts::UsedParentQuestion)))
        return;

    // The editor's saved code is not used here; the child to select comes from adoptSubAccount.
    openEditor(2);
    QString child;
    try {
        // With `used` set, a failure reports MoveFailed rather than the database message.
        child = accounts.adoptSubAccount(parent->itembm, used);
    } catch (const DbError &error) {
        ShowInfo(used ? ChartOfAccounts::MoveFailed : error.message());
    }
    // An empty child code reselects the parent.
    reload(child.isEmpty() ? parent->itembm : child);
}

void Tzw_kmzd::editAccount()
{
    const std::optional<AccountRecord> account = currentAccount();
    if (!account)
        return;
    const QString saved = openEditor(3);
    reload(saved.isEmpty() ? account->itembm : saved);
}

void Tzw_kmzd::deleteAccount()
{
    const std::optional<AccountRecord> account = currentAccount();
    if (!account)
        return;
    const ChartOfAccounts accounts = chart();
    try {
        // The check, the confirmation and the removal each end the action at the first refusal,
        // without a reload.
        if (const Status allowed = accounts.checkDeletion(account->itembm); !allowed) {
            ShowMessage(PromptCaption, allowed.message());
            return;
        }
        if (!ConfirmOkCancel(ChartOfAccounts::ConfirmDeletion, PromptCaption))
            return;
        if (const Status removed = accounts.remove(account->itembm); !removed) {
            ShowMessage(PromptCaption, removed.message());
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // The account that followed takes the place of the one deleted.
    const int index = int(m_accounts.indexOf(*account));
    QString next;
    if (index + 1 < m_accounts.size())
        next = m_accounts.at(index + 1).itembm;
    else if (index > 0)
        next = m_accounts.at(index - 1).itembm;
    reload(next);
}

void Tzw_kmzd::showList()
{
    // Shown modally over this dialog; nothing is reloaded after it closes.
    Tkmzddy list(this);
    list.exec();
}

void Tzw_kmzd::done(int result)
{
    // Each D8AZO account may be mapped from one account only.
    try {
        // Runs on every close, accept or reject; while duplicates remain the dialog stays open. A
        // read failure is reported, and the dialog closes anyway.
        const QStringList duplicates = chart().duplicateErpCodes();
        if (!duplicates.isEmpty()) {
            ShowInfo(ChartOfAccounts::duplicateErpMessage(duplicates));
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    QDialog::done(result);
}
