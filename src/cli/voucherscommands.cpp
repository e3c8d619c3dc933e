/*
 * Implements the vouchers subcommands add, import, list, show, delete, review and query.
 * runVouchersCommand picks the right from the command group and logs in once before dispatch. add
 * and import build Voucher objects from '|' separated --line texts or CSV records through
 * parseLine, then hand them to VoucherService or VoucherImport. reportSave turns their refusals
 * and failures into messages and exit codes, and every question is answered by --yes. list, show
 * and query print tab-separated rows under a header of column names.
 */
#include "cli/voucherscommands.h"

#include "core/context/syspublic.h"
#include "cli/clisession.h"
#include "core/common/csvreader.h"
#include "core/period/review.h"
#include "core/voucher/voucherimport.h"
#include "core/voucher/voucherlists.h"
#include "core/voucher/voucherquery.h"
#include "core/voucher/voucherservice.h"

#include <QFile>

namespace {

// Write commands need right 1, read commands right 2 and review right 3, as runVouchersCommand
// chooses.
constexpr int EnterVouchersRight = 1; // bz1 凭证录入
constexpr int QueryVouchersRight = 2; // bz2 凭证查询
constexpr int ReviewRight = 3;        // bz3 凭证复核
// The usage-log text written by both add and import.
const QString EnteredLogText = QStringLiteral("进入录入凭证");

int usage(QTextStream &err)
{
    err << "用法：lanx-cli vouchers add --date 日期 [--number 凭证号] [--attachments 附件数] "
           "[--yes] --line \"摘要|科目|借方|贷方[|部门|项目|外币|汇率]\" ... | import 文件 [--yes] "
           "| "
           "list --year 年 --month 月 | show 年 月 号 | delete 年 月 号 --yes | review 年 月 号 "
           "[--yes] | query [--from 日期] [--to 日期] [--account-from 科目] [--account-to 科目] "
           "[--summary 摘要] [--amount-from 金额] [--amount-to 金额] [--reviewed yes|no] "
           "[--posted yes|no] [--number-from 凭证号] [--number-to 凭证号]\n";
    return ExitUsage;
}

// bad ends as ExitUsage for input the command cannot read; refused below ends as ExitRefused for
// input the books turn down.
int bad(QTextStream &err, const QString &message)
{
    err << message << '\n';
    return ExitUsage;
}

int refused(QTextStream &err, const QString &message)
{
    err << message << '\n';
    return ExitRefused;
}

// Reads a whole number in low..high from a bare text, blanks around ignored; a non-number or a
// value out of range gives nothing. With 1..12, '12' gives 12 and '0' gives nothing.
std::optional<int> wholeNumber(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Only yyyy-mm-dd after trimming is accepted; an invalid date gives nothing.
std::optional<QDate> parseDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// An empty field is a default Money, so a line may leave its debit or credit blank; any other text
// is decided by Money::parse.
std::optional<Money> amount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parse(text.trimmed());
}

// One voucher line from its fields: 摘要, 科目, 借方, 贷方 and optionally 部门, 项目, 外币, 汇率.
// Returns the reason when a field is not acceptable.
QString parseLine(const QStringList &fields, VoucherLine *line)
{
    // A line has 4 to 8 fields: '收款|1001|100|' splits into four fields, with debit 100 and credit
    // blank.
    if (fields.size() < 4 || fields.size() > 8)
        return QStringLiteral("分录须有4到8个字段：摘要|科目|借方|贷方[|部门|项目|外币|汇率]");
    line->pzzy = fields.at(0).trimmed();
    // The length limit is checked on the trimmed summary, counted in QChar units.
    if (line->pzzy.size() > VoucherLine::SummaryMaxLength)
        return QStringLiteral("摘要不能超过%1个字：%2")
            .arg(VoucherLine::SummaryMaxLength)
            .arg(line->pzzy);
    line->itembm = fields.at(1).trimmed();
    // A field past the end returns true and leaves the target unchanged, so trailing optional
    // amounts may be omitted; otherwise the result is true only when the amount parses.
    const auto readMoney = [&fields](int index, Money *target) {
        if (index >= fields.size())
            return true;
        const std::optional<Money> value = amount(fields.at(index));
        if (value)
            *target = *value;
        return value.has_value();
    };
    // Fields 2, 3 and 6 are the debit, credit and foreign amounts. After the first bad one, all
    // three are checked for an out-of-range value, so a too-large amount gets its own message
    // before the generic one; fields.value gives an empty text for a field that is missing.
    if (!readMoney(2, &line->jfje) || !readMoney(3, &line->dfje) || !readMoney(6, &line->wbjf)) {
        for (int index : {2, 3, 6}) {
            if (Money::isOutOfRange(fields.value(index)))
                return Money::outOfRangeMessage();
        }
        return QStringLiteral("金额无效（最多两位小数）：%1").arg(fields.join(QLatin1Char('|')));
    }
    if (fields.size() > 4)
        line->bmbm = fields.at(4).trimmed();
    if (fields.size() > 5)
        line->xmbm = fields.at(5).trimmed();
    // An empty rate field leaves hl as it was; a given rate must parse and may not be negative, so
    // 0 is accepted.
    if (fields.size() > 7 && !fields.at(7).trimmed().isEmpty()) {
        bool ok = false;
        line->hl = fields.at(7).trimmed().toDouble(&ok);
        if (!ok || line->hl < 0)
            return QStringLiteral("汇率无效：%1").arg(fields.at(7));
    }
    // An empty reason means the line is accepted.
    return {};
}

// Binds the service to the open set and to the session built from the logged-in books.
VoucherService serviceOf(CliSession &session)
{
    return VoucherService(session.set(), VoucherSession::fromBooks(session.books()));
}

VoucherAsk answers(const CliArgs &args)
{
    const bool yes = args.flag(QStringLiteral("--yes"));
    return [yes](const QString &) { return yes; };
}

// Where a refusal points, for the user of a script.
QString placeOf(const VoucherCheck &check)
{
    if (check.row >= 0)
        return QStringLiteral("（第%1条分录）").arg(check.row + 1);
    return {};
}

int reportSave(const VoucherSaveResult &result, QTextStream &err, const QString &context = {})
{
    // Failed means the save itself failed and ends as ExitFailure; any other kind reaching here is
    // a refusal by the checks and ends as ExitRefused.
    if (result.kind == VoucherSaveResult::Failed) {
        err << context << "凭证保存失败：" << result.check.message << '\n';
        return ExitFailure;
    }
    // The context (the import's file position) and the row place get a line of their own when
    // either is known; the check message follows on the next line.
    if (!context.isEmpty() || result.check.row >= 0)
        err << context << placeOf(result.check) << '\n';
    return refused(err, result.check.message);
}

void printKeyHeader(QTextStream &out)
{
    out << "kjnf\tkjyf\tpzbh\n";
}

int addVoucher(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<QString> dateText = args.option(QStringLiteral("--date"));
    const QStringList lineTexts = args.values(QStringLiteral("--line"));
    if (!dateText || lineTexts.isEmpty())
        return usage(err);
    const std::optional<QDate> date = parseDate(*dateText);
    if (!date)
        return bad(err, QStringLiteral("日期无效：%1").arg(*dateText));
    WriteOpLog(EnteredLogText);
    const VoucherService service = serviceOf(session);
    // ini_input_pz prepares a new voucher for the date. The date is then set again, and the number
    // defaults to max_pzbh for that date unless --number replaces it.
    Voucher voucher = service.ini_input_pz(*date);
    voucher.header.date = *date; // the date given stands; the checks judge it
    voucher.header.number = service.max_pzbh(0, *date);
    if (const auto number = args.option(QStringLiteral("--number"))) {
        const std::optional<int> value = wholeNumber(*number, 0, 9999);
        if (!value)
            return bad(err, QStringLiteral("凭证号无效：%1").arg(*number));
        voucher.header.number = *value;
    }
    if (const auto attachments = args.option(QStringLiteral("--attachments"))) {
        const std::optional<int> value = wholeNumber(*attachments, 0, 999);
        if (!value)
            return bad(err, QStringLiteral("附件数无效：%1").arg(*attachments));
        voucher.header.attachments = *value;
    }
    // Removes any lines the prepared voucher came with, so only the --line texts are saved, in the
    // order given.
    voucher.clearLines();
    for (const QString &text : lineTexts) {
        VoucherLine line;
        // The first unreadable --line stops the command before save_pz, so nothing is saved.
        const QString problem = parseLine(text.split(QLatin1Char('|')), &line);
        if (!problem.isEmpty())
            return bad(err, problem);
        voucher.setLine(voucher.appendLine(), line);
    }
    const VoucherSaveResult result = service.save_pz(voucher, answers(args));
    // An empty voucher gets its own message; other refusals and failures go through reportSave.
    if (result.kind == VoucherSaveResult::NothingToSave)
        return refused(err, QStringLiteral("凭证没有分录"));
    if (!result.ok())
        return reportSave(result, err);
    printKeyHeader(out);
    // The key printed is the one save_pz left in loadedKey.
    out << voucher.loadedKey.year << '\t' << voucher.loadedKey.month << '\t'
        << voucher.loadedKey.number << '\n';
    return ExitOk;
}

// Vouchers held at a time by an import; LANX_IMPORT_CHUNK_LINES sets it smaller for tests.
int importChunkLines()
{
    // An unset, non-numeric, zero or negative variable gives DefaultChunkLines; a value of 50
    // gives 50.
    bool ok = false;
    const int lines = qEnvironmentVariableIntValue("LANX_IMPORT_CHUNK_LINES", &ok);
    return ok && lines > 0 ? lines : VoucherImport::DefaultChunkLines;
}

// The file: one voucher line per record, "日期,凭证号,摘要,科目,借方,贷方[,部门,项目,外币,汇率]",
// optionally under a header line. Consecutive records with the same date and number form one
// voucher. The whole file is imported in one transaction, or nothing of it; it is read, checked
// and written a chunk at a time, so that a file of any size is imported in the same memory.
int importVouchers(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList files = args.positional();
    if (files.size() != 1)
        return usage(err);
    QFile file(files.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "无法打开文件：" << files.first() << '\n';
        return ExitFailure;
    }
    WriteOpLog(EnteredLogText);
    const VoucherService service = serviceOf(session);
    // The import is given the service, the --yes answers and the chunk size. Vouchers reach it one
    // at a time through add, and finish ends the import.
    VoucherImport import(service, answers(args), importChunkLines());
    CsvReader reader(&file);
    CsvReader::Record record;
    Voucher voucher;
    // firstLine stays 0 until the first data record, so it also means that no voucher has been
    // started; after that it holds the file line where the current voucher begins, for messages.
    int firstLine = 0;
    // Numbers are compared as trimmed text, not as values, so '7' and '07' on consecutive records
    // start separate vouchers.
    QString lastNumber;
    bool first = true;
    // Reports a refused or failed import with the file line where the voucher began and its date
    // and number, ahead of the check's message.
    const auto refusedImport = [&import, &err]() {
        const Voucher &failed = import.failedVoucher();
        return reportSave(import.result(), err,
                          QStringLiteral("第%1行起的凭证 %2 %3：")
                              .arg(import.failedTag())
                              .arg(failed.header.date.toString(Qt::ISODate))
                              .arg(failed.header.number));
    };
    // first turns false after the first record read, blank or not, so only that record can be
    // skipped as a header.
    for (; reader.next(record); first = false) {
        const QStringList &fields = record.fields;
        // A blank line reads as one empty field.
        if (fields.size() == 1 && fields.first().trimmed().isEmpty())
            continue; // a blank line
        const std::optional<QDate> date = parseDate(fields.value(0));
        if (!date) {
            if (first)
                continue; // the header line
            return bad(
                err, QStringLiteral("第%1行：日期无效：%2").arg(record.line).arg(fields.value(0)));
        }
        const QString numberText = fields.value(1).trimmed();
        const std::optional<int> number = wholeNumber(numberText, 0, 9999);
        if (!number)
            return bad(err,
                       QStringLiteral("第%1行：凭证号无效：%2").arg(record.line).arg(numberText));
        VoucherLine line;
        // The fields from the third on are the voucher line in parseLine's order.
        const QString problem = parseLine(fields.mid(2), &line);
        if (!problem.isEmpty())
            return bad(err, QStringLiteral("第%1行：").arg(record.line) + problem);
        // A new voucher starts when the date or the number text differs from the previous
        // record's, and the previous voucher is added first. Records (day D, 3), (D, 3), (E, 3)
        // give two vouchers, of two lines and of one line.
        if (firstLine == 0 || *date != voucher.header.date || numberText != lastNumber) {
            if (firstLine != 0 && !import.add(std::move(voucher), firstLine))
                return refusedImport();
            voucher = Voucher();
            // Each voucher built here is New with a placeholder key, as no stored voucher stands
            // behind it.
            voucher.mode = Voucher::Mode::New;
            voucher.loadedKey = VoucherKey::placeholder();
            voucher.header.date = *date;
            voucher.header.number = *number;
            firstLine = record.line;
            lastNumber = numberText;
        }
        voucher.setLine(voucher.appendLine(), line);
    }
    // A read error of the file ends as a usage error, after the vouchers already added and without
    // calling finish.
    if (!reader.error().isEmpty())
        return bad(err, reader.error());
    // The last voucher is added after the loop and then finish runs; a failure in either is
    // reported through refusedImport. A file with no data adds nothing and only calls finish.
    if ((firstLine != 0 && !import.add(std::move(voucher), firstLine)) || !import.finish())
        return refusedImport();
    out << "vouchers\tlines\n" << import.voucherCount() << '\t' << import.lineCount() << '\n';
    return ExitOk;
}

// Three positional words: a year in 1..9999, a month in 1..12 and a number in 0..9999. Any other
// count or value gives nothing, and callers print the usage text.
std::optional<VoucherKey> keyOf(const CliArgs &args)
{
    const QStringList values = args.positional();
    if (values.size() != 3)
        return std::nullopt;
    const auto year = wholeNumber(values.at(0), 1, 9999);
    const auto month = wholeNumber(values.at(1), 1, 12);
    const auto number = wholeNumber(values.at(2), 0, 9999);
    if (!year || !month || !number)
        return std::nullopt;
    return VoucherKey{*year, *month, *number};
}

int listVouchers(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // Both options are required: an absent one becomes an empty text, which wholeNumber rejects.
    const auto year =
        wholeNumber(args.option(QStringLiteral("--year")).value_or(QString()), 1, 9999);
    const auto month =
        wholeNumber(args.option(QStringLiteral("--month")).value_or(QString()), 1, 12);
    if (!year || !month)
        return usage(err);
    const VoucherService service(session.set(), VoucherSession::fromBooks(session.books()));
    out << "kjnf\tkjyf\tpzbh\trq\tfjs\tlinecount\tjfje\tdfje\tzd\tfh\tjz\tfhbz\tjzbz\tpzly\n";
    // One row per voucher of the month; the debit and credit totals print through toFixed.
    for (const VoucherSummary &voucher : service.monthList(*year, *month)) {
        out << *year << '\t' << *month << '\t' << voucher.number << '\t'
            << voucher.date.toString(Qt::ISODate) << '\t' << voucher.attachments << '\t'
            << voucher.lineCount << '\t' << voucher.debitTotal.toFixed() << '\t'
            << voucher.creditTotal.toFixed() << '\t' << voucher.maker << '\t' << voucher.reviewer
            << '\t' << voucher.poster << '\t' << voucher.reviewed << '\t' << voucher.posted << '\t'
            << voucher.origin << '\n';
    }
    return ExitOk;
}

int showVoucher(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<VoucherKey> key = keyOf(args);
    if (!key)
        return usage(err);
    const VoucherService service(session.set(), VoucherSession::fromBooks(session.books()));
    // A key with no stored voucher comes back as a voucher without lines, which is taken to mean
    // it does not exist.
    Voucher voucher = service.ini_modified_pz(*key);
    if (voucher.lineCount() == 0)
        return refused(
            err,
            QStringLiteral("凭证不存在：%1-%2 %3").arg(key->year).arg(key->month).arg(key->number));
    VoucherLists lists;
    // The lists load with the first entry of the books' levels, and fillNames then fills the names
    // on each line, such as kmmc.
    lists.load(session.set(), session.books().levels[0]);
    lists.fillNames(voucher);
    out << "kjnf\tkjyf\tpzbh\tpzfl\trq\tfjs\tpzzy\titembm\tkmmc\tjfje\tdfje\tbmbm\txmbm\twbjf\thl"
           "\tdfkm\tzd\tfh\tjz\tpzly\n";
    for (const VoucherLine &line : voucher.lines()) {
        // The exchange rate prints with six decimals, the amounts through toFixed.
        out << line.kjnf << '\t' << line.kjyf << '\t' << line.pzbh << '\t' << line.pzfl << '\t'
            << line.rq.toString(Qt::ISODate) << '\t' << line.fjs << '\t' << line.pzzy << '\t'
            << line.itembm << '\t' << line.kmmc << '\t' << line.jfje.toFixed() << '\t'
            << line.dfje.toFixed() << '\t' << line.bmbm << '\t' << line.xmbm << '\t'
            << line.wbjf.toFixed() << '\t' << QString::number(line.hl, 'f', 6) << '\t' << line.dfkm
            << '\t' << line.zd << '\t' << line.fh << '\t' << line.jz << '\t' << line.pzly << '\n';
    }
    return ExitOk;
}

int deleteVoucher(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<VoucherKey> key = keyOf(args);
    if (!key)
        return usage(err);
    const VoucherService service = serviceOf(session);
    const Voucher voucher = service.ini_modified_pz(*key);
    if (voucher.lineCount() == 0)
        return refused(
            err,
            QStringLiteral("凭证不存在：%1-%2 %3").arg(key->year).arg(key->month).arg(key->number));
    // The checks come before the question, as on the screen.
    if (Status maker = service.checkMaker(voucher); !maker)
        return refused(err, maker.message());
    // A voucher that is already reviewed or posted cannot be deleted, whatever --yes says.
    if (voucher.loadedReviewed != 0 || voucher.loadedPosted != 0)
        return refused(err, VoucherMessages::CannotDelete);
    if (!args.flag(QStringLiteral("--yes")))
        return refused(err, VoucherMessages::AskDeleteVoucher);
    const Status deleted = service.deleteVoucher(voucher);
    if (!deleted)
        return refused(err, deleted.message());
    printKeyHeader(out);
    out << key->year << '\t' << key->month << '\t' << key->number << '\n';
    return ExitOk;
}

// The 复核 of the entry screen on a stored voucher, as the logged-in operator.
int reviewVoucher(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<VoucherKey> key = keyOf(args);
    if (!key)
        return usage(err);
    WriteOpLog(ReviewMessages::LogEnter);
    // The voucher is read through VoucherService, while the review runs in ReviewService with the
    // review session.
    const Voucher voucher = serviceOf(session).ini_modified_pz(*key);
    if (voucher.lineCount() == 0)
        return refused(
            err,
            QStringLiteral("凭证不存在：%1-%2 %3").arg(key->year).arg(key->month).arg(key->number));
    const ReviewService service(session.set(), ReviewSession::fromBooks(session.books()));
    if (const Status reviewed = service.reviewVoucher(voucher, answers(args)); !reviewed)
        return refused(err, reviewed.message());
    printKeyHeader(out);
    out << key->year << '\t' << key->month << '\t' << key->number << '\n';
    return ExitOk;
}

// The conditions of the query from the options; nothing after a usage error, which is written
// to err. The dates default to the current month, as the condition window starts.
std::optional<VoucherQuery::Conditions> queryConditions(const CliArgs &args, const OpenBooks &books,
                                                        QTextStream &err)
{
    using VoucherQuery::Flag;
    // Starts from the current month's conditions, so without --from or --to the query covers
    // curMonth of curYear.
    VoucherQuery::Conditions c = VoucherQuery::Conditions::ofMonth(books.curYear, books.curMonth);
    // Each helper below does nothing once a problem is recorded, so only the first error, in the
    // order the options are read, is reported.
    QString problem; // the first one found
    // An absent option reads as an empty text.
    const auto text = [&args](const char *name) {
        return args.option(QString::fromLatin1(name)).value_or(QString());
    };
    // An unreadable date leaves the target invalid and records the problem.
    const auto date = [&](const char *name, QDate *target) {
        const std::optional<QString> value = args.option(QString::fromLatin1(name));
        if (!value || !problem.isEmpty())
            return;
        *target = parseDate(*value).value_or(QDate());
        if (!target->isValid())
            problem = QStringLiteral("日期无效：%1").arg(*value);
    };
    // Works for both parseAmount and parseNumber results: the value is stored on success and the
    // message kept on failure.
    const auto parsed = [&](const auto &result, auto *target) {
        if (!problem.isEmpty())
            return;
        if (result)
            *target = result.value();
        else
            problem = result.message();
    };
    // An empty value leaves the flag as ofMonth set it. '--reviewed no' gives Flag::No, while
    // '--reviewed n' records a message naming the option and the value.
    const auto flag = [&](const char *name, Flag *target) {
        const QString value = text(name).trimmed();
        if (value.isEmpty() || !problem.isEmpty())
            return;
        if (value == QLatin1String("yes") || value == QLatin1String("no"))
            *target = value == QLatin1String("yes") ? Flag::Yes : Flag::No;
        else
            problem = QStringLiteral("%1 应为 yes 或 no：%2").arg(QLatin1String(name), value);
    };
    date("--from", &c.from);
    date("--to", &c.to);
    // The account range and the summary are taken as given, with no check here.
    c.accountFrom = text("--account-from");
    c.accountTo = text("--account-to");
    c.summary = text("--summary");
    parsed(VoucherQuery::parseAmount(text("--amount-from")), &c.amountFrom);
    parsed(VoucherQuery::parseAmount(text("--amount-to")), &c.amountTo);
    flag("--reviewed", &c.reviewed);
    flag("--posted", &c.posted);
    parsed(VoucherQuery::parseNumber(text("--number-from")), &c.numberFrom);
    parsed(VoucherQuery::parseNumber(text("--number-to")), &c.numberTo);
    if (!problem.isEmpty()) {
        err << problem << '\n';
        return std::nullopt;
    }
    return c;
}

// A value as one field of a tab-separated line: a tab or line break inside a text (a summary
// may hold one) becomes a blank, so that every line stays one row of the header's columns.
QString field(const QVariant &value)
{
    // Only QDate is matched here; any other type prints through QVariant::toString.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    QString text = value.toString();
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

int queryVouchers(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // query takes options only, so any positional word is a usage error.
    if (!args.positional().isEmpty())
        return usage(err);
    const std::optional<VoucherQuery::Conditions> conditions =
        queryConditions(args, session.books(), err);
    // queryConditions has already written the reason to err.
    if (!conditions)
        return ExitUsage;
    const Result<RowSet> rows = VoucherQuery::run(session.set(), *conditions);
    if (!rows)
        return refused(err, rows.message());
    out << rows->columnNames().join(QLatin1Char('\t')) << '\n';
    for (int row = 0; row < rows->rowCount(); ++row) {
        QStringList fields;
        for (const QVariant &value : rows->row(row))
            fields << field(value);
        out << fields.join(QLatin1Char('\t')) << '\n';
    }
    return ExitOk;
}

} // namespace

int runVouchersCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    // Each command falls into exactly one of the three groups, which decide the right asked at the
    // login.
    const bool writes = command == QLatin1String("add") || command == QLatin1String("import")
                        || command == QLatin1String("delete");
    const bool reads = command == QLatin1String("list") || command == QLatin1String("show")
                       || command == QLatin1String("query");
    const bool reviews = command == QLatin1String("review");
    // An unknown command stops before any login.
    if (!writes && !reads && !reviews) {
        err << "未知的命令：vouchers " << command << '\n';
        return ExitUsage;
    }
    CliSession session(args);
    // delete needs right 1, show right 2 and review right 3.
    const int right = reviews ? ReviewRight : writes ? EnterVouchersRight : QueryVouchersRight;
    if (const int status = session.logIn(err, right); status != ExitOk)
        return status;
    if (reviews)
        return reviewVoucher(session, args, out, err);
    if (command == QLatin1String("add"))
        return addVoucher(session, args, out, err);
    if (command == QLatin1String("import"))
        return importVouchers(session, args, out, err);
    if (command == QLatin1String("delete"))
        return deleteVoucher(session, args, out, err);
    if (command == QLatin1String("list"))
        return listVouchers(session, args, out, err);
    if (command == QLatin1String("query"))
        return queryVouchers(session, args, out, err);
    // Only show is left at this point.
    return showVoucher(session, args, out, err);
}
