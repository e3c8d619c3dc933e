/*
 * Runs the period subcommands review, unreview and renumber after one login with right 3. review
 * works on the review list of a given month, the current one by default; unreview and renumber
 * work on the current period of the open books. The questions the services would ask are answered
 * by --yes alone. Each one writes a tab-separated header and one row of counts to out, and its
 * messages to err.
 */
#include "cli/reviewcommands.h"

#include "cli/clisession.h"
#include "core/context/syspublic.h"
#include "core/db/dberror.h"
#include "core/period/renumbering.h"
#include "core/period/review.h"

namespace {

constexpr int ReviewRight = 3; // bz3 凭证复核, 反复核, 重排凭证号

int refused(QTextStream &err, const QString &message)
{
    err << message << '\n';
    return ExitRefused;
}

// The callback ignores the question text: every question gets the same answer, no when --yes is
// absent.
VoucherAsk answers(const CliArgs &args)
{
    const bool yes = args.flag(QStringLiteral("--yes"));
    return [yes](const QString &) { return yes; };
}

int review(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const OpenBooks &books = session.books();
    const std::optional<QString> yearText = args.option(QStringLiteral("--year"));
    const std::optional<QString> monthText = args.option(QStringLiteral("--month"));
    // Both or neither, so a given year is never paired with the current month.
    if (yearText.has_value() != monthText.has_value()) {
        err << "选项 --year 与 --month 须同时给出\n";
        return ExitUsage;
    }
    // Without options the open books' current year and month apply. A month that is not a number
    // becomes 0 through toInt and is refused below as 0.
    const int year = yearText ? yearText->toInt() : books.curYear;
    const int month = monthText ? monthText->toInt() : books.curMonth;
    if (month < 1 || month > 12) {
        err << "月份无效：" << month << '\n';
        return ExitUsage;
    }
    WriteOpLog(ReviewMessages::LogEnter);
    const ReviewService service(session.set(), ReviewSession::fromBooks(books));
    // The month is checked before its list is read, so a refused month reads nothing.
    if (const Status valid = service.checkMonth(year, month); !valid)
        return refused(err, valid.message());
    const ReviewList list =
        service.readList(year, month, args.flag(QStringLiteral("--only-unreviewed")));
    const Result<BatchReviewOutcome> outcome = service.batchReview(list, answers(args));
    if (!outcome)
        return refused(err, outcome.message());
    // lines counts every line of the list read, reviewedLines the lines the batch reviewed; they
    // differ when part of the work was refused.
    out << "kjnf\tkjyf\tlines\treviewed\n"
        << year << '\t' << month << '\t' << list.lines.size() << '\t' << outcome->reviewedLines
        << '\n';
    // What was left is the system's refusal of part of the work.
    const QStringList messages = outcome->messages();
    for (const QString &message : messages)
        err << message << '\n';
    // The counts are printed either way, but any message left turns the run into ExitRefused.
    return messages.isEmpty() ? ExitOk : ExitRefused;
}

int unreview(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    if (!args.flag(QStringLiteral("--yes")))
        return refused(err, ReviewMessages::AskUnreview);
    const OpenBooks &books = session.books();
    // Starts as a refusal so lines holds a value before the try. Only a DbError thrown by unreview
    // ends as ExitFailure; a refusal returned by it ends as ExitRefused.
    Result<int> lines = Refusal{};
    try {
        lines = ReviewService(session.set(), ReviewSession::fromBooks(books)).unreview();
    } catch (const DbError &error) {
        err << ReviewMessages::UnreviewFailed << '\n' << error.message() << '\n';
        return ExitFailure;
    }
    if (!lines)
        return refused(err, lines.message());
    // Logged only after a successful un-review.
    WriteOpLog(ReviewMessages::LogUnreviewed);
    out << "kjnf\tkjyf\tunreviewed\n"
        << books.curYear << '\t' << books.curMonth << '\t' << lines.value() << '\n';
    return ExitOk;
}

int renumber(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    WriteOpLog(RenumberMessages::LogText);
    const OpenBooks &books = session.books();
    const Renumbering renumbering(session.set(), books.curYear, books.curMonth);
    const auto printMoved = [&](int moved) {
        out << "kjnf\tkjyf\tmoved\n"
            << books.curYear << '\t' << books.curMonth << '\t' << moved << '\n';
    };
    // With no gap nothing is asked, even without --yes: the no-gap message goes to err, a row with
    // 0 moved goes to out, and the exit is ExitOk.
    const std::optional<int> gap = renumbering.firstGap();
    if (!gap) {
        err << RenumberMessages::NoGap << '\n';
        printMoved(0);
        return ExitOk;
    }
    // The question names the first gap found.
    if (!args.flag(QStringLiteral("--yes")))
        return refused(err, Renumbering::question(*gap));
    const Result<int> moved = renumbering.renumber();
    if (!moved) { // another workstation closed the gaps meanwhile
        err << moved.message() << '\n';
        printMoved(0);
        return ExitOk;
    }
    err << RenumberMessages::Done << '\n';
    printMoved(moved.value());
    return ExitOk;
}

} // namespace

int runPeriodReviewCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    CliSession session(args);
    if (const int status = session.logIn(err, ReviewRight); status != ExitOk)
        return status;
    if (command == QLatin1String("review"))
        return review(session, args, out, err);
    if (command == QLatin1String("unreview"))
        return unreview(session, args, out, err);
    if (command == QLatin1String("renumber"))
        return renumber(session, args, out, err);
    err << "未知的命令：period " << command << '\n';
    return ExitUsage;
}
