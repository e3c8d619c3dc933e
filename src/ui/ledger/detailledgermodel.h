#pragma once

#include "core/ledger/detailledger.h"
#include "core/rowset/rowsetmodel.h"

#include <QAbstractTableModel>

#include <memory>

// The rows of a detail ledger or a journal as one table model over the core's compact rows,
// under the column names of the ledger row set (kjnf, kjyf, rq, pzbh, pzzy, itembm, dfkm, jfje,
// dfje, wbjf, wbdf, hl, kmmc, kmmc_long, jhdmc, ye, wbye). A ledger of hundreds of thousands of
// rows shows its first rows at once: the view is handed the rows in chunks as it scrolls
// (canFetchMore / fetchMore). The account filter shows one account's block, which is one run of
// rows because the blocks are built account by account.
class DetailLedgerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnNameRole = RowSetModel::ColumnNameRole;
    static constexpr int FetchChunk = 2000;

    enum Column {
        Kjnf,
        Kjyf,
        Rq,
        Pzbh,
        Pzzy,
        Itembm,
        Dfkm,
        Jfje,
        Dfje,
        Wbjf,
        Wbdf,
        Hl,
        Kmmc,
        KmmcLong,
        Jhdmc,
        Ye,
        Wbye,
        ColumnCount
    };

    explicit DetailLedgerModel(QObject *parent = nullptr);

    // Replaces the rows (a model reset); the filter is cleared.
    void setRows(QList<DetailLedger::Row> rows);
    const QList<DetailLedger::Row> &allRows() const { return *m_rows; }

    // Shows only the rows of that account; an empty code shows every row.
    void setAccountFilter(const QString &code);
    const QString &accountFilter() const { return m_filter; }
    // The rows the filter lets through, loaded into the view or not.
    int filteredCount() const { return m_end - m_begin; }
    const DetailLedger::Row &row(int row) const { return m_rows->at(m_begin + row); }
    // The filtered rows as a row set, for printing.
    RowSet filteredRowSet() const;

    static QString columnName(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QVariant value(const DetailLedger::Row &row, int column) const;
    void applyFilter();
    void endReset();

    std::shared_ptr<const QList<DetailLedger::Row>> m_rows;
    QString m_filter;
    int m_begin = 0;
    int m_end = 0;
    int m_loaded = 0;        // rows handed to the view so far, from m_begin
    bool m_changing = false; // within a reset or an insertion
};
