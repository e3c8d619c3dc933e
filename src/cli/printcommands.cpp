/*
 * Prints one report family to a PDF or CSV file. runPrintCommand looks the family up in a static
 * table of Printable entries, lets the entry's parse turn the options into a RowsBuilder, and
 * reads --template and the --var header variables. It then logs in and requires any one of the
 * entry's rights. Next it loads the chosen template stored for the family and runs the builder
 * against the session's database and books. writeOut renders the resulting rows through a
 * RowSetModel and a ReportRenderer. The builders are closures that capture the parsed options, so
 * they can wait until a session exists.
 */
#include "cli/printcommands.h"

#include "cli/assetscommands.h"
#include "core/cashflow/cashflowworksheet.h"
#include "core/context/oplogquery.h"
#include "cli/clisession.h"
#include "cli/ledgerreports.h"
#include "cli/payrollcommands.h"
#include "cli/rowsource.h"
#include "core/login/openbooks.h"
#include "core/masterdata/chartofaccounts.h"
#include "report/reportexport.h"
#include "report/reportrenderer.h"
#include "report/reportstore.h"
#include "core/rowset/rowsetmodel.h"
#include "core/voucher/voucherlists.h"
#include "core/voucher/voucherprint.h"
#include "core/voucher/voucherservice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

