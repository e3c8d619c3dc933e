#pragma once

#include "core/common/result.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>

class QLayout;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the dictionary list screens do alike, whether they show a grid or a tree.
namespace DictionaryFlow {

// How the question before a removal is put: a warning with 确认信息, OK/Cancel with 提示, or the
// Yes/No question whose default is No (ConfirmNoDefault).
enum class Ask { Warning, OkCancel, NoDefault };

struct Removal
{
    std::function<Status()> check; // may the entry go?
    QString question;
    Ask ask = Ask::Warning;
    std::function<Status()> remove; // checks again: another workstation may have used it since
};

// Check, ask, remove; a refusal is shown under 提示, a database failure as it comes. True when
// the list has to be read again (the entry went, or the database failed on the way).
bool removeEntry(const Removal &removal);

// The button of the window with this caption; null when there is none.
QPushButton *buttonByCaption(const QWidget *window, const QString &caption);

// Makes current the last row of the tree for which `matches` holds, or the first row when
// none does.
void selectInTree(QTreeWidget *tree, const std::function<bool(const QTreeWidgetItem *)> &matches);
// The row that takes the place of the current one when it is removed: the one below it, else
// the one above; null on an empty tree.
QTreeWidgetItem *rowAfterRemoval(const QTreeWidget *tree);

// The frame of a plain editor: its fields above, 确定 (the default) and 取消 at the bottom right.
// 取消 rejects; the caller connects 确定.
struct EditorButtons
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};
EditorButtons placeEditor(QDialog *editor, QLayout *fields);

// The editors' walk through the entries with their picture buttons: save and add, previous,
// next.
QToolButton *pictureButton(QWidget *parent, QStyle::StandardPixmap pixmap, const QString &tip);
// Before the editor leaves a changed entry it asks whether to save it. False when the user
// wanted it saved and saving failed, so that the entry stays.
bool settleChanges(bool changed, const std::function<bool()> &save);
// The key `step` places from `at` in `keys`, held at both ends; the first key when `at` is gone,
// empty when `keys` is.
QString stepFrom(const QStringList &keys, const QString &at, int step);

} // namespace DictionaryFlow

// A dictionary shown as a grid keyed by its first column, with 增加, 修改, 删除 and 返回 in a
// column beside it. A subclass reads the rows, runs its editor and removes entries; it lays the
// buttons out in its own order and reads the list once at the end of its constructor.
class DictionaryGrid : public QDialog
{
    Q_OBJECT

public:
    using Row = QList<QTableWidgetItem *>; // the key first

    QTableWidget *grid() const { return m_grid; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }

    void add();    // 增加
    void edit();   // 修改
    void remove(); // 删除

protected:
    DictionaryGrid(const QString &componentName, const QString &title, const QStringList &headers,
                   int keyColumnWidth, QWidget *parent);

    // The rows in display order; may throw DbError.
    virtual QList<Row> readRows() const = 0;
    // Opens the editor in AppContext.FormMode 1 (a new entry) or 2 (the entry `key`); the key
    // it wrote, or empty when it was cancelled. May throw DbError.
    virtual QString runEditor(const QString &key) = 0;
    virtual DictionaryFlow::Removal removal(const QString &key) const = 0;

    // The key of the current row; empty on an empty list.
    QString currentKey() const;
    // Makes current the row of `key`, or the first row.
    void selectKey(const QString &key);
    // Reads the rows again and makes current the row of `selected`.
    void reload(const QString &selected);

private:
    void openEditor(int formMode, const QString &key);

    QTableWidget *m_grid = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};
