/*
 * Prepares, checks, numbers and writes accounting vouchers (the lines of table account) and reads
 * them back for the editor, the month list and navigation. A save runs save_pz, then prepare
 * (right, maker, blank lines, then validate through walkLines, checkLine and AuxiliaryCodes), then
 * writeVoucher. writeVoucher's transaction first sends lockAndRead's period locks and reads;
 * settleAndWrite then checks again against that state, stamps the header onto the lines with
 * input_save_pz, and commits the deletes, inserts and cash-flow moves. Refusals found inside the
 * transaction travel as SaveRefusal exceptions, and passing database errors are retried on a fresh
 * copy. Only a committed write is copied back and finished by finishSave. VoucherRows::values and
 * Columns fix the 25-column order that lineFromQuery and the insert placeholders also follow.
 */
#include "core/voucher/voucherservice.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"
#include "core/login/openbooks.h"
#include "core/masterdata/accountlookup.h"
#include "core/masterdata/codecache.h"
#include "core/voucher/voucherrows.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

namespace {

// The empty lines ini_input_pz gives a new voucher; delete_false_row drops any still without an
// account before a save.
constexpr int BlankLinesOfNewVoucher = 10;
// A save that the database refuses for a passing reason (a busy file, a serialisation failure,
// a number taken by a writer that does not use the lock) is tried again this often.
constexpr int SaveAttempts = 5;

// Prefixes a message with the 1-based line number: row 0 gives "第1行 " followed by the rest.
QString lineMessage(int row, const QString &rest)
{
    return QStringLiteral("第") + QString::number(row + 1) + QStringLiteral("行 ") + rest;
}

// True when the date falls in a month earlier than year/month; the day is ignored, so 31 December
// 2023 is before the period 2024-01 and 1 January 2024 is not.
bool beforePeriod(const QDate &date, int year, int month)
{
    return date.year() < year || (date.year() == year && date.month() < month);
}

// The leaf accounts of the chart, for checking many lines with one statement: a code is a leaf
// when the code that follows it does not extend it.
QSet<QString> leafAccounts(const QSqlDatabase &db)
{
    QStringList codes;
    // Ordered by code as text, so a code's extensions come right after it and one look at the next
    // code decides. Example: 1001, 100101, 100102, 1002 make 1001 a non-leaf and the other three
    // leaves.
    QSqlQuery query = Sql::exec(db, QStringLiteral("select itembm from iteminfo order by itembm"));
    while (query.next())
        codes.append(query.value(0).toString());
    QSet<QString> leaves;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &code = codes.at(i);
        // The last code of the chart has no follower and is always a leaf.
        const bool extended = i + 1 < codes.size() && extendsCode(codes.at(i + 1), code);
        if (!extended)
            leaves.insert(code);
    }
    return leaves;
}

