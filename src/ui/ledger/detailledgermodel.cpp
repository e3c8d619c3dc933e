/*
 * Presents the core's detail ledger rows as a read-only table whose cells depend on each row's
 * kind. Only a window [m_begin, m_end) of the shared row list is visible. The account filter
 * narrows that window to the run of one account's rows, and m_loaded grows from one chunk in
 * FetchChunk steps as the view calls fetchMore. setRows and setAccountFilter both reset the model,
 * recompute the window and restart loading. m_changing keeps canFetchMore false while a reset or
 * insertion is being announced.
 */
#include "ui/ledger/detailledgermodel.h"

#include "report/reportformat.h"

#include <algorithm>

using DetailLedger::Row;
using DetailLedger::RowKind;

namespace {

// clang-format off
const char *const Names[] = {"kjnf", "kjyf", "rq", "pzbh", "pzzy", "itembm", "dfkm", "jfje",
                             "dfje", "wbjf", "wbdf", "hl", "kmmc", "kmmc_long", "jhdmc", "ye",
                             "wbye"};
// One caption per column in Column order, the same order as Names.
const char *const Captions[] = {"年", "月", "日期", "凭证编号", "摘要", "科目编码", "对方科目",
                                "借方金额", "贷方金额", "外币借方", "外币贷方", "汇率",
                                "科目名称", "科目全称", "方向", "余额", "外币余额"};
// clang-format on

QVariant amount(bool shown, Money money)
{
    // A hidden amount gives an empty variant, so its cell is blank rather than showing a zero.
    return shown ? QVariant(money.toFixed()) : QVariant();
}

bool isAmount(int column)
{
    // The six money columns; data right-aligns these and the exchange rate.
    switch (column) {
    case DetailLedgerModel::Jfje:
    case DetailLedgerModel::Dfje:
    case DetailLedgerModel::Wbjf:
    case DetailLedgerModel::Wbdf:
    case DetailLedgerModel::Ye:
    case DetailLedgerModel::Wbye:
        return true;
    default:
        return false;
    }
}

} // namespace

DetailLedgerModel::DetailLedgerModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::make_shared<QList<Row>>())
{}

QString DetailLedgerModel::columnName(int column)
{
    return QString::fromLatin1(Names[column]);
}

void DetailLedgerModel::setRows(QList<Row> rows)
{
    beginResetModel();
    // The rows are held through a shared pointer to const and replaced as a whole, never edited in
    // place.
    m_rows = std::make_shared<const QList<Row>>(std::move(rows));
    // New rows always start unfiltered.
    m_filter.clear();
    applyFilter();
    endReset();
}

void DetailLedgerModel::setAccountFilter(const QString &code)
{
    beginResetModel();
    m_filter = code;
    applyFilter();
    endReset();
}

void DetailLedgerModel::endReset()
{
    // Whoever listens to the reset may ask for more rows; they come once the reset is over.
    m_changing = true;
    endResetModel();
    m_changing = false;
}

void DetailLedgerModel::applyFilter()
{
    // An empty filter exposes every row.
    if (m_filter.isEmpty()) {
        m_begin = 0;
        m_end = int(m_rows->size());
    } else {
        // The window runs from the first matching code to the next non-matching one, relying on
        // the account's rows being one run.
        const auto first = std::find_if(m_rows->cbegin(), m_rows->cend(),
                                        [this](const Row &row) { return row.code == m_filter; });
        const auto last = std::find_if(first, m_rows->cend(),
                                       [this](const Row &row) { return row.code != m_filter; });
        // With no match both iterators are cend, so begin equals end equals the row count and the
        // view is empty.
        m_begin = int(first - m_rows->cbegin());
        m_end = int(last - m_rows->cbegin());
    }
    // For example, 4500 matching rows load 2000 at once; fetchMore then adds 2000 and finally 500.
    m_loaded = std::min(FetchChunk, m_end - m_begin);
}

RowSet DetailLedgerModel::filteredRowSet() const
{
    // The whole filtered window, including rows the view has not loaded yet.
    return DetailLedger::toRowSet(m_rows->mid(m_begin, m_end - m_begin));
}

int DetailLedgerModel::rowCount(const QModelIndex &parent) const
{
    // The view sees only the loaded rows, not the full filtered count.
    return parent.isValid() ? 0 : m_loaded;
}

int DetailLedgerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool DetailLedgerModel::canFetchMore(const QModelIndex &parent) const
{
    // No more rows are offered during a reset or insertion, or once the whole window is loaded.
    return !parent.isValid() && !m_changing && m_loaded < m_end - m_begin;
}

void DetailLedgerModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Listeners of the insertion may ask again before it is counted: not until it is over.
    const int more = std::min(FetchChunk, m_end - m_begin - m_loaded);
    m_changing = true;
    // New rows are always appended after the ones already loaded.
    beginInsertRows({}, m_loaded, m_loaded + more - 1);
    m_loaded += more;
    endInsertRows();
    m_changing = false;
}

QVariant DetailLedgerModel::data(const QModelIndex &index, int role) const
{
    // The index is checked against rowCount, so only loaded rows are read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // row adds m_begin, so view row 0 is the first filtered row.
    const Row &line = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return value(line, index.column());
    case Qt::TextAlignmentRole:
        if (isAmount(index.column()) || index.column() == Hl)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DetailLedgerModel::value(const Row &row, int column) const
{
    const bool line = row.kind == RowKind::Line;
    // A line with a debit amount is a debit line; any other line is a credit line.
    const bool debitSide = line ? !row.debit.isZero() : row.kind != RowKind::Opening;
    // For non-line rows, opening rows show neither side's amounts; all other totals show both.
    const bool creditSide = line ? row.debit.isZero() : row.kind != RowKind::Opening;
    // Year-total rows show no direction and no balance.
    const bool balance = row.kind != RowKind::YearTotal;
    // clang-format off
    switch (column) {
    case Kjnf: return row.year;
    // Month, voucher number, counter account and rate exist only on voucher lines.
    case Kjyf: return line ? QVariant(row.month) : QVariant();
    case Rq: return row.date;
    case Pzbh: return line ? QVariant(row.number) : QVariant();
    case Pzzy: return row.summary;
    case Itembm: return row.code;
    case Dfkm: return line ? QVariant(row.counter) : QVariant();
    case Jfje: return amount(debitSide, row.debit);
    case Dfje: return amount(creditSide, row.credit);
    case Wbjf: return amount(debitSide, row.foreignDebit);
    case Wbdf: return amount(creditSide, row.foreignCredit);
    case Hl: return line ? QVariant(row.rate) : QVariant();
    case Kmmc: return row.name;
    case KmmcLong: return row.fullName;
    case Jhdmc: return balance ? QVariant(row.direction) : QVariant();
    case Ye: return amount(balance, row.balance);
    case Wbye: return amount(balance, row.foreignBalance);
    default: return {};
    }
    // clang-format on
}

QVariant DetailLedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // ColumnNameRole gives the row-set column name, such as "jfje"; DisplayRole gives the Chinese
    // caption.
    if (role == ColumnNameRole)
        return columnName(section);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Captions[section]);
    return {};
}
