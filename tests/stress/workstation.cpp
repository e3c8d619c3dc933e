/*
 * Runs one workstation process of the stress run. It logs in with its operator and gathers the
 * leaf accounts under Roots, the departments and the projects. Until its deadline it picks random
 * operations by weight and runs each through step. step prints a B marker, then an E marker with
 * the result letter, and an L marker when the connection is gone; after L it waits for a line on
 * standard input and reconnects. Voucher changes are recorded in the WorkLog before and after they
 * run. A workstation marked closer periodically creates the freeze file and moves the period;
 * while that file exists, the others take only review, post and query.
 */
#include "workstation.h"

#include "worklog.h"

#include "core/db/dbconnection.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/ledger/detailledger.h"
#include "core/ledger/trialbalance.h"
#include "core/login/openbooks.h"
#include "core/period/closing.h"
#include "core/period/posting.h"
#include "core/period/renumbering.h"
#include "core/period/review.h"
#include "core/voucher/voucherimport.h"
#include "core/voucher/voucherservice.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The accounts the vouchers are entered on: the leaves under these level-1 accounts, which the
// run's chart divides into three levels, departments and projects.
const QStringList Roots = {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1122"),
                           QStringLiteral("2202"), QStringLiteral("5001"), QStringLiteral("5602")};

// departments and projects are set when the account's bmhs or xmhs equals 1; randomLines then
// gives such lines a code.
struct Leaf
{
    QString code;
    bool departments = false;
    bool projects = false;
};

class Workstation
{
public:
    // Every random choice of this process comes from a generator seeded with options.seed.
    explicit Workstation(const WorkstationOptions &options)
        : m_options(options)
        , m_log(options.logPath)
        , m_random(options.seed)
    {}

    int run();

private:
    using Operation = std::function<char()>;

    void connect();
    void step(const char *kind, const Operation &operation);
    bool connectionLost();
    // The freeze file is the only state shared with the closer; any process sees it by the file's
    // existence alone.
    bool frozen() const { return QFile::exists(m_options.freezePath); }
    bool past() const { return QDateTime::currentMSecsSinceEpoch() >= m_options.until; }
    void pickAndRun();

    QString nextTag();
    QDate dateInPeriod();
    QList<VoucherLine> randomLines(const QString &tag);
    Voucher newVoucher(const VoucherService &service, const QString &tag);
    std::optional<VoucherKey> ownUnreviewedVoucher();
    static char ofSave(const VoucherSaveResult &result);

    char save();
    char edit();
    char remove();
    char review();
    char unreview();
    char post();
    char unpost();
    char renumber();
    char query();
    char import();
    void monthEnd();
    bool closeMonth();

    // Valid only once connect has run; step's reconnect replaces the connection underneath it.
    QSqlDatabase db() const { return m_conn->db(); }
    VoucherService vouchers() const
    {
        return VoucherService(db(), VoucherSession::fromBooks(m_books));
    }

    WorkstationOptions m_options;
    WorkLog m_log;
    QRandomGenerator m_random;
    std::unique_ptr<DbConnection> m_conn;
    // Each connection gets a fresh name (ws1, ws2, ...), so a reconnect never reuses the name of
    // the one it replaces.
    int m_connections = 0;
    OpenBooks m_books;
    QList<Leaf> m_leaves;
    QStringList m_departments, m_projects;
    // One counter serves both voucher tags and import batch tags, so the two never share a number
    // within a generation.
    int m_counter = 0;
    // Used only by the closer: the time, in ms since the epoch, of the next month end.
    qint64 m_nextMonthEnd = 0;
};

// Flushes each marker at once, so the reader of standard output sees it even if the process is
// killed right after.
void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Workstation::connect()
{
    // The old connection is released before the new one opens.
    m_conn.reset();
    m_conn = std::make_unique<DbConnection>(QStringLiteral("ws%1").arg(++m_connections),
                                            m_options.connection);
    // Setting application_name with is_local false keeps it for the whole session, not just one
    // transaction.
    if (m_conn->settings().provider == Provider::PostgreSQL) {
        // The supervisor finds this workstation's server process by it.
        Sql::exec(db(), QStringLiteral("select set_config('application_name', ?, false)"),
                  {QStringLiteral("lanx-stress-ws%1").arg(m_options.index)});
    }
    AccountSet set;
    set.code = m_conn->catalog();
    BooksLogin::Request request;
    request.operatorName = m_options.operatorName;
    // A refused login ends the process, since no operation could run without open books.
    const Result<OpenBooks> books = BooksLogin::logIn(db(), set, request);
    if (!books)
        qFatal("login refused: %s", qPrintable(books.message()));
    m_books = books.value();
}