// The leaves among the accounts of some lines, classified with one statement as findAccount does:
// a code is a leaf when the next code of the chart does not extend it.
QSet<QString> leafAccountsOf(const QSqlDatabase &db, const QList<VoucherLine> &lines)
{
    QStringList codes;
    for (const VoucherLine &line : lines) {
        // Codes are trimmed and deduplicated, so the statement below binds each distinct account
        // once.
        const QString code = line.itembm.trimmed();
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    QSet<QString> leaves;
    if (codes.isEmpty())
        return leaves;
    // With the code tables cached for this database, the chart is not queried at all.
    if (const CodeTables *tables = CodeCache::tables(db)) {
        for (const QString &code : codes) {
            if (tables->account(code).isLeaf())
                leaves.insert(code);
        }
        return leaves;
    }
    // One placeholder per distinct code: three codes give in (?,?,?).
    QStringList marks;
    QVariantList values;
    for (const QString &code : codes) {
        marks.append(QStringLiteral("?"));
        values.append(code);
    }
    // The subquery finds the next code of the chart after each code asked for. A code not in the
    // chart returns no row and so is never a leaf, which checkLine refuses as not a detail
    // account.
    const QList<QVariantList> found = Sql::rows(
        db,
        QStringLiteral("select a.itembm, (select min(b.itembm) from iteminfo b where b.itembm > "
                       "a.itembm) from iteminfo a where a.itembm in (%1)")
            .arg(marks.join(QLatin1Char(','))),
        values);
    for (const QVariantList &row : found) {
        const QString code = row.at(0).toString();
        // For the last code of the chart the subquery yields null, read here as an empty text.
        const QString next = row.at(1).toString();
        if (!extendsCode(next, code))
            leaves.insert(code);
    }
    return leaves;
}

// Checks one line in a fixed order and returns the first refusal, naming the field and row to
// focus; a default VoucherCheck is the pass. `leaves` must not be null. The foreign-currency
// question comes before the zero-amount check, so a line with a foreign amount and no home amount
// is asked about first.
VoucherCheck checkLine(const VoucherLine &line, int row, const VoucherAsk &ask,
                       const QSet<QString> *leaves)
{
    const QString account = line.itembm.trimmed();
    if (!leaves->contains(account))
        return VoucherCheck::refuse(lineMessage(row, QStringLiteral("必须是明细科目")),
                                    VoucherField::Account, row);
    if (!line.jfje.isZero() && !line.dfje.isZero())
        return VoucherCheck::refuse(lineMessage(row, QStringLiteral("借方和贷方只能有一方不为0")),
                                    VoucherField::Debit, row);
    // Both sides nonzero was refused just above, so jfje + dfje is the line's own amount, compared
    // with what hl and wbjf give in home currency.
    if (!line.wbjf.isZero()
        && VoucherLine::homeAmountOf(line.hl, line.wbjf) != line.jfje + line.dfje) {
        const QString question =
            lineMessage(row, QStringLiteral("外币金额乘汇率不等于本位币金额,是否继续？"));
        // Without an ask callback the mismatch is refused; with one, the user's yes lets the line
        // go on to the remaining checks.
        if (!ask || !ask(question))
            return VoucherCheck::refuse(question, VoucherField::Debit, row);
    }
    if (line.jfje.isZero() && line.dfje.isZero())
        return VoucherCheck::refuse(lineMessage(row, QStringLiteral("借方和贷方不能都为0")),
                                    VoucherField::Debit, row);
    if (line.pzzy.trimmed().isEmpty())
        return VoucherCheck::refuse(lineMessage(row, QStringLiteral("必须填写摘要")),
                                    VoucherField::Summary, row);
    // The summary is judged against the pzzy column of table account; its message is prefixed with
    // the line number.
    if (const Status summary = TextFields::check(QStringLiteral("account"), QStringLiteral("pzzy"),
                                                 QStringLiteral("摘要"), line.pzzy);
        !summary)
        return VoucherCheck::refuse(lineMessage(row, summary.message()), VoucherField::Summary,
                                    row);
    // Every amount, the foreign ones included, must fit what the books hold; all four report on
    // the debit field.
    for (const Money amount : {line.jfje, line.dfje, line.wbjf, line.wbdf}) {
        if (!Money::inRange(amount))
            return VoucherCheck::refuse(lineMessage(row, Money::outOfRangeMessage()),
                                        VoucherField::Debit, row);
    }
    return {};
}

// The department and project of a line: only on an account that keeps them, and only a code
// the pickers could offer (a department without sub-departments, an existing project). Lookups
// are remembered in the cache given: for the lines of one check, or for a whole import.
class AuxiliaryCodes
{
public:
    // The cache is held by reference, so it must outlive this object; lookups made here stay in it
    // for later lines.
    AuxiliaryCodes(const QSqlDatabase &db, VoucherCheckCache &cache)
        : m_db(db)
        , m_cache(cache)
    {}

    // Empty when the line's codes are acceptable.
    QString refusal(const VoucherLine &line)
    {
        // As stored: a code with blanks around it is not the code the picker offers.
        const QString &department = line.bmbm;
        const QString &project = line.xmbm;
        // A line with neither code needs no account lookup.
        if (department.isEmpty() && project.isEmpty())
            return {};
        // One account lookup serves both the department and the project check.
        const CodeLookup account = lookup(m_cache.accounts, line.itembm.trimmed(), findAccount);
        if (!department.isEmpty()) {
            // Only a deptFlag of exactly 1 lets an account carry a department; projFlag below
            // works the same for projects.
            if (account.deptFlag != 1)
                return QStringLiteral("科目%1不核算部门").arg(line.itembm.trimmed());
            const CodeLookup found = lookup(m_cache.departments, department, findDepartment);
            if (!found.found())
                return QStringLiteral("部门编码不存在：%1").arg(department);
            // A department that exists but has sub-departments is still refused.
            if (!found.isLeaf())
                return QStringLiteral("必须是明细部门：%1").arg(department);
        }
        if (!project.isEmpty()) {
            if (account.projFlag != 1)
                return QStringLiteral("科目%1不核算项目").arg(line.itembm.trimmed());
            if (!lookup(m_cache.projects, project, findProject).found())
                return QStringLiteral("项目编码不存在：%1").arg(project);
        }
        return {};
    }

private:
    using Find = CodeLookup (*)(const QSqlDatabase &, const QString &);
    // Stores every answer, not-found ones included, so a code repeated over many lines costs one
    // query.
    CodeLookup lookup(QHash<QString, CodeLookup> &cache, const QString &code, Find find)
    {
        auto it = cache.find(code);
        if (it == cache.end())
            it = cache.insert(code, find(m_db, code));
        return *it;
    }

    QSqlDatabase m_db;
    // Belongs to walkLines or to the caller that passed a cache in.
    VoucherCheckCache &m_cache;
};

// Walks the lines with checks 1 to 6, keeping the totals and the first accounts of each side.
// Without a cache, the lines' accounts are classified with one statement and the lookups are
// remembered for these lines only.
VoucherCheck walkLines(const QSqlDatabase &db, const QList<VoucherLine> &lines,
                       const VoucherAsk &ask, VoucherCheckCache *cache = nullptr)
{
    // ownCache lives until walkLines returns, so the pointer taken to it stays valid through the
    // loop. A cache passed in is used as it is; its leaves must already be filled, or every line
    // is refused as not a detail account.
    VoucherCheckCache ownCache;
    if (!cache) {
        ownCache.leaves = leafAccountsOf(db, lines);
        cache = &ownCache;
    }
    const QSet<QString> *leaves = &cache->leaves;
    VoucherCheck run;
    AuxiliaryCodes auxiliary(db, *cache);
    for (int row = 0; row < lines.size(); ++row) {
        const VoucherLine &line = lines.at(row);
        // The first failing line ends the walk; its refusal comes back without totals.
        VoucherCheck lineCheck = checkLine(line, row, ask, leaves);
        if (!lineCheck.ok)
            return lineCheck;
        if (const QString refusal = auxiliary.refusal(line); !refusal.isEmpty())
            return VoucherCheck::refuse(lineMessage(row, refusal), VoucherField::Account, row);
        // A line adds to the side it is on, checkLine having left exactly one side nonzero.
        // Example: a debit of 100.00 and credits of 60.00 and 40.00 give totals of 100.00 each.
        if (!line.jfje.isZero())
            run.debitTotal += line.jfje;
        else
            run.creditTotal += line.dfje;
        // A negative credit acts as a debit and a negative debit as a credit, so each line feeds
        // the first account of the side it acts on; opposite() turns these into dfkm.
        if (run.firstDebitAccount.isEmpty() && (line.jfje > Money() || line.dfje < Money()))
            run.firstDebitAccount = line.itembm;
        if (run.firstCreditAccount.isEmpty() && (line.jfje < Money() || line.dfje > Money()))
            run.firstCreditAccount = line.itembm;
    }
    // Each line can be in range while a sum is not, so the totals are checked again after the
    // walk.
    if (!Money::inRange(run.debitTotal) || !Money::inRange(run.creditTotal))
        return VoucherCheck::refuse(QStringLiteral("凭证合计") + Money::outOfRangeMessage());
    return run;
}

// The dfkm of a line: a line acting as a debit gets the first account acting as a credit, and the
// reverse. With one side nonzero only one branch sets the result; an all-zero line gets an empty
// text.
QString opposite(const VoucherLine &line, const VoucherCheck &check)
{
    QString account;
    if (line.jfje > Money())
        account = check.firstCreditAccount;
    if (line.jfje < Money())
        account = check.firstDebitAccount;
    if (line.dfje > Money())
        account = check.firstDebitAccount;
    if (line.dfje < Money())
        account = check.firstCreditAccount;
    return account;
}

// Reads the 25 columns by position in the order of VoucherRows::Columns, which readLines selects;
// an index here must move with any change there.
VoucherLine lineFromQuery(const QSqlQuery &query)
{
    VoucherLine line;
    line.kjnf = query.value(0).toInt();
    line.kjyf = query.value(1).toInt();
    line.pzbh = query.value(2).toInt();
    line.pzfl = query.value(3).toInt();
    line.rq = Sql::dateOf(query.value(4));
    line.pzzy = query.value(5).toString();
    line.itembm = query.value(6).toString();
    line.jfje = Money::fromSqlValue(query.value(7));
    line.dfje = Money::fromSqlValue(query.value(8));
    line.wbjf = Money::fromSqlValue(query.value(9));
    line.wbdf = Money::fromSqlValue(query.value(10));
    line.hl = query.value(11).toDouble();
    line.bmbm = query.value(12).toString();
    line.xmbm = query.value(13).toString();
    line.zd = query.value(14).toString();
    line.fh = query.value(15).toString();
    line.jz = query.value(16).toString();
    line.dfkm = query.value(17).toString();
    line.fjs = query.value(18).toInt();
    line.fhbz = query.value(19).toInt();
    line.jzbz = query.value(20).toInt();
    line.pzly = query.value(21).toString();
    line.xjllcf = query.value(22).toInt();
    line.total = query.value(23).toDouble();
    line.linecount = query.value(24).toInt();
    return line;
}

// The statements inserting lines with few round trips. PostgreSQL gets multi-row inserts;
// SQLite, which runs in the process and looks bound parameters up by position in a list, gets one
// prepared single-row insert per line.
QList<Sql::Statement> insertStatements(const QSqlDatabase &db, const QList<VoucherLine> &lines)
{
    // PostgreSQL takes 200 lines per statement, 5000 bound values at 25 per line; any other
    // provider gets one line per statement. Example: 450 lines make statements of 200, 200 and 50
    // rows.
    const qsizetype rowsPerStatement =
        SqlDialect::of(db).provider() == Provider::PostgreSQL ? 200 : 1;
    // One placeholder per column of VoucherRows::Columns; the count must stay at 25 to match
    // values().
    static const QString row =
        QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    QList<Sql::Statement> statements;
    for (qsizetype first = 0; first < lines.size(); first += rowsPerStatement) {
        const qsizetype count = qMin(rowsPerStatement, lines.size() - first);
        Sql::Statement insert;
        QStringList rows;
        for (qsizetype i = first; i < first + count; ++i) {
            // Appending a list adds its elements, so the values lie flat, line after line, in the
            // order of the placeholders.
            insert.values.append(VoucherRows::values(lines.at(i)));
            rows.append(row);
        }
        insert.text = QStringLiteral("insert into account (%1) values %2")
                          .arg(VoucherRows::Columns, rows.join(QLatin1Char(',')));
        statements.append(insert);
    }
    return statements;
}

// A refusal found inside the save transaction; it rolls the transaction back.
struct SaveRefusal
{
    // The refusal to report; save_pz catches it apart from database errors and does not try again.
    VoucherCheck check;
};

} // namespace

