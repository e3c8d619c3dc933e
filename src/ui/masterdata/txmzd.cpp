/*
 * Fills the project dictionary grid from Projects::list on the current Tdm1 connection and plugs
 * the project editor and the removal steps into the DictionaryGrid base, whose add, edit and
 * delete flow calls the overridden readRows, runEditor and removal. A double-click edits the row.
 * The close button copies the current row into AppContext before closing.
 */
#include "ui/masterdata/txmzd.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/masterdata/projects.h"
#include "ui/widgets/listlayout.h"
#include "ui/masterdata/txmzd1.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

// Calls Tdm1::current() on each use, so every query goes to the connection Tdm1 holds at that
// moment.
QSqlDatabase set()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

Txmzd::Txmzd(QWidget *parent)
    : DictionaryGrid(QStringLiteral("xmzd"), QStringLiteral("项目字典"),
                     {QStringLiteral("项目编码"), QStringLiteral("项目名称")}, 90, parent)
{
    connect(grid(), &QTableWidget::cellDoubleClicked, this, &Txmzd::edit);
    connect(closeButton(), &QPushButton::clicked, this, &Txmzd::pick);
    ListLayout::placeWithButtons(this, grid(),
                                 {closeButton(), addButton(), editButton(), deleteButton()});
    resize(460, 360);

    reload(QString());
}

QList<DictionaryGrid::Row> Txmzd::readRows() const
{
    QList<Row> rows;
    for (const Projects::Project &project : Projects::list(set()))
        rows.append(Row{new QTableWidgetItem(project.xmbm), new QTableWidgetItem(project.xmmc)});
    return rows;
}

QString Txmzd::runEditor(const QString &code)
{
    Txmzd1 editor(set(), code, this);
    // An editor closed without acceptance yields an empty code instead of its saved one.
    return editor.exec() == QDialog::Accepted ? editor.savedCode() : QString();
}

DictionaryFlow::Removal Txmzd::removal(const QString &code) const
{
    // Pairs a pre-check with the removal itself, each lambda capturing the code by value and
    // fetching the connection only when run; the question and its warning level come from
    // Projects::RemoveQuestion and Ask::Warning.
    return {[code] { return Projects::checkRemove(set(), code); }, Projects::RemoveQuestion,
            DictionaryFlow::Ask::Warning, [code] { return Projects::remove(set(), code); }};
}

void Txmzd::pick()
{
    const int row = grid()->currentRow();
    // Guards an empty grid, where currentRow is -1; the dialog still closes, leaving PickedCode
    // and PickedName as they were.
    if (row >= 0 && row < grid()->rowCount()) {
        AppContext.PickedCode = grid()->item(row, 0)->text();
        AppContext.PickedName = grid()->item(row, 1)->text();
    }
    accept();
}
