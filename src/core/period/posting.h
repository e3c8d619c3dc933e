#pragma once

#include "core/masterdata/accountcodes.h"
#include "core/rowset/rowset.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

struct OpenBooks;

// Who posts which period: the operator signs the posted lines (jz), and the code levels of the
// set decide which ancestors a line reaches.
struct PostingSession
{
    QString operatorName; // AppContext.OperatorName
    int curYear = 0;      // the current period
    int curMonth = 0;
    CodeLevels levels;

    static PostingSession fromBooks(const OpenBooks &books);
    static PostingSession fromAppContext(); // the screens' wrapper over the published context
};

// How a posting or un-posting ended. `message` is the text the screen shows in its message box
// (empty when nothing is shown) and `isError` picks its caption; a failure carries the
// database's text in `detail`.
struct PostingResult
{
    enum Kind : quint8 { Done, NothingToDo, NoBalanceRows, PeriodChanged, Failed };
    Kind kind = Done;
    int lines = 0; // lines posted or un-posted
    QString message;
    QString detail;
    bool isError() const { return kind != Done && kind != NothingToDo; }
};

// The vouchers of the current month by state: unreviewed, reviewed and not posted, posted.
struct PeriodStatus
{
    int year = 0;
    int month = 0;
    int unreviewed = 0;
    int reviewed = 0;
    int posted = 0;
};

// Posting carries the reviewed, unposted lines of the current period into the month's columns
// of `account_ye` (jfM, dfM, wbjfM, wbdfM) of the line's account and of every ancestor, and
// signs the lines posted; un-posting takes back what the month's posted lines brought and
// un-signs them. Both work on the whole current month in one transaction under the month's
// period lock, reading nothing before it: a second workstation posting at the same moment waits
// and then finds nothing left to post.
class Posting
{
public:
    Posting(const QSqlDatabase &db, PostingSession session);

    const PostingSession &session() const { return m_session; }

    PostingResult post() const;
    PostingResult unpost() const;

    // The lines posting would take now (the posting window's list): rq, pzbh, itembm, kmmc,
    // pzzy, jzbz, jfje, dfje, then the key's kjnf, kjyf, pzfl, in voucher and line order.
    RowSet linesToPost() const;
    PeriodStatus status() const;

private:
    enum class Direction { Post, Unpost };
    int postInTransaction() const;
    int unpostInTransaction() const;
    PostingResult run(Direction direction) const;
    bool hasBalanceRows() const;
    int linesToPostCount() const;
    void createTotals() const;
    void addTotals(int sign) const;
    void applyTotals(Direction direction) const;

    QSqlDatabase m_db;
    PostingSession m_session;
};

// The `account_ye` rows of a year in code order: itembm, ncye, and jfM, dfM, wbjfM, wbdfM of the
// month given, or of every month. Amounts are exact decimal texts.
RowSet BalanceRows(const QSqlDatabase &db, int year, std::optional<int> month);

// The texts of the posting window and the un-posting dialog.
namespace PostingMessages {
inline const QString ErrorCaption = QStringLiteral("错误信息");
inline const QString InfoCaption = QStringLiteral("提示信息");
inline const QString NoLedger = QStringLiteral("没有打开总帐");
inline const QString PostFailed = QStringLiteral("登帐失败");
inline const QString Posted = QStringLiteral("登帐成功    ");
inline const QString NothingToUnpost = QStringLiteral("没有找到要反登帐的凭证    ");
inline const QString LedgerNotOpen = QStringLiteral("总帐没有打开");
inline const QString UnpostFailed = QStringLiteral("登帐失败   ");
inline const QString Unposted = QStringLiteral("反登帐成功    ");
// Our own words: another workstation closed the month since the caller read it.
inline const QString PeriodChanged = QStringLiteral("会计期间已被其他工作站改变，请重新打开窗口。");
inline const QString PostLogText = QStringLiteral("进入凭证登帐");
inline const QString UnpostLogText = QStringLiteral("进入反登帐");
} // namespace PostingMessages