// The lines of a voucher share their date, and most of their amounts are zero: an import of a
// million lines would otherwise spend a good part of its time formatting the same values.
QVariantList VoucherRows::values(const VoucherLine &line)
{
    // thread_local, so each thread keeps its own last date; a line dated like the one before
    // reuses the formatted value.
    thread_local QDate lastDate;
    thread_local QVariant lastDateValue = Sql::dateValue(lastDate);
    if (line.rq != lastDate) {
        lastDate = line.rq;
        lastDateValue = Sql::dateValue(lastDate);
    }
    // Built once; every zero amount shares this value.
    static const QVariant zero = Money().toSqlValue();
    const auto money = [](const Money &amount) {
        return amount.isZero() ? zero : amount.toSqlValue();
    };
    // Exactly 25 values, in the order of Columns from kjnf to linecount.
    return {line.kjnf,        line.kjyf,   line.pzbh,        line.pzfl,        lastDateValue,
            line.pzzy,        line.itembm, money(line.jfje), money(line.dfje), money(line.wbjf),
            money(line.wbdf), line.hl,     line.bmbm,        line.xmbm,        line.zd,
            line.fh,          line.jz,     line.dfkm,        line.fjs,         line.fhbz,
            line.jzbz,        line.pzly,   line.xjllcf,      line.total,       line.linecount};
}

// The order the inserts, readLines and lineFromQuery all rely on.
const QString VoucherRows::Columns = QStringLiteral(
    "kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,dfje,wbjf,wbdf,hl,bmbm,xmbm,zd,fh,jz,dfkm,fjs,fhbz,"
    "jzbz,pzly,xjllcf,total,linecount");

VoucherSession VoucherSession::fromBooks(const OpenBooks &books)
{
    // Right number 1 of the books decides whether the operator may enter vouchers.
    constexpr int EnterVouchersRight = 1;
    VoucherSession session;
    session.operatorName = books.operatorName;
    session.canEnterVouchers = books.rights.may(EnterVouchersRight);
    session.editOthers = books.editOthers;
    session.curYear = books.curYear;
    session.curMonth = books.curMonth;
    return session;
}

