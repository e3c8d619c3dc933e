#pragma once

#include "core/common/result.h"
#include "core/db/accountsetstore.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// What one operator may do: the rights bz1..bz20 of his op_detail row.
class OperatorRights
{
public:
    OperatorRights() = default;
    static OperatorRights fromRow(const QSqlRecord &operatorRow);

    // True when right N (bzN, 1..20) is held.
    bool may(int right) const { return right >= 1 && right < m_held.size() && m_held.at(right); }

private:
    QList<bool> m_held; // indexed 1..20
};

// The books one operator has open after his login: the set, its periods and code levels, its
// working rules, and who he is with what he may do.
struct OpenBooks
{
    AccountSet set;
    int startYear = 0;
    int startMonth = 0;
    int curYear = 0;
    int curMonth = 0;
    int levels[6] = {};
    bool sameReviewer = false;
    bool editOthers = false;

    int operatorId = 0;
    QString operatorName;
    QSqlRecord operatorRow; // the op_detail row, for the menu gating of the screens
    OperatorRights rights;
    bool emptyPassword = false; // he is to be asked to set one

    bool isAdministrator() const;
};

// The one login routine of the screens, lanx-cli and the tools: checks the set and the
// operator in the order the login dialogs do and returns the open books or the refusal.
namespace BooksLogin {

// Our own words where the screens need none: they initialise a set before the operator login,
// and show the administrator's entries to nobody else.
const QString NotInitialised = QStringLiteral("帐套尚未初始化，请先设置帐套基本信息。   ");
const QString NoRight = QStringLiteral("您没有使用授权！若需要请与管理员协商");

struct Request
{
    QString operatorName;
    QString password;
    quint16 legacyKey = 0; // key of passwords scrambled by an earlier version
    int right = 0;         // a right the operator must hold (1..20), or 0
    // The operator must be operator 1 (creating and restoring sets); others are refused.
    bool administrator = false;
    // Only operator 1 can log in at all, as when deleting a set; others are not found.
    bool administratorOnly = false;
    bool initialised = true; // deleting a set also works on one never initialised
};

// `set` is the open connection to `which`. Throws DbError.
Result<OpenBooks> logIn(const QSqlDatabase &set, const AccountSet &which, const Request &request);

// The books of an operator whom the application server has already authenticated.
Result<OpenBooks> open(const QSqlDatabase &set, const AccountSet &which, int operatorId);

// The header of the set (periods, code levels, rules) read into `books`. Throws DbError.
void readHeader(const QSqlDatabase &set, OpenBooks &books);

} // namespace BooksLogin