int Workstation::run()
{
    connect();
    // A leaf is an account no other code begins with: with 1001 and 100101 both present, only
    // 100101 is chosen.
    QSqlQuery leaves = Sql::exec(
        db(), QStringLiteral("select itembm,bmhs,xmhs from iteminfo i where not exists (select 1 "
                             "from iteminfo c where c.itembm<>i.itembm and "
                             "substr(c.itembm,1,length(i.itembm))=i.itembm) order by itembm"));
    while (leaves.next()) {
        const QString code = leaves.value(0).toString();
        if (Roots.contains(code.left(4)))
            m_leaves.append({code, leaves.value(1).toInt() == 1, leaves.value(2).toInt() == 1});
    }
    for (const auto &[list, sql] :
         {std::pair{&m_departments, "select bmbm from bmbm order by bmbm"},
          std::pair{&m_projects, "select xmbm from xmbm order by xmbm"}}) {
        QSqlQuery codes = Sql::exec(db(), QString::fromLatin1(sql));
        while (codes.next())
            *list << codes.value(0).toString();
    }
    if (m_options.closer) {
        QFile::remove(m_options.freezePath); // left by a closer killed in the middle
        // The first month end comes 2 to 6 seconds after start.
        m_nextMonthEnd = QDateTime::currentMSecsSinceEpoch() + 2000 + m_random.bounded(4000);
    }
    while (!past())
        pickAndRun();
    return 0;
}

// Runs one operation between its markers; a database error ends it as failed, and a lost
// connection is made again once the supervisor has looked at the books.
void Workstation::step(const char *kind, const Operation &operation)
{
    say(QByteArray("B ") + kind);
    // Stays 'f' when the operation throws.
    char how = 'f';
    try {
        BooksLogin::readHeader(db(), m_books); // another workstation may have moved the period
        how = operation();
    } catch (const DbError &) {
        how = 'f';
    }
    say(QByteArray("E ") + kind + ' ' + how);
    // A failure on a working connection is only reported in the E marker. Only a dead connection
    // prints L, then blocks on standard input until the supervisor answers.
    if (how == 'f' && connectionLost()) {
        say("L");
        std::string line;
        std::getline(std::cin, line);
        connect();
    }
}

bool Workstation::connectionLost()
{
    try {
        (void)Sql::scalar(db(), QStringLiteral("select 1"));
        return false;
    } catch (const DbError &) {
        return true;
    }
}

void Workstation::pickAndRun()
{
    if (m_options.closer && QDateTime::currentMSecsSinceEpoch() >= m_nextMonthEnd) {
        monthEnd();
        // Later month ends come 4 to 12 seconds after the previous one finishes.
        m_nextMonthEnd = QDateTime::currentMSecsSinceEpoch() + 4000 + m_random.bounded(8000);
        return;
    }
    // What changes the books stops while the month is being closed.
    const bool still = frozen();
    // Weights out of 100: save 30, edit 10, delete 6, review 12, unreview 2, post 7, unpost 2,
    // renumber 3, import 3, query 25. While frozen, a blocked pick falls through: picks 0–57
    // become review, 58–66 post, and the rest query.
    const quint32 pick = m_random.bounded(100);
    if (pick < 30 && !still)
        step("save", [this] { return save(); });
    else if (pick < 40 && !still)
        step("edit", [this] { return edit(); });
    else if (pick < 46 && !still)
        step("delete", [this] { return remove(); });
    else if (pick < 58)
        step("review", [this] { return review(); });
    else if (pick < 60 && !still)
        step("unreview", [this] { return unreview(); });
    else if (pick < 67)
        step("post", [this] { return post(); });
    else if (pick < 69 && !still)
        step("unpost", [this] { return unpost(); });
    else if (pick < 72 && !still)
        step("renumber", [this] { return renumber(); });
    else if (pick < 75 && !still)
        step("import", [this] { return import(); });
    else
        step("query", [this] { return query(); });
}

QString Workstation::nextTag()
{
    // Gives tags like "w3g2-17", which storedVouchers and the log check both key on.
    return QStringLiteral("w%1g%2-%3")
        .arg(m_options.index)
        .arg(m_options.generation)
        .arg(++m_counter);
}

