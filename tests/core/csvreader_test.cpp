#include "core/common/csvreader.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The records as "line:field|field" strings, or the refusal.
QStringList records(const QString &text)
{
    const Result<QList<CsvReader::Record>> read = CsvReader::read(text);
    if (!read)
        return {read.message()};
    QStringList shown;
    for (const CsvReader::Record &record : read.value())
        shown << QString::number(record.line) + u':' + record.fields.join(u'|');
    return shown;
}

} // namespace

TEST(CsvReader, SplitsRecordsAndKnowsTheLineEachBegins)
{
    struct Case
    {
        const char *text;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {}},
        {"a,b\nc,d", {"1:a|b", "2:c|d"}},
        {"a,b\r\nc,d\r\n", {"1:a|b", "2:c|d"}},
        {",\n\n", {"1:|", "2:"}},
        {"\"x, y\",\"say \"\"hi\"\"\",\"\"\n", {"1:x, y|say \"hi\"|"}},
        // A quoted field spanning lines: the next record begins on the line after it.
        {"\"two\r\nlines\",z\nnext", {"1:two\nlines|z", "3:next"}},
        {"a\n\"open,b\nc\nd", {"第2行：引号没有配对"}},
        {"a,\"b\"\"\n", {"第1行：引号没有配对"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(records(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// A stray quote near the top of a long file: the whole rest of the file is one open field.
TEST(CsvReader, ReportsAStrayQuoteOfALongFileWhereItBegan)
{
    QString text = QStringLiteral("2024-05-03,1,a,1001,1,\n2024-05-03,1,\"a,1122,,1\n");
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("2024-05-04,%1,收款,1001,50,\n").arg(i);
    EXPECT_EQ(records(text), QStringList{QStringLiteral("第2行：引号没有配对")});
}

// Read from a device a block at a time, a file gives the records its whole text gives, whatever
// falls on the edges of the blocks: doubled quotes, "\r\n", quoted line breaks.
TEST(CsvReader, ReadsAFileInBlocksAsItsWholeText)
{
    QString text = QStringLiteral("rq,\"say \"\"hi\"\"\"\r\n");
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("%1,\"a \"\"q\"\"\r\nb\",摘要\r\n").arg(i);
    text += QStringLiteral("end,\"");
    QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8(); // with a byte-order mark
    const auto readAll = [](CsvReader &reader) {
        QStringList shown;
        CsvReader::Record record;
        while (reader.next(record))
            shown << QString::number(record.line) + u':' + record.fields.join(u'|');
        return shown << reader.error();
    };
    QBuffer file(&bytes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CsvReader fromFile(&file);
    CsvReader fromText(text);
    const QStringList records = readAll(fromFile);
    EXPECT_EQ(records, readAll(fromText));
    ASSERT_EQ(records.size(), 40002);
    EXPECT_EQ(records.first(), QStringLiteral("1:rq|say \"hi\""));
    EXPECT_EQ(records.at(40000), QStringLiteral("80000:39999|a \"q\"\nb|摘要"));
    EXPECT_EQ(records.last(), QStringLiteral("第80002行：引号没有配对"));
}

// A stray quote near the top of a file larger than any field may be: its rest is scanned, not
// kept; a closed field that long is refused where it began.
TEST(CsvReader, KeepsNoFieldLongerThanARecordMayHold)
{
    const QString huge(CsvReader::MaxFieldLength + 1, u'x');
    EXPECT_EQ(records(QStringLiteral("a\nb,\"") + huge + QStringLiteral("\"\nc\n")),
              QStringList{QStringLiteral("第2行：字段超过1048576个字符")});
    EXPECT_EQ(records(QStringLiteral("a\nb,") + huge),
              QStringList{QStringLiteral("第2行：字段超过1048576个字符")});
    EXPECT_EQ(records(QStringLiteral("a\nb\n\"") + huge + QStringLiteral("\n,\n")),
              QStringList{QStringLiteral("第3行：引号没有配对")});
}
