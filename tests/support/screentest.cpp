#include "screentest.h"

#include "core/context/appcontext.h"
#include "core/db/sql.h"
#include "core/login/openbooks.h"
#include "ui/voucher/tzw_kjpz.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void ScreenTest::SetUp()
{
    AppContext = AppContextRecord();
    // The cash-flow split that saving a cash voucher opens is hooked in by registering the
    // screens, which outlives the test that did it: a test sees it only when it registers them.
    Tzw_kjpz::splitCashFlow = nullptr;
}

void ScreenTest::TearDown()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    QTest::qWait(1);
    AppContext = AppContextRecord();
}

SetScreenTest::SetScreenTest(QString setName)
    : m_setName(std::move(setName))
{}

void SetScreenTest::SetUp()
{
    ScreenTest::SetUp();
    m_set = m_books.createSet(m_setName);
    m_dm.connectMaster(m_books.settings().prefix());
    m_dm.connectSet(m_books.settings().prefix(), m_set.code);
}

void SetScreenTest::setPeriods(int startYear, int startMonth, int year, int month)
{
    Sql::exec(db(), QStringLiteral("update ztInfo set qykjnf=?,qykjyf=?,kjnf=?,kjyf=?"),
              {startYear, startMonth, year, month});
    m_dm.LoadContext();
}

void SetScreenTest::logIn(const QString &operatorName, const QString &password)
{
    BooksLogin::Request request;
    request.operatorName = operatorName;
    request.password = password;
    const Result<OpenBooks> books = BooksLogin::logIn(db(), m_set, request);
    ASSERT_TRUE(books.ok()) << books.message().toStdString();
    AppContext.fillFrom(books.value());
}