namespace {

constexpr int EnterVouchersRight = 1; // bz1 凭证录入
constexpr int QueryVouchersRight = 2; // bz2 凭证查询
constexpr int ChartRight = 13;        // bz13 帐务基础资料
constexpr int UsageLogRight = 16;     // bz16 管理上机日志
constexpr int CashFlowRight = 12;     // bz12 辅助核算

// Shown when no template is stored for the family; exit is ExitRefused.
const QString NoTemplate = QStringLiteral("没有预设模版，若有需要请与软件开发商联系");
// Shown when the operator holds none of the entry's rights.
const QString NoRight = QStringLiteral("您没有使用授权！若需要请与管理员协商");

// A list that prints from the command line: its family, the rights of the screens that print
// it (any one suffices), and how its options become the builder of its rows. `parse` writes
// the reason to `err` and returns nothing on a usage error.
struct Printable
{
    // The command word findPrintable matches and the key ReportStore::load fetches templates by.
    QString family;
    // One line of the help that usage() lists.
    QString usage;
    // Any one of these rights is enough to print.
    QList<int> rights;
    std::function<std::optional<RowsBuilder>(const CliArgs &args, QTextStream &err)> parse;
};

// 科目字典 as the list screen shows it.
std::optional<RowsBuilder> chartRows(const CliArgs &args, QTextStream &err)
{
    // --level must lie between 1 and CodeLevels::MaxLevel; MaxLevel is also passed as the
    // fallback, so the listing goes to the deepest level unless a level is given.
    const std::optional<int> level = wholeNumber(args, QStringLiteral("--level"), 1,
                                                 CodeLevels::MaxLevel, CodeLevels::MaxLevel, err);
    if (!level)
        return std::nullopt;
    // The level is captured by value so the listing can run later, once login has supplied the
    // database and the code levels.
    return [level = *level](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        return ChartOfAccounts(db, CodeLevels::fromBooks(books)).listing(level);
    };
}

// 上机日志 with the viewer's condition.
std::optional<RowsBuilder> usageLogRows(const CliArgs &args, QTextStream &err)
{
    // One ok flag is shared by both date parses, so a bad --from and a bad --to are both reported
    // before the parse fails.
    bool ok = true;
    OpLog::Filter filter;
    filter.operatorName = args.option(QStringLiteral("--czy")).value_or(QString());
    filter.from = dateOption(args, QStringLiteral("--from"), err, &ok).value_or(QDate());
    filter.to = dateOption(args, QStringLiteral("--to"), err, &ok).value_or(QDate());
    if (!ok)
        return std::nullopt;
    // The filter is copied into the builder; options left out stay as an empty name or an invalid
    // QDate.
    return [filter](const QSqlDatabase &db, const OpenBooks &) -> Result<RowSet> {
        return OpLog::list(db, filter);
    };
}

// One stored voucher as the voucher screen prints it, its names filled as the screen shows them.
std::optional<RowsBuilder> voucherRows(const CliArgs &args, QTextStream &err)
{
    // All three are parsed before the check, so every bad or missing option gets its own message;
    // no fallback is passed for them.
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> month = wholeNumber(args, QStringLiteral("--month"), 1, 12, {}, err);
    const std::optional<int> number =
        wholeNumber(args, QStringLiteral("--number"), 1, 9999, {}, err);
    if (!year || !month || !number)
        return std::nullopt;
    const VoucherKey key{*year, *month, *number};
    return [key](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        Voucher voucher = VoucherService(db, VoucherSession::fromBooks(books)).ini_modified_pz(key);
        // A voucher with no lines is taken as not stored, and the builder refuses with its key,
        // e.g. "2024-3 17".
        if (voucher.lineCount() == 0)
            return Refusal{QStringLiteral("凭证不存在：%1-%2 %3")
                               .arg(key.year)
                               .arg(key.month)
                               .arg(key.number)};
        VoucherLists lists;
        // The name lists are loaded with the first code level from the books before the names are
        // filled into the voucher.
        lists.load(db, books.levels[0]);
        lists.fillNames(voucher);
        return VoucherPrint::rows(voucher);
    };
}

// 现金流量工作底稿 with its condition window's choices.
std::optional<RowsBuilder> worksheetRows(const CliArgs &args, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> from = wholeNumber(args, QStringLiteral("--from"), 1, 12, {}, err);
    const std::optional<int> to = wholeNumber(args, QStringLiteral("--to"), 1, 12, {}, err);
    if (!year || !from || !to)
        return std::nullopt;
    // --include-split is a plain flag, false when absent.
    const CashFlowWorksheet::Conditions conditions{*year, *from, *to,
                                                   args.flag(QStringLiteral("--include-split"))};
    return [conditions](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        return CashFlowWorksheet::build(db, books, conditions);
    };
}

// Every list a screen prints today.
const QList<Printable> &printables()
{
    // Built once on first call; the auxiliary ledgers are added to a copy below.
    static const QList<Printable> lists = {
        {QStringLiteral("rpt01"),
         QStringLiteral("rpt01 折旧查询（部门） --year 年 --month 月 [--filter 部门]"),
         {AssetsReports::QueryRight},
         AssetsReports::depreciationByDepartment},
        {QStringLiteral("rpt05"),
         QStringLiteral("rpt05 资产查询（类别） --year 年 --month 月 [--filter 类别]"),
         {AssetsReports::QueryRight},
         AssetsReports::assetsByCategory},
        {QStringLiteral("rpt13"),
         QStringLiteral("rpt13 资产查询（部门） --year 年 --month 月 [--filter 部门]"),
         {AssetsReports::QueryRight},
         AssetsReports::assetsByDepartment},
        {QStringLiteral("rpt44"),
         QStringLiteral("rpt44 累计工作量查询 --year 年 --from 月 --to 月"),
         {AssetsReports::QueryRight},
         AssetsReports::workload},
        {QStringLiteral("rpt45"),
         QStringLiteral("rpt45 固定资产卡片清单"),
         {AssetsReports::DataRight},
         AssetsReports::cardList},
        {QStringLiteral("rpt53"),
         QStringLiteral("rpt53 固定资产减少"),
         {AssetsReports::DataRight},
         AssetsReports::reductions},
        {QStringLiteral("rpt55"),
         QStringLiteral("rpt55 固定资产卡片 --code 编号"),
         {AssetsReports::DataRight},
         AssetsReports::card},
        {QStringLiteral("rpt56"),
         QStringLiteral("rpt56 折旧查询（类别） --year 年 --month 月 [--filter 类别]"),
         {AssetsReports::QueryRight},
         AssetsReports::depreciationByCategory},
        {QStringLiteral("rpt11"),
         QStringLiteral("rpt11 记帐凭证 --year 年 --month 月 --number 凭证号"),
         {EnterVouchersRight, QueryVouchersRight},
         voucherRows},
        {QStringLiteral("rpt03"),
         QStringLiteral("rpt03 工资条 --year 年 --month 月 [--dept 部门]"),
         {PayrollPrints::QueryRight},
         PayrollPrints::payslips},
        {QStringLiteral("rpt12"),
         QStringLiteral("rpt12 工资发放表 --year 年 --month 月 [--dept 部门]"),
         {PayrollPrints::QueryRight},
         PayrollPrints::sheet},
        {QStringLiteral("rpt58"),
         QStringLiteral("rpt58 员工字典"),
         {PayrollPrints::MaintenanceRight},
         PayrollPrints::employees},
        {QStringLiteral("rpt59"),
         QStringLiteral("rpt59 工资汇总表 --year 年 --month 月"),
         {PayrollPrints::QueryRight},
         PayrollPrints::summary},
        {QStringLiteral("rpt04"),
         QStringLiteral("rpt04 三栏明细帐（全部科目） 同 ledger detail 的选项"),
         {LedgerReports::LedgerRight},
         LedgerReports::detail},
        {QStringLiteral("rpt08"),
         QStringLiteral("rpt08 三栏明细帐 同 ledger detail 的选项"),
         {LedgerReports::LedgerRight},
         LedgerReports::detail},
        {QStringLiteral("rpt16"),
         QStringLiteral("rpt16 试算平衡表 同 ledger trial-balance 的选项"),
         {LedgerReports::ChecksRight},
         LedgerReports::trialBalance},
        {QStringLiteral("rpt18"),
         QStringLiteral("rpt18 总帐 同 ledger general 的选项"),
         {LedgerReports::LedgerRight},
         LedgerReports::general},
        {QStringLiteral("rpt19"),
         QStringLiteral("rpt19 科目汇总 同 ledger summary 的选项"),
         {LedgerReports::ChecksRight},
         LedgerReports::summary},
        {QStringLiteral("rpt24"),
         QStringLiteral("rpt24 现金流量工作底稿 同 cashflow worksheet 的选项"),
         {CashFlowRight},
         worksheetRows},
        {QStringLiteral("rpt46"),
         QStringLiteral("rpt46 多栏帐 多栏帐名称 同 ledger multi show 的选项"),
         {LedgerReports::LedgerRight},
         LedgerReports::multiColumn},
        {QStringLiteral("rpt61"),
         QStringLiteral("rpt61 科目字典 [--level 级次]"),
         {ChartRight},
         chartRows},
        {QStringLiteral("rpt62"),
         QStringLiteral("rpt62 日记帐 同 ledger journal 的选项"),
         {LedgerReports::LedgerRight},
         LedgerReports::journal},
        {QStringLiteral("rpt66"),
         QStringLiteral("rpt66 上机日志 [--czy 操作员] [--from yyyy-mm-dd] [--to yyyy-mm-dd]"),
         {UsageLogRight},
         usageLogRows},
    };
    // The list with the auxiliary ledgers is sorted by family so the help lists it in order;
    // QString comparison is lexical, so "rpt03" comes before "rpt04".
    static const QList<Printable> withAuxiliary = [] {
        QList<Printable> all = lists;
        // The eight department and project ledgers, each printing with its own family.
        for (const AuxiliaryLedger::Member member : AuxiliaryLedger::members()) {
            const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(member);
            const bool dept = info.dimension == AuxiliaryLedger::Dimension::Department;
            all.append(
                {info.family,
                 QStringLiteral("%1 %2 同 ledger %3 %4 的选项%5")
                     .arg(info.family, info.title,
                          dept ? QStringLiteral("dept") : QStringLiteral("project"),
                          info.kind == AuxiliaryLedger::Kind::Summary ? QStringLiteral("summary")
                                                                      : QStringLiteral("detail"),
                          info.byAccount ? QStringLiteral("（带 --account）") : QString()),
                 {LedgerReports::AuxiliaryRight},
                 [member](const CliArgs &args, QTextStream &err) {
                     // The member is captured by value so each added entry builds the rows of its
                     // own ledger.
                     return LedgerReports::auxiliary(member, args, err);
                 }});
        }
        std::sort(all.begin(), all.end(),
                  [](const Printable &a, const Printable &b) { return a.family < b.family; });
        return all;
    }();
    return withAuxiliary;
}

QString usage()
{
    // The general form comes first, then each entry's usage line indented by two spaces.
    QStringList lines = {QStringLiteral(
        "用法：lanx-cli print <报表> --out 文件.pdf|文件.csv [--set 帐套代码] --operator 操作员 "
        "[--password 密码] [--template 序号] [--var 名称=值 ...]")};
    for (const Printable &printable : printables())
        lines << QStringLiteral("  ") + printable.usage;
    return lines.join(u'\n');
}

// Linear search by family; the pointer points into the static list and stays valid for the rest of
// the run.
const Printable *findPrintable(const QString &family)
{
    for (const Printable &printable : printables()) {
        if (printable.family == family)
            return &printable;
    }
    return nullptr;
}

// The header variables given as --var 名称=值.
struct HeaderVariables
{
    QStringList names;
    QStringList values;
};

// Nothing after a usage error.
std::optional<HeaderVariables> headerVariables(const CliArgs &args, QTextStream &err)
{
    HeaderVariables variables;
    for (const QString &assignment : args.values(QStringLiteral("--var"))) {
        // Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c"; "a=" gives an
        // empty value.
        const qsizetype equals = assignment.indexOf(u'=');
        // -1 (no '=') and 0 (empty name, as in "=x") are both usage errors, and the first such
        // argument stops the parse.
        if (equals <= 0) {
            err << QStringLiteral("变量应写成 名称=值：%1").arg(assignment) << '\n';
            return std::nullopt;
        }
        variables.names << assignment.left(equals);
        variables.values << assignment.mid(equals + 1);
    }
    return variables;
}

// Logs the operator in; he needs one of the rights of the screens that print the list.
int logIn(CliSession &session, const Printable &printable, QTextStream &err)
{
    // The login itself asks for no right; the rights are checked next against the books' rights.
    if (const int status = session.logIn(err); status != ExitOk)
        return status;
    for (const int right : printable.rights) {
        if (session.books().rights.may(right))
            return ExitOk;
    }
    err << NoRight << '\n';
    return ExitRefused;
}

// The template chosen by --template (1 = the first of the family), its title defaulting to
// the template's comment.
std::optional<ReportTemplate> chosenTemplate(const QSqlDatabase &db, const QString &family,
                                             int number, QTextStream &err, int *status)
{
    const QList<ReportRecord> templates = ReportStore::load(db, family);
    if (templates.isEmpty()) {
        err << NoTemplate << '\n';
        *status = ExitRefused;
        return std::nullopt;
    }
    // With two stored templates, --template 3 is reported as "只有 2 个模版" and gives ExitUsage rather
    // than a refusal.
    if (number < 1 || number > templates.size()) {
        err << QStringLiteral("%1 只有 %2 个模版").arg(family).arg(templates.size()) << '\n';
        *status = ExitUsage;
        return std::nullopt;
    }
    // --template is one-based, so template 1 is index 0 of the stored list.
    const ReportRecord &record = templates.at(number - 1);
    QString error;
    std::optional<ReportTemplate> report =
        ReportTemplate::fromJsonText(record.report.toUtf8(), &error);
    // A stored template that does not parse is a failure, not a refusal.
    if (!report) {
        err << error << '\n';
        *status = ExitFailure;
        return std::nullopt;
    }
    if (report->title.isEmpty())
        report->title = record.comment;
    return report;
}

// Renders the rows with the template into the file, a PDF or (by its suffix) the spreadsheet
// export, and reports what was written.
int writeOut(const ReportTemplate &report, const RowSet &rows, const QString &setName,
             const HeaderVariables &header, const QString &path, QTextStream &out, QTextStream &err)
{
    RowSetModel model(rows);
    ReportRenderer renderer(
        report, &model,
        ReportVariables::forPrint(setName, int(header.names.size()), header.names, header.values));
    QString error;
    // The suffix check ignores case, so "out.CSV" is exported as CSV and any other suffix,
    // "out.txt" included, gets a PDF.
    const bool csv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!(csv ? ReportExport::toCsv(renderer, path, &error) : renderer.exportPdf(path, &error))) {
        err << error << '\n';
        return ExitFailure;
    }
    // The row count comes from the model and the page count from the renderer after the export.
    out << "rows\tpages\tfile\n"
        << model.rowCount() << '\t' << renderer.pageCount() << '\t' << path << '\n';
    return ExitOk;
}

} // namespace

