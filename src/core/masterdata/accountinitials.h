#pragma once

#include "core/masterdata/chartofaccounts.h"

#include <QList>
#include <QSet>
#include <QString>

// Finding accounts by what a bookkeeper types into a code cell: the beginning of a code
// ("50"), or the pinyin initials of the account's name ("kcxj" for 库存现金). The initials of
// each Han character come from the Unihan readings (scripts/gen-pinyin-initials writes the
// table the core carries); a character with several readings answers to each of their
// initials, so "yhck" and "yxck" both find 银行存款.
namespace AccountInitials {

// The letters a character's readings begin with; a Latin letter or digit stands for itself
// (lower case), anything else for nothing.
QString initialsOf(QChar c);
// Whether the typed letters are the initials of the beginning of the text: "kc" and "kcxj"
// match 库存现金. Characters without an initial (blanks, "/", brackets) are passed over.
bool matches(const QString &text, const QString &typed);
// Whether the typed text is meant as initials rather than as a code: it holds a letter.
bool isInitials(const QString &typed);

} // namespace AccountInitials

// What a typed text finds in the chart (all levels, by code): a code finds the accounts whose
// code begins with it; initials find the accounts whose own name, or whose names from level 1
// down joined together, begin with those initials.
struct TypedAccountMatch
{
    QSet<QString> codes; // the accounts found
    QString first;       // the first of them by code, preferring a leaf
    int category = 0;    // the category (zl) to show them under; 0 when nothing fits
};

// The category falls back, for a code that nothing begins with, to that of the longest
// beginning of the code that some account has ("5009" under 损益 when 50.. are there).
TypedAccountMatch matchTypedAccount(const QList<AccountRecord> &chart, const QString &typed);
