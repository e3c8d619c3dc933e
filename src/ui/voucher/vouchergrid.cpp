/*
 * Drives keyboard movement and editing in the voucher line table. Three delegates edit the
 * summary, account code and amount columns, and the grid passes their signals on as its own
 * pickRequested and balanceRequested, or turns them into arrow movement. Enter, Tab and Shift+Tab
 * all lead into moveToNextCell and moveToPreviousCell, which skip the account-name column and go
 * through editCell, so any open editor is committed first. Enter pressed inside an editor is only
 * noted in m_enterPending and acted on after closeEditor has run, so the handler given to
 * setEnterHandler sees the committed value. Column widths are worked out again from fixed base
 * widths on each resize.
 */
#include "ui/voucher/vouchergrid.h"

#include "ui/voucher/pickcelldelegate.h"
#include "ui/voucher/voucherlinemodel.h"
#include "ui/widgets/amountdelegate.h"
#include "core/voucher/voucher.h"

#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Longest account code the account-code delegate accepts; the summary delegate takes its limit
// from VoucherLine::SummaryMaxLength instead.
constexpr int CodeLength = 20; // account.itembm

// The usual widths of 摘要, 科目编码, 科目名称, 借方金额, 贷方金额, and the share each takes of
// the width beyond them (in tenths): the amounts grow with the summary.
constexpr int BaseWidths[] = {200, 120, 200, 150, 150};
// Shares are in tenths and add up to ten. With the base widths summing to 820 and a 1020-pixel
// viewport, the 200 extra pixels give 60 to the summary, none to the code, 20 to the name, 60 to
// debit and the remaining 60 to credit.
constexpr int GrowthShares[] = {3, 0, 1, 3, 3};

} // namespace

