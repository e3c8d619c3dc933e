/*
 * Builds the ledger reports of lanx-cli. Each parser in LedgerReports reads and checks its
 * options, writes complaints to err, and returns a RowsBuilder closure. The closure captures the
 * checked values and runs later against the set's database and the open books. A nullopt from a
 * parser means a usage error. runLedgerReport chooses the parser by command name. Only after
 * parsing succeeds does it open a CliSession, log in with the report's right, run the builder and
 * write the rows as TSV. figure, multi and dept/project have their own routines with the same
 * order: check, log in, build, write.
 */
#include "cli/ledgerreports.h"

#include "cli/clisession.h"
#include "core/db/money.h"
#include "core/ledger/balances.h"
#include "core/ledger/detailledger.h"
#include "core/ledger/generalledger.h"
#include "core/ledger/multicolumnledger.h"
#include "core/masterdata/accountlookup.h"
#include "core/ledger/trialbalance.h"
#include "core/period/posting.h"

namespace LedgerReports {

namespace {

// The year and the span of months of --year, --from and --to, the span running forward.
struct Span
{
    // The fields stay zero only in a default-built Span. span() fills all three from checked
    // options.
    int year = 0, from = 0, to = 0;
};

// All three options are read before any is tested, so a bad --year does not stop --from and --to
// from being read.
std::optional<Span> span(const CliArgs &args, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> from = wholeNumber(args, QStringLiteral("--from"), 1, 12, {}, err);
    const std::optional<int> to = wholeNumber(args, QStringLiteral("--to"), 1, 12, {}, err);
    if (!year || !from || !to)
        return std::nullopt;
    // Equal months are accepted as a one-month span. For example, --from 5 --to 3 is refused as "5
    // > 3".
    if (*from > *to) {
        err << QStringLiteral("起始月份不能大于终止月份：%1 > %2").arg(*from).arg(*to) << '\n';
        return std::nullopt;
    }
    return Span{*year, *from, *to};
}

// --reviewed and --posted: yes, no, or all when absent.
std::optional<AccountSummary::Filter> filter(const CliArgs &args, const QString &name,
                                             QTextStream &err)
{
    // The comparison is exact. For example, "Yes" or "true" is rejected and the parser returns
    // nothing.
    const std::optional<QString> text = args.option(name);
    if (!text)
        return AccountSummary::Filter::All;
    if (*text == QLatin1String("yes"))
        return AccountSummary::Filter::Yes;
    if (*text == QLatin1String("no"))
        return AccountSummary::Filter::No;
    err << QStringLiteral("%1 应为 yes 或 no：%2").arg(name, *text) << '\n';
    return std::nullopt;
}

// Carries a Status refusal's message over into a row-set refusal, so builders can return it
// directly.
Result<RowSet> refused(const Status &status)
{
    return Refusal{status.message()};
}

} // namespace

std::optional<RowsBuilder> balances(const CliArgs &args, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    // --month defaults to 0 here, and 0 then stands for no month.
    const std::optional<int> month = wholeNumber(args, QStringLiteral("--month"), 1, 12, 0, err);
    if (!year || !month)
        return std::nullopt;
    // BalanceRows gets nullopt when no month was given and the chosen month otherwise.
    const std::optional<int> chosen = *month == 0 ? std::nullopt : month;
    // The lambda captures by value, so the parsed values outlive this function and no option is
    // read again after login.
    return [=](const QSqlDatabase &db, const OpenBooks &) -> Result<RowSet> {
        return BalanceRows(db, *year, chosen);
    };
}

std::optional<RowsBuilder> trialBalance(const CliArgs &args, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> month = wholeNumber(args, QStringLiteral("--month"), 1, 12, {}, err);
    // The level runs from 1 to 6 and defaults to 1. In general() the default is 6.
    const std::optional<int> level = wholeNumber(args, QStringLiteral("--level"), 1, 6, 1, err);
    if (!year || !month || !level)
        return std::nullopt;
    return [=](const QSqlDatabase &db, const OpenBooks &books) {
        return TrialBalance::build(db, books, *year, *month, *level);
    };
}

std::optional<RowsBuilder> summary(const CliArgs &args, QTextStream &err)
{
    // One shared flag collects the errors of both dates, so both are parsed and reported before
    // the result is judged.
    bool ok = true;
    AccountSummary::Conditions conditions;
    // An absent date leaves an invalid QDate, which the check below reports as a missing --from or
    // --to.
    conditions.from = dateOption(args, QStringLiteral("--from"), err, &ok).value_or(QDate());
    conditions.to = dateOption(args, QStringLiteral("--to"), err, &ok).value_or(QDate());
    const auto reviewed = filter(args, QStringLiteral("--reviewed"), err);
    const auto posted = filter(args, QStringLiteral("--posted"), err);
    // Both voucher number bounds run from 0 to 9999 and default to 0 when absent.
    const auto numberFrom = wholeNumber(args, QStringLiteral("--number-from"), 0, 9999, 0, err);
    const auto numberTo = wholeNumber(args, QStringLiteral("--number-to"), 0, 9999, 0, err);
    if (!ok || !reviewed || !posted || !numberFrom || !numberTo)
        return std::nullopt;
    if (!conditions.from.isValid() || !conditions.to.isValid()) {
        err << "缺少选项 --from 或 --to\n";
        return std::nullopt;
    }
    // Equal dates are accepted, which gives a single-day summary.
    if (conditions.from > conditions.to) {
        err << "起始日期不能晚于终止日期\n";
        return std::nullopt;
    }
    conditions.reviewed = *reviewed;
    conditions.posted = *posted;
    conditions.numberFrom = *numberFrom;
    conditions.numberTo = *numberTo;
    // The conditions are copied into the closure whole, with every filter already resolved.
    return [=](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        return AccountSummary::build(db, books, conditions);
    };
}

std::optional<RowsBuilder> detail(const CliArgs &args, QTextStream &err)
{
    const std::optional<Span> months = span(args, err);
    // --account is read before the span is judged. A bad span is reported first, and a missing
    // account only after the span is valid.
    const std::optional<QString> first = args.option(QStringLiteral("--account"));
    if (!months)
        return std::nullopt;
    if (!first || first->trimmed().isEmpty()) {
        err << "缺少选项 --account\n";
        return std::nullopt;
    }
    // Without --account-to the ledger is the one account's, with its sub-accounts' lines.
    const QString from = first->trimmed();
    // The default is the already trimmed --account, so only --account is needed for one account.
    const QString to = args.option(QStringLiteral("--account-to")).value_or(from).trimmed();
    DetailLedger::Request request{months->year, months->from, months->to,
                                  args.flag(QStringLiteral("--unposted"))};
    return [=](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        // The period is checked against the open books before any account lookup, so an unopened
        // period is refused even when the account is unknown.
        if (const Status period = DetailLedger::checkPeriod(books, request.year, request.fromMonth);
            !period)
            return refused(period);
        const Result<QList<DetailLedger::Account>> accounts =
            DetailLedger::accountsInRange(db, from, to);
        if (!accounts)
            return Refusal{accounts.message()};
        // An empty range is refused with the first code. For example, --account 9999 with no such
        // account gives "科目不存在：9999".
        if (accounts->isEmpty())
            return Refusal{QStringLiteral("科目不存在：%1").arg(from)};
        // The codes keep the order that accountsInRange returned them in, and the ledger is built
        // over that list.
        QStringList codes;
        for (const DetailLedger::Account &account : accounts.value())
            codes << account.code;
        return DetailLedger::toRowSet(DetailLedger::build(db, books, request, codes));
    };
}

std::optional<RowsBuilder> journal(const CliArgs &args, QTextStream &err)
{
    const std::optional<Span> months = span(args, err);
    // An empty account is not a usage error here. The builder refuses it later, after the period
    // check and the login.
    const QString code = args.option(QStringLiteral("--account")).value_or(QString()).trimmed();
    if (!months)
        return std::nullopt;
    DetailLedger::Request request{months->year, months->from,
                                  months->to,   args.flag(QStringLiteral("--unposted")),
                                  true,         args.flag(QStringLiteral("--expanded"))};
    return [=](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        if (const Status period = DetailLedger::checkPeriod(books, request.year, request.fromMonth);
            !period)
            return refused(period);
        if (code.isEmpty())
            return Refusal{QStringLiteral("请选择科目    ")};
        // The code must equal the code of one of the journal accounts exactly, after trimming. Any
        // other account is refused with its code.
        const QList<DetailLedger::Account> cash = DetailLedger::journalAccounts(db);
        const bool known =
            std::any_of(cash.cbegin(), cash.cend(),
                        [&](const DetailLedger::Account &a) { return a.code == code; });
        if (!known)
            return Refusal{QStringLiteral("不是现金或银行科目：%1").arg(code)};
        return DetailLedger::toRowSet(DetailLedger::build(db, books, request, {code}));
    };
}

std::optional<RowsBuilder> general(const CliArgs &args, QTextStream &err)
{
    const std::optional<Span> months = span(args, err);
    // The default level is 6, unlike the trial balance's 1.
    const std::optional<int> level = wholeNumber(args, QStringLiteral("--level"), 1, 6, 6, err);
    if (!months || !level)
        return std::nullopt;
    // As with the detail ledger, --account alone names one account.
    const QString first = args.option(QStringLiteral("--account")).value_or(QString()).trimmed();
    // Without --account, both bounds are empty strings and are passed to GeneralLedger as they
    // are.
    const QString last = args.option(QStringLiteral("--account-to")).value_or(first).trimmed();
    GeneralLedger::Request request{months->year, months->from, months->to, first, last, *level};
    return [=](const QSqlDatabase &db, const OpenBooks &books) {
        return GeneralLedger::build(db, books, request);
    };
}

std::optional<RowsBuilder> multiColumn(const CliArgs &args, QTextStream &err)
{
    const std::optional<Span> months = span(args, err);
    if (!months)
        return std::nullopt;
    // The multi-column ledger is named by the last positional word. For `multi show 名称`, that is
    // 名称.
    if (args.positional().isEmpty()) {
        err << "缺少多栏帐名称\n";
        return std::nullopt;
    }
    const QString name = args.positional().last();
    const MultiColumnLedger::Request request{months->year, months->from, months->to,
                                             args.flag(QStringLiteral("--unposted"))};
    // Building can fail on the name or the definition, and the message is passed on as the
    // refusal.
    return [=](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        const Result<MultiColumnLedger::Ledger> ledger =
            MultiColumnLedger::build(db, books, request, name);
        if (!ledger)
            return Refusal{ledger.message()};
        return MultiColumnLedger::toRowSet(ledger.value());
    };
}

std::optional<RowsBuilder> auxiliary(AuxiliaryLedger::Member member, const CliArgs &args,
                                     QTextStream &err)
{
    const std::optional<Span> months = span(args, err);
    if (!months)
        return std::nullopt;
    const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(member);
    // The dimension of the member decides which option names the unit: --dept for departments,
    // --project otherwise. A missing option gives an empty unit.
    const QString unit = args.option(info.dimension == AuxiliaryLedger::Dimension::Department
                                         ? QStringLiteral("--dept")
                                         : QStringLiteral("--project"))
                             .value_or(QString())
                             .trimmed();
    const QString account = args.option(QStringLiteral("--account")).value_or(QString()).trimmed();
    const AuxiliaryLedger::Request request{info.dimension, months->year, months->from, months->to,
                                           args.flag(QStringLiteral("--unposted"))};
    return [=](const QSqlDatabase &db, const OpenBooks &books) {
        return AuxiliaryLedger::rowsOf(db, books, member, request, unit, account);
    };
}

} // namespace LedgerReports

