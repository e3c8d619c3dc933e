/*
 * Writes a workstation's work log and later checks the books against every such log. WorkLog
 * appends one tab-separated intent or outcome record at a time, flushing each. WorkLogCheck::run
 * replays all logs into a Story of entries keyed by tag, then reads the tagged vouchers from the
 * account table. It reports any voucher whose stored lines match neither what its workstation was
 * last told nor a change begun since. An import outcome settles every voucher of its batch at
 * once, and a batch left open must be found whole or absent.
 */
#include "worklog.h"

#include "core/db/money.h"
#include "core/db/sql.h"

#include <QHash>
#include <QMap>
#include <QSet>

WorkLog::WorkLog(const QString &path)
    : m_file(path)
{
    // Append keeps the records of earlier starts of the same workstation in one file. A failed
    // open ends the process, because a run without its log could not be checked.
    if (!m_file.open(QIODevice::Append | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(path));
}

void WorkLog::intent(const QString &op, const QString &tag, const QString &content)
{
    write({QStringLiteral("I"), op, tag, content});
}

void WorkLog::outcome(char how, const QString &op, const QString &tag)
{
    write({QString(QLatin1Char(how)), op, tag});
}

// One write call a record, handed to the system at once: a process killed right after the call
// still leaves the record in the file.
void WorkLog::write(const QStringList &fields)
{
    // Fields are split on tabs and records on newlines when read back, so contents must contain
    // neither; contentOf uses only commas and semicolons.
    m_file.write((fields.join(u'\t') + u'\n').toUtf8());
    m_file.flush();
}

// Each line becomes "itembm,jfje,dfje,bmbm,xmbm", with codes trimmed and amounts in fixed form,
// and lines are kept in voucher order. storedVouchers builds the same form from the table, so a
// logged content and a stored voucher compare as plain strings.
QString WorkLog::contentOf(const QList<VoucherLine> &lines)
{
    QStringList parts;
    for (const VoucherLine &line : lines) {
        parts << QStringList{line.itembm.trimmed(), line.jfje.toFixed(), line.dfje.toFixed(),
                             line.bmbm.trimmed(), line.xmbm.trimmed()}
                     .join(u',');
    }
    return parts.join(u';');
}

namespace WorkLogCheck {

namespace {

const QString Absent = QStringLiteral("-");

// What one tagged voucher may be: what its workstation was last told, and the changes begun
// since whose outcome it was not told (each a content, or Absent for a deletion).
struct Entry
{
    // Starts as Absent, so a tag never reported done is expected to be missing unless one of its
    // pending contents is found.
    QString reported = Absent;
    QStringList pending;
    // Outcome records for save, edit and delete carry no content, so their settle uses this value;
    // it is Absent after a delete intent.
    QString lastIntent;
    QString openBatch;         // an import not settled that brought the entry
    bool touchedLater = false; // a record about it followed that import
};

struct Story
{
    QHash<QString, Entry> entries;
    QMap<QString, QStringList> openBatches; // batch → its tags, for imports not settled
    QHash<QString, QHash<QString, QString>> batchContents;
};

// An import intent adds one pending content for each TAG=CONTENT item, splitting at the first '=',
// and keeps the batch's tags and contents for its outcome. Any other intent adds its content, or
// Absent for a delete, to its tag's pending list.
void intent(Story &story, const QStringList &f)
{
    const QString &op = f.at(1);
    if (op == QLatin1String("import")) {
        QStringList tags;
        QHash<QString, QString> contents;
        for (const QString &item : f.value(3).split(u'|', Qt::SkipEmptyParts)) {
            const QString tag = item.section(u'=', 0, 0);
            const QString content = item.section(u'=', 1);
            Entry &entry = story.entries[tag];
            entry.pending << content;
            entry.lastIntent = content;
            entry.openBatch = f.at(2);
            tags << tag;
            contents.insert(tag, content);
        }
        story.openBatches.insert(f.at(2), tags);
        story.batchContents.insert(f.at(2), contents);
        return;
    }
    Entry &entry = story.entries[f.at(2)];
    const QString content = op == QLatin1String("delete") ? Absent : f.value(3);
    entry.pending << content;
    entry.lastIntent = content;
    // A later change to a voucher of an unsettled import marks it, so that batch is exempt from
    // the whole-or-absent check.
    if (!entry.openBatch.isEmpty())
        entry.touchedLater = true;
}

// 'D' makes the content the reported state and clears pending, since a done change supersedes
// everything begun before it. 'F' leaves pending untouched, because the change may or may not have
// landed. Example: reported Absent, pending [A], then F → both Absent and A remain acceptable.
void settle(Entry &entry, char how, const QString &content)
{
    if (how == 'D') {
        entry.reported = content;
        entry.pending.clear();
    } else if (how == 'R' && !entry.pending.isEmpty()) {
        entry.pending.removeLast(); // refused: this change left nothing behind
    }
}

void outcome(Story &story, const QStringList &f)
{
    const char how = f.at(0).at(0).toLatin1();
    if (f.at(1) == QLatin1String("import")) {
        const QHash<QString, QString> contents = story.batchContents.value(f.at(2));
        for (auto it = contents.begin(); it != contents.end(); ++it) {
            Entry &entry = story.entries[it.key()];
            settle(entry, how, it.value());
            // A failed import keeps its batch open, so it still faces the whole-or-absent check.
            if (how != 'F')
                entry.openBatch.clear();
        }
        if (how != 'F')
            story.openBatches.remove(f.at(2));
        return;
    }
    Entry &entry = story.entries[f.at(2)];
    settle(entry, how, entry.lastIntent);
}

void readLog(Story &story, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Splitting at '\n' leaves a final piece after the last newline, which the loop below never
    // reads.
    const QList<QByteArray> records = file.readAll().split('\n');
    // The last piece is empty, or a record a killed process did not finish: its change never
    // began.
    for (qsizetype i = 0; i + 1 < records.size(); ++i) {
        const QStringList f = QString::fromUtf8(records.at(i)).split(u'\t');
        // A piece too short to name an operation and a tag carries nothing to replay.
        if (f.size() < 3)
            continue;
        if (f.at(0) == QLatin1String("I"))
            intent(story, f);
        else
            outcome(story, f);
    }
}

struct Stored
{
    QString voucher; // "2024-11 #12"
    QStringList lines;
};

// The tagged vouchers of the books by tag; a tag found on two vouchers, or a voucher holding
// two tags, is reported.
QHash<QString, Stored> storedVouchers(const QSqlDatabase &db, const QString &tagPrefix,
                                      QList<Finding> &found)
{
    // Ordering by year, month, number and pzfl brings a voucher's lines together in entry order,
    // matching contentOf. A voucher's tag is the first space-separated word of its summary.
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("select kjnf,kjyf,pzbh,pzzy,itembm,jfje,dfje,bmbm,xmbm from account where "
                       "pzzy like ? order by kjnf,kjyf,pzbh,pzfl"),
        {tagPrefix + u'%'});
    QHash<QString, Stored> byTag;
    QHash<QString, QString> tagOfVoucher;
    while (query.next()) {
        const QString voucher = QStringLiteral("%1-%2 #%3")
                                    .arg(query.value(0).toInt())
                                    .arg(query.value(1).toInt(), 2, 10, QLatin1Char('0'))
                                    .arg(query.value(2).toInt());
        const QString tag = query.value(3).toString().section(u' ', 0, 0);
        // The first line read fixes a voucher's tag. A later line of the same voucher with a
        // different tag is reported and left out of its lines.
        const auto seen = tagOfVoucher.constFind(voucher);
        if (seen == tagOfVoucher.cend()) {
            tagOfVoucher.insert(voucher, tag);
            // A tag already seen on an earlier voucher is reported, and the tag's record then
            // names the later voucher.
            if (byTag.contains(tag)) {
                found.append({tag, QStringLiteral("stored twice: %1 and %2")
                                       .arg(byTag.value(tag).voucher, voucher)});
            }
            byTag[tag].voucher = voucher;
        } else if (*seen != tag) {
            found.append({voucher, QStringLiteral("holds lines of %1 and %2").arg(*seen, tag)});
            continue;
        }
        byTag[tag].lines << QStringList{query.value(4).toString().trimmed(),
                                        Money::fromSqlValue(query.value(5)).toFixed(),
                                        Money::fromSqlValue(query.value(6)).toFixed(),
                                        query.value(7).toString().trimmed(),
                                        query.value(8).toString().trimmed()}
                                .join(u',');
    }
    return byTag;
}

} // namespace

// All logs are read before comparing, so tags from every workstation are known. A tag passes if
// its stored lines equal the reported state or any pending content.
QList<Finding> run(const QSqlDatabase &db, const QStringList &logPaths, const QString &tagPrefix)
{
    Story story;
    for (const QString &path : logPaths)
        readLog(story, path);
    QList<Finding> found;
    const QHash<QString, Stored> stored = storedVouchers(db, tagPrefix, found);
    for (auto it = story.entries.cbegin(); it != story.entries.cend(); ++it) {
        // Only tags under the prefix are checked, because storedVouchers fetched only those.
        if (!it.key().startsWith(tagPrefix))
            continue;
        const Entry &entry = it.value();
        const auto there = stored.constFind(it.key());
        const QString have = there == stored.cend() ? Absent : there->lines.join(u';');
        if (have == entry.reported || entry.pending.contains(have))
            continue;
        const QString where = there == stored.cend() ? it.key() : it.key() + u' ' + there->voucher;
        found.append(
            {where,
             QStringLiteral("is %1, was told %2%3")
                 .arg(have == Absent ? QStringLiteral("absent") : have,
                      entry.reported == Absent ? QStringLiteral("absent") : entry.reported,
                      entry.pending.isEmpty()
                          ? QString()
                          : QStringLiteral(" (or one of %1 begun)").arg(entry.pending.size()))});
    }
    // A stored tagged voucher that no log ever mentioned is reported as well.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!story.entries.contains(it.key()))
            found.append(
                {it.key() + u' ' + it->voucher, QStringLiteral("no workstation wrote it")});
    }
    // An import not reported done is all there or all absent, as long as nothing touched its
    // vouchers since.
    for (auto it = story.openBatches.cbegin(); it != story.openBatches.cend(); ++it) {
        int present = 0;
        bool touched = false;
        for (const QString &tag : it.value()) {
            present += stored.contains(tag) ? 1 : 0;
            touched = touched || story.entries.value(tag).touchedLater;
        }
        // The first tag of a batch decides whether the batch falls under the prefix. A partial
        // count such as 3 of 12 is reported only when no voucher of the batch was changed
        // afterwards.
        if (!touched && present != 0 && present != it.value().size()
            && it.value().first().startsWith(tagPrefix)) {
            found.append({it.key(), QStringLiteral("import half there: %1 of %2 vouchers")
                                        .arg(present)
                                        .arg(it.value().size())});
        }
    }
    return found;
}

} // namespace WorkLogCheck
