#pragma once

#include "testbooks.h"

#include "core/context/tdm1.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QString>

// What every screen test stands on: the shared state reset before and after each test, every
// window closed after it (a window left open would carry into the next test), a fresh home on
// the backend under test and a data module for it.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TestBooks m_books;
    Tdm1 m_dm;
};

// A screen test whose data module is connected to a fresh account set, as after opening it.
class SetScreenTest : public ScreenTest
{
protected:
    explicit SetScreenTest(QString setName = QStringLiteral("测试帐套"));

    void SetUp() override;

    QSqlDatabase db() const { return m_dm.ADOConnection1(); }

    // Sets the set's opening and current period (which also marks it initialised).
    void setPeriods(int startYear, int startMonth, int year, int month);
    // Logs the operator in through the login routine of the program and fills the shared state
    // from his books, as the login dialogs do.
    void logIn(const QString &operatorName, const QString &password = {});

    AccountSet m_set;

private:
    QString m_setName;
};
