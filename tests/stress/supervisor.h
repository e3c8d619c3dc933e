#pragma once

#include <QString>

// The stress run on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG for PostgreSQL): a fresh set
// with a three-level chart, departments and projects, one operator per workstation, the
// workstations started as processes of this program, killed with SIGKILL at random moments of
// their work and started again, and on PostgreSQL their server connections terminated in the
// middle of a transaction. After every fault the books are checked (BooksCheck, "nothing lost"
// for the workstation hit, on SQLite `PRAGMA integrity_check`), and once more in full at the end.
struct StressOptions
{
    int workstations = 4;
    int seconds = 40;
    int kills = 8; // kills aimed for, spread over the run and over the operations
    int drops = 2; // connections to terminate (PostgreSQL only)
    quint32 seed = 1;
};

// Prints the figures; returns 0 when no invariant was broken.
int runStress(const StressOptions &options);