QDate Workstation::dateInPeriod()
{
    // Days 1 to 28 exist in every month.
    return QDate(m_books.curYear, m_books.curMonth, 1 + int(m_random.bounded(28)));
}

// Two to eight lines on random accounts, balanced by the last one, with a department and a
// project where the account keeps them.
QList<VoucherLine> Workstation::randomLines(const QString &tag)
{
    // bounded(7) gives 0 to 6, so each voucher has 2 to 8 lines.
    const int count = 2 + int(m_random.bounded(7));
    QList<VoucherLine> lines;
    qint64 balance = 0;
    for (int i = 0; i < count; ++i) {
        VoucherLine line;
        const Leaf &leaf = m_leaves.at(m_random.bounded(int(m_leaves.size())));
        line.itembm = leaf.code;
        line.pzzy = tag + QStringLiteral(" 业务");
        if (leaf.departments)
            line.bmbm = m_departments.at(m_random.bounded(int(m_departments.size())));
        if (leaf.projects)
            line.xmbm = m_projects.at(m_random.bounded(int(m_projects.size())));
        if (i + 1 < count) {
            // Each amount is between 1 and 100,000,000 cents.
            const qint64 cents = 1 + m_random.bounded(100'000'000);
            const bool debit = m_random.bounded(2) == 0;
            (debit ? line.jfje : line.dfje) = Money::fromCents(cents);
            balance += debit ? cents : -cents;
        } else {
            // Example: +500 and −500 cents net to 0, so the first (debit) line becomes 600 and the
            // balance 100. The last line then takes 100 on the credit side. lines[0] always exists
            // here because count is at least 2.
            if (balance == 0) { // both sides already equal: the first line takes a bit more
                const bool debit = lines[0].jfje.cents() > 0;
                (debit ? lines[0].jfje : lines[0].dfje) += Money::fromCents(100);
                balance = debit ? 100 : -100;
            }
            (balance > 0 ? line.dfje : line.jfje) =
                Money::fromCents(balance > 0 ? balance : -balance);
        }
        lines.append(line);
    }
    return lines;
}

Voucher Workstation::newVoucher(const VoucherService &service, const QString &tag)
{
    Voucher voucher;
    voucher.mode = Voucher::Mode::New;
    voucher.loadedKey = VoucherKey::placeholder();
    voucher.header.date = dateInPeriod();
    voucher.header.number = service.max_pzbh(0, voucher.header.date);
    for (const VoucherLine &line : randomLines(tag))
        voucher.setLine(voucher.appendLine(), line);
    return voucher;
}

char Workstation::ofSave(const VoucherSaveResult &result)
{
    if (result.kind == VoucherSaveResult::Failed)
        return 'f';
    // A result that is neither Failed nor ok counts as refused.
    return result.ok() ? 'd' : 'r';
}

// Answers every question the services ask with yes, so no prompt blocks the run.
const VoucherAsk Yes = [](const QString &) { return true; };

char Workstation::save()
{
    const VoucherService service = vouchers();
    const QString tag = nextTag();
    Voucher voucher = newVoucher(service, tag);
    // The intent is logged before save_pz, so a kill during the save leaves the content pending.
    m_log.intent(QStringLiteral("save"), tag, WorkLog::contentOf(voucher.lines()));
    const char how = ofSave(service.save_pz(voucher, Yes));
    m_log.outcome(how == 'd' ? 'D' : how == 'r' ? 'R' : 'F', QStringLiteral("save"), tag);
    return how;
}

// One of this operator's vouchers that may still be changed.
std::optional<VoucherKey> Workstation::ownUnreviewedVoucher()
{
    // Picks this operator's unreviewed (fhbz=0), unposted (jzbz=0) vouchers from the current
    // period on.
    QSqlQuery query = Sql::exec(
        db(),
        QStringLiteral("select distinct kjnf,kjyf,pzbh from account where zd=? and fhbz=0 and "
                       "jzbz=0 and kjnf*100+kjyf>=? order by kjnf,kjyf,pzbh"),
        {m_books.operatorName, m_books.curYear * 100 + m_books.curMonth});
    QList<VoucherKey> keys;
    while (query.next())
        keys.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()});
    if (keys.isEmpty())
        return std::nullopt;
    return keys.at(m_random.bounded(int(keys.size())));
}

