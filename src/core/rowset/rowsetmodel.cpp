#include "core/rowset/rowsetmodel.h"

#include <QScopeGuard>

RowSetModel::RowSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

RowSetModel::RowSetModel(RowSet rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(rows))
{}

void RowSetModel::setRowSet(RowSet rows)
{
    setRowSet(std::move(rows), {});
}

void RowSetModel::setRowSet(RowSet firstRows, MoreRows more)
{
    beginResetModel();
    m_rows = std::move(firstRows);
    m_more = {};
    endResetModel();
    // Only now: a view (or the model tester) that asks for more while the reset is being
    // announced would insert rows in the middle of it.
    m_more = std::move(more);
}

bool RowSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more && !m_fetching;
}

void RowSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Views and the model tester ask again while the insertion is announced; the page being
    // added is then not in the rows yet.
    m_fetching = true;
    const auto done = qScopeGuard([this] { m_fetching = false; });
    const RowSet page = m_more(PageRows);
    // A short page is the last one: no need to ask again.
    if (page.rowCount() < PageRows)
        m_more = {};
    appendRows(page);
}

void RowSetModel::fetchAll()
{
    while (canFetchMore())
        fetchMore();
}

void RowSetModel::appendRows(const RowSet &more)
{
    if (more.rowCount() == 0)
        return;
    const int first = m_rows.rowCount();
    beginInsertRows({}, first, first + more.rowCount() - 1);
    for (int row = 0; row < more.rowCount(); ++row)
        m_rows.appendRow(more.row(row));
    endInsertRows();
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return m_rows.value(index.row(), index.column());
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_rows.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const RowSet::Column &column = m_rows.columns().at(section);
    if (role == ColumnNameRole)
        return column.name;
    if (role == Qt::DisplayRole)
        return column.caption.isEmpty() ? column.name : column.caption;
    return QVariant();
}
