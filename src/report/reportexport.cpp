/*
 * Exports a rendered report's data as a CSV file with one column per detail-band field, ordered
 * left to right by position. Captions come from the column header label above each field, or from
 * the data for multi-column fields, and each row of data becomes one line. The text is written
 * through QSaveFile with a UTF-8 byte order mark and CRLF line ends, and a failure fills the
 * optional error message.
 */
#include "report/reportexport.h"

#include "core/db/money.h"
#include "report/reportformat.h"
#include "report/reportrenderer.h"

#include <QSaveFile>

#include <algorithm>

namespace {

// One output column: its sort position in millimetres, data column index, header caption and
// format name.
struct CsvColumn
{
    double x = 0;
    int column = -1;
    QString caption;
    QString format;
};

// Cells with a comma, quote or newline are wrapped in quotes, with inner quotes doubled.
QString quoted(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString escaped = text;
    escaped.replace(u'"', QLatin1String("\"\""));
    return u'"' + escaped + u'"';
}

// The label of the column header above the middle of a field, if any.
QString headerCaption(const ReportTemplate &report, double middle)
{
    const ReportBand *header = report.band(ReportBandKind::ColumnHeader);
    if (!header)
        return QString();
    QString best;
    double bestHeight = -1;
    for (const ReportElement &element : header->elements) {
        if (element.kind != ReportElementKind::Label)
            continue;
        // The lowest label over the field: the sub-caption of a two-line header.
        if (middle >= element.x && middle <= element.x + element.width && element.y > bestHeight) {
            best = element.text;
            bestHeight = element.y;
        }
    }
    return best;
}

} // namespace

namespace ReportExport {

bool toCsv(const ReportRenderer &renderer, const QString &path, QString *error)
{
    const ReportTemplate &report = renderer.reportTemplate();
    const ReportData &data = renderer.data();
    QList<CsvColumn> columns;
    if (const ReportBand *detail = report.band(ReportBandKind::Detail)) {
        for (const ReportElement &element : detail->elements) {
            if (element.kind == ReportElementKind::Field) {
                // The caption is looked up at the field's horizontal middle, falling back to the
                // raw column name.
                CsvColumn column{element.x, data.column(element.column),
                                 headerCaption(report, element.x + element.width / 2),
                                 element.format};
                if (column.caption.isEmpty())
                    column.caption = element.column;
                columns.append(column);
            } else if (element.kind == ReportElementKind::FieldSet) {
                // A multi-column field expands to every matching data column; each gets a tiny x
                // offset so they stay in match order and after the field's own position.
                const QList<int> matches = data.matchingColumns(element.column);
                for (int i = 0; i < matches.size(); ++i)
                    columns.append({element.x + i * 0.001, matches.at(i),
                                    data.caption(matches.at(i)), element.format});
            }
        }
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const CsvColumn &a, const CsvColumn &b) { return a.x < b.x; });

    QString text;
    QStringList line;
    for (const CsvColumn &column : columns)
        line << quoted(column.caption);
    text += line.join(u',') + QLatin1String("\r\n");
    for (int row = 0; row < data.rowCount(); ++row) {
        line.clear();
        for (const CsvColumn &column : columns) {
            const QVariant value = data.value(row, column.column);
            QString cell;
            // Money formats are written as plain fixed-point numbers so spreadsheets read them as
            // numbers, with empty cells for null or zero values.
            if (column.format == ReportFormat::Amount || column.format == ReportFormat::Capitals)
                cell = value.isNull() || Money::fromSqlValue(value).isZero()
                           ? QString()
                           : Money::fromSqlValue(value).toFixed();
            else
                cell = ReportFormat::apply(value, column.format);
            line << quoted(cell);
        }
        text += line.join(u',') + QLatin1String("\r\n");
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("不能写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // The byte order mark lets spreadsheet programs detect UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    // Nothing replaces the target file until commit succeeds.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("不能写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace ReportExport
