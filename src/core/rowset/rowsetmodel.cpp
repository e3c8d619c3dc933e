#include "core/rowset/rowsetmodel.h"

RowSetModel::RowSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

RowSetModel::RowSetModel(RowSet rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(rows))
{}

void RowSetModel::setRowSet(RowSet rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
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