namespace {

// Writes the message as one line on err and gives ExitRefused (1).
int refusedWith(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

// The ledger name and account are repeated on each column line, so each line stands alone when
// read as TSV.
void writeDefinition(const MultiColumnLedger::Definition &definition, QTextStream &out)
{
    out << "name\titembm\tcolumnbm\tcolumnmc\tfx\n";
    for (const MultiColumnLedger::Column &column : definition.columns)
        out << definition.name << '\t' << definition.account << '\t' << column.code << '\t'
            << column.caption << '\t' << MultiColumnLedger::sideText(column.side) << '\n';
}

// The columns of --columnbm, each with its --fx and --columnmc in the same order; the column
// account's own direction and name where those are not given. Without --columnbm every account
// under the ledger's account becomes a column, as 自动编排 does.
Result<MultiColumnLedger::Definition> definitionOf(const QSqlDatabase &db, const CliArgs &args,
                                                   const QString &name)
{
    MultiColumnLedger::Definition definition;
    definition.name = name;
    definition.account = args.option(QStringLiteral("--account")).value_or(QString()).trimmed();
    const QStringList codes = args.values(QStringLiteral("--columnbm"));
    const QStringList sides = args.values(QStringLiteral("--fx"));
    const QStringList captions = args.values(QStringLiteral("--columnmc"));
    // This is the automatic path. The ledger's account is checked first, and arrange then fills
    // the columns.
    if (codes.isEmpty()) {
        if (const Status account = MultiColumnLedger::checkAccount(db, definition.account);
            !account)
            return Refusal{account.message()};
        definition.columns = MultiColumnLedger::arrange(db, definition.account);
        return definition;
    }
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString code = codes.at(i).trimmed();
        // Each --columnbm must be an existing account. The first unknown code stops the whole
        // definition with its message.
        const CodeLookup found = findAccount(db, code);
        if (!found.found())
            return Refusal{QStringLiteral("科目不存在：%1").arg(code)};
        // A column's defaults come from its account: the account name as caption and its direction
        // as side.
        MultiColumnLedger::Column column{code, found.name, Balances::sideOfJhd(found.direction)};
        // --fx and --columnmc match --columnbm by position. For example, with three --columnbm and
        // one --fx, only the first column's side is replaced.
        if (i < sides.size())
            column.side = Balances::sideOfText(sides.at(i));
        if (i < captions.size())
            column.caption = captions.at(i);
        definition.columns.append(column);
    }
    return definition;
}

int multiCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList &words = args.positional();
    const QString action = words.value(0);
    // add, delete and show need exactly the action and a ledger name. list needs the action alone.
    const bool named = words.size() == 2;
    if (action == QLatin1String("add") || action == QLatin1String("delete")
        || action == QLatin1String("show")) {
        if (!named) {
            err << QStringLiteral("用法：lanx-cli ledger multi %1 多栏帐名称").arg(action) << '\n';
            return ExitUsage;
        }
    } else if (action == QLatin1String("list") && words.size() != 1) {
        err << "用法：lanx-cli ledger multi list\n";
        return ExitUsage;
    }
    // Each --fx is checked before login and must be 借 or 贷.
    for (const QString &side : args.values(QStringLiteral("--fx"))) {
        if (side != QStringLiteral("借") && side != QStringLiteral("贷")) {
            err << QStringLiteral("--fx 应为 借 或 贷：%1").arg(side) << '\n';
            return ExitUsage;
        }
    }
    // For example, two --columnbm with three --fx, or with three --columnmc, is refused as usage
    // before any connection.
    const auto tooMany = [&](const char *option) {
        return args.values(QString::fromLatin1(option)).size()
               > args.values(QStringLiteral("--columnbm")).size();
    };
    if (tooMany("--fx") || tooMany("--columnmc")) {
        err << "--fx 与 --columnmc 不能多于 --columnbm\n";
        return ExitUsage;
    }
    std::optional<RowsBuilder> show;
    // show parses its span and name before login, so a bad option stops the run before the session
    // is opened.
    if (action == QLatin1String("show")) {
        show = LedgerReports::multiColumn(args, err);
        if (!show)
            return ExitUsage;
    }