std::unique_ptr<QCoreApplication> makePrintApplication(int &argc, char **argv)
{
    // An explicit platform choice is kept; otherwise the offscreen platform is set before the
    // application is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A GUI application wants a runtime folder and warns on standard error without one, which
    // the command line keeps for the system's messages: give it a private one, as Qt would.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The folder name carries the user id, so each user gets a separate folder under the
        // temporary path.
        const QString runtime =
            QDir::tempPath() + QStringLiteral("/runtime-lanx-%1").arg(::getuid());
        // If the folder cannot be made, XDG_RUNTIME_DIR is left unset.
        if (QDir().mkpath(runtime)) {
            // Read, write and search for the owner only.
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }
    // A QGuiApplication is created, returned through its QCoreApplication base.
    return std::make_unique<QGuiApplication>(argc, argv);
}

int runPrintCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // --out is checked first, so a missing file path prints the full help before the family is
    // even looked up.
    const std::optional<QString> path = args.option(QStringLiteral("--out"));
    if (!path || path->isEmpty()) {
        err << usage() << '\n';
        return ExitUsage;
    }
    const Printable *printable = findPrintable(args.command());
    if (!printable) {
        err << QStringLiteral("不能打印的报表：%1").arg(args.command()) << '\n' << usage() << '\n';
        return ExitUsage;
    }
    // Usage errors come before the login, as with every other command.
    const std::optional<RowsBuilder> build = printable->parse(args, err);
    // The family's options, --template (default 1) and the --var list are all parsed before one
    // combined check, so each error is written before ExitUsage.
    const std::optional<int> templateNumber =
        wholeNumber(args, QStringLiteral("--template"), 1, 9999, 1, err);
    const std::optional<HeaderVariables> header = headerVariables(args, err);
    if (!build || !templateNumber || !header)
        return ExitUsage;

    CliSession session(args);
    if (const int status = logIn(session, *printable, err); status != ExitOk)
        return status;
    const QSqlDatabase db = session.set();
    // chosenTemplate sets this to ExitRefused, ExitUsage or ExitFailure when it returns nothing.
    int status = ExitOk;
    const std::optional<ReportTemplate> report =
        chosenTemplate(db, printable->family, *templateNumber, err, &status);
    if (!report)
        return status;
    // The template is loaded before the rows are built, so a family with no template is refused
    // without running its query.
    const Result<RowSet> rows = (*build)(db, session.books());
    if (!rows) {
        err << rows.message() << '\n';
        // A builder's refusal, such as a voucher that does not exist, exits with ExitRefused.
        return ExitRefused;
    }

    // The set's name from the open books goes into the header variables.
    return writeOut(*report, rows.value(), session.books().set.name, *header, *path, out, err);
}