VoucherSession VoucherSession::fromAppContext()
{
    VoucherSession session;
    session.operatorName = AppContext.OperatorName;
    // The context keeps this right as text; only "1" grants it.
    session.canEnterVouchers = AppContext.CanEnterVouchers == QLatin1String("1");
    session.editOthers = AppContext.EditOthers != 0;
    session.curYear = AppContext.CurYear;
    session.curMonth = AppContext.CurMonth;
    return session;
}

VoucherService::VoucherService(const QSqlDatabase &db, VoucherSession session)
    : m_db(db)
    , m_session(std::move(session))
{}

// Returns `requested` when it is nonzero and free in the date's month, otherwise the month's
// highest number plus one, or 1 for an empty month. Example: with 1, 2 and 5 used, a request of 3
// gives 3 and a request of 2 gives 6. This read takes no lock; lockAndRead settles the number
// again at save time.
int VoucherService::max_pzbh(int requested, const QDate &date) const
{
    if (requested != 0
        && !Sql::scalar(
                m_db, QStringLiteral("select pzbh from account where kjnf=? and kjyf=? and pzbh=?"),
                {date.year(), date.month(), requested})
                .isValid()) {
        return requested;
    }
    const QVariant highest =
        Sql::scalar(m_db, QStringLiteral("select max(pzbh) from account where kjnf=? and kjyf=?"),
                    {date.year(), date.month()});
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

// Finds a voucher for navigation by `kind`: 0 the month's last, 1 the last before `number`, 2 the
// first after it, 3 the lowest number not above it, 4 the highest not below it; any other kind
// gives none. When this month yields nothing, kinds 0 and 1 fall back to the previous month's last
// voucher and kind 2 to the next month's first.
std::optional<VoucherKey> VoucherService::searth_one_pz(int year, int month, int kind,
                                                        int number) const
{
    const auto one = [this](const QString &aggregate, int y, int m, const QString &condition,
                            std::optional<int> n) -> std::optional<VoucherKey> {
        QString statement =
            QStringLiteral("select %1(pzbh) from account where kjnf=? and kjyf=?").arg(aggregate);
        QVariantList values{y, m};
        if (n) {
            statement += QStringLiteral(" and pzbh ") + condition + QStringLiteral(" ?");
            values.append(*n);
        }
        // max or min over no matching line is null, which becomes no key.
        const QVariant found = Sql::scalar(m_db, statement, values);
        if (found.isNull())
            return std::nullopt;
        return VoucherKey{y, m, found.toInt()};
    };
    const auto monthBefore = [&]() {
        // January steps back to December of the year before; December steps on to January of the
        // next year.
        return month == 1 ? std::pair{year - 1, 12} : std::pair{year, month - 1};
    };
    const auto monthAfter = [&]() {
        return month == 12 ? std::pair{year + 1, 1} : std::pair{year, month + 1};
    };
    const QString max = QStringLiteral("max");
    const QString min = QStringLiteral("min");
    switch (kind) {
    case 0:
    case 1: {
        auto found = kind == 0 ? one(max, year, month, {}, std::nullopt)
                               : one(max, year, month, QStringLiteral("<"), number);
        if (found)
            return found;
        const auto [y, m] = monthBefore();
        return one(max, y, m, {}, std::nullopt);
    }
    case 2: {
        if (auto found = one(min, year, month, QStringLiteral(">"), number))
            return found;
        const auto [y, m] = monthAfter();
        return one(min, y, m, {}, std::nullopt);
    }
    case 3:
        return one(min, year, month, QStringLiteral("<="), number);
    case 4:
        return one(max, year, month, QStringLiteral(">="), number);
    default:
        return std::nullopt;
    }
}

QDate VoucherService::firstOpeningDate() const
{
    // Day 26 of the current period's month.
    return QDate(m_session.curYear, m_session.curMonth, 26);
}

// Keeps the editor's date when it is valid and not in an earlier month than the period, a later
// month included; else today when it lies in the period; else the period month's last day but one.
// Example: period 2024-02 with today in May gives 1 March minus two days, 28 February 2024.
QDate VoucherService::proposeDate(const QDate &editorDate, const QDate &today) const
{
    if (editorDate.isValid() && !beforePeriod(editorDate, m_session.curYear, m_session.curMonth))
        return editorDate;
    if (today.year() == m_session.curYear && today.month() == m_session.curMonth)
        return today;
    return QDate(m_session.curYear, m_session.curMonth, 1).addMonths(1).addDays(-2);
}

QList<VoucherLine> VoucherService::readLines(const VoucherKey &key) const
{
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("select %1 from account where kjnf=? and kjyf=? and pzbh=? order by pzfl")
            .arg(VoucherRows::Columns),
        {key.year, key.month, key.number});
    QList<VoucherLine> lines;
    while (query.next())
        lines.append(lineFromQuery(query));
    return lines;
}

Voucher VoucherService::ini_input_pz(const QDate &editorDate, const QDate &today) const
{
    Voucher voucher;
    voucher.header.date = proposeDate(editorDate, today);
    // A proposed number only; the save settles the final one under the period lock.
    voucher.header.number = max_pzbh(0, voucher.header.date);
    voucher.header.attachments = 0;
    const VoucherKey placeholder = VoucherKey::placeholder();
    // The placeholder key's lines are deleted only for the first new voucher of this service
    // object; the flag is set whether or not any line was there.
    if (!m_placeholderCleared) {
        Sql::exec(m_db, QStringLiteral("delete from account where kjnf=? and kjyf=? and pzbh=?"),
                  {placeholder.year, placeholder.month, placeholder.number});
        m_placeholderCleared = true;
    }
    for (int i = 0; i < BlankLinesOfNewVoucher; ++i)
        voucher.appendLine();
    voucher.mode = Voucher::Mode::New;
    voucher.loadedKey = placeholder;
    return voucher;
}

