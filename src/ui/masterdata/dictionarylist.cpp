/*
 * Shared helpers in DictionaryFlow for dictionary list and editor screens, plus DictionaryGrid, a
 * table list screen whose subclasses supply readRows, runEditor and removal. removeEntry checks,
 * asks and removes in that order, stopping at the first refusal. Grid actions set
 * AppContext.FormMode, run the editor, and rebuild the table through reload, reselecting by the
 * key in column 0.
 */
#include "ui/masterdata/dictionarylist.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "ui/widgets/listlayout.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTreeWidget>

namespace DictionaryFlow {

bool removeEntry(const Removal &removal)
{
    const QString caption = QStringLiteral("提示");
    try {
        // The check runs before the question, so a refused entry is never asked about.
        const Status allowed = removal.check();
        if (!allowed) {
            ShowMessage(caption, allowed.message());
            return false;
        }
        bool yes = false;
        // The Ask value only picks the kind of confirmation; the warning kind has its own caption.
        switch (removal.ask) {
        case Ask::Warning:
            yes = ConfirmWarning(removal.question, QStringLiteral("确认信息"));
            break;
        case Ask::OkCancel:
            yes = ConfirmOkCancel(removal.question, caption);
            break;
        case Ask::NoDefault:
            yes = ConfirmNoDefault(removal.question);
            break;
        }
        if (!yes)
            return false;
        const Status removed = removal.remove();
        if (!removed) {
            ShowMessage(caption, removed.message());
            return false;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    return true;
}

QPushButton *buttonByCaption(const QWidget *window, const QString &caption)
{
    // Returns the first button, in findChildren order, whose caption matches exactly, or nullptr
    // when none does.
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

void selectInTree(QTreeWidget *tree, const std::function<bool(const QTreeWidgetItem *)> &matches)
{
    QTreeWidgetItemIterator it(tree);
    // Selection starts at the first item, so it falls back to the top when nothing matches. Among
    // several matches the last one wins, and an empty tree leaves the selection alone.
    QTreeWidgetItem *chosen = *it;
    for (; *it; ++it) {
        if (matches(*it))
            chosen = *it;
    }
    if (chosen)
        tree->setCurrentItem(chosen);
}

QTreeWidgetItem *rowAfterRemoval(const QTreeWidget *tree)
{
    // Takes the item below the current one in visible order, else the one above; the result is
    // null when no other item exists.
    QTreeWidgetItem *next = tree->itemBelow(tree->currentItem());
    return next ? next : tree->itemAbove(tree->currentItem());
}

EditorButtons placeEditor(QDialog *editor, QLayout *fields)
{
    EditorButtons buttons{new QPushButton(QStringLiteral("确定"), editor),
                          new QPushButton(QStringLiteral("取消"), editor)};
    buttons.ok->setDefault(true);
    // Cancel is kept from being the default so that Enter goes to OK. OK is not connected here and
    // is left to the editor.
    buttons.cancel->setAutoDefault(false);
    QObject::connect(buttons.cancel, &QPushButton::clicked, editor, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);

    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addLayout(row);
    return buttons;
}

QToolButton *pictureButton(QWidget *parent, QStyle::StandardPixmap pixmap, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    return button;
}

bool settleChanges(bool changed, const std::function<bool()> &save)
{
    // Returns true, meaning go on, when nothing changed or the user declines to save; only when
    // saving is chosen does save's result decide.
    if (!changed || !ConfirmOkCancel(QStringLiteral("已修改,是否保存？"), QStringLiteral("提示")))
        return true;
    return save();
}

QString stepFrom(const QStringList &keys, const QString &at, int step)
{
    if (keys.isEmpty())
        return QString();
    // An unknown key starts from the first key, and otherwise the index plus step is clamped. With
    // keys A, B, C, B with step 5 gives C and X gives A.
    const qsizetype index = keys.indexOf(at);
    return keys.at(index < 0 ? 0 : qBound<qsizetype>(0, index + step, keys.size() - 1));
}

} // namespace DictionaryFlow

DictionaryGrid::DictionaryGrid(const QString &componentName, const QString &title,
                               const QStringList &headers, int keyColumnWidth, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(componentName);
    setWindowTitle(title);

    m_grid = new QTableWidget(0, int(headers.size()), this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->resizeSection(0, keyColumnWidth);
    ListLayout::styleGrid(m_grid);

    // The four buttons are only created here; the subclass places them, and 返回 is not connected
    // here.
    m_close = new QPushButton(QStringLiteral("返回"), this);
    m_add = new QPushButton(QStringLiteral("增加"), this);
    m_edit = new QPushButton(QStringLiteral("修改"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    connect(m_add, &QPushButton::clicked, this, &DictionaryGrid::add);
    connect(m_edit, &QPushButton::clicked, this, &DictionaryGrid::edit);
    connect(m_delete, &QPushButton::clicked, this, &DictionaryGrid::remove);
}

void DictionaryGrid::reload(const QString &selected)
{
    QList<Row> rows;
    try {
        // On a read error the table is emptied.
        rows = readRows();
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        // Each item from readRows is handed to the grid, which takes ownership of it.
        for (int column = 0; column < rows.at(row).size(); ++column)
            m_grid->setItem(row, column, rows.at(row).at(column));
    }
    selectKey(selected);
}

QString DictionaryGrid::currentKey() const
{
    const QTableWidgetItem *item = m_grid->item(m_grid->currentRow(), 0);
    return item ? item->text() : QString();
}

void DictionaryGrid::selectKey(const QString &key)
{
    // Picks the last row whose key matches, or row 0 when none does; every row must have an item
    // in column 0.
    int row = 0;
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        if (m_grid->item(i, 0)->text() == key)
            row = i;
    }
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(row, 0);
}

void DictionaryGrid::add()
{
    // Mode 1 adds with an empty key; editing here uses mode 2, unlike the tree screen's 3.
    openEditor(1, QString());
}

void DictionaryGrid::edit()
{
    const QString key = currentKey();
    if (!key.isEmpty())
        openEditor(2, key);
}

void DictionaryGrid::openEditor(int formMode, const QString &key)
{
    // The current key is kept as the key to show, so a cancelled editor or a database error
    // reselects the same row.
    QString shown = currentKey();
    AppContext.FormMode = formMode;
    try {
        const QString saved = runEditor(key);
        if (!saved.isEmpty())
            shown = saved;
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload(shown);
}

void DictionaryGrid::remove()
{
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    // The row index is noted before removal. After reload the same index is selected, clamped to
    // the last row: removing row 2 of rows 0–4 selects the former row 3, and removing row 4
    // selects the new last row 3.
    const int row = m_grid->currentRow();
    if (!DictionaryFlow::removeEntry(removal(key)))
        return;
    // The row below takes the place of the one removed.
    reload(QString());
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(qMin(row, m_grid->rowCount() - 1), 0);
}
