#pragma once

#include "core/common/result.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

class QIODevice;

// Comma-separated text as spreadsheets write it: a field in double quotes may hold commas,
// line breaks and doubled quotes. The text is read in one pass, so that a stray quote near the
// top of a long file is reported as fast as a well-formed file is read; from a device it is read
// a block at a time, so that a file of any size is read in the memory of one block and a record.
class CsvReader
{
public:
    static constexpr qsizetype MaxFieldLength = 1 << 20;

    struct Record
    {
        int line = 0; // where the record begins, counting from 1
        QStringList fields;
    };

    // Reads UTF-8 from an open device, skipping a byte-order mark as spreadsheets write it.
    explicit CsvReader(QIODevice *device);
    explicit CsvReader(const QString &text);

    // The next record, into `record` (its lists are reused); false at the end of the text and
    // when a quoted field is never closed or a field is longer than MaxFieldLength (then
    // error() says so, naming the line where the field began). "\r\n" counts as a line break.
    bool next(Record &record);
    const QString &error() const { return m_error; }

    // Every record of `text`, or the refusal of next().
    static Result<QList<Record>> read(const QString &text);

private:
    enum Problem { Unclosed, TooLong };
    bool fill();
    bool refuse(int line, Problem problem);

    QIODevice *m_device = nullptr;
    QStringDecoder m_decoder{QStringConverter::Utf8};
    QString m_buffer;
    qsizetype m_pos = 0;
    QChar m_held; // the last character of a block, kept until the next one shows what follows
    bool m_holding = false;
    int m_line = 1;
    QString m_error;
};
