/*
 * Keeps rows as value lists that run parallel to the column list: appendRow pads or cuts each row
 * to the column count, value returns null outside the table, and lookups by name are linear,
 * case-insensitive and stop at the first match.
 */
#include "core/rowset/rowset.h"

#include <QSqlQuery>
#include <QSqlRecord>

RowSet::RowSet(QList<Column> columns)
    : m_columns(std::move(columns))
{}

RowSet RowSet::fromQuery(QSqlQuery &query)
{
    // Columns come from the query's record with empty captions, so grids show the field names.
    // Rows are read forward from the query's current position until next() fails.
    const QSqlRecord record = query.record();
    QList<Column> columns;
    for (int c = 0; c < record.count(); ++c)
        columns.append({record.fieldName(c), QString()});
    RowSet rows(std::move(columns));
    while (query.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            values.append(query.value(c));
        rows.m_rows.append(std::move(values));
    }
    return rows;
}

QStringList RowSet::columnNames() const
{
    QStringList names;
    for (const Column &column : m_columns)
        names.append(column.name);
    return names;
}

int RowSet::column(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void RowSet::setCaption(const QString &name, const QString &caption)
{
    if (const int c = column(name); c >= 0)
        m_columns[c].caption = caption;
}

void RowSet::appendRow(QVariantList values)
{
    // Missing values become null QVariants, and values past the column count are dropped.
    values.resize(m_columns.size());
    m_rows.append(std::move(values));
}

QVariant RowSet::value(int row, int column) const
{
    // Out-of-range indexes, including the -1 of an unknown column name, give a null QVariant
    // instead of asserting.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows.at(row).at(column);
}

QVariant RowSet::value(int row, const QString &name) const
{
    return value(row, column(name));
}

void RowSet::appendColumn(const Column &column,
                          const std::function<QVariant(const RowSet &rows, int row)> &compute)
{
    m_columns.append(column);
    // Every row gets a null slot first, so while compute runs the table is rectangular and the new
    // column is null in rows not yet filled.
    for (QVariantList &values : m_rows)
        values.append(QVariant());
    for (int row = 0; row < m_rows.size(); ++row)
        m_rows[row].last() = compute(*this, row);
}