char Workstation::edit()
{
    const std::optional<VoucherKey> key = ownUnreviewedVoucher();
    if (!key)
        return 'r';
    const VoucherService service = vouchers();
    Voucher voucher = service.ini_modified_pz(*key);
    if (voucher.lineCount() == 0)
        return 'r'; // deleted or moved since
    // The tag is read from the first line's summary and reused for the new lines, so the log keeps
    // following the same voucher.
    const QString tag = voucher.line(0).pzzy.section(u' ', 0, 0);
    if (m_random.bounded(2) == 0) {
        // A larger amount on a debit line and on a credit line alike.
        const Money more = Money::fromCents(1 + m_random.bounded(10'000));
        // The first positive debit line and the first positive credit line get the same extra
        // amount, so the voucher stays balanced.
        for (const bool debit : {true, false}) {
            for (int row = 0; row < voucher.lineCount(); ++row) {
                VoucherLine line = voucher.line(row);
                Money &side = debit ? line.jfje : line.dfje;
                if (side.cents() > 0) {
                    side = side + more;
                    voucher.setLine(row, line);
                    break;
                }
            }
        }
    } else {
        voucher.clearLines();
        for (const VoucherLine &line : randomLines(tag))
            voucher.setLine(voucher.appendLine(), line);
    }
    m_log.intent(QStringLiteral("edit"), tag, WorkLog::contentOf(voucher.lines()));
    const char how = ofSave(service.save_pz(voucher, Yes));
    m_log.outcome(how == 'd' ? 'D' : how == 'r' ? 'R' : 'F', QStringLiteral("edit"), tag);
    return how;
}

char Workstation::remove()
{
    const std::optional<VoucherKey> key = ownUnreviewedVoucher();
    if (!key)
        return 'r';
    const VoucherService service = vouchers();
    const Voucher voucher = service.ini_modified_pz(*key);
    // An undeletable voucher returns 'r' before any intent is logged, so the log never mentions
    // it.
    if (voucher.lineCount() == 0 || !service.checkDeletable(voucher))
        return 'r';
    const QString tag = voucher.line(0).pzzy.section(u' ', 0, 0);
    m_log.intent(QStringLiteral("delete"), tag);
    char how = 'f';
    // The DbError is caught here so that outcome F is still logged; step then sees 'f' and checks
    // the connection.
    try {
        how = service.deleteVoucher(voucher) ? 'd' : 'r';
    } catch (const DbError &) {
        how = 'f';
    }
    m_log.outcome(how == 'd' ? 'D' : how == 'r' ? 'R' : 'F', QStringLiteral("delete"), tag);
    return how;
}

char Workstation::review()
{
    const ReviewService service(db(), ReviewSession::fromBooks(m_books));
    const ReviewList list = service.readList(m_books.curYear, m_books.curMonth, true);
    if (list.lines.isEmpty())
        return 'r';
    const Result<BatchReviewOutcome> outcome = service.batchReview(list, Yes);
    // A review that reviewed no line counts as refused.
    return outcome && outcome->reviewedLines > 0 ? 'd' : 'r';
}

char Workstation::unreview()
{
    const Result<int> lines = ReviewService(db(), ReviewSession::fromBooks(m_books)).unreview();
    return lines && lines.value() > 0 ? 'd' : 'r';
}

char ofPosting(const PostingResult &result)
{
    if (result.kind == PostingResult::Failed)
        return 'f';
    return result.kind == PostingResult::Done ? 'd' : 'r';
}

char Workstation::post()
{
    return ofPosting(Posting(db(), PostingSession::fromBooks(m_books)).post());
}

char Workstation::unpost()
{
    return ofPosting(Posting(db(), PostingSession::fromBooks(m_books)).unpost());
}

char Workstation::renumber()
{
    return Renumbering(db(), m_books.curYear, m_books.curMonth).renumber() ? 'd' : 'r';
}

char Workstation::query()
{
    switch (m_random.bounded(3)) {
    case 0:
        // Builds the trial balance of the current month at level 3.
        return TrialBalance::build(db(), m_books, m_books.curYear, m_books.curMonth, 3) ? 'd' : 'r';
    case 1: {
        DetailLedger::Request request;
        request.year = m_books.curYear;
        request.fromMonth = request.toMonth = m_books.curMonth;
        const Leaf &leaf = m_leaves.at(m_random.bounded(int(m_leaves.size())));
        (void)DetailLedger::build(db(), m_books, request, {leaf.code.left(4)});
        return 'd';
    }
    default:
        (void)vouchers().monthList(m_books.curYear, m_books.curMonth);
        return 'd';
    }
}

// A file of a few dozen vouchers, imported a chunk of forty lines at a time in one transaction.
char Workstation::import()
{
    const VoucherService service = vouchers();
    // The batch takes a tag from the same counter as its vouchers, so batch and voucher names
    // never collide.
    const QString batch = nextTag();
    QList<Voucher> batchVouchers;
    QStringList story;
    const int count = 5 + int(m_random.bounded(30));
    for (int i = 0; i < count; ++i) {
        const QString tag = nextTag();
        Voucher voucher;
        voucher.mode = Voucher::Mode::New;
        voucher.loadedKey = VoucherKey::placeholder();
        voucher.header.date = dateInPeriod();
        voucher.header.number = i + 1; // as the file numbers them; a number in use moves on
        for (const VoucherLine &line : randomLines(tag))
            voucher.setLine(voucher.appendLine(), line);
        story << tag + u'=' + WorkLog::contentOf(voucher.lines());
        batchVouchers.append(voucher);
    }
    // One intent record carries every voucher of the batch, each as TAG=CONTENT, so a kill
    // anywhere during the import leaves all of them pending.
    m_log.intent(QStringLiteral("import"), batch, story.join(u'|'));
    char how = 'f';
    try {
        VoucherImport import(service, Yes, 40);
        bool ok = true;
        for (int i = 0; i < batchVouchers.size() && ok; ++i)
            ok = import.add(batchVouchers.at(i), i);
        ok = ok && import.finish();
        // Any failure of add or finish stops the import; a Failed result counts as 'f', any other
        // as refused.
        how = ok ? 'd' : import.result().kind == VoucherSaveResult::Failed ? 'f' : 'r';
        if (how == 'r' && qEnvironmentVariableIsSet("LANX_STRESS_VERBOSE"))
            std::fprintf(stderr, "import refused: %s\n", qPrintable(import.result().check.message));
    } catch (const DbError &) {
        how = 'f';
    }
    m_log.outcome(how == 'd' ? 'D' : how == 'r' ? 'R' : 'F', QStringLiteral("import"), batch);
    return how;
}

// The month end: the others stop entering (the freeze file), the closer reviews, posts,
// renumbers and closes, or un-posts and reopens, moving the period between November of the
// opening year and January of the next.
void Workstation::monthEnd()
{
    {
        // Opening the file for writing creates it and closing it at the block's end keeps it on
        // disk. If it cannot be created, no month end takes place.
        QFile freeze(m_options.freezePath);
        if (!freeze.open(QIODevice::WriteOnly))
            return;
    }
    QThread::msleep(200); // what was being entered lands first
    BooksLogin::readHeader(db(), m_books);
    const int period = m_books.curYear * 100 + m_books.curMonth;
    // Example with an opening period of Y-11: at Y-11 the closer always goes forward, at Y-12
    // forward on a coin flip, and at (Y+1)-01 always back.
    const bool forward = period <= m_books.startYear * 100 + m_books.startMonth
                         || (period < (m_books.startYear + 1) * 100 + 1 && m_random.bounded(2));
    if (forward) {
        // Up to 20 tries, 150 ms apart, stopping early at the deadline.
        for (int attempt = 0; attempt < 20 && !past() && !closeMonth(); ++attempt)
            QThread::msleep(150);
    } else {
        // These steps print their own B and E markers, as every other operation does.
        step("unpost", [this] { return unpost(); });
        step("reopen", [this] {
            return Closing(db(), ClosingSession::fromBooks(m_books)).reopen().moved() ? 'd' : 'r';
        });
    }
    // The freeze is lifted even when closing or reopening did not move the period.
    QFile::remove(m_options.freezePath);
}

bool Workstation::closeMonth()
{
    step("review", [this] { return review(); });
    step("post", [this] { return post(); });
    // Renumbering runs only when firstGap reports a gap in the month's numbers.
    if (Renumbering(db(), m_books.curYear, m_books.curMonth).firstGap())
        step("renumber", [this] { return renumber(); });
    bool moved = false;
    // moved is captured by reference, so closeMonth can return whether the close moved the period.
    step("close", [this, &moved] {
        moved = Closing(db(), ClosingSession::fromBooks(m_books)).close(true).moved();
        return moved ? 'd' : 'r';
    });
    return moved;
}

} // namespace

int runWorkstation(const WorkstationOptions &options)
{
    // Builds the workstation from the options and returns run's result.
    return Workstation(options).run();
}
