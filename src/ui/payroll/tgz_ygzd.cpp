/*
 * The employee register window, a read-only, single-selection table over a RowSetModel filled by
 * Employees::list in the order held in m_order, with buttons that open the Tgz_ygzd1 editor,
 * remove an employee or print. Every change of sort or data goes through reload, which re-reads
 * all rows and selects the one whose first column equals the code it is given, so the selection
 * follows an employee across reloads. currentCode reads that first column of the current row; an
 * empty result means nothing is selected, and edit and remove then do nothing.
 */
#include "ui/payroll/tgz_ygzd.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/tprintform.h"
#include "ui/payroll/tgz_ygzd1.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QSqlDatabase books()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

Tgz_ygzd::Tgz_ygzd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gz_ygzd"));
    setWindowTitle(QStringLiteral("员工字典"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { edit(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Shift is read when the click happens, so the same header click either replaces the sort
        // keys or extends them.
        sortBy(column, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        // With auto-default off, Enter in the window does not press one of these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("增加"), [this] { add(); });
    button(QStringLiteral("修改"), [this] { edit(); });
    button(QStringLiteral("删除"), [this] { remove(); });
    button(QStringLiteral("打印预览"), [this] { print(); });
    buttons->addStretch();
    button(QStringLiteral("返回"), [this] { close(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(960, 520);
    reload();
}

void Tgz_ygzd::reload(const QString &select)
{
    RowSet rows;
    // On a DbError the message is shown and the empty RowSet is still set, so the grid is emptied
    // rather than left stale.
    try {
        rows = Employees::list(books(), m_order);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    m_model->setRowSet(rows);
    // The department's code is for printing and sorting only.
    m_grid->setColumnHidden(rows.column(QStringLiteral("bmbm")), true);
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Column 0 holds the employee code; an empty select leaves every row unselected.
        if (!select.isEmpty() && rows.value(row, 0).toString() == select)
            m_grid->selectRow(row);
    }
}

// First click on a column: not found, so ascending and the list becomes just that key; second
// click: found ascending, so it becomes descending; a third turns it back. With Shift the other
// keys stay and this column moves to the end, toggled if it was there, ascending if not.
void Tgz_ygzd::sortBy(int column, bool addKey)
{
    const QString name = m_model->rowSet().columns().value(column).name;
    // QList::value gives a default column for an index beyond the row set, whose empty name ends
    // the call.
    if (name.isEmpty())
        return;
    const auto found = std::find_if(m_order.begin(), m_order.end(),
                                    [&](const Employees::SortKey &k) { return k.column == name; });
    // The direction is worked out before clear or erase, which would invalidate found.
    const bool descending = found != m_order.end() && !found->descending;
    if (!addKey)
        m_order.clear();
    else if (found != m_order.end())
        m_order.erase(found);
    m_order.append({name, descending});
    reload(currentCode());
}

QString Tgz_ygzd::currentCode() const
{
    const int row = m_grid->currentIndex().row();
    return row >= 0 ? m_model->rowSet().value(row, 0).toString() : QString();
}

void Tgz_ygzd::add()
{
    Tgz_ygzd1 editor(QString(), this);
    editor.exec();
    // The editor may have added several employees; the row current before it opened is selected
    // again.
    reload(currentCode());
}

void Tgz_ygzd::edit()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    Tgz_ygzd1 editor(code, this);
    editor.exec();
    // If the editor changed the code, no row matches it and none is selected.
    reload(code);
}

void Tgz_ygzd::remove()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        // The check runs before the question, so a refused employee is never offered for deletion.
        if (const Status allowed = Employees::checkRemove(books(), code); !allowed) {
            ShowMessage(Employees::Messages::UsedCaption, allowed.message());
            return;
        }
        if (!ConfirmWarning(Employees::Messages::RemoveQuestion,
                            Employees::Messages::RemoveCaption))
            return;
        if (const Status removed = Employees::remove(books(), code); !removed)
            ShowInfo(removed.message());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Reached after a removal, its refusal or a DbError; the reload selects no row.
    reload();
}

void Tgz_ygzd::print()
{
    if (m_model->rowCount() == 0)
        return;
    // The print template and kind go through AppContext and are set before Execute runs.
    AppContext.PrintTemplate = PrintFamily;
    AppContext.PrintKind = 0;
    Tprintform::Execute(m_model, m_grid, this);
}
