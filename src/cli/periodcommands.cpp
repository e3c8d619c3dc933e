/*
 * Runs the period subcommands against the open books. runPostingCommand checks the command word,
 * rejects positional arguments, opens a CliSession and logs in with the right the command needs.
 * It then hands the work to BooksCheck, CarryForward, Closing or Posting, built from the same
 * session's set and books. report and reportClosing turn each result into an exit code, with TSV
 * on standard output for a success and the message on standard error otherwise. Every command that
 * changes the books writes its usage-log entry before the work runs, so an entry is written even
 * when the command is then refused.
 */
#include "cli/periodcommands.h"

#include "cli/clisession.h"
#include "core/context/syspublic.h"
#include "core/period/bookscheck.h"
#include "core/period/carryforward.h"
#include "core/period/closing.h"
#include "core/period/posting.h"
#include "core/voucher/voucherservice.h"

namespace {

constexpr int EntryRight = 1;         // bz1 凭证录入, 结转损益
constexpr int PostingRight = 4;       // bz4 凭证登帐, 反登帐, 月末结帐, 反结帐
constexpr int QueryVouchersRight = 2; // bz2 凭证查询

// The dialog's question, answered by --yes.
const QString UnpostQuestion = QStringLiteral("将本月已记帐凭证恢复到记帐前状态");

int usage(QTextStream &err)
{
    err << "用法：lanx-cli period post | unpost --yes | status | check | carry-forward [--save] | "
           "close [--yes] | reopen\n";
    return ExitUsage;
}

// The lines done on standard output; a message box other than the success one on standard
// error: nothing to un-post and a missing balance table are refusals, a failure adds the
// database's text.
int report(const PostingResult &result, QTextStream &out, QTextStream &err)
{
    switch (result.kind) {
    case PostingResult::Done:
    case PostingResult::NothingToDo:
        // NothingToDo counts as success only without a message; with one (for example nothing to
        // un-post) it falls through to the refusal branch and exits with ExitRefused.
        if (result.kind == PostingResult::Done || result.message.isEmpty()) {
            out << "lines\n" << result.lines << '\n';
            return ExitOk;
        }
        [[fallthrough]];
    case PostingResult::NoBalanceRows:
    case PostingResult::PeriodChanged:
        err << result.message << '\n';
        return ExitRefused;
    case PostingResult::Failed:
        break;
    }
    // Only Failed gets here; the database's detail follows the message after a full-width colon.
    err << result.message << "：" << result.detail << '\n';
    return ExitFailure;
}

int status(CliSession &session, QTextStream &out)
{
    // A fresh Posting is built just to read the counts; nothing is written and no usage-log entry
    // is made.
    const PeriodStatus s =
        Posting(session.set(), PostingSession::fromBooks(session.books())).status();
    out << "kjnf\tkjyf\tunreviewed\treviewed\tposted\n"
        << s.year << '\t' << s.month << '\t' << s.unreviewed << '\t' << s.reviewed << '\t'
        << s.posted << '\n';
    return ExitOk;
}

// What does not hold of the books, a line each; exit 1 when anything was found.
int check(CliSession &session, QTextStream &out)
{
    const QList<BooksCheck::Violation> found = BooksCheck::run(session.set(), session.books());
    out << "rule\twhere\twhat\n";
    for (const BooksCheck::Violation &violation : found)
        out << violation.rule << '\t' << violation.where << '\t' << violation.what << '\n';
    // ExitRefused doubles as "violations found", so a script can test the exit code without
    // reading the lines.
    return found.isEmpty() ? ExitOk : ExitRefused;
}

// The proposal as TSV; with --save it is stored through the voucher core like the entry
// screen's save, and the stored voucher's key follows.
int carryForward(CliSession &session, bool save, QTextStream &out, QTextStream &err)
{
    // Logged before the proposal is made, so a refused proposal still leaves its usage-log entry.
    WriteOpLog(CarryForwardMessages::LogText);
    const OpenBooks &books = session.books();
    const CarryForwardProposal proposal =
        CarryForward::propose(session.set(), books.curYear, books.curMonth);
    if (!proposal.ok()) {
        err << proposal.message << '\n';
        return ExitRefused;
    }
    out << "itembm\tpzzy\tjfje\tdfje\tpzly\n";
    for (const GeneratedLine &line : proposal.lines)
        out << line.itembm << '\t' << line.pzzy << '\t' << line.jfje.toFixed() << '\t'
            << line.dfje.toFixed() << '\t' << line.pzly << '\n';
    // The proposal is printed in both modes; only --save goes on to create a voucher.
    if (!save)
        return ExitOk;
    const VoucherService service(session.set(), VoucherSession::fromBooks(books));
    // The new voucher is dated by the service's firstOpeningDate and filled with the proposed
    // lines before saving.
    Voucher voucher = service.ini_input_pz(service.firstOpeningDate());
    voucher.prefill(proposal.lines);
    const VoucherSaveResult saved = service.save_pz(voucher, {});
    if (saved.kind != VoucherSaveResult::Saved) {
        err << saved.check.message << '\n';
        // A database failure maps to ExitFailure; any other kind that is not Saved, such as a
        // failed check, maps to ExitRefused.
        return saved.kind == VoucherSaveResult::Failed ? ExitFailure : ExitRefused;
    }
    out << "kjnf\tkjyf\tpzbh\n"
        << voucher.loadedKey.year << '\t' << voucher.loadedKey.month << '\t'
        << voucher.loadedKey.number << '\n';
    return ExitOk;
}

// The new period on standard output after the success text; a refusal or the question on
// standard error.
int reportClosing(const ClosingResult &result, QTextStream &out, QTextStream &err)
{
    if (result.moved()) {
        out << result.message.trimmed() << '\n'
            << "kjnf\tkjyf\n"
            << result.current.year << '\t' << result.current.month << '\n';
        return ExitOk;
    }
    // Unlike the success text, the refusal message is written untrimmed.
    err << result.message;
    if (result.kind == ClosingResult::Failed)
        err << "：" << result.detail;
    err << '\n';
    return result.kind == ClosingResult::Failed ? ExitFailure : ExitRefused;
}

} // namespace

