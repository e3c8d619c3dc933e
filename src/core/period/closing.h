#pragma once

#include "core/masterdata/accountcodes.h"
#include "core/period/currentperiod.h"

#include <QSqlDatabase>
#include <QString>

struct OpenBooks;

// The period a closing or reverse closing starts from, as the caller's context shows it.
struct ClosingSession
{
    BooksMonth opening; // AppContext.StartYear, StartMonth
    BooksMonth current; // AppContext.CurYear, CurMonth
    CodeLevels levels;

    static ClosingSession fromBooks(const OpenBooks &books);
    static ClosingSession fromAppContext(); // the screens' wrapper over the published context
};

// How a closing or reverse closing ended. `message` is the text the window shows; `current` is
// the period `ztInfo` holds afterwards, for the caller's context and status bar. `closeWindow`
// tells whether the window closes after the message.
struct ClosingResult
{
    enum Kind : quint8 {
        MonthClosed,
        YearClosed,
        Reopened,
        YearReopened,
        Refused,       // a check failed; nothing changed
        AskUncarried,  // a profit-and-loss balance is left: `message` is the question
        PeriodChanged, // another workstation moved the period since the caller read it
        Failed,        // the database refused; rolled back, `detail` holds its text
    };
    Kind kind = Refused;
    QString message;
    QString detail;
    BooksMonth current;
    bool closeWindow = true;
    bool moved() const { return kind <= YearReopened; }
};

// Month-end closing checks that the current month is complete and consistent and moves the
// period one month on; from December it also writes the next year's balance rows and department
// and project openings. Reverse closing moves the period one month back, removing those rows
// when it leaves January. Each runs its checks and its step in one transaction under the
// current month's period lock, which voucher saving, posting and un-posting take too: whatever
// they commit before is checked, and they see the new period afterwards.
class Closing
{
public:
    Closing(const QSqlDatabase &db, ClosingSession session);

    // `uncarriedConfirmed`: the user answered Yes to the question about profit-and-loss balances
    // left; without it such a month stops with AskUncarried and nothing changes.
    ClosingResult close(bool uncarriedConfirmed = false) const;
    ClosingResult reopen() const;

private:
    ClosingResult closeInTransaction(bool uncarriedConfirmed) const;
    ClosingResult reopenInTransaction() const;

    QSqlDatabase m_db;
    ClosingSession m_session;
};

// The texts of the closing and reverse-closing windows.
namespace ClosingMessages {
inline const QString NotAllPosted = QStringLiteral("本月凭证没有全部登帐。    ");
QString numberGap(int lastNumber); // "第" k "号凭证后出现断号。    "
inline const QString ParentDiffers = QStringLiteral("科目余额与下级科目余额汇总不符,相差");
inline const QString Unbalanced = QStringLiteral("余额不平,相差");
inline const QString AskUncarried = QStringLiteral("发现本月还有损益科目没有结转，是否继续？");
inline const QString MonthClosed = QStringLiteral("月结成功！   ");
inline const QString YearFailed = QStringLiteral("年结失败！    ");
inline const QString YearClosed = QStringLiteral("年结成功！    ");
inline const QString AtOpening = QStringLiteral("不能恢复到开帐前的期间。    ");
inline const QString Posted = QStringLiteral("请使用反登帐恢复凭证登帐前状态。    ");
inline const QString ReopenFailed = QStringLiteral("反结帐失败！    ");
inline const QString YearReopened = QStringLiteral("反结帐成功！    ");
inline const QString Reopened = QStringLiteral("反结帐成功！   ");
// Our own words: the month step failing, and a period another workstation moved meanwhile.
inline const QString MonthFailed = QStringLiteral("月结失败！   ");
inline const QString PeriodChanged = QStringLiteral("会计期间已被其他工作站改变，请重新打开窗口。");
inline const QString CloseLogText = QStringLiteral("进入月末结转");
inline const QString ReopenLogText = QStringLiteral("进入反结帐");
} // namespace ClosingMessages
