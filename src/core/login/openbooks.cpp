/*
 * Builds the OpenBooks an operator works with: his op_detail row supplies his id, name, rights and
 * whether a password is stored, and the set header supplies periods, code levels and working
 * rules. logIn checks the set's initialisation, then the name and password through
 * Operators::logIn, then any demanded right or administrator status. open skips the password for
 * an operator given only by id. Both fill the books through booksOf, which reads the header last.
 */
#include "core/login/openbooks.h"

#include "core/login/accountsetsetup.h"
#include "core/login/operators.h"

#include <QVariant>

OperatorRights OperatorRights::fromRow(const QSqlRecord &operatorRow)
{
    // rightsOf yields 21 entries with index 0 always 0, so m_held keeps the same 1..20 indexing
    // and may() reads index 0 as not held.
    OperatorRights rights;
    for (int held : Operators::rightsOf(operatorRow))
        rights.m_held.append(held == 1);
    return rights;
}

bool OpenBooks::isAdministrator() const
{
    return operatorId == Operators::AdministratorId;
}

namespace BooksLogin {

void readHeader(const QSqlDatabase &set, OpenBooks &books)
{
    const AccountSetSetup::Info info = AccountSetSetup::read(set);
    books.startYear = info.settings.year;
    books.startMonth = info.settings.month;
    books.curYear = info.currentYear;
    books.curMonth = info.currentMonth;
    // Six segment lengths, the same count as OpenBooks::levels and CodeLevels::MaxLevel.
    for (int i = 0; i < 6; ++i)
        books.levels[i] = info.settings.levels[i];
    books.sameReviewer = info.settings.sameReviewer;
    books.editOthers = info.settings.editOthers;
}

namespace {

OpenBooks booksOf(const QSqlDatabase &set, const AccountSet &which, const QSqlRecord &operatorRow)
{
    OpenBooks books;
    books.set = which;
    books.set.name = which.name.trimmed();
    books.operatorId = operatorRow.value(QStringLiteral("id")).toInt();
    books.operatorName = operatorRow.value(QStringLiteral("name")).toString();
    books.operatorRow = operatorRow;
    books.rights = OperatorRights::fromRow(operatorRow);
    // Taken from the stored column, not the typed text: an empty stored password flags the
    // operator to be asked for one.
    books.emptyPassword = operatorRow.value(QStringLiteral("password")).toString().isEmpty();
    readHeader(set, books);
    return books;
}

} // namespace

Result<OpenBooks> open(const QSqlDatabase &set, const AccountSet &which, int operatorId)
{
    const std::optional<QSqlRecord> row = Operators::read(set, operatorId);
    if (!row)
        return Refusal{QStringLiteral("用户名不正确，不能打开财务系统！   ")};
    return booksOf(set, which, *row);
}

Result<OpenBooks> logIn(const QSqlDatabase &set, const AccountSet &which, const Request &request)
{
    // Checked before the operator, so an uninitialised set is refused whatever name is typed,
    // unless the request waives the check.
    if (request.initialised && !AccountSetSetup::isInitialised(set))
        return Refusal{NotInitialised};
    // An empty onlyId leaves the operator query unrestricted; with administratorOnly any other
    // operator is reported as an unknown name rather than as lacking a right.
    const QString onlyId =
        request.administratorOnly ? QString::number(Operators::AdministratorId) : QString();
    const Result<Operators::Login> login =
        Operators::logIn(set, request.operatorName, request.password, request.legacyKey, onlyId);
    if (!login)
        return Refusal{login.message()};
    const OpenBooks books = booksOf(set, which, login->row);
    // Checked only after the password matched, so a wrong password is reported before a missing
    // right; a right of 0 demands nothing.
    if ((request.administrator && !books.isAdministrator())
        || (request.right > 0 && !books.rights.may(request.right)))
        return Refusal{NoRight};
    return books;
}

} // namespace BooksLogin