Voucher VoucherService::ini_modified_pz(const VoucherKey &key) const
{
    Voucher voucher;
    // Header, flags and people come from the first stored line; for a key with no lines the date
    // stays invalid and the loaded date copies it.
    voucher.setStoredLines(readLines(key));
    voucher.mode = Voucher::Mode::Stored;
    voucher.loadedKey = key;
    voucher.header.number = key.number;
    if (voucher.lineCount() > 0) {
        const VoucherLine &first = voucher.line(0);
        voucher.header.date = first.rq;
        voucher.header.attachments = first.fjs;
        voucher.loadedReviewed = first.fhbz;
        voucher.loadedPosted = first.jzbz;
        voucher.maker = first.zd;
        voucher.reviewer = first.fh;
        voucher.poster = first.jz;
    }
    voucher.loadedDate = voucher.header.date;
    voucher.loadedAttachments = voucher.header.attachments;
    return voucher;
}

bool VoucherService::delete_false_row(Voucher &voucher)
{
    // Walks backwards so a removal does not shift the rows still to visit; a line is blank when
    // its trimmed account is empty, whatever its amounts.
    for (int row = voucher.lineCount() - 1; row >= 0; --row) {
        if (voucher.line(row).itembm.trimmed().isEmpty())
            voucher.removeLine(row);
    }
    // False when no line has an account, which prepare reports as nothing to save.
    return voucher.lineCount() > 0;
}

bool VoucherService::is_pz_modified(const Voucher &voucher)
{
    // A new voucher always counts as modified; a stored one when lines were removed or changed or
    // its number, attachments or date differ from what was read.
    return voucher.mode == Voucher::Mode::New || voucher.linesRemoved || voucher.hasLineChanges()
           || voucher.header.number != voucher.loadedKey.number
           || voucher.header.attachments != voucher.loadedAttachments
           || voucher.header.date != voucher.loadedDate;
}

bool VoucherService::is_xjkmpz(const Voucher &voucher) const
{
    // One query per line with an account; true at the first account whose xjll is 1. An account
    // not in the chart gives an invalid value, read as 0.
    for (const VoucherLine &line : voucher.lines()) {
        if (line.itembm.trimmed().isEmpty())
            continue;
        const QVariant flag =
            Sql::scalar(m_db, QStringLiteral("select xjll from iteminfo where itembm=?"),
                        {line.itembm.trimmed()});
        if (flag.toInt() == 1)
            return true;
    }
    return false;
}

Status VoucherService::checkMaker(const Voucher &voucher) const
{
    // New vouchers, and operators allowed to edit the vouchers of others, pass at once.
    if (voucher.mode == Voucher::Mode::New || m_session.editOthers)
        return Done{};
    // The maker the voucher was read with: its lines may all have been replaced since.
    const QString maker = !voucher.maker.isEmpty()  ? voucher.maker
                          : voucher.lineCount() > 0 ? voucher.line(0).zd
                                                    : QString();
    // A voucher with no known maker passes as well.
    if (maker.isEmpty() || maker == m_session.operatorName)
        return Done{};
    return Refusal{VoucherMessages::OthersVoucher};
}

// Line checks and the balance only, with no header checks and no session; the balance compares the
// plain texts of the two totals.
VoucherCheck CheckVoucherLines(const QSqlDatabase &db, const QList<VoucherLine> &lines,
                               const VoucherAsk &ask)
{
    VoucherCheck run = walkLines(db, lines, ask);
    if (!run.ok)
        return run;
    if (run.debitTotal.toPlain() != run.creditTotal.toPlain())
        return VoucherCheck::refuse(VoucherMessages::Unbalanced);
    return run;
}

VoucherCheck VoucherService::input_vali_pz(const Voucher &voucher, const VoucherAsk &ask) const
{
    // Without a cache, walkLines classifies this voucher's accounts itself.
    return validate(voucher, ask, nullptr);
}

VoucherCheck VoucherService::validate(const Voucher &voucher, const VoucherAsk &ask,
                                      VoucherCheckCache *cache) const
{
    VoucherCheck run = walkLines(m_db, voucher.lines(), ask, cache);
    if (!run.ok)
        return run;
    const VoucherHeader &header = voucher.header;
    // Header refusals keep the totals already summed, so the caller can still show them.
    const auto refuse = [&run](const QString &message, VoucherField field = VoucherField::None) {
        VoucherCheck refusal = VoucherCheck::refuse(message, field);
        refusal.debitTotal = run.debitTotal;
        refusal.creditTotal = run.creditTotal;
        return refusal;
    };
    // A date before the period is reported before a bad number, and a missing date only after the
    // number check.
    if (header.date.isValid() && beforePeriod(header.date, m_session.curYear, m_session.curMonth))
        return refuse(VoucherMessages::BeforePeriod, VoucherField::Date);
    if (header.number <= 0)
        return refuse(VoucherMessages::NumberNotPositive, VoucherField::Number);
    if (!header.date.isValid())
        return refuse(VoucherMessages::NoDate, VoucherField::Date);
    // The number editor stops at 9999; a month that is full refuses further vouchers.
    if (header.number > 9999)
        return refuse(VoucherMessages::NumberUsed, VoucherField::Number);
    if (run.debitTotal.toPlain() != run.creditTotal.toPlain())
        return refuse(VoucherMessages::Unbalanced);
    // A voucher read as reviewed or posted cannot be saved; settleAndWrite checks the stored flags
    // again under the lock.
    if (voucher.loadedReviewed != 0 || voucher.loadedPosted != 0)
        return refuse(VoucherMessages::CannotModify);
    // Only a stored voucher is checked against taken numbers here, and it may keep its own key; a
    // new voucher's number is settled under the lock.
    if (voucher.mode == Voucher::Mode::Stored) {
        const QVariant used = Sql::scalar(
            m_db, QStringLiteral("select pzbh from account where kjnf=? and kjyf=? and pzbh=?"),
            {header.date.year(), header.date.month(), header.number});
        const VoucherKey wanted{header.date.year(), header.date.month(), header.number};
        if (used.isValid() && !(wanted == voucher.loadedKey))
            return refuse(VoucherMessages::NumberUsed, VoucherField::Number);
    }
    return run;
}

