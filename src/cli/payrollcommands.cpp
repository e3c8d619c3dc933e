/*
 * Runs the `payroll` command group: wage items, formula checks, employees, monthly setup, amount
 * entry, recalculation, distribution rules and the payroll voucher, plus the sheet, summary and
 * payslips tables. runPayrollCommand checks the command word. Table commands build a RowsBuilder
 * from their options before logging in with QueryRight and then run it on the open set. All other
 * commands log in with MaintenanceRight and continue in runLoggedIn, where positional words pick a
 * sub-action. Results print as TSV. Core refusals give ExitRefused, malformed input gives the
 * usage text and ExitUsage, and deletions need --yes.
 */
#include "cli/payrollcommands.h"

#include "cli/clisession.h"
#include "core/context/syspublic.h"
#include "core/payroll/employees.h"
#include "core/payroll/payrollformula.h"
#include "core/payroll/payrollitems.h"
#include "core/payroll/payrollmonth.h"
#include "core/payroll/payrolltables.h"
#include "core/payroll/payrollvoucher.h"
#include "core/voucher/voucherservice.h"

namespace {

namespace Items = PayrollItems;
using PayrollMonth::Month;
using PayrollPrints::MaintenanceRight;
using PayrollPrints::QueryRight;

// These are usage-log texts written when the items, employees or month-entry commands start
// working, as the screens do on entry.
const QString ItemsLog = QStringLiteral("进入工资项目");
const QString EmployeesLog = QStringLiteral("进入员工信息");
const QString EntryLog = QStringLiteral("进入工资录入");
// The month dialogs of the payslips and of the two tables word their refusal differently.
const QString PayslipsBeforeStart = QStringLiteral("不可以小于开帐日期");
// tableRows picks between this text and the payslips wording by command.
const QString TablesBeforeStart = QStringLiteral("注意不能小于开帐日期");

int usage(QTextStream &err)
{
    err << "用法：lanx-cli payroll items list | add 名称 --kind 增项|减项 [--formula 公式] "
           "[--unused]\n"
           "      lanx-cli payroll items edit 名称 [--name 新名称] [--kind 增项|减项] "
           "[--formula 公式] [--in-use 0|1] | delete 名称 --yes | move 名称 up|down\n"
           "      lanx-cli payroll check \"公式\"\n"
           "      lanx-cli payroll employees list | add 编号 --name 姓名 --bmbm 部门 [...] | "
           "edit 编号 [--code 新编号] [...] | delete 编号 --yes\n"
           "      lanx-cli payroll month --year 年 --month 月 [--copy-previous]\n"
           "      lanx-cli payroll set --year 年 --month 月 --employee 编号 --item 项目 "
           "--amount 金额\n"
           "      lanx-cli payroll calc --year 年 --month 月\n"
           "      lanx-cli payroll sheet|summary|payslips --year 年 --month 月 [--dept 部门]\n"
           "      lanx-cli payroll rules list | set 序号 [--dept 部门] [--formula 公式] "
           "[--debit 科目] [--credit 科目] | delete 序号 --yes\n"
           "      lanx-cli payroll voucher [--year 年 --month 月] [--no-merge] [--save]\n";
    return ExitUsage;
}

int refused(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

// Returns the option's text or the fallback. Edits pass the stored value as the fallback, so an
// omitted option keeps it.
QString text(const CliArgs &args, const char *name, const QString &fallback = QString())
{
    return args.option(QString::fromLatin1(name)).value_or(fallback);
}

// --- items ---

void printItems(const QList<Items::Item> &items, QTextStream &out)
{
    // The inUse flag prints as 0 or 1.
    out << "id\txmmc\tfield_id\tsybz\texp\tzjbz\n";
    for (const Items::Item &item : items)
        out << item.id << '\t' << item.xmmc << '\t' << item.fieldId << '\t' << int(item.inUse)
            << '\t' << item.exp << '\t' << item.zjbz << '\n';
}

// On success it prints the single saved item under the same header as the list.
int printed(const Result<Items::Item> &result, QTextStream &out, QTextStream &err)
{
    if (!result)
        return refused(result.message(), err);
    printItems({result.value()}, out);
    return ExitOk;
}

int items(const QSqlDatabase &db, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    const QString action = words.value(0);
    // list takes no further words, and extra words fall through to the usage text.
    if (action == QLatin1String("list") && words.size() == 1) {
        printItems(Items::all(db), out);
        return ExitOk;
    }
    if (action == QLatin1String("add") && words.size() == 2)
        return printed(
            Items::add(db, {words.at(1), text(args, "--kind"),
                            !args.flag(QStringLiteral("--unused")), text(args, "--formula")}),
            out, err);
    if (action == QLatin1String("edit") && words.size() == 2) {
        // The item is looked up first so that omitted options fall back to its stored values. The
        // stored name is passed to save as the key, so --name renames the item.
        const std::optional<Items::Item> item = Items::find(db, words.at(1));
        if (!item)
            return refused(Items::Messages::notFound(words.at(1)), err);
        // --in-use defaults to the stored flag and accepts only "0" or "1", so "yes" gives the
        // usage text.
        const QString inUse = text(args, "--in-use", item->inUse ? QStringLiteral("1") : "0");
        if (inUse != QLatin1String("0") && inUse != QLatin1String("1"))
            return usage(err);
        return printed(
            Items::save(db, item->xmmc,
                        {text(args, "--name", item->xmmc), text(args, "--kind", item->zjbz),
                         inUse == QLatin1String("1"), text(args, "--formula", item->exp)}),
            out, err);
    }
    if (action == QLatin1String("delete") && words.size() == 2) {
        // checkRemove runs before --yes is looked at, so a forbidden delete is refused even with
        // --yes. Without --yes, the screen's question comes back as a refusal and nothing is
        // removed. A successful removal prints nothing.
        if (const Status allowed = Items::checkRemove(db, words.at(1)); !allowed)
            return refused(allowed.message(), err);
        if (!args.flag(QStringLiteral("--yes")))
            return refused(Items::Messages::RemoveQuestion, err);
        const Status removed = Items::remove(db, words.at(1));
        return removed ? ExitOk : refused(removed.message(), err);
    }
    // move accepts only up or down. The full list is printed afterwards so the new order can be
    // seen.
    if (action == QLatin1String("move") && words.size() == 3
        && (words.at(2) == QLatin1String("up") || words.at(2) == QLatin1String("down"))) {
        const Status moved = Items::move(db, words.at(1), words.at(2) == QLatin1String("up"));
        if (!moved)
            return refused(moved.message(), err);
        printItems(Items::all(db), out);
        return ExitOk;
    }
    return usage(err);
}

// --- employees ---

// The register's columns given as options over `employee`; nothing after a usage error.
std::optional<Employees::Employee> employeeOptions(const CliArgs &args, Employees::Employee e,
                                                   QTextStream &err)
{
    // Each text option is paired with the member it sets. An absent option leaves that member as
    // it is in the employee passed in.
    const struct
    {
        const char *option;
        QString Employees::Employee::*member;
    } texts[] = {{"--name", &Employees::Employee::name},   {"--sex", &Employees::Employee::sex},
                 {"--bmbm", &Employees::Employee::bmbm},   {"--zw", &Employees::Employee::zw},
                 {"--sl", &Employees::Employee::sl},       {"--ph2", &Employees::Employee::ph2},
                 {"--email", &Employees::Employee::email}, {"--sfzh", &Employees::Employee::sfzh},
                 {"--jg", &Employees::Employee::jg},       {"--zip", &Employees::Employee::zip},
                 {"--ph1", &Employees::Employee::ph1},     {"--addr", &Employees::Employee::addr},
                 {"--bz", &Employees::Employee::bz}};
    for (const auto &field : texts)
        e.*field.member = text(args, field.option, e.*field.member);
    // The zz flag follows the same 0/1 rule as --in-use and defaults to the current value.
    const QString zz = text(args, "--zz", e.zz ? QStringLiteral("1") : QStringLiteral("0"));
    if (zz != QLatin1String("0") && zz != QLatin1String("1")) {
        // The usage text is printed here because the caller only returns ExitUsage.
        usage(err);
        return std::nullopt;
    }
    e.zz = zz == QLatin1String("1");
    bool ok = true;
    // Both dates are read before ok is tested, so a bad --rzdate and a bad --csdate are both
    // reported. An absent or invalid date leaves the field unchanged.
    for (const auto &[option, member] : {std::pair{"--rzdate", &Employees::Employee::rzdate},
                                         std::pair{"--csdate", &Employees::Employee::csdate}}) {
        const std::optional<QDate> date = dateOption(args, QString::fromLatin1(option), err, &ok);
        if (date && date->isValid())
            e.*member = *date;
    }
    if (!ok)
        return std::nullopt;
    return e;
}

int employees(const QSqlDatabase &db, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    const QString action = words.value(0);
    if (action == QLatin1String("list") && words.size() == 1) {
        writeTsv(Employees::list(db), out);
        return ExitOk;
    }
    const bool adding = action == QLatin1String("add");
    if ((adding || action == QLatin1String("edit")) && words.size() == 2) {
        // add starts from a default Employee, and edit starts from the stored record, so
        // unspecified fields keep their values.
        Employees::Employee base;
        if (!adding) {
            const std::optional<Employees::Employee> found = Employees::find(db, words.at(1));
            if (!found)
                return refused(Employees::Messages::notFound(words.at(1)), err);
            base = *found;
        }
        std::optional<Employees::Employee> employee = employeeOptions(args, base, err);
        if (!employee)
            return ExitUsage;
        // add takes the code from the positional word. edit renames only through --code. The old
        // code goes to save as the key, and an empty key means a new row.
        employee->ygbh = adding ? words.at(1) : text(args, "--code", base.ygbh);
        const Result<QString> saved =
            Employees::save(db, *employee, adding ? QString() : base.ygbh);
        if (!saved)
            return refused(saved.message(), err);
        // The printed code is the one save returned.
        out << "ygbh\n" << saved.value() << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("delete") && words.size() == 2) {
        if (const Status allowed = Employees::checkRemove(db, words.at(1)); !allowed)
            return refused(allowed.message(), err);
        if (!args.flag(QStringLiteral("--yes")))
            return refused(Employees::Messages::RemoveQuestion, err);
        const Status removed = Employees::remove(db, words.at(1));
        return removed ? ExitOk : refused(removed.message(), err);
    }
    return usage(err);
}

// --- the month ---

std::optional<Month> monthOptions(const CliArgs &args, QTextStream &err)
{
    // Neither option has a default, so both are required, with the year in 1900..2050 and the
    // month in 1..12. Both are read before the check, so both errors can be shown.
    const std::optional<int> year =
        wholeNumber(args, QStringLiteral("--year"), 1900, 2050, {}, err);
    const std::optional<int> month = wholeNumber(args, QStringLiteral("--month"), 1, 12, {}, err);
    if (!year || !month)
        return std::nullopt;
    return Month{*year, *month};
}

// The books' start year and month are the earliest month that checkMonth allows for payroll.
Month opening(const OpenBooks &books)
{
    return {books.startYear, books.startMonth};
}

int month(const CliSession &session, Month month, bool copy, QTextStream &out, QTextStream &err)
{
    // A month before the start of the books is refused before anything is copied or counted.
    if (const Status allowed = PayrollMonth::checkMonth(month, opening(session.books())); !allowed)
        return refused(allowed.message(), err);
    // The screen's question about copying the month before is answered by --copy-previous.
    const int copied = copy ? PayrollMonth::copyPrevious(session.set(), month) : 0;
    // rows counts the month's rows after the optional copy.
    out << "nian\tyue\trows\tcopied\n"
        << month.year << '\t' << month.month << '\t' << PayrollMonth::rowCount(session.set(), month)
        << '\t' << copied << '\n';
    return ExitOk;
}

int setAmount(const CliSession &session, const CliArgs &args, Month month, QTextStream &err)
{
    // A missing or blank --amount stores a default Money value instead of being refused.
    const QString amountText = text(args, "--amount").trimmed();
    const std::optional<Money> amount =
        amountText.isEmpty() ? std::optional<Money>(Money()) : Money::parse(amountText);
    // An amount that is too large gets Money's range message, and any other unparsable text is
    // quoted in a format message.
    if (!amount)
        return refused(Money::isOutOfRange(amountText)
                           ? Money::outOfRangeMessage()
                           : QStringLiteral("金额格式不正确：%1").arg(amountText),
                       err);
    // The amount is validated before the month, so a malformed amount is reported first.
    if (const Status allowed = PayrollMonth::checkMonth(month, opening(session.books())); !allowed)
        return refused(allowed.message(), err);
    const QString name = text(args, "--item");
    // The item is found by name, but the amount is stored under its field id.
    const std::optional<Items::Item> item = Items::find(session.set(), name);
    if (!item)
        return refused(Items::Messages::notFound(name), err);
    const Status stored = PayrollMonth::setAmount(session.set(), month, text(args, "--employee"),
                                                  item->fieldId, *amount);
    return stored ? ExitOk : refused(stored.message(), err);
}

int calc(const CliSession &session, Month month, QTextStream &out, QTextStream &err)
{
    if (const Status allowed = PayrollMonth::checkMonth(month, opening(session.books())); !allowed)
        return refused(allowed.message(), err);
    // recalculate reports the month's row count and how many rows it added and removed, and all
    // three are printed.
    const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(session.set(), month);
    if (!done)
        return refused(done.message(), err);
    out << "rows\tadded\tremoved\n"
        << done->rows << '\t' << done->added << '\t' << done->removed << '\n';
    return ExitOk;
}

// --- the distribution rules and the voucher ---

void printRules(const QList<PayrollVoucher::Rule> &rules, QTextStream &out)
{
    out << "id\tbmbm\texp\tjfkm\tdfkm\tje\n";
    for (const PayrollVoucher::Rule &rule : rules)
        out << rule.id << '\t' << rule.bmbm << '\t' << rule.exp << '\t' << rule.jfkm << '\t'
            << rule.dfkm << '\t' << rule.je.toFixed() << '\n';
}

int rules(const QSqlDatabase &db, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    const QString action = words.value(0);
    // Rule numbers are 1-based positions in this loaded list, not rule ids.
    QList<PayrollVoucher::Rule> all = PayrollVoucher::rules(db);
    bool ok = false;
    const int number = words.value(1).toInt(&ok);
    if (action == QLatin1String("list") && words.size() == 1) {
        printRules(all, out);
        return ExitOk;
    }
    // set accepts a number up to one past the end, which appends an empty rule. With 3 rules, "set
    // 4" adds a fourth and "set 5" gives the usage text.
    if (action == QLatin1String("set") && words.size() == 2 && ok && number >= 1
        && number <= all.size() + 1) {
        if (number > all.size())
            all.append(PayrollVoucher::Rule{});
        PayrollVoucher::Rule &rule = all[number - 1];
        // Each omitted option keeps the rule's current value, and every value is trimmed.
        rule.bmbm = text(args, "--dept", rule.bmbm).trimmed();
        rule.exp = text(args, "--formula", rule.exp).trimmed();
        rule.jfkm = text(args, "--debit", rule.jfkm).trimmed();
        rule.dfkm = text(args, "--credit", rule.dfkm).trimmed();
        // The formula editor hands back only a formula that passes the check.
        if (!rule.exp.isEmpty()) {
            if (const Status checked = Items::checkFormula(db, rule.exp); !checked)
                return refused(checked.message(), err);
        }
        // The whole list is saved at once and then reloaded, so the printed rules are the stored
        // ones.
        PayrollVoucher::saveRules(db, all);
        printRules(PayrollVoucher::rules(db), out);
        return ExitOk;
    }
    // delete takes only existing positions, and the rules after it move up one number.
    if (action == QLatin1String("delete") && words.size() == 2 && ok && number >= 1
        && number <= all.size()) {
        if (!args.flag(QStringLiteral("--yes")))
            return refused(PayrollVoucher::Messages::RemoveQuestion, err);
        all.removeAt(number - 1);
        PayrollVoucher::saveRules(db, all);
        printRules(PayrollVoucher::rules(db), out);
        return ExitOk;
    }
    return usage(err);
}

// The proposal as TSV; with --save it is stored through the voucher core like the entry
// screen's save, and the stored voucher's key follows.
int voucher(const CliSession &session, const CliArgs &args, Month payrollMonth, QTextStream &out,
            QTextStream &err)
{
    // The proposal is built for the books' current month from the chosen payroll month.
    WriteOpLog(PayrollVoucher::Messages::LogText);
    const OpenBooks &books = session.books();
    // The question about merging lines of one account is answered Yes unless --no-merge.
    const Result<PayrollVoucher::Proposal> proposal =
        PayrollVoucher::propose(session.set(), {books.curYear, books.curMonth}, payrollMonth,
                                !args.flag(QStringLiteral("--no-merge")));
    if (!proposal)
        return refused(proposal.message(), err);
    out << "itembm\tpzzy\tjfje\tdfje\tpzly\n";
    // The lines print before any save, so a refused save still leaves the proposal on standard
    // output.
    for (const GeneratedLine &line : proposal->lines)
        out << line.itembm << '\t' << line.pzzy << '\t' << line.jfje.toFixed() << '\t'
            << line.dfje.toFixed() << '\t' << line.pzly << '\n';
    if (!args.flag(QStringLiteral("--save")))
        return ExitOk;
    const VoucherService service(session.set(), VoucherSession::fromBooks(books));
    // A new voucher is started at the service's first opening date, filled with the proposal's
    // lines and saved.
    Voucher voucher = service.ini_input_pz(service.firstOpeningDate());
    voucher.prefill(proposal->lines);
    const VoucherSaveResult saved = service.save_pz(voucher, {});
    if (saved.kind != VoucherSaveResult::Saved) {
        err << saved.check.message << '\n';
        // A failed save gives ExitFailure, and any other result that is not a save gives
        // ExitRefused.
        return saved.kind == VoucherSaveResult::Failed ? ExitFailure : ExitRefused;
    }
    // The key printed is voucher.loadedKey as it stands after save_pz.
    out << "kjnf\tkjyf\tpzbh\n"
        << voucher.loadedKey.year << '\t' << voucher.loadedKey.month << '\t'
        << voucher.loadedKey.number << '\n';
    return ExitOk;
}

// --- the tables ---

bool isTable(const QString &command)
{
    return command == QLatin1String("sheet") || command == QLatin1String("summary")
           || command == QLatin1String("payslips");
}

// The month's table as its month dialog allows it.
std::optional<RowsBuilder> tableRows(const QString &command, const CliArgs &args, QTextStream &err)
{
    const std::optional<Month> month = monthOptions(args, err);
    if (!month)
        return std::nullopt;
    const QString dept = text(args, "--dept").trimmed();
    // The builder captures copies of the command, the month and the department so it can run after
    // login. The month check uses the books it is given. summary ignores the department.
    return [command, month = *month, dept](const QSqlDatabase &db,
                                           const OpenBooks &books) -> Result<RowSet> {
        const bool payslips = command == QLatin1String("payslips");
        if (!PayrollMonth::checkMonth(month, opening(books)))
            return Refusal{payslips ? PayslipsBeforeStart : TablesBeforeStart};
        if (payslips)
            return PayrollTables::payslips(db, month, dept);
        if (command == QLatin1String("sheet"))
            return PayrollTables::sheet(db, month, dept);
        return PayrollTables::summary(db, month);
    };
}

int runLoggedIn(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    // Every sub-command below works on this handle of the logged-in set.
    const QSqlDatabase db = session.set();
    if (command == QLatin1String("items")) {
        WriteOpLog(ItemsLog);
        return items(db, args, out, err);
    }
    // The formula is the single positional word, and runPayrollCommand has already enforced that
    // count.
    if (command == QLatin1String("check")) {
        const Status checked = Items::checkFormula(db, args.positional().value(0));
        if (!checked)
            return refused(checked.message(), err);
        out << PayrollFormula::Messages::Correct << '\n';
        return ExitOk;
    }
    if (command == QLatin1String("employees")) {
        WriteOpLog(EmployeesLog);
        return employees(db, args, out, err);
    }
    // rules writes no usage-log text.
    if (command == QLatin1String("rules"))
        return rules(db, args, out, err);
    if (command == QLatin1String("voucher")) {
        const OpenBooks &books = session.books();
        // Unlike the other month commands, voucher defaults to the books' current year and month.
        const std::optional<int> year =
            wholeNumber(args, QStringLiteral("--year"), 1900, 2050, books.curYear, err);
        const std::optional<int> month =
            wholeNumber(args, QStringLiteral("--month"), 1, 12, books.curMonth, err);
        if (!year || !month)
            return ExitUsage;
        return voucher(session, args, {*year, *month}, out, err);
    }
    // month, set and calc need --year and --month. They are parsed before the log entry, so
    // malformed options write no log.
    const std::optional<Month> chosen = monthOptions(args, err);
    if (!chosen)
        return ExitUsage;
    WriteOpLog(EntryLog);
    if (command == QLatin1String("month"))
        return month(session, *chosen, args.flag(QStringLiteral("--copy-previous")), out, err);
    if (command == QLatin1String("set"))
        return setAmount(session, args, *chosen, err);
    // Any command left over at this point is calc.
    return calc(session, *chosen, out, err);
}

} // namespace

int runPayrollCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    // check must have exactly one positional formula, and this is tested before any login.
    static const QStringList maintenance = {"items", "check", "employees", "month",
                                            "set",   "calc",  "rules",     "voucher"};
    if (!maintenance.contains(command) && !isTable(command))
        return usage(err);
    if (command == QLatin1String("check") && args.positional().size() != 1)
        return usage(err);
    CliSession session(args);
    if (isTable(command)) {
        // Table options are parsed before logIn, so a bad month never opens the books.
        const std::optional<RowsBuilder> build = tableRows(command, args, err);
        if (!build)
            return ExitUsage;
        if (const int status = session.logIn(err, QueryRight); status != ExitOk)
            return status;
        // The builder runs against the session's set and books, and a refusal from it goes to
        // standard error.
        const Result<RowSet> rows = (*build)(session.set(), session.books());
        if (!rows)
            return refused(rows.message(), err);
        writeTsv(rows.value(), out);
        return ExitOk;
    }
    if (const int status = session.logIn(err, MaintenanceRight); status != ExitOk)
        return status;
    return runLoggedIn(session, args, out, err);
}

namespace PayrollPrints {

// The print path reuses tableRows, so printed tables get the same option parsing and month checks.
std::optional<RowsBuilder> payslips(const CliArgs &args, QTextStream &err)
{
    return tableRows(QStringLiteral("payslips"), args, err);
}

std::optional<RowsBuilder> sheet(const CliArgs &args, QTextStream &err)
{
    return tableRows(QStringLiteral("sheet"), args, err);
}

std::optional<RowsBuilder> summary(const CliArgs &args, QTextStream &err)
{
    return tableRows(QStringLiteral("summary"), args, err);
}

std::optional<RowsBuilder> employees(const CliArgs &, QTextStream &)
{
    // This builder ignores its options and the books and lists every employee row without any
    // month check.
    return [](const QSqlDatabase &db, const OpenBooks &) -> Result<RowSet> {
        return Employees::list(db);
    };
}

} // namespace PayrollPrints
