#include "core/common/csvreader.h"

Result<QList<CsvReader::Record>> CsvReader::read(const QString &text)
{
    QList<Record> records;
    Record record{1, {}};
    QString field;
    int line = 1;
    int quoteLine = 0; // where the quoted field being read began
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            continue; // the '\n' that follows is the line break
        if (quoted) {
            if (c == u'"' && i + 1 < size && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                line += c == u'\n' ? 1 : 0;
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            quoteLine = line;
        } else if (c == u',') {
            record.fields.append(field);
            field.clear();
        } else if (c == u'\n') {
            record.fields.append(field);
            field.clear();
            records.append(record);
            record = Record{++line, {}};
        } else {
            field += c;
        }
    }
    if (quoted)
        return Refusal{QStringLiteral("第%1行：引号没有配对").arg(quoteLine)};
    if (!field.isEmpty() || !record.fields.isEmpty()) { // the last line without a line break
        record.fields.append(field);
        records.append(record);
    }
    return records;
}
