#pragma once

#include "core/common/result.h"

#include <QList>
#include <QStringList>

// Comma-separated text as spreadsheets write it: a field in double quotes may hold commas,
// line breaks and doubled quotes. The text is read in one pass, so that a stray quote near the
// top of a long file is reported as fast as a well-formed file is read.
class CsvReader
{
public:
    struct Record
    {
        int line = 0; // where the record begins, counting from 1
        QStringList fields;
    };

    // Every record of `text`; "\r\n" counts as a line break. Refused, naming the line where the
    // field began, when a quoted field is never closed.
    static Result<QList<Record>> read(const QString &text);
};