bool isPostingCommand(const QString &command)
{
    return command == QLatin1String("post") || command == QLatin1String("unpost")
           || command == QLatin1String("status") || command == QLatin1String("check")
           || command == QLatin1String("carry-forward") || command == QLatin1String("close")
           || command == QLatin1String("reopen");
}

int runPostingCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    // Period commands take options only; any positional word makes this a usage error, reported
    // before logging in.
    if (!isPostingCommand(command) || !args.positional().isEmpty())
        return usage(err);
    CliSession session(args);
    const bool reads = command == QLatin1String("status") || command == QLatin1String("check");
    const bool carries = command == QLatin1String("carry-forward");
    // status and check need the voucher query right, carry-forward needs the entry right, and
    // post, unpost, close and reopen need the posting right.
    const int right = reads ? QueryVouchersRight : carries ? EntryRight : PostingRight;
    if (const int status = session.logIn(err, right); status != ExitOk)
        return status;
    if (reads)
        return command == QLatin1String("check") ? check(session, out) : status(session, out);
    if (carries)
        return carryForward(session, args.flag(QStringLiteral("--save")), out, err);
    // The Closing object is built only after the read and carry-forward commands have returned,
    // and the Posting object only after close and reopen have returned.
    const Closing closing(session.set(), ClosingSession::fromBooks(session.books()));
    if (command == QLatin1String("close")) {
        WriteOpLog(ClosingMessages::CloseLogText);
        return reportClosing(closing.close(args.flag(QStringLiteral("--yes"))), out, err);
    }
    if (command == QLatin1String("reopen")) {
        WriteOpLog(ClosingMessages::ReopenLogText);
        return reportClosing(closing.reopen(), out, err);
    }
    const Posting posting(session.set(), PostingSession::fromBooks(session.books()));
    if (command == QLatin1String("post")) {
        WriteOpLog(PostingMessages::PostLogText);
        return report(posting.post(), out, err);
    }
    WriteOpLog(PostingMessages::UnpostLogText);
    // Without --yes the dialog's question goes to standard error with ExitRefused, after the
    // usage-log entry has already been written.
    if (!args.flag(QStringLiteral("--yes"))) {
        err << UnpostQuestion << '\n';
        return ExitRefused;
    }
    return report(posting.unpost(), out, err);
}
