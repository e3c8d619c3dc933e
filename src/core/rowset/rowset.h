#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlQuery;

// A list of rows with named columns: what a screen shows in a grid, what a print template reads
// by column name and what lanx-cli prints. The core's builders return one; RowSetModel shows it.
// Values are raw (numbers, dates, amounts as exact decimal texts); formatting is the viewer's.
class RowSet
{
public:
    struct Column
    {
        QString name;    // the name templates and scripts bind to
        QString caption; // the grid's header; the name when empty

        bool operator==(const Column &) const = default;
    };

    RowSet() = default;
    explicit RowSet(QList<Column> columns);
    // The rows of an executed query, one column per field under the field's name.
    static RowSet fromQuery(QSqlQuery &query);

    const QList<Column> &columns() const { return m_columns; }
    QStringList columnNames() const;
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    // The column of that name, without regard to case; -1 when there is none.
    int column(const QString &name) const;
    void setCaption(const QString &name, const QString &caption);

    // A row with one value per column, in column order (missing values are null).
    void appendRow(QVariantList values);
    const QVariantList &row(int row) const { return m_rows.at(row); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &name) const;

    // A computed column, filled row by row from the first: `compute` may read the earlier rows
    // of the new column, so a running balance is one line.
    void appendColumn(const Column &column,
                      const std::function<QVariant(const RowSet &rows, int row)> &compute);

    bool operator==(const RowSet &) const = default;

private:
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
};
