#pragma once

#include "core/common/result.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

class QPushButton;
class QTreeWidget;

// What a dictionary kept as a tree of codes tells its list screen: its columns and its rules.
struct CodeTreeRules
{
    QStringList headers;
    // The entries in code order, each as the texts of its columns, the code first.
    std::function<QList<QStringList>(const QSqlDatabase &)> rows;
    std::function<QString(const QString &)> parentCode;
    std::function<Status(const QSqlDatabase &, const QString &)> canAddChild;
    std::function<Status(const QSqlDatabase &, const QString &)> checkRemove;
    std::function<Status(const QSqlDatabase &, const QString &)> remove;
    QString removeQuestion;
    // Runs the editor over the list on the code shown, in the AppContext.FormMode already set;
    // returns the code it saved, empty when it saved nothing.
    std::function<QString(const QSqlDatabase &, const QString &, QWidget *)> runEditor;
};

// The list screen of a dictionary whose codes form a tree, each below its code without the last
// segment (departments, cash-flow items): the tree fully expanded; 增加同级, 增加下级 and 修 改
// open the editor (AppContext.FormMode 1, 2 and 3); 删 除 follows the dictionary's deletion rules.
class CodeTreeDialog : public QDialog
{
    Q_OBJECT

public:
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *button(const QString &caption) const;
    // The code of the current entry; empty on an empty list.
    QString currentCode() const;
    void selectCode(const QString &code);

    void addSibling(); // 增加同级
    void addChild();   // 增加下级
    void edit();       // 修 改
    void remove();     // 删 除

protected:
    CodeTreeDialog(CodeTreeRules rules, QWidget *parent, Qt::WindowFlags flags = {});

    // 增加同级, 增加下级, 修 改 and 删 除, for the screen to place beside its 返回.
    QList<QPushButton *> actionButtons();
    void reload(const QString &selected);

private:
    void openEditor(int formMode);

    CodeTreeRules m_rules;
    QTreeWidget *m_tree = nullptr;
};
