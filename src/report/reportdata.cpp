/*
 * Reads a report's cells from any Qt item model by column name. The constructor takes the row
 * count once and builds a case-insensitive name-to-column index, so a lazily loading model must go
 * through fetchAll before a ReportData is built on it. Column names are looked up in turn from the
 * ColumnNameRole header, the underlying SQL field and the display header.
 */
#include "report/reportdata.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

// The SQL field name of a column, looking through proxies that keep the column count.
QString sqlFieldName(const QAbstractItemModel *model, int column)
{
    // Walks down the proxy chain until a QSqlQueryModel is reached, keeping the same column number
    // at each step.
    while (model) {
        if (const auto *sql = qobject_cast<const QSqlQueryModel *>(model)) {
            const QSqlRecord record = sql->record();
            return column < record.count() ? record.fieldName(column) : QString();
        }
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
        // A proxy that changes the column count may map columns differently, so the name is given
        // up instead of guessed.
        if (!proxy || !proxy->sourceModel()
            || proxy->sourceModel()->columnCount() != proxy->columnCount())
            return QString();
        model = proxy->sourceModel();
    }
    return QString();
}

} // namespace

ReportData::ReportData(const QAbstractItemModel *model)
    : m_model(model)
{
    if (!m_model)
        return;
    m_rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    for (int c = 0; c < columns; ++c) {
        QString name = m_model->headerData(c, Qt::Horizontal, ColumnNameRole).toString();
        if (name.isEmpty())
            name = sqlFieldName(m_model, c);
        if (name.isEmpty())
            name = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        m_names << name;
        const QString key = name.toLower();
        // When two columns share a name, lookups find the first one.
        if (!m_byName.contains(key))
            m_byName.insert(key, c);
    }
}

void ReportData::fetchAll(QAbstractItemModel *model)
{
    if (!model)
        return;
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
}

int ReportData::column(const QString &name) const
{
    return m_byName.value(name.toLower(), -1);
}

QString ReportData::caption(int column) const
{
    return m_model ? m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()
                   : QString();
}

QList<int> ReportData::matchingColumns(const QString &pattern) const
{
    QList<int> columns;
    // An invalid pattern matches no column instead of failing.
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid())
        return columns;
    for (int c = 0; c < m_names.size(); ++c) {
        if (expression.match(m_names.at(c)).hasMatch())
            columns << c;
    }
    return columns;
}

QVariant ReportData::value(int row, int column) const
{
    // Rows are checked against the count taken at construction, not the model's current count; an
    // unknown name arrives here as column -1.
    if (!m_model || row < 0 || row >= m_rows || column < 0)
        return QVariant();
    const QModelIndex index = m_model->index(row, column);
    QVariant value = m_model->data(index, Qt::EditRole);
    if (!value.isValid())
        value = m_model->data(index, Qt::DisplayRole);
    return value;
}

QVariant ReportData::value(int row, const QString &name) const
{
    return value(row, column(name));
}
