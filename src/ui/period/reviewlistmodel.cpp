/*
 * Changes only how the review list is presented; each role not handled here falls through to
 * RowSetModel::data.
 */
#include "ui/period/reviewlistmodel.h"

#include "report/reportformat.h"

#include <QApplication>
#include <QPalette>

QVariant ReviewListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const RowSet &rows = rowSet();
    const QString name = rows.columns().value(index.column()).name;
    const QVariant value = rows.value(index.row(), index.column());
    if (role == Qt::BackgroundRole) {
        // The background follows the voucher number's parity across every column: voucher 3 is
        // tinted, voucher 4 white.
        if (rows.value(index.row(), QStringLiteral("pzbh")).toInt() % 2 == 1)
            return QApplication::palette().color(QPalette::ToolTipBase);
        return QColor(Qt::white);
    }
    if (name == QLatin1String("fhbz")) {
        // The flag 1 shows as checked and any other value as unchecked, with the number itself
        // hidden.
        if (role == Qt::CheckStateRole)
            return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
    }
    const bool amount = name == QLatin1String("jfje") || name == QLatin1String("dfje");
    if (role == Qt::DisplayRole && amount)
        return ReportFormat::apply(value, ReportFormat::Amount);
    if (role == Qt::DisplayRole && name == QLatin1String("rq"))
        return ReportFormat::apply(value, QStringLiteral("yyyy-MM-dd"));
    if (role == Qt::TextAlignmentRole && amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return RowSetModel::data(index, role);
}
