/*
 * Option readers shared by the list commands, each writing the reason of a usage error to err, and
 * a writer of a row set as tab-separated text.
 */
#include "cli/rowsource.h"

std::optional<int> wholeNumber(const CliArgs &args, const QString &name, int low, int high,
                               std::optional<int> fallback, QTextStream &err)
{
    const std::optional<QString> text = args.option(name);
    if (!text) {
        if (!fallback)
            err << QStringLiteral("缺少选项 %1").arg(name) << '\n';
        return fallback;
    }
    bool ok = false;
    // Surrounding blanks are ignored. With low 1 and high 12, ' 7 ' gives 7, while '13' or '7a'
    // write the range message and give nothing, even when a fallback exists.
    const int value = text->trimmed().toInt(&ok);
    if (!ok || value < low || value > high) {
        err << QStringLiteral("%1 应为 %2 到 %3 的整数：%4").arg(name).arg(low).arg(high).arg(*text)
            << '\n';
        return std::nullopt;
    }
    return value;
}

std::optional<QDate> dateOption(const CliArgs &args, const QString &name, QTextStream &err,
                                bool *ok)
{
    const std::optional<QString> text = args.option(name);
    // An absent option leaves *ok untouched and gives an invalid date, so callers tell absence
    // from an error through ok, not through the date's validity.
    if (!text)
        return QDate();
    const QDate date = QDate::fromString(*text, Qt::ISODate);
    if (!date.isValid()) {
        err << QStringLiteral("日期格式应为 yyyy-mm-dd：%1").arg(*text) << '\n';
        *ok = false;
    }
    return date;
}

void writeTsv(const RowSet &rows, QTextStream &out)
{
    out << rows.columnNames().join(u'\t') << '\n';
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (const QVariant &value : rows.row(row)) {
            // A QDateTime prints its date part only.
            const bool date =
                value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
            cells << (date ? value.toDate().toString(Qt::ISODate) : value.toString());
        }
        out << cells.join(u'\t') << '\n';
    }
}
