#pragma once

#include "core/rowset/rowset.h"

#include <QAbstractTableModel>

#include <functional>

// The one table model over a row set: the grids show it, the print preview and lanx-cli print
// it. Each column gives its name under ColumnNameRole and its caption as the display header;
// every cell gives the builder's raw value under both the display and the edit role (screens
// format through delegates, templates through their field formats). Read-only.
class RowSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnNameRole = Qt::UserRole + 0x5250; // "RP"

    explicit RowSetModel(QObject *parent = nullptr);
    explicit RowSetModel(RowSet rows, QObject *parent = nullptr);

    // The rows read so far.
    const RowSet &rowSet() const { return m_rows; }
    // Replaces every row and column (a model reset).
    void setRowSet(RowSet rows);
    // Appends the rows of a row set with the same columns (a list read in pages).
    void appendRows(const RowSet &more);

    // A list read page by page, so that a long one shows at once: `more` returns up to `limit`
    // further rows with the same columns, none once the list is complete. Views ask for the
    // next page as they scroll down; fetchAll() reads the rest (before printing the list).
    using MoreRows = std::function<RowSet(int limit)>;
    static constexpr int PageRows = 256;
    void setRowSet(RowSet firstRows, MoreRows more);
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    void fetchAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    RowSet m_rows;
    MoreRows m_more;
    bool m_fetching = false;
};
