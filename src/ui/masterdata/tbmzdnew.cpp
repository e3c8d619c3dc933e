/*
 * Builds the department code tree by handing the generic code tree dialog a set of rules. The rows
 * are the department list as code and name. Parent lookup, child checks, removal and its question
 * all come from Departments. Editing runs Tbmzdnew1 and returns its savedCode, which is empty when
 * nothing was written.
 */
#include "ui/masterdata/tbmzdnew.h"

#include "core/masterdata/departments.h"
#include "ui/masterdata/tbmzdnew1.h"
#include "ui/widgets/listlayout.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

CodeTreeRules departmentRules()
{
    CodeTreeRules rules;
    rules.headers = {QStringLiteral("编码"), QStringLiteral("部门名称")};
    rules.rows = [](const QSqlDatabase &db) {
        QList<QStringList> rows;
        for (const Departments::Department &department : Departments::list(db))
            rows.append({department.bmbm, department.bmmc});
        return rows;
    };
    rules.parentCode = Departments::parentCode;
    rules.canAddChild = Departments::canAddChild;
    rules.checkRemove = Departments::checkRemove;
    rules.remove = Departments::remove;
    rules.removeQuestion = Departments::RemoveQuestion;
    rules.runEditor = [](const QSqlDatabase &db, const QString &shown, QWidget *parent) {
        // Tbmzdnew1 takes its mode from AppContext.FormMode in its constructor, so the mode must
        // already be set when this runs.
        Tbmzdnew1 editor(db, shown, parent);
        editor.exec();
        return editor.savedCode();
    };
    return rules;
}

} // namespace

Tbmzdnew::Tbmzdnew(QWidget *parent)
    : CodeTreeDialog(departmentRules(), parent)
{
    setObjectName(QStringLiteral("bmzdnew"));
    setWindowTitle(QStringLiteral("部门编码"));
    tree()->header()->resizeSection(0, 150);

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    // 返回 goes first, ahead of the action buttons that the base dialog supplies.
    ListLayout::placeWithButtons(this, tree(), QList<QPushButton *>{back} + actionButtons());
    resize(520, 420);

    // Reads the departments once everything is built, with no entry asked for.
    reload(QString());
}
