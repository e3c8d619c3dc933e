/*
 * Shows the open account set's operators in a one-column grid, each row keeping the operator id
 * under Qt::UserRole, and drives adding, editing, deleting and clearing passwords through
 * Operators on Tdm1's current connection. Each change to the list ends in reload, which rebuilds
 * the grid and reselects an id; currentId reads the selection back, with 0 for no row. Showing the
 * widget first makes sure an administrator exists, then reloads. Database errors are shown as
 * messages and go no further.
 */
#include "ui/login/tczyxx.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/login/operators.h"
#include "ui/widgets/listlayout.h"
#include "ui/widgets/messages.h"
#include "ui/login/tczyxx1.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

const QString ConfirmCaption = QStringLiteral("确认信息");

} // namespace

Tczyxx::Tczyxx(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("czyxx"));
    setWindowTitle(QStringLiteral("操作员维护"));

    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("操作员姓名")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListLayout::styleGrid(m_grid);
    // A double-click takes the same path as 修改, so the administrator is refused here too.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &Tczyxx::editOperator);

    m_add = new QPushButton(QStringLiteral("增加"), this);
    m_edit = new QPushButton(QStringLiteral("修改"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_clearPassword = new QPushButton(QStringLiteral("取消密码"), this);
    connect(m_add, &QPushButton::clicked, this, &Tczyxx::addOperator);
    connect(m_edit, &QPushButton::clicked, this, &Tczyxx::editOperator);
    connect(m_delete, &QPushButton::clicked, this, &Tczyxx::deleteOperator);
    connect(m_clearPassword, &QPushButton::clicked, this, &Tczyxx::clearPassword);

    ListLayout::placeWithButtons(this, m_grid, {m_add, m_edit, m_delete, m_clearPassword});
    resize(380, 340);
}

// Looked up on each call, so every action works on whatever connection Tdm1 holds at that moment.
QSqlDatabase Tczyxx::set()
{
    return Tdm1::current().ADOConnection1();
}

void Tczyxx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centring happens on the first show only; later shows keep the window where the user left it
    // but still reload.
    if (!m_placed) {
        // A small list of names: centred on the screen at its own size rather than stretched
        // over the main window.
        m_placed = true;
        resize(380, 340);
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    try {
        // Runs before the list is read, so an administrator added here appears in it.
        Operators::ensureAdministrator(set());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Keeps the row current before the widget was hidden; on the first show currentId is 0 and
    // selectId falls back to the first row.
    reload(currentId());
}

void Tczyxx::reload(int selectedId)
{
    QList<Operators::Operator> operators;
    try {
        // If listing fails, operators stays empty and the grid is cleared to 0 rows.
        operators = Operators::list(set());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    m_grid->setRowCount(int(operators.size()));
    for (int row = 0; row < operators.size(); ++row) {
        auto *item = new QTableWidgetItem(operators.at(row).name);
        item->setData(Qt::UserRole, operators.at(row).id);
        m_grid->setItem(row, 0, item);
    }
    selectId(selectedId);
}

int Tczyxx::currentId() const
{
    const QTableWidgetItem *item = m_grid->item(m_grid->currentRow(), 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void Tczyxx::selectId(int id)
{
    // An id not found, 0 included, selects row 0. With ids 1, 5, 9 in the grid, selectId(5) makes
    // row 1 current.
    int row = 0;
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        if (m_grid->item(i, 0)->data(Qt::UserRole).toInt() == id)
            row = i;
    }
    // An empty grid gets no current cell.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(row, 0);
}

void Tczyxx::addOperator()
{
    // The limit is checked against the rows shown, not against the database.
    if (m_grid->rowCount() >= Operators::MaxOperators) {
        ShowInfo(QStringLiteral("操作员最多10000个。  "));
        return;
    }
    // FormMode 1 with id 0: the editor creates a new operator.
    openEditor(1, 0);
}

void Tczyxx::editOperator()
{
    const int id = currentId();
    // 0 means no row is selected, so there is nothing to edit.
    if (id == 0)
        return;
    if (id == Operators::AdministratorId) {
        ShowInfo(QStringLiteral("管理员不能修改。   "));
        return;
    }
    openEditor(2, id);
}

void Tczyxx::openEditor(int formMode, int id)
{
    // A cancelled or failed editor reselects the row current before it opened; an accepted one
    // selects the operator it added or edited.
    int shownId = currentId();
    try {
        // Set before Tczyxx1 is built, because its constructor reads FormMode.
        AppContext.FormMode = formMode;
        Tczyxx1 editor(set(), id, this);
        if (editor.exec() == QDialog::Accepted)
            shownId = editor.operatorId();
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload(shownId);
}

void Tczyxx::deleteOperator()
{
    const int id = currentId();
    if (id == 0)
        return;
    try {
        // The administrator is not asked about; whether he can go is left to Operators::remove,
        // whose refusal comes back as its status message.
        if (id != Operators::AdministratorId
            && !ConfirmWarning(QStringLiteral("确实要删除吗?"), ConfirmCaption))
            return;
        const Status removed = Operators::remove(set(), id);
        if (!removed) {
            // A refused removal leaves the grid untouched.
            ShowInfo(removed.message());
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // The row below takes the place of the one deleted.
    const int row = m_grid->currentRow();
    reload(0);
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(qMin(row, m_grid->rowCount() - 1), 0);
}

void Tczyxx::clearPassword()
{
    const int id = currentId();
    if (id == 0)
        return;
    // As with deleting, only other operators are asked for confirmation.
    if (id != Operators::AdministratorId
        && !ConfirmWarning(QStringLiteral("确实要取消吗?"), ConfirmCaption))
        return;
    // The grid is not reloaded: the names shown do not change.
    const Status cleared = Operators::clearPassword(set(), id);
    if (!cleared)
        ShowInfo(cleared.message());
}
