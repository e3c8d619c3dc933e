/*
 * Serves a synthetic detail ledger of bank account 1002 in 2024 as a flat Qt table model whose
 * columns carry report column names. The constructor precomputes only the running balances. data()
 * derives every other cell from the row index on each call, finding the column by its name.
 * headerData gives the same names for the display role and for ReportData::ColumnNameRole.
 */
#include "ledgerrows.h"

#include "core/db/money.h"
#include "report/reportdata.h"

#include <QDate>

namespace {

qint64 amountCents(int row)
{
    // Row 0 gives 10000 (100.00), row 1 gives 10000 + 1234 + 1 = 11235 (112.35), and row 97 gives
    // 10000 + 0 + 97 = 10097.
    return 10000 + (row % 97) * 1234 + row; // 100.00 and up, different on every row
}

bool isDebit(int row)
{
    // Rows 2, 5, 8 and so on are credits, so every third row lowers the balance.
    return row % 3 != 2;
}

} // namespace

const QStringList &LedgerRows::columns()
{
    static const QStringList names = {"kjnf", "kjyf",      "rq",    "pzbh", "pzzy", "itembm",
                                      "dfkm", "jfje",      "dfje",  "wbjf", "wbdf", "hl",
                                      "kmmc", "kmmc_long", "jhdmc", "ye",   "wbye"};
    return names;
}

LedgerRows::LedgerRows(int rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
{
    // Each stored balance is taken after its row's amount. Row 0 gives 100010000, or 1,000,100.00.
    // Row 2 is a credit of 12470 and subtracts it.
    qint64 balance = 100000000; // 1,000,000.00
    for (int row = 0; row < rows; ++row) {
        balance += isDebit(row) ? amountCents(row) : -amountCents(row);
        m_balances << balance;
    }
}

int LedgerRows::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, which keeps the model flat.
    return parent.isValid() ? 0 : m_rows;
}

int LedgerRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QString LedgerRows::summary(int row)
{
    // The quote letter cycles: row 0 gives 第1笔 收到货款 'A', and row 26 gives 第27笔 with 'A' again.
    return QStringLiteral("第%1笔 收到货款 '%2'").arg(row + 1).arg(QChar(u'A' + row % 26));
}

QString LedgerRows::balance(int row) const
{
    return Money::fromCents(m_balances.at(row)).toFixed();
}

QVariant LedgerRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int row = index.row();
    const QString &name = columns().at(index.column());
    // Spreads the rows evenly over the year. With 24 rows, row 0 falls in month 1 and row 23 in
    // 23*12/24+1 = 12. qMax guards the division when there are no rows, and qMin caps the month at
    // 12.
    const int month = qMin(12, row * 12 / qMax(1, m_rows) + 1);
    if (name == QLatin1String("kjnf"))
        return 2024;
    if (name == QLatin1String("kjyf"))
        return month;
    if (name == QLatin1String("rq"))
        return QDate(2024, month, 1 + row % 28);
    if (name == QLatin1String("pzbh"))
        return row + 1;
    if (name == QLatin1String("pzzy"))
        return summary(row);
    if (name == QLatin1String("itembm"))
        return QStringLiteral("1002");
    // The counter account is 6001 on debit rows and 2202 on credit rows; only one of jfje and dfje
    // carries the amount.
    if (name == QLatin1String("dfkm"))
        return isDebit(row) ? QStringLiteral("6001") : QStringLiteral("2202");
    if (name == QLatin1String("jfje"))
        return isDebit(row) ? Money::fromCents(amountCents(row)).toFixed() : QStringLiteral("0.00");
    if (name == QLatin1String("dfje"))
        return isDebit(row) ? QStringLiteral("0.00") : Money::fromCents(amountCents(row)).toFixed();
    if (name == QLatin1String("wbjf") || name == QLatin1String("wbdf")
        || name == QLatin1String("wbye"))
        return QStringLiteral("0.00");
    if (name == QLatin1String("hl"))
        return 0.0;
    if (name == QLatin1String("kmmc"))
        return QStringLiteral("银行存款");
    if (name == QLatin1String("kmmc_long"))
        return QStringLiteral("1002  银行存款");
    if (name == QLatin1String("jhdmc"))
        return QStringLiteral("借");
    if (name == QLatin1String("ye"))
        return balance(row);
    // An unknown column name falls through to an empty QVariant.
    return QVariant();
}

QVariant LedgerRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal
        && (role == Qt::DisplayRole || role == ReportData::ColumnNameRole))
        return columns().value(section);
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}
