#pragma once

#include <QString>

// One workstation of the stress run: an operator logged in to the set, doing for a fixed time
// what accountants do all day — entering vouchers, changing and deleting his own, reviewing the
// others', posting, un-posting, renumbering, importing, reading ledgers and the trial balance;
// the closer also closes and reopens the month now and then. Everything goes through the core
// calls the screens and lanx-cli make.
//
// On standard output it says what it is doing, for the supervisor that kills it at random
// moments: "B kind" when an operation begins, "E kind d|r|f" when it ended done, refused or
// failed; "L" when it lost its connection to the server, after which it waits for a line on
// standard input before it connects again.
struct WorkstationOptions
{
    QString connection; // the set's connection string (prefix + catalog)
    QString operatorName;
    int index = 0;      // 1..N, in the tags of its vouchers
    int generation = 0; // how many times it was started before
    QString logPath;    // its WorkLog
    QString freezePath; // while this file exists, the month is being closed: enter nothing
    qint64 until = 0;   // stop at this time (ms since the epoch)
    quint32 seed = 1;
    bool closer = false;
};

int runWorkstation(const WorkstationOptions &options);