// Stamps the header onto every line: number, date and period, attachments, the current operator as
// maker, pzfl renumbered from 1, the first line's origin, the line count, dfkm and the debit total
// as a double. Example: a total of 12345 cents is written as 123.45 on each line. An empty voucher
// is left as it is.
void VoucherService::input_save_pz(Voucher &voucher, const VoucherCheck &check) const
{
    if (voucher.lineCount() == 0)
        return;
    const QString origin = voucher.line(0).pzly;
    const VoucherHeader &header = voucher.header;
    for (int row = 0; row < voucher.lineCount(); ++row) {
        VoucherLine line = voucher.line(row);
        line.pzbh = header.number;
        line.rq = header.date;
        line.kjnf = header.date.year();
        line.kjyf = header.date.month();
        line.fjs = header.attachments;
        line.zd = m_session.operatorName;
        line.pzfl = row + 1;
        line.pzly = origin;
        line.linecount = voucher.lineCount();
        line.total = double(check.debitTotal.cents()) / 100.0;
        line.dfkm = opposite(line, check);
        voucher.setLine(row, line);
    }
}

// Inside the save transaction, in one exchange with the server: takes the locks of the months the
// voucher enters and leaves, the earlier month first so that two saves moving vouchers both ways
// cannot deadlock, then reads what another workstation may have changed since the checks. Every
// other save into those months waits at the locks, and sees the vouchers committed before it once
// it goes on; a closing commits under the lock too, so the period read is the one the voucher
// lands in.
VoucherService::Settled VoucherService::lockAndRead(const Voucher &voucher,
                                                    Transaction &transaction) const
{
    const QDate date = voucher.header.date;
    const VoucherKey &loaded = voucher.loadedKey;
    QList<std::pair<int, int>> months = {{date.year(), date.month()}};
    // A stored voucher whose date moved to another month also locks the month it leaves; otherwise
    // one month is locked.
    if (voucher.mode != Voucher::Mode::New
        && (loaded.year != date.year() || loaded.month != date.month()))
        months.append({loaded.year, loaded.month});
    // Pairs sort by year, then month: a move from 2024-03 to 2024-02 locks February first.
    std::sort(months.begin(), months.end());
    QList<Sql::Statement> statements;
    for (const auto &[year, month] : months)
        statements.append(PeriodLock::statement(year, month));
    // The month's highest number and whether the wanted one is taken, both from the index
    // however full the month, with the period.
    const int requested = voucher.header.number;
    // The columns: the month's highest number, the lines already under the wanted number, and the
    // books' current year and month from ztInfo.
    statements.append({QStringLiteral("select (select max(pzbh) from account where kjnf=? and "
                                      "kjyf=?), (select count(*) from account where kjnf=? and "
                                      "kjyf=? and pzbh=?), kjnf, kjyf from ztInfo"),
                       {date.year(), date.month(), date.year(), date.month(), requested}});
    if (voucher.mode != Voucher::Mode::New) {
        // For a stored voucher: the flag sum, nonzero when any line is reviewed or posted and null
        // (read as 0) when none is left, and how many lines it still has.
        statements.append({QStringLiteral("select max(fhbz)+max(jzbz), count(*) from account "
                                          "where kjnf=? and kjyf=? and pzbh=?"),
                           {loaded.year, loaded.month, loaded.number}});
    }
    const QList<QList<QVariantList>> answers = transaction.begin(statements);

    // One answer per statement with the lock statements first, so the read above is at index
    // months.size().
    const QVariantList found = answers.at(months.size()).value(0);
    Settled settled;
    settled.current = {found.value(2).toInt(), found.value(3).toInt()};
    const bool taken = found.value(1).toInt() > 0;
    // A nonzero request that is free is kept; otherwise the number after the highest, or 1 in an
    // empty month. A stored voucher keeping its key finds its own number taken, which
    // settleAndWrite allows because its key is unchanged.
    settled.number = requested != 0 && !taken
                         ? requested
                         : (found.value(0).isNull() ? 1 : found.value(0).toInt() + 1);
    if (voucher.mode != Voucher::Mode::New) {
        const QVariantList stored = answers.last().value(0);
        settled.storedFlags = stored.value(0).toInt();
        settled.storedLines = stored.value(1).toLongLong();
    }
    return settled;
}

// The transaction starts with the locks and reads and commits with the writes: two exchanges
// with the server where it allows.
void VoucherService::writeVoucher(Voucher &voucher, const VoucherCheck &check) const
{
    Transaction transaction(m_db, Transaction::Start::WithFirstStatements);
    // settleAndWrite runs first, inside the started transaction; when it throws, commitWith is
    // never reached.
    transaction.commitWith(settleAndWrite(voucher, check, transaction));
}