    CliSession session(args);
    if (const int status = session.logIn(err, LedgerReports::LedgerRight); status != ExitOk)
        return status;
    const QSqlDatabase db = session.set();
    if (action == QLatin1String("list")) {
        out << "name\titembm\n";
        for (const MultiColumnLedger::Listed &listed : MultiColumnLedger::list(db))
            out << listed.name << '\t' << listed.account << '\n';
        return ExitOk;
    }
    const QString name = words.at(1);
    if (action == QLatin1String("add")) {
        const Result<MultiColumnLedger::Definition> definition = definitionOf(db, args, name);
        if (!definition)
            return refusedWith(definition.message(), err);
        if (const Status saved = MultiColumnLedger::save(db, definition.value(), {}); !saved)
            return refusedWith(saved.message(), err);
        // After saving, the ledger is loaded back by its trimmed name, and what was stored is
        // printed.
        writeDefinition(*MultiColumnLedger::load(db, name.trimmed()), out);
        return ExitOk;
    }
    if (action == QLatin1String("delete")) {
        // An unknown name is refused first. Without --yes, the question is written and the run
        // ends as refused, as dict deletions do.
        if (!MultiColumnLedger::load(db, name))
            return refusedWith(QStringLiteral("请选择多栏帐    "), err);
        if (!args.flag(QStringLiteral("--yes")))
            return refusedWith(QStringLiteral("确实要删除吗?    "), err);
        MultiColumnLedger::remove(db, name);
        return ExitOk;
    }
    // For show, the builder parsed before login now runs against the open set and books.
    const Result<RowSet> rows = (*show)(db, session.books());
    if (!rows)
        return refusedWith(rows.message(), err);
    writeTsv(rows.value(), out);
    return ExitOk;
}

