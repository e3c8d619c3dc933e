#pragma once

#include "core/voucher/voucher.h"

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a workstation of the stress run was told, written as it goes so that a workstation killed
// at any moment leaves its story behind: before each change the intent (the voucher's tag and the
// lines it is to have, or its deletion), afterwards how it ended — done, refused (nothing
// changed), or failed (the database gave an error, so the change may or may not have landed).
//
// Every voucher a workstation writes carries its tag ("w3g2-17": workstation 3, its third start,
// its 17th voucher) at the head of each line's summary, so that it can be found whatever number
// renumbering gave it.
//
// Records, one a line, fields separated by tabs:
//   I save|edit TAG CONTENT      I delete TAG      I import BATCH TAG=CONTENT|TAG=CONTENT...
//   D|R|F save|edit|delete TAG   D|R|F import BATCH
// CONTENT is the voucher's lines in order, "itembm,jfje,dfje,bmbm,xmbm" joined by ';'.
class WorkLog
{
public:
    explicit WorkLog(const QString &path); // appends
    void intent(const QString &op, const QString &tag, const QString &content = {});
    void outcome(char how, const QString &op, const QString &tag); // 'D', 'R' or 'F'

    static QString contentOf(const QList<VoucherLine> &lines);

private:
    void write(const QStringList &fields);
    QFile m_file;
};

// Proves "nothing lost" against the books: every voucher a workstation was told was saved or
// edited is there with exactly the lines it was told about, unless it was told that it was
// deleted; a change not reported done is there whole or not at all (a voucher has exactly the
// lines of one of the states it may be in); an import not reported done is there whole or not at
// all; no voucher mixes the lines of two entries, and none stands twice.
namespace WorkLogCheck {

struct Finding
{
    QString where; // the tag, or the voucher
    QString what;
};

// Reads the logs given and the vouchers whose tags begin with `tagPrefix` ("w" for all, "w3g"
// for workstation 3) and returns what does not hold. Throws DbError.
QList<Finding> run(const QSqlDatabase &db, const QStringList &logPaths, const QString &tagPrefix);

} // namespace WorkLogCheck