VoucherGrid::VoucherGrid(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("DBGrid1"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Without the view's own Tab navigation, Tab reaches focusNextPrevChild and keyPressEvent,
    // which route it to moveToNextCell with the grid's rules.
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(26);
    verticalHeader()->setFixedWidth(28);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumHeight(26);

    // One amount delegate serves both amount columns; its balance request is sent on with the
    // current index, which is the amount cell being edited.
    m_amounts = new AmountDelegate(this);
    m_summaries = new PickCellDelegate(VoucherLine::SummaryMaxLength, true, this);
    m_accounts = new PickCellDelegate(CodeLength, false, this);
    connect(m_amounts, &AmountDelegate::arrowLeft, this, &VoucherGrid::moveByArrow);
    connect(m_amounts, &AmountDelegate::balanceRequested, this,
            [this] { emit balanceRequested(currentIndex()); });
    connect(m_summaries, &PickCellDelegate::pickRequested, this, &VoucherGrid::pickRequested);
    connect(m_accounts, &PickCellDelegate::pickRequested, this, &VoucherGrid::pickRequested);
}

// The account-name column keeps the default delegate, but the model never marks it editable.
// Widths are fitted at once because no resize may follow setting the model.
void VoucherGrid::setLineModel(VoucherLineModel *model)
{
    m_model = model;
    setModel(model);
    setItemDelegateForColumn(VoucherLineModel::Summary, m_summaries);
    setItemDelegateForColumn(VoucherLineModel::AccountCode, m_accounts);
    setItemDelegateForColumn(VoucherLineModel::Debit, m_amounts);
    setItemDelegateForColumn(VoucherLineModel::Credit, m_amounts);
    horizontalHeader()->setStretchLastSection(false);
    fitColumns();
}

void VoucherGrid::fitColumns()
{
    if (!m_model)
        return;
    int base = 0;
    for (int width : BaseWidths)
        base += width;
    // When the viewport is narrower than the base widths, extra is 0 and every column keeps its
    // base width, so the columns run past the viewport.
    const int extra = qMax(0, viewport()->width() - base);
    int given = 0;
    for (int column = 0; column < VoucherLineModel::ColumnCount; ++column) {
        // The last column takes what rounding left over, so the columns end at the edge.
        const int share = column + 1 == VoucherLineModel::ColumnCount
                              ? extra - given
                              : extra * GrowthShares[column] / 10;
        given += share;
        setColumnWidth(column, BaseWidths[column] + share);
    }
}

void VoucherGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void VoucherGrid::setEnterHandler(std::function<bool(const QModelIndex &)> handler)
{
    m_enter = std::move(handler);
}

bool VoucherGrid::isAmountColumn(int column)
{
    return column == VoucherLineModel::Debit || column == VoucherLineModel::Credit;
}

// Only visible line edits among the viewport's direct children count as the open editor. The base
// closeEditor is called directly, so this override's hint handling and m_enterPending are not
// touched and the cursor stays put.
void VoucherGrid::finishEditing()
{
    if (state() != EditingState)
        return;
    const QList<QWidget *> editors =
        viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (qobject_cast<QLineEdit *>(editor) && editor->isVisible()) {
            commitData(editor);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

// Rows out of range are ignored. setCurrentIndex on an amount cell may already open its editor
// through currentChanged, which is why the state is checked again before edit().
void VoucherGrid::editCell(int row, int column)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex cell = m_model->index(row, column);
    finishEditing();
    setCurrentIndex(cell);
    if (state() != EditingState && (cell.flags() & Qt::ItemIsEditable))
        edit(cell);
}

// From credit, the last column, the cursor wraps to the next row's summary. For example, on row 2
// of three lines the row becomes 3, appendLine creates it, and editCell opens its summary.
void VoucherGrid::moveToNextCell()
{
    const QModelIndex cell = currentIndex();
    if (!m_model || !cell.isValid())
        return;
    int row = cell.row();
    int column = cell.column() + 1;
    if (column == VoucherLineModel::AccountName)
        ++column;
    if (column >= VoucherLineModel::ColumnCount) {
        column = VoucherLineModel::Summary;
        ++row;
        if (row >= m_model->rowCount())
            m_model->appendLine();
    }
    editCell(row, column);
}

// Going back from the summary column wraps to the credit cell of the row above; the name column is
// jumped over like going forward.
void VoucherGrid::moveToPreviousCell()
{
    const QModelIndex cell = currentIndex();
    if (!m_model || !cell.isValid())
        return;
    int row = cell.row();
    int column = cell.column() - 1;
    if (column == VoucherLineModel::AccountName)
        --column;
    if (column < 0) {
        if (row == 0) {
            // Out of the grid, to the header fields before it.
            finishEditing();
            // The QWidget version is called directly because this class's override would keep Tab
            // inside the grid while it has the focus.
            QWidget::focusNextPrevChild(false);
            return;
        }
        column = VoucherLineModel::Credit;
        --row;
    }
    editCell(row, column);
}

// Left from debit jumps over the read-only name to the code; Right stops at credit, and Up and
// Down stop at the first and last rows. Other keys, or a move that stays in place, change nothing.
void VoucherGrid::moveByArrow(int key)
{
    const QModelIndex cell = currentIndex();
    if (!cell.isValid())
        return;
    int row = cell.row();
    int column = cell.column();
    switch (key) {
    case Qt::Key_Up:
        row = qMax(0, row - 1);
        break;
    case Qt::Key_Down:
        row = qMin(m_model->rowCount() - 1, row + 1);
        break;
    case Qt::Key_Left:
        column = column == VoucherLineModel::Debit ? VoucherLineModel::AccountCode : column - 1;
        break;
    case Qt::Key_Right:
        column = qMin(int(VoucherLineModel::Credit), column + 1);
        break;
    }
    if (row == cell.row() && column == cell.column())
        return;
    // If the new cell is an amount cell, currentChanged opens its editor again, so the arrows move
    // from editor to editor.
    setCurrentIndex(m_model->index(row, column));
}

void VoucherGrid::handleEnter()
{
    const QModelIndex cell = currentIndex();
    if (!cell.isValid())
        return;
    // The form's handler goes first, for example to open a picker on an empty cell; only when it
    // returns false does the cursor advance.
    if (m_enter && m_enter(cell))
        return;
    moveToNextCell();
}

void VoucherGrid::keyPressEvent(QKeyEvent *event)
{
    // Shift counts as plain, so Shift+Tab arrives as Key_Backtab and Shift+Insert still inserts a
    // line.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With an editor open the delegate closes it and closeEditor() moves on.
        if (state() == EditingState)
            m_enterPending = true;
        else
            handleEnter();
        return;
    case Qt::Key_Tab:
        if (plain) {
            moveToNextCell();
            return;
        }
        break;
    case Qt::Key_Backtab:
        moveToPreviousCell();
        return;
    case Qt::Key_Insert:
        if (plain && m_model) {
            // With no current cell the row is -1, and qMax turns it into an insert at the top.
            const int row = qMax(0, currentIndex().row());
            m_model->insertLine(row);
            editCell(row, VoucherLineModel::Summary);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (event->modifiers() & Qt::ControlModifier) {
            emit deleteLineRequested();
            return;
        }
        break;
    }
    QTableView::keyPressEvent(event);
}

void VoucherGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The signal follows the base class's move, so receivers already see the new current index; an
    // invalid current index reports row -1.
    if (current.row() != previous.row())
        emit currentRowChanged(current.row());
    // The amount editor lies over the cell whenever the cell has the focus.
    if (current.isValid() && isAmountColumn(current.column()) && state() != EditingState
        && hasFocus())
        edit(current);
}

// The base class always gets NoHint, so its own next-item movement never runs; the hint is acted
// on here with the grid's rules, which skip the name column and append lines.
void VoucherGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
        moveToNextCell();
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        moveToPreviousCell();
        break;
    case QAbstractItemDelegate::SubmitModelCache:
        // The view closes editors with this hint too when another row is clicked.
        if (m_enterPending) {
            m_enterPending = false;
            // Focus is taken back from the closed editor before the Enter handler runs, so a
            // following editCell or picker starts from the grid.
            setFocus();
            handleEnter();
        }
        break;
    default:
        break;
    }
}

bool VoucherGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!QTableView::edit(index, trigger, event))
        return false;
    // The line keys must reach the form's tools through an open editor too.
    for (QLineEdit *editor :
         viewport()->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        editor->installEventFilter(this);
    return true;
}

bool VoucherGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Insert and Ctrl+Delete add and delete lines; a line edit would take them for copying
    // and deleting a word.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl alone is matched; with Ctrl+Shift the line edit still gets the key. Swallowing
        // the override keeps the line edit from accepting the press, so the shortcut can fire.
        if (key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

// Only focus that arrives by Tab or Shift+Tab opens an editor; a click or a setFocus call leaves
// the cell closed. With no current cell the first summary cell is tried, which editCell ignores
// when the voucher has no lines.
void VoucherGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
        return;
    const QModelIndex cell = currentIndex();
    if (cell.isValid())
        editCell(cell.row(), cell.column());
    else
        editCell(0, VoucherLineModel::Summary);
}

bool VoucherGrid::focusNextPrevChild(bool next)
{
    // Tab belongs to the grid while it has the focus or an editor open.
    if (hasFocus() || state() == EditingState) {
        next ? moveToNextCell() : moveToPreviousCell();
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}