// `ledger dept|project summary|detail`: --account chooses the ledger browsed by account.
int auxiliaryCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList &words = args.positional();
    // Only "dept" selects the department dimension. runLedgerReport sends just dept and project
    // here.
    const AuxiliaryLedger::Dimension dimension = args.command() == QLatin1String("dept")
                                                     ? AuxiliaryLedger::Dimension::Department
                                                     : AuxiliaryLedger::Dimension::Project;
    if (words.size() != 1) {
        err << QStringLiteral("用法：lanx-cli ledger %1 summary|detail --year 年 --from 月 --to 月")
                   .arg(args.command())
            << '\n';
        return ExitUsage;
    }
    // The report member depends on three things: the dimension, the summary or detail word, and
    // whether --account was given at all, even with an empty value.
    const AuxiliaryLedger::Kind kind = words.at(0) == QLatin1String("summary")
                                           ? AuxiliaryLedger::Kind::Summary
                                           : AuxiliaryLedger::Kind::Detail;
    const AuxiliaryLedger::Member member = AuxiliaryLedger::memberOf(
        dimension, kind, args.option(QStringLiteral("--account")).has_value());
    // The options are parsed before the session exists, so an invalid span never opens the set.
    const std::optional<RowsBuilder> build = LedgerReports::auxiliary(member, args, err);
    if (!build)
        return ExitUsage;
    CliSession session(args);
    if (const int status = session.logIn(err, LedgerReports::AuxiliaryRight); status != ExitOk)
        return status;
    const Result<RowSet> rows = (*build)(session.set(), session.books());
    if (!rows)
        return refusedWith(rows.message(), err);
    writeTsv(rows.value(), out);
    return ExitOk;
}

