/*
 * Copies a login's open books into the shared AppContext record and answers the length of a code
 * level. fillFrom sets the set, the header and the operator; fillHeaderFrom alone refreshes
 * periods, level lengths and rules.
 */
#include "core/context/appcontext.h"

#include "core/login/openbooks.h"

AppContextRecord AppContext;

int AppContextRecord::levelLength(int level) const
{
    const int lengths[6] = {LevelLen1, LevelLen2, LevelLen3, LevelLen4, LevelLen5, LevelLen6};
    // A level outside 1 to 6 gives 0.
    return level >= 1 && level <= 6 ? lengths[level - 1] : 0;
}

void AppContextRecord::fillFrom(const OpenBooks &books)
{
    SetCode = books.set.code;
    SetName = books.set.name;
    fillHeaderFrom(books);
    OperatorId = books.operatorId;
    OperatorName = books.operatorName;
    constexpr int EnterVouchersRight = 1;
    // Right 1 becomes the text "1" or "0".
    CanEnterVouchers =
        books.rights.may(EnterVouchersRight) ? QStringLiteral("1") : QStringLiteral("0");
}

void AppContextRecord::fillHeaderFrom(const OpenBooks &books)
{
    StartYear = quint16(books.startYear);
    StartMonth = quint16(books.startMonth);
    CurYear = quint16(books.curYear);
    CurMonth = quint16(books.curMonth);
    // Year 2024 month 5 gives 24293.
    CurPeriod = CurYear * 12 + CurMonth;
    // Pointers let one loop copy books.levels[0] to [5] into the six fields.
    int *lengths[6] = {&LevelLen1, &LevelLen2, &LevelLen3, &LevelLen4, &LevelLen5, &LevelLen6};
    for (int i = 0; i < 6; ++i)
        *lengths[i] = books.levels[i];
    SameReviewer = books.sameReviewer ? 1 : 0;
    EditOthers = books.editOthers ? 1 : 0;
}
