#include "core/common/csvreader.h"

#include <QIODevice>

namespace {

constexpr qint64 BlockSize = 256 * 1024;

// "\r\n" is one line break; a lone '\r' is text.
void joinLineBreaks(QString &text)
{
    if (text.contains(u'\r'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

CsvReader::CsvReader(QIODevice *device)
    : m_device(device)
{}

CsvReader::CsvReader(const QString &text)
    : m_buffer(text)
{
    joinLineBreaks(m_buffer);
}

// The next block of the device into the buffer. A '"' or '\r' that ends a block stays back
// until the next block tells whether it begins a doubled quote or a "\r\n".
bool CsvReader::fill()
{
    if (!m_device)
        return false;
    QString text;
    bool atEnd = false;
    while (text.isEmpty() && !atEnd) {
        if (m_holding)
            text.append(m_held);
        m_holding = false;
        const QByteArray bytes = m_device->read(BlockSize);
        atEnd = bytes.isEmpty();
        text.append(m_decoder(bytes));
        if (!atEnd && !text.isEmpty() && (text.back() == u'"' || text.back() == u'\r')) {
            m_held = text.back();
            m_holding = true;
            text.chop(1);
        }
    }
    joinLineBreaks(text);
    m_buffer = std::move(text);
    m_pos = 0;
    return !m_buffer.isEmpty();
}

// A field's text is copied a run at a time, from the buffer to the field, never a character
// at a time. A field longer than any a record may hold is not kept: with a stray quote near the
// top of a large file the rest of the file would be, so the field is only scanned to its end.
bool CsvReader::next(Record &record)
{
    record.fields.clear();
    record.line = m_line;
    QString field;
    int fieldLine = m_line; // where the field being read began
    bool tooLong = false;
    bool quoted = false;
    while (m_pos < m_buffer.size() || fill()) {
        const QChar *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype start = m_pos; // the run of plain text not yet copied
        const auto take = [&](qsizetype end) {
            tooLong = tooLong || field.size() + (end - start) > MaxFieldLength;
            if (tooLong)
                field.clear();
            else
                field.append(QStringView(data + start, end - start));
        };
        for (qsizetype i = m_pos; i < size; ++i) {
            const char16_t c = data[i].unicode();
            if (quoted) {
                if (c == u'"') {
                    take(i);
                    if (i + 1 < size && data[i + 1] == u'"')
                        ++i; // a doubled quote: the second one starts the next run
                    else
                        quoted = false;
                    start = i + (quoted ? 0 : 1);
                } else if (c == u'\n') {
                    ++m_line;
                }
            } else if (c == u'"') {
                take(i);
                quoted = true;
                fieldLine = m_line;
                start = i + 1;
            } else if (c == u',' || c == u'\n') {
                take(i);
                if (tooLong)
                    return refuse(fieldLine, TooLong);
                record.fields.append(field);
                field.clear();
                start = i + 1;
                fieldLine = m_line;
                if (c == u'\n') {
                    ++m_line;
                    m_pos = i + 1;
                    return true;
                }
            }
        }
        take(size);
        m_pos = size;
    }
    if (quoted)
        return refuse(fieldLine, Unclosed);
    if (tooLong)
        return refuse(fieldLine, TooLong);
    if (field.isEmpty() && record.fields.isEmpty())
        return false;
    record.fields.append(field); // the last line without a line break
    return true;
}

bool CsvReader::refuse(int line, Problem problem)
{
    m_error = problem == Unclosed
                  ? QStringLiteral("第%1行：引号没有配对").arg(line)
                  : QStringLiteral("第%1行：字段超过%2个字符").arg(line).arg(MaxFieldLength);
    m_buffer.clear();
    m_pos = 0;
    m_device = nullptr; // nothing more is read
    return false;
}

Result<QList<CsvReader::Record>> CsvReader::read(const QString &text)
{
    CsvReader reader(text);
    QList<Record> records;
    Record record;
    while (reader.next(record))
        records.append(record);
    if (!reader.error().isEmpty())
        return Refusal{reader.error()};
    return records;
}