QList<Sql::Statement> VoucherService::settleAndWrite(Voucher &voucher, const VoucherCheck &check,
                                                     Transaction &transaction) const
{
    const VoucherKey &loaded = voucher.loadedKey;
    const QDate date = voucher.header.date;
    const Settled settled = lockAndRead(voucher, transaction);
    // The period is read under the lock, so a month closed since validate ran is refused here.
    if (beforePeriod(date, settled.current.year, settled.current.month))
        throw SaveRefusal{VoucherCheck::refuse(VoucherMessages::BeforePeriod, VoucherField::Date)};
    if (voucher.mode == Voucher::Mode::New) {
        // A new voucher takes the settled number, which can differ from the one proposed when
        // another save took that one; 9999 is the last allowed.
        if (settled.number > 9999)
            throw SaveRefusal{
                VoucherCheck::refuse(VoucherMessages::NumberUsed, VoucherField::Number)};
        voucher.header.number = settled.number;
    } else {
        if (settled.storedFlags != 0)
            throw SaveRefusal{VoucherCheck::refuse(VoucherMessages::CannotModify)};
        // Another workstation renumbered, deleted or re-saved the voucher since it was read:
        // writing the lines read then would duplicate it or lose the other change.
        qsizetype readCount = voucher.deletedLines().size();
        for (const VoucherLine &line : voucher.lines())
            readCount += line.isStored() ? 1 : 0;
        // The line-by-line comparison runs only when the lines as read were kept.
        if (settled.storedLines != readCount
            || (!voucher.loadedLines.isEmpty()
                && !SameStoredVoucher(readLines(loaded), voucher.loadedLines))) {
            throw SaveRefusal{VoucherCheck::refuse(VoucherMessages::ChangedElsewhere)};
        }
        const VoucherKey wanted{date.year(), date.month(), voucher.header.number};
        // A stored voucher moving to another key needs that key free; a taken key is reported as
        // NumberUsed.
        if (!(wanted == loaded) && settled.number != voucher.header.number)
            throw SaveRefusal{
                VoucherCheck::refuse(VoucherMessages::NumberUsed, VoucherField::Number)};
    }
    // From here every line carries the final key, which the inserts below write.
    input_save_pz(voucher, check);

    // The writes: the stored lines out, the lines in, and the cash-flow split, which belongs to
    // the voucher and not to its number. A voucher that moves takes its split along, and a
    // voucher never finds the split of another one under its new number.
    QList<Sql::Statement> writes;
    const QString removal =
        QStringLiteral("delete from account where kjnf=? and kjyf=? and pzbh=? and pzfl=?");
    // Each stored line is deleted by the key it was read with, so a voucher moved to another month
    // or number leaves nothing behind at its old key.
    const auto remove = [&writes, &removal](const VoucherLine &line) {
        const auto &key = *line.storedKey;
        writes.append({removal, {key[0], key[1], key[2], key[3]}});
    };
    for (const VoucherLine &line : voucher.deletedLines())
        remove(line);
    // Stored lines still in the voucher are deleted as well and inserted afresh with the others.
    for (const VoucherLine &line : voucher.lines()) {
        if (line.isStored())
            remove(line);
    }
    writes.append(insertStatements(m_db, voucher.lines()));
    const VoucherKey saved{date.year(), date.month(), voucher.header.number};
    const bool moved = voucher.mode != Voucher::Mode::New && !(saved == loaded);
    // The delete at the new key comes before the update, so rows left at that key are gone before
    // the moved voucher's rows arrive.
    if (voucher.mode == Voucher::Mode::New || moved) {
        writes.append(
            {QStringLiteral("delete from xjll_workSheet where kjnf=? and kjyf=? and pzbh=?"),
             {saved.year, saved.month, saved.number}});
    }
    if (moved) {
        writes.append(
            {QStringLiteral("update xjll_workSheet set kjnf=?, kjyf=?, pzbh=? where "
                            "kjnf=? and kjyf=? and pzbh=?"),
             {saved.year, saved.month, saved.number, loaded.year, loaded.month, loaded.number}});
    }
    return writes;
}

// The steps of a save before the database is touched: right, maker, blank lines and checks.
// Sets `result` to the outcome when the save goes no further.
VoucherCheck VoucherService::prepare(Voucher &voucher, const VoucherAsk &ask,
                                     VoucherSaveResult *result, VoucherCheckCache *cache) const
{
    // `result` must not be null; stop records the outcome and hands the refusal back, so the
    // caller sees !ok.
    const auto stop = [result](VoucherSaveResult::Kind kind, const VoucherCheck &check) {
        result->kind = kind;
        result->check = check;
        return check;
    };
    if (!m_session.canEnterVouchers)
        return stop(VoucherSaveResult::Refused, VoucherCheck::refuse(VoucherMessages::NoRight));
    // checkMaker is asked only for stored vouchers.
    if (voucher.mode == Voucher::Mode::Stored && !checkMaker(voucher))
        return stop(VoucherSaveResult::Refused,
                    VoucherCheck::refuse(VoucherMessages::OthersVoucher));
    // Blank lines are removed from the caller's voucher even when the save stops later.
    if (!delete_false_row(voucher))
        return stop(VoucherSaveResult::NothingToSave, VoucherCheck::refuse(QString()));
    // validate may ask the user through `ask`.
    const VoucherCheck check = validate(voucher, ask, cache);
    if (!check.ok)
        return stop(VoucherSaveResult::Refused, check);
    return check;
}

void VoucherService::finishSave(Voucher &voucher) const
{
    // Called only after a commit: the first line, stamped by input_save_pz, gives the key, date
    // and attachments now stored. The reviewed and posted flags go to 0 because a save goes ahead
    // only when both were 0, as read and as stored.
    voucher.markAllStored();
    const VoucherLine &first = voucher.line(0);
    voucher.mode = Voucher::Mode::Stored;
    voucher.loadedKey = {first.kjnf, first.kjyf, first.pzbh};
    voucher.loadedDate = first.rq;
    voucher.loadedAttachments = first.fjs;
    voucher.loadedReviewed = 0;
    voucher.loadedPosted = 0;
    voucher.linesRemoved = false;
    voucher.maker = m_session.operatorName;
}

