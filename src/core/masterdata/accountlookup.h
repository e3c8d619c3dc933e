#pragma once

#include "core/masterdata/codelookup.h"

#include <QSqlDatabase>
#include <QString>

// The plain lookups: they read the open account set and change nothing else.
CodeLookup findAccount(const QSqlDatabase &db, const QString &code);
CodeLookup findDepartment(const QSqlDatabase &db, const QString &code);
CodeLookup findProject(const QSqlDatabase &db, const QString &code);      // never HasSubCodes
CodeLookup findCashFlowCode(const QSqlDatabase &db, const QString &code); // no name

// The published lookups on ADOConnection1. Each sets AppContext.AccountKind (3 first) and, when
// the code exists, copies what it found into the AppContext fields (AccountName, and for
// accounts AccountCategory, AccountDirection, AccountDeptFlag, AccountProjFlag, AccountFxFlag,
// AccountCurrency, AccountLevel); a missing code leaves those fields as they were.

// True for a leaf account.
bool LookupAccount(const QString &code);
// True for a department without sub-departments.
bool LookupDepartment(const QString &code);
// True when the project exists.
bool LookupProject(const QString &code);
// True for a leaf cash-flow code; no name is returned.
bool LookupCashFlowCode(const QString &code);