int printFigure(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList &words = args.positional();
    if (words.size() != 2) {
        err << "用法：lanx-cli ledger figure 科目编码 取数关键字 --year 年 --from 月 --to 月\n";
        return ExitUsage;
    }
    // The figure keyword is checked before the numbers and before login. An unknown keyword is
    // named in the message.
    const std::optional<Balances::FigureKind> kind = Balances::figureKindOf(words.at(1));
    if (!kind) {
        err << QStringLiteral("未知的取数关键字：%1").arg(words.at(1)) << '\n';
        return ExitUsage;
    }
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> from = wholeNumber(args, QStringLiteral("--from"), 1, 12, {}, err);
    const std::optional<int> to = wholeNumber(args, QStringLiteral("--to"), 1, 12, {}, err);
    if (!year || !from || !to)
        return ExitUsage;
    CliSession session(args);
    if (const int status = session.logIn(err, LedgerReports::LedgerRight); status != ExitOk)
        return status;
    // AccountFigure takes the year, the from month, the kind and then the to month. The result is
    // printed with toFixed.
    out << Balances::AccountFigure(session.set(), words.at(0), *year, *from, *kind, *to).toFixed()
        << '\n';
    return ExitOk;
}

} // namespace

int runLedgerReport(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    using Parse = std::optional<RowsBuilder> (*)(const CliArgs &, QTextStream &);
    // Each report pairs its option parser with the right needed to log in. summary and
    // trial-balance take ChecksRight, and the others take LedgerRight.
    struct Report
    {
        const char *command;
        Parse parse;
        int right;
    };
    static const Report reports[] = {
        {"balances", LedgerReports::balances, LedgerReports::LedgerRight},
        {"trial-balance", LedgerReports::trialBalance, LedgerReports::ChecksRight},
        {"summary", LedgerReports::summary, LedgerReports::ChecksRight},
        {"detail", LedgerReports::detail, LedgerReports::LedgerRight},
        {"journal", LedgerReports::journal, LedgerReports::LedgerRight},
        {"general", LedgerReports::general, LedgerReports::LedgerRight},
    };
    // These commands have routines of their own and are matched before the table.
    if (args.command() == QLatin1String("figure"))
        return printFigure(args, out, err);
    if (args.command() == QLatin1String("multi"))
        return multiCommand(args, out, err);
    if (args.command() == QLatin1String("dept") || args.command() == QLatin1String("project"))
        return auxiliaryCommand(args, out, err);
    for (const Report &report : reports) {
        if (args.command() != QLatin1String(report.command))
            continue;
        // Parsing happens before the session is created, so a usage error never connects.
        const std::optional<RowsBuilder> build = report.parse(args, err);
        if (!build)
            return ExitUsage;
        CliSession session(args);
        if (const int status = session.logIn(err, report.right); status != ExitOk)
            return status;
        // The builder gets the open books, so its period checks run only after a successful login.
        const Result<RowSet> rows = (*build)(session.set(), session.books());
        if (!rows) {
            err << rows.message() << '\n';
            return ExitRefused;
        }
        writeTsv(rows.value(), out);
        return ExitOk;
    }
    // A name matched neither by the routines above nor by the table is a usage error.
    err << "未知的命令：ledger " << args.command() << '\n';
    return ExitUsage;
}
