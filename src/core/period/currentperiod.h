#pragma once

#include <QSqlDatabase>

#include <compare>

// A month of the books.
struct BooksMonth
{
    int year = 0;
    int month = 0;
    auto operator<=>(const BooksMonth &) const = default;
    int number() const { return year * 12 + month; } // the month number of AppContext.CurPeriod
    BooksMonth next() const
    {
        return month == 12 ? BooksMonth{year + 1, 1} : BooksMonth{year, month + 1};
    }
    BooksMonth previous() const
    {
        return month == 1 ? BooksMonth{year - 1, 12} : BooksMonth{year, month - 1};
    }
};

// The opening and the current period as `ztInfo` holds them now. Read under the month's period
// lock, it tells whether another workstation closed or reopened the month meanwhile.
struct BooksPeriods
{
    BooksMonth opening; // qykjnf, qykjyf
    BooksMonth current; // kjnf, kjyf
};
BooksPeriods ReadBooksPeriods(const QSqlDatabase &db); // throws DbError