VoucherSaveResult VoucherService::save_pz(Voucher &voucher, const VoucherAsk &ask) const
{
    VoucherSaveResult result;
    const VoucherCheck check = prepare(voucher, ask, &result);
    if (!check.ok)
        return result;
    // Each attempt opens a new transaction, so it locks, reads and settles the number afresh.
    for (int attempt = 1;; ++attempt) {
        // Work on a copy: a failed write leaves the voucher exactly as the user left it.
        Voucher written = voucher;
        try {
            writeVoucher(written, check);
            // Only a committed write replaces the caller's voucher.
            voucher = written;
            break;
        } catch (const SaveRefusal &refusal) {
            result.kind = VoucherSaveResult::Refused;
            result.check = refusal.check;
            return result;
        } catch (const DbError &error) {
            // A lock that timed out, a lost connection or a number another workstation took
            // meanwhile may pass on another try; a rejected statement fails the same way again.
            if ((error.isTransient() || error.isConflict()) && attempt < SaveAttempts)
                continue;
            // After the fifth failing attempt, or at once for any other database error, the save
            // fails with the database's message.
            result.kind = VoucherSaveResult::Failed;
            result.check = VoucherCheck::refuse(error.message());
            return result;
        }
    }
    finishSave(voucher);
    return result;
}

QSet<QString> VoucherService::chartLeaves(const QSqlDatabase &db)
{
    // Every leaf of the whole chart, read with one query.
    return leafAccounts(db);
}

QList<int> VoucherService::numbersOf(int year, int month) const
{
    // Each number used in the month, once, in ascending order.
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("select distinct pzbh from account where kjnf=? and kjyf=? order by pzbh"),
        {year, month});
    QList<int> numbers;
    while (query.next())
        numbers.append(query.value(0).toInt());
    return numbers;
}

QList<VoucherSummary> VoucherService::monthList(int year, int month) const
{
    // The header columns come from each voucher's first line, the count and totals from all.
    const SqlDialect &dialect = SqlDialect::of(m_db);
    // One row per pzbh, taken from its lowest pzfl: the number at index 0, the eight header
    // columns at 1 to 8, then the count and the two cent sums at 9 to 11, as read below.
    const Sql::Statement statement = dialect.firstRowOfGroups(
        {QStringLiteral("account"),
         QStringLiteral("kjnf=? and kjyf=?"),
         {year, month},
         QStringLiteral("pzbh"),
         QStringLiteral("pzfl"),
         {dialect.dayOf(QStringLiteral("rq")), QStringLiteral("fjs"), QStringLiteral("zd"),
          QStringLiteral("fh"), QStringLiteral("jz"), QStringLiteral("fhbz"),
          QStringLiteral("jzbz"), QStringLiteral("pzly")},
         {QStringLiteral("count(*)"), dialect.sumCents(QStringLiteral("jfje")),
          dialect.sumCents(QStringLiteral("dfje"))}});
    QSqlQuery query = Sql::exec(m_db, statement.text, statement.values);
    QList<VoucherSummary> list;
    while (query.next()) {
        VoucherSummary voucher;
        voucher.number = query.value(0).toInt();
        voucher.date = Sql::dateOf(query.value(1));
        voucher.attachments = query.value(2).toInt();
        voucher.maker = query.value(3).toString();
        voucher.reviewer = query.value(4).toString();
        voucher.poster = query.value(5).toString();
        voucher.reviewed = query.value(6).toInt();
        voucher.posted = query.value(7).toInt();
        voucher.origin = query.value(8).toString();
        voucher.lineCount = query.value(9).toInt();
        // The sums come as whole cents, so the totals are exact.
        voucher.debitTotal = Money::fromCents(query.value(10).toLongLong());
        voucher.creditTotal = Money::fromCents(query.value(11).toLongLong());
        list.append(voucher);
    }
    return list;
}

Status VoucherService::checkDeletable(const Voucher &voucher) const
{
    // The right first, then the maker, then the flags as read.
    if (!m_session.canEnterVouchers)
        return Refusal{VoucherMessages::NoRight};
    if (Status maker = checkMaker(voucher); !maker)
        return maker;
    if (voucher.loadedReviewed != 0 || voucher.loadedPosted != 0)
        return Refusal{VoucherMessages::CannotDelete};
    return Done{};
}

Status VoucherService::deleteVoucher(const Voucher &voucher) const
{
    if (Status deletable = checkDeletable(voucher); !deletable)
        return deletable;
    // An unsaved voucher has nothing stored, so it passes once the checks above do.
    if (voucher.mode == Voucher::Mode::New)
        return Done{};
    const VoucherKey &key = voucher.loadedKey;
    Transaction transaction(m_db);
    // Another workstation may have reviewed or posted the voucher since it was shown: under the
    // month's lock, which review and posting take too, the check below holds until the delete.
    PeriodLock::take(m_db, key.year, key.month);
    // The flag sum over no lines is null, read as 0.
    const QVariant flags = Sql::scalar(
        m_db,
        QStringLiteral("select max(fhbz)+max(jzbz) from account where kjnf=? and kjyf=? and "
                       "pzbh=?"),
        {key.year, key.month, key.number});
    if (flags.toInt() != 0)
        return Refusal{VoucherMessages::CannotDelete};
    // Renumbering may have moved another voucher onto the number since this one was read.
    if (!voucher.loadedLines.isEmpty() && !SameStoredVoucher(readLines(key), voucher.loadedLines))
        return Refusal{VoucherMessages::ChangedElsewhere};
    Sql::exec(m_db, QStringLiteral("delete from account where kjnf=? and kjyf=? and pzbh=?"),
              {key.year, key.month, key.number});
    // The voucher's cash-flow split goes with it: left behind, it would belong to the next
    // voucher saved under the number.
    Sql::exec(m_db, QStringLiteral("delete from xjll_workSheet where kjnf=? and kjyf=? and pzbh=?"),
              {key.year, key.month, key.number});
    // The lines and the cash-flow split leave in one commit.
    transaction.commit();
    return Done{};
}

void VoucherService::removeOrphanCashFlowRows() const
{
    // Only the current period: rows with pzbh 0 stay, and rows with any other number that has no
    // line in account that month are deleted.
    Sql::exec(m_db,
              QStringLiteral("delete from xjll_workSheet where kjnf=? and kjyf=? and pzbh<>0 and "
                             "pzbh not in (select distinct pzbh from account where kjnf=? and "
                             "kjyf=?)"),
              {m_session.curYear, m_session.curMonth, m_session.curYear, m_session.curMonth});
}
