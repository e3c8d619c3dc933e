#pragma once

#include "testbooks.h"

#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/ledger/balances.h"
#include "core/login/openbooks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// A fresh account set whose chart entries, balance rows and voucher lines of 2030 a ledger test
// writes itself, under codes the template does not use (9xxx), with levels 4-3-2-2-2-2.
class LedgerBooksTest : public ::testing::Test
{
protected:
    static constexpr int Year = 2030;

    void SetUp() override
    {
        m_set = m_books.createSet();
        m_connection = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_connection->db(); }

    static Money yuan(const char *text) { return *Money::parse(QString::fromUtf8(text)); }

    // The books opened in January 2030 with March 2030 the current period.
    static OpenBooks books()
    {
        OpenBooks books;
        books.startYear = Year;
        books.startMonth = 1;
        books.curYear = Year;
        books.curMonth = 3;
        const int levels[] = {4, 3, 2, 2, 2, 2};
        std::copy(std::begin(levels), std::end(levels), books.levels);
        return books;
    }

    // An account of the chart; its level follows from its code's length.
    void account(const QString &code, Balances::Side side, const QString &name = {},
                 bool cashOrBank = false)
    {
        const int level = code.size() <= 4 ? 1 : code.size() <= 7 ? 2 : 3;
        Sql::exec(db(),
                  QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc,xjyh) "
                                 "values (?,?,-1,5,?,?,?)"),
                  {code, name.isEmpty() ? code : name, side == Balances::Side::Debit ? 1 : 0, level,
                   cashOrBank ? 1 : 0});
    }

    // The balance row of 2030 with the amounts named, e.g. {{"ncye", "1000"}, {"jf1", "10"}}.
    void yearRow(const QString &code,
                 std::initializer_list<std::pair<const char *, const char *>> amounts)
    {
        QStringList columns{QStringLiteral("kjnf"), QStringLiteral("itembm")};
        QVariantList values{Year, code};
        for (const auto &[column, amount] : amounts) {
            columns << QString::fromLatin1(column);
            values << yuan(amount).toSqlValue();
        }
        Sql::exec(db(),
                  QStringLiteral("insert into account_ye (%1) values (%2)")
                      .arg(columns.join(QLatin1Char(',')),
                           QStringLiteral("?,").repeated(columns.size()).chopped(1)),
                  values);
    }

    struct Line
    {
        int month = 1;
        int number = 1;
        QString code;
        const char *debit = "0";
        const char *credit = "0";
        bool posted = true;
        bool reviewed = true;
        QString dept, project, origin, counter;
        const char *foreign = "0";
    };
    // A voucher line dated the 10th of its month, numbered within its voucher in the order added.
    void line(const Line &entry)
    {
        const int position = ++m_positions[{entry.month, entry.number}];
        const auto text = [](const QString &value) {
            return value.isEmpty() ? QVariant() : QVariant(value);
        };
        Sql::exec(db(),
                  QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,"
                                 "dfje,wbjf,bmbm,xmbm,fhbz,jzbz,pzly,dfkm) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {Year, entry.month, entry.number, position,
                   Sql::dateValue(QDate(Year, entry.month, 10)),
                   QStringLiteral("摘要%1-%2").arg(entry.number).arg(position), entry.code,
                   yuan(entry.debit).toSqlValue(), yuan(entry.credit).toSqlValue(),
                   yuan(entry.foreign).toSqlValue(), text(entry.dept), text(entry.project),
                   entry.reviewed ? 1 : 0, entry.posted ? 1 : 0, text(entry.origin),
                   text(entry.counter)});
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_connection;
    QHash<std::pair<int, int>, int> m_positions;
};
