#include "cli/periodcommands.h"

#include "cli/clisession.h"
#include "core/context/syspublic.h"
#include "core/period/posting.h"

namespace {

constexpr int PostingRight = 4;       // bz4 凭证登帐, 反登帐
constexpr int QueryVouchersRight = 2; // bz2 凭证查询

// The dialog's question, answered by --yes.
const QString UnpostQuestion = QStringLiteral("将本月已记帐凭证恢复到记帐前状态");

int usage(QTextStream &err)
{
    err << "用法：lanx-cli period post | unpost --yes | status\n";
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
        if (result.kind == PostingResult::Done || result.message.isEmpty()) {
            out << "lines\n" << result.lines << '\n';
            return ExitOk;
        }
        [[fallthrough]];
    case PostingResult::NoBalanceRows:
        err << result.message << '\n';
        return ExitRefused;
    case PostingResult::Failed:
        break;
    }
    err << result.message << "：" << result.detail << '\n';
    return ExitFailure;
}

int status(CliSession &session, QTextStream &out)
{
    const PeriodStatus s =
        Posting(session.set(), PostingSession::fromBooks(session.books())).status();
    out << "kjnf\tkjyf\tunreviewed\treviewed\tposted\n"
        << s.year << '\t' << s.month << '\t' << s.unreviewed << '\t' << s.reviewed << '\t'
        << s.posted << '\n';
    return ExitOk;
}

} // namespace

bool isPostingCommand(const QString &command)
{
    return command == QLatin1String("post") || command == QLatin1String("unpost")
           || command == QLatin1String("status");
}

int runPostingCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    if (!isPostingCommand(command) || !args.positional().isEmpty())
        return usage(err);
    CliSession session(args);
    const bool reads = command == QLatin1String("status");
    if (const int status = session.logIn(err, reads ? QueryVouchersRight : PostingRight);
        status != ExitOk)
        return status;
    if (reads)
        return status(session, out);
    const Posting posting(session.set(), PostingSession::fromBooks(session.books()));
    if (command == QLatin1String("post")) {
        WriteOpLog(PostingMessages::PostLogText);
        return report(posting.post(), out, err);
    }
    WriteOpLog(PostingMessages::UnpostLogText);
    if (!args.flag(QStringLiteral("--yes"))) {
        err << UnpostQuestion << '\n';
        return ExitRefused;
    }
    return report(posting.unpost(), out, err);
}
