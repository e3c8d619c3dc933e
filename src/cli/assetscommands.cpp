/*
 * Runs the asset subcommands of lanx-cli. runAssetsCommand logs in, takes the database and open
 * books from the session, and passes the command word to one handler: dictionaries, cards, the
 * depreciation run and its reversal, the voucher, reductions, workload or queries. Each handler
 * reads positional words and options from CliArgs and calls the core asset services. It writes
 * tab-separated rows to out and messages to err, and returns ExitOk, ExitUsage, ExitRefused or
 * ExitFailure. Removals and the run or reversal first ask the core whether they are allowed, then
 * require --yes; without it the question is printed as a refusal. The AssetsReports builders
 * return row producers that run only when called with a database and books.
 */
#include "cli/assetscommands.h"

#include "cli/clisession.h"
#include "core/assets/assetcards.h"
#include "core/assets/assetdictionaries.h"
#include "core/assets/assetqueries.h"
#include "core/assets/depreciationrun.h"
#include "core/assets/rate.h"
#include "core/assets/reductions.h"
#include "core/context/syspublic.h"
#include "core/voucher/voucherservice.h"

namespace {

namespace Dict = AssetDictionaries;
using AssetsReports::DataRight;
using AssetsReports::QueryRight;

// Writes the synopsis of every assets subcommand to err. Callers return this ExitUsage result
// directly, so any malformed command ends here.
int usage(QTextStream &err)
{
    err << "用法：lanx-cli assets categories list | add 名称 | delete 编码 [--yes]\n"
           "      lanx-cli assets methods|states list | add 名称 --kind 方式 | delete 编码 "
           "[--yes]\n"
           "      lanx-cli assets cards list | show 编号 | add 编号 --gzmc 名称 --lbbm 类别 --bmbm "
           "部门 "
           "--zjbm 增加方式 --zkbm 使用状况 --gzyz 原值 [--ljzj 累计折旧] [--yjczl 残值率] --yjyf "
           "月份 "
           "[--ytyf 已计提] --zjff 折旧方法 --dykm 科目 [--rq yyyy-mm-dd] [--ggxh 型号] [--cfwz "
           "地点]\n"
           "      lanx-cli assets cards edit 编号 [--code 新编号] [同 add 的选项] | delete 编号 "
           "[--yes]\n"
           "      lanx-cli assets depreciate --yes | undepreciate --yes | voucher [--save]\n"
           "      lanx-cli assets reductions | reduce 编号 --date yyyy-mm-dd [--method 编码] "
           "[--income 金额] [--cost 金额] [--remarks 备注] | unreduce 编号 --yes\n"
           "      lanx-cli assets workload 编号 --amount 工作量 [--month yyyy-mm]\n"
           "      lanx-cli assets query depreciation|assets --by dept|category --year 年 --month "
           "月 "
           "[--filter 编码] | query workload --year 年 --from 月 --to 月\n";
    return ExitUsage;
}

// Shared exit for every rejection from the core or a precondition: the message goes to err only,
// nothing goes to out, and the status is ExitRefused.
int refused(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

// --- dictionaries ---

std::optional<Dict::Kind> dictionaryKind(const QString &command)
{
    // Maps the three dictionary command words to their kind. Any other word yields nullopt, so
    // runAssetsCommand goes on to try the remaining commands.
    if (command == QLatin1String("categories"))
        return Dict::Kind::Categories;
    if (command == QLatin1String("methods"))
        return Dict::Kind::Methods;
    if (command == QLatin1String("states"))
        return Dict::Kind::States;
    return std::nullopt;
}

// The word count must match the action exactly: list stands alone, while add and delete take one
// argument. Anything else prints usage.
int dictionary(const QSqlDatabase &db, Dict::Kind kind, const CliArgs &args, QTextStream &out,
               QTextStream &err)
{
    const QStringList words = args.positional();
    const QString action = words.value(0);
    // The kind column appears only where Dict::hasKind is true, in both the header and each row,
    // so they always have the same number of columns.
    const auto print = [&](const QList<Dict::Entry> &entries) {
        out << "code\tname" << (Dict::hasKind(kind) ? "\tkind\n" : "\n");
        for (const Dict::Entry &e : entries)
            out << e.code << '\t' << e.name << (Dict::hasKind(kind) ? '\t' + e.kind : QString())
                << '\n';
    };
    if (action == QLatin1String("list") && words.size() == 1) {
        print(Dict::list(db, kind));
        return ExitOk;
    }
    if (action == QLatin1String("add") && words.size() == 2) {
        // The code is left empty for Dict::save to assign and return. A missing --kind becomes an
        // empty string.
        const Dict::Entry entry{
            {}, words.at(1), args.option(QStringLiteral("--kind")).value_or(QString())};
        const Result<QString> saved = Dict::save(db, kind, entry);
        if (!saved)
            return refused(saved.message(), err);
        // Echoes the entry using the code that save returned and the trimmed name, without reading
        // the row back.
        print({{saved.value(), entry.name.trimmed(), entry.kind}});
        return ExitOk;
    }
    if (action == QLatin1String("delete") && words.size() == 2) {
        // The core's removal check runs before --yes is looked at. An entry that cannot be removed
        // is refused even with --yes, and the question is shown only for removable ones.
        if (const Status allowed = Dict::checkRemove(db, kind, words.at(1)); !allowed)
            return refused(allowed.message(), err);
        if (!args.flag(QStringLiteral("--yes")))
            return refused(Dict::RemoveQuestion, err);
        const Status removed = Dict::remove(db, kind, words.at(1));
        return removed ? ExitOk : refused(removed.message(), err);
    }
    return usage(err);
}

// --- cards ---

const QStringList CardHeader = {
    QStringLiteral("gzbh"), QStringLiteral("gzmc"),  QStringLiteral("lbbm"),
    QStringLiteral("ggxh"), QStringLiteral("bmbm"),  QStringLiteral("zjbm"),
    QStringLiteral("zkbm"), QStringLiteral("gzyz"),  QStringLiteral("ljzj"),
    QStringLiteral("cfwz"), QStringLiteral("rq"),    QStringLiteral("rzyf"),
    QStringLiteral("zjff"), QStringLiteral("yjczl"), QStringLiteral("yjyf"),
    QStringLiteral("ytyf"), QStringLiteral("yzjl"),  QStringLiteral("yzje"),
    QStringLiteral("dykm"), QStringLiteral("zxyf")};

// Writes CardHeader, then one row per card in the same column order, so the two lists must stay in
// step. Money fields print through toFixed and the two rate fields through Rate::toText.
void printCards(const QList<AssetCard> &cards, QTextStream &out)
{
    out << CardHeader.join(u'\t') << '\n';
    for (const AssetCard &c : cards) {
        const QStringList cells = {c.gzbh,
                                   c.gzmc,
                                   c.lbbm,
                                   c.ggxh,
                                   c.bmbm,
                                   c.zjbm,
                                   c.zkbm,
                                   c.gzyz.toFixed(),
                                   c.ljzj.toFixed(),
                                   c.cfwz,
                                   c.rq.toString(Qt::ISODate),
                                   QString::number(c.rzyf),
                                   c.zjff,
                                   Rate::toText(c.yjczl),
                                   QString::number(c.yjyf),
                                   QString::number(c.ytyf),
                                   Rate::toText(c.yzjl),
                                   c.yzje.toFixed(),
                                   c.dykm,
                                   QString::number(c.zxyf)};
        out << cells.join(u'\t') << '\n';
    }
}

// The card's columns given as options; false after a usage error written to err.
bool applyCardOptions(const CliArgs &args, AssetCard &c, QTextStream &err)
{
    // A text option overwrites its field only when present, so on edit an absent option keeps the
    // stored value.
    const auto text = [&](const char *name, QString &field) {
        if (const std::optional<QString> v = args.option(QString::fromLatin1(name)))
            field = *v;
    };
    text("--gzmc", c.gzmc);
    text("--lbbm", c.lbbm);
    text("--ggxh", c.ggxh);
    text("--bmbm", c.bmbm);
    text("--zjbm", c.zjbm);
    text("--zkbm", c.zkbm);
    text("--cfwz", c.cfwz);
    text("--zjff", c.zjff);
    text("--dykm", c.dykm);
    // ok collects numeric errors instead of returning at the first one, so every bad amount, rate
    // or month count is reported in a single run.
    bool ok = true;
    const auto money = [&](const char *name, Money &field) {
        if (const std::optional<QString> v = args.option(QString::fromLatin1(name))) {
            const std::optional<Money> parsed = Money::parse(*v);
            if (!parsed) {
                err << QStringLiteral("%1 应为金额：%2").arg(QString::fromLatin1(name), *v) << '\n';
                ok = false;
            } else {
                field = *parsed;
            }
        }
    };
    money("--gzyz", c.gzyz);
    money("--ljzj", c.ljzj);
    // Rate::parse yields a qint64, which is stored as is in yjczl. The error text says at most six
    // decimals are accepted.
    if (const std::optional<QString> v = args.option(QStringLiteral("--yjczl"))) {
        const std::optional<qint64> parsed = Rate::parse(*v);
        if (!parsed) {
            err << QStringLiteral("--yjczl 应为最多6位小数的数：%1").arg(*v) << '\n';
            ok = false;
        } else {
            c.yjczl = *parsed;
        }
    }
    // Both month counts take -999,999,999 to 999,999,999. The card's current value is handed to
    // wholeNumber along with the option name and range.
    for (const auto &[name, field] : {std::pair{"--yjyf", &c.yjyf}, std::pair{"--ytyf", &c.ytyf}}) {
        const std::optional<int> v =
            wholeNumber(args, QString::fromLatin1(name), -999'999'999, 999'999'999, *field, err);
        if (!v)
            ok = false;
        else
            *field = *v;
    }
    bool dateOk = true;
    // A malformed --rq returns false at once, ahead of any numeric errors. An absent one leaves an
    // invalid QDate, and the card's date is not touched.
    const QDate rq = dateOption(args, QStringLiteral("--rq"), err, &dateOk).value_or(QDate());
    if (!dateOk)
        return false;
    if (rq.isValid())
        c.rq = rq;
    return ok;
}

// Every action but list takes exactly one code word.
int cards(const QSqlDatabase &db, const OpenBooks &books, const CliArgs &args, QTextStream &out,
          QTextStream &err)
{
    const QStringList words = args.positional();
    const QString action = words.value(0);
    // The open books' current month, which list uses to choose the cards in use.
    const int period = monthNumber(books.curYear, books.curMonth);
    if (action == QLatin1String("list") && words.size() == 1) {
        WriteOpLog(QStringLiteral("进入固资增加"));
        printCards(AssetCards::inUse(db, period), out);
        return ExitOk;
    }
    if (words.size() != 2)
        return usage(err);
    const QString code = words.at(1);
    if (action == QLatin1String("show")) {
        const std::optional<AssetCard> c = AssetCards::find(db, code);
        if (!c)
            return refused(QStringLiteral("没有该固定资产：%1").arg(code), err);
        writeTsv(AssetCards::cardSheet(db, *c), out);
        return ExitOk;
    }
    if (action == QLatin1String("delete")) {
        if (const Status allowed = AssetCards::checkRemove(db, code); !allowed)
            return refused(allowed.message(), err);
        if (!args.flag(QStringLiteral("--yes")))
            return refused(AssetCards::RemoveQuestion, err);
        const Status removed = AssetCards::remove(db, code);
        return removed ? ExitOk : refused(removed.message(), err);
    }
    const bool adding = action == QLatin1String("add");
    if (!adding && action != QLatin1String("edit"))
        return usage(err);
    // add starts from AssetCards::newCard dated today and takes the word as its code. edit loads
    // the stored card, so only the options given change it.
    std::optional<AssetCard> card =
        adding ? AssetCards::newCard(QDate::currentDate()) : AssetCards::find(db, code);
    if (!card)
        return refused(QStringLiteral("没有该固定资产：%1").arg(code), err);
    // save receives oldCode, which is empty for add and the stored code for edit. On edit, --code
    // supplies the new gzbh, and the code word is kept when --code is absent.
    const QString oldCode = adding ? QString() : code;
    card->gzbh = adding ? code : args.option(QStringLiteral("--code")).value_or(code);
    if (!applyCardOptions(args, *card, err))
        return ExitUsage;
    // A depreciated card keeps its values, as in the editor.
    if (!adding && AssetCards::depreciated(db, oldCode)) {
        const AssetCard stored = *AssetCards::find(db, oldCode);
        // A change to any of gzyz, ljzj, rq, yjczl, yjyf, ytyf or zjff refuses the edit. Fields
        // outside these seven may still change.
        if (card->gzyz != stored.gzyz || card->ljzj != stored.ljzj || card->rq != stored.rq
            || card->yjczl != stored.yjczl || card->yjyf != stored.yjyf || card->ytyf != stored.ytyf
            || card->zjff != stored.zjff)
            return refused(AssetCards::DepreciatedNotice, err);
    } else {
        // New cards and undepreciated ones have their derived values recomputed for the chosen
        // zjff before saving. A depreciated card skips this, so its stored figures stay as they
        // are.
        AssetCards::recompute(*card, card->zjff);
    }
    const Result<AssetCard> saved = AssetCards::save(db, *card, oldCode);
    if (!saved)
        return refused(saved.message(), err);
    // Prints the card that save returned rather than the input, so the recomputed and saved values
    // show.
    printCards({saved.value()}, out);
    return ExitOk;
}

// --- the run, the reversal and the voucher ---

int depreciate(const QSqlDatabase &db, const OpenBooks &books, bool reverse, const CliArgs &args,
               QTextStream &out, QTextStream &err)
{
    // Both the run and the reversal act on the books' current month.
    const int period = monthNumber(books.curYear, books.curMonth);
    // The log entry is written before any check, so refused and unconfirmed attempts are logged
    // too.
    WriteOpLog(reverse ? DepreciationRun::ReverseLog : DepreciationRun::RunLog);
    const Status allowed =
        reverse ? DepreciationRun::canReverse(db, period) : DepreciationRun::canRun(db, period);
    if (!allowed)
        return refused(allowed.message(), err);
    // This is reached only after the core check has passed. Without --yes, the confirmation text
    // is printed and the command exits refused.
    if (!args.flag(QStringLiteral("--yes")))
        return refused(reverse
                           ? QStringLiteral("只有本期已经作了计提折旧，才能进行反计提折旧。")
                           : QStringLiteral("执行此步工作以后，系统将根据固定资产卡片的有关数据，"
                                            "自动计算本期应该折旧的折旧金额。"),
                       err);
    if (reverse) {
        const Result<int> done = DepreciationRun::reverse(db, books.curYear, books.curMonth);
        if (!done)
            return refused(done.message(), err);
        // Reversal prints its done text, then a rows header and the count that reverse returned.
        out << DepreciationRun::ReverseDone.trimmed() << "\nrows\n" << done.value() << '\n';
        return ExitOk;
    }
    const Result<DepreciationRun::RunSummary> done =
        DepreciationRun::run(db, books.curYear, books.curMonth);
    if (!done)
        return refused(done.message(), err);
    // The run prints its done text, then a two-column table of the row count and the total yzje.
    out << DepreciationRun::RunDone.trimmed() << "\nrows\tyzje\n"
        << done->rows << '\t' << done->total.toFixed() << '\n';
    return ExitOk;
}

// Proposes the depreciation voucher lines for the current month and, with --save, stores them as
// one voucher.
int voucher(const QSqlDatabase &db, const OpenBooks &books, bool save, QTextStream &out,
            QTextStream &err)
{
    WriteOpLog(DepreciationVoucher::LogText);
    if (const Status allowed = DepreciationVoucher::canPropose(db, books.curYear, books.curMonth);
        !allowed)
        return refused(allowed.message(), err);
    const QList<GeneratedLine> lines =
        DepreciationVoucher::propose(db, books.curYear, books.curMonth);
    out << "itembm\tpzzy\tjfje\tdfje\tpzly\n";
    for (const GeneratedLine &line : lines)
        out << line.itembm << '\t' << line.pzzy << '\t' << line.jfje.toFixed() << '\t'
            << line.dfje.toFixed() << '\t' << line.pzly << '\n';
    // Without --save this is only a preview. An empty proposal is never saved, even with --save,
    // and both cases exit ok.
    if (!save || lines.isEmpty())
        return ExitOk;
    const VoucherService service(db, VoucherSession::fromBooks(books));
    // The voucher starts at the service's firstOpeningDate and is prefilled with the proposed
    // lines before save_pz.
    Voucher v = service.ini_input_pz(service.firstOpeningDate());
    v.prefill(lines);
    const VoucherSaveResult saved = service.save_pz(v, {});
    if (saved.kind != VoucherSaveResult::Saved) {
        err << saved.check.message << '\n';
        // A Failed save maps to ExitFailure and any other unsaved outcome to ExitRefused. In both
        // cases the check message goes to err.
        return saved.kind == VoucherSaveResult::Failed ? ExitFailure : ExitRefused;
    }
    // The year, month and number are read from v.loadedKey after the save.
    out << "kjnf\tkjyf\tpzbh\n"
        << v.loadedKey.year << '\t' << v.loadedKey.month << '\t' << v.loadedKey.number << '\n';
    return ExitOk;
}

// --- reductions and workload ---

int reduce(const QSqlDatabase &db, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // Takes exactly one asset code, then creates a reduction for it or updates the stored one.
    const QStringList words = args.positional();
    if (words.size() != 1)
        return usage(err);
    WriteOpLog(AssetReductions::LogText);
    const std::optional<AssetReductions::Reduction> stored = AssetReductions::find(db, words.at(0));
    // With no stored reduction, the code starts a new one dated today with empty method, amounts
    // and remarks. Each option then overrides only its own field.
    AssetReductions::Reduction r = stored.value_or(
        AssetReductions::Reduction{words.at(0), QDate::currentDate(), {}, {}, {}, {}});
    bool ok = true;
    // A bad --date sets ok to false, but the money options are still parsed, so all errors are
    // written before ExitUsage.
    const QDate date = dateOption(args, QStringLiteral("--date"), err, &ok).value_or(QDate());
    if (date.isValid())
        r.rq = date;
    r.zjbm = args.option(QStringLiteral("--method")).value_or(r.zjbm);
    r.bz = args.option(QStringLiteral("--remarks")).value_or(r.bz);
    for (const auto &[name, field] :
         {std::pair{"--income", &r.qlsr}, std::pair{"--cost", &r.qlfy}}) {
        if (const std::optional<QString> v = args.option(QString::fromLatin1(name))) {
            const std::optional<Money> parsed = Money::parse(*v);
            if (!parsed) {
                err << QStringLiteral("%1 应为金额：%2").arg(QString::fromLatin1(name), *v) << '\n';
                ok = false;
            } else {
                *field = *parsed;
            }
        }
    }
    if (!ok)
        return ExitUsage;
    // The stored gzbh is passed as the key being replaced; an empty string marks a new reduction.
    const Status saved = AssetReductions::save(db, r, stored ? stored->gzbh : QString());
    if (!saved)
        return refused(saved.message(), err);
    // zxyf in the output is the monthNumber of the reduction's date.
    out << "gzbh\tzxyf\n" << r.gzbh << '\t' << monthNumber(r.rq) << '\n';
    return ExitOk;
}

// Refuses in this order: no stored reduction, then a canRemove refusal, then a missing --yes.
int unreduce(const QSqlDatabase &db, const CliArgs &args, QTextStream &err)
{
    const QStringList words = args.positional();
    if (words.size() != 1)
        return usage(err);
    const std::optional<AssetReductions::Reduction> stored = AssetReductions::find(db, words.at(0));
    if (!stored)
        return refused(QStringLiteral("该资产没有减少变动单：%1").arg(words.at(0)), err);
    if (const Status allowed = AssetReductions::canRemove(db, *stored); !allowed)
        return refused(allowed.message(), err);
    if (!args.flag(QStringLiteral("--yes")))
        return refused(AssetReductions::RemoveQuestion, err);
    const Status removed = AssetReductions::remove(db, stored->gzbh);
    return removed ? ExitOk : refused(removed.message(), err);
}

// Exactly one code is required, and --amount must lie between 0 and 999,999,999; otherwise usage
// is printed.
int workloadEntry(const QSqlDatabase &db, const OpenBooks &books, const CliArgs &args,
                  QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    const std::optional<int> amount =
        wholeNumber(args, QStringLiteral("--amount"), 0, 999'999'999, {}, err);
    if (words.size() != 1 || !amount)
        return usage(err);
    // The month defaults to the books' current year and month.
    int year = books.curYear;
    int month = books.curMonth;
    if (const std::optional<QString> text = args.option(QStringLiteral("--month"))) {
        // --month is parsed by appending -01 as an ISO date. For example, 2024-03 becomes
        // 2024-03-01, giving year 2024 and month 3. A value like 2024-13 yields an invalid date
        // and exits with usage.
        const QDate first = QDate::fromString(*text + QStringLiteral("-01"), Qt::ISODate);
        if (!first.isValid()) {
            err << QStringLiteral("--month 应写成 yyyy-mm：%1").arg(*text) << '\n';
            return ExitUsage;
        }
        year = first.year();
        month = first.month();
    }
    const Status saved = AssetWorkload::set(db, year, month, words.at(0), *amount);
    if (!saved)
        return refused(saved.message(), err);
    // Echoes the code, the monthNumber of the chosen month and the amount.
    out << "gzbh\tyue\tgzl\n"
        << words.at(0) << '\t' << monthNumber(year, month) << '\t' << *amount << '\n';
    return ExitOk;
}

// --- queries ---

std::optional<RowsBuilder> monthQuery(const CliArgs &args, QTextStream &err, bool depreciation,
                                      AssetQueries::By by)
{
    // Year 1 to 9999 and month 1 to 12 are checked when the builder is made. On failure nullopt is
    // returned, after wholeNumber has written to err.
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> month = wholeNumber(args, QStringLiteral("--month"), 1, 12, {}, err);
    if (!year || !month)
        return std::nullopt;
    // An absent --filter becomes an empty string, which is passed on to the core query.
    const QString filter = args.option(QStringLiteral("--filter")).value_or(QString());
    // The builder captures the parsed options by value. It compares them with the books only when
    // run, since it receives the books only then.
    return [=, year = *year, month = *month](const QSqlDatabase &db,
                                             const OpenBooks &books) -> Result<RowSet> {
        // Months before the books' start are refused. Both depreciation queries and assets by
        // category use DepreciationBeforeStart; only assets by department uses its own message.
        if (monthNumber(year, month) < monthNumber(books.startYear, books.startMonth))
            return Refusal{depreciation || by == AssetQueries::By::Category
                               ? AssetQueries::DepreciationBeforeStart
                               : AssetQueries::AssetsByDepartmentBeforeStart};
        return depreciation ? AssetQueries::depreciation(db, year, month, by, filter)
                            : AssetQueries::assets(db, year, month, by, filter);
    };
}

int query(const QSqlDatabase &db, const OpenBooks &books, const CliArgs &args, QTextStream &out,
          QTextStream &err)
{
    const QString kind = args.positional().value(0);
    std::optional<RowsBuilder> builder;
    if (kind == QLatin1String("workload")) {
        builder = AssetsReports::workload(args, err);
    } else if (kind == QLatin1String("depreciation") || kind == QLatin1String("assets")) {
        // --by defaults to dept. Any value other than dept or category is a usage error.
        const QString by = args.option(QStringLiteral("--by")).value_or(QStringLiteral("dept"));
        if (by != QLatin1String("dept") && by != QLatin1String("category"))
            return usage(err);
        builder = monthQuery(args, err, kind == QLatin1String("depreciation"),
                             by == QLatin1String("dept") ? AssetQueries::By::Department
                                                         : AssetQueries::By::Category);
    } else {
        return usage(err);
    }
    // A builder that failed on its options has already written its error, so only ExitUsage is
    // returned here.
    if (!builder)
        return ExitUsage;
    // Runs the builder with this session's database and books. A refusal, such as a month before
    // the start, goes to err.
    const Result<RowSet> rows = (*builder)(db, books);
    if (!rows)
        return refused(rows.message(), err);
    writeTsv(rows.value(), out);
    return ExitOk;
}

} // namespace

namespace AssetsReports {

// Ignores its options. When run, the builder lists cards for the books' current month.
std::optional<RowsBuilder> cardList(const CliArgs &, QTextStream &)
{
    return [](const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        return AssetCards::listing(db, monthNumber(books.curYear, books.curMonth));
    };
}

// A missing --code is reported when the builder is made; an unknown code only when it runs.
std::optional<RowsBuilder> card(const CliArgs &args, QTextStream &err)
{
    const std::optional<QString> code = args.option(QStringLiteral("--code"));
    if (!code) {
        err << "缺少选项 --code\n";
        return std::nullopt;
    }
    return [code = *code](const QSqlDatabase &db, const OpenBooks &) -> Result<RowSet> {
        const std::optional<AssetCard> c = AssetCards::find(db, code);
        if (!c)
            return Refusal{QStringLiteral("没有该固定资产：%1").arg(code)};
        return AssetCards::cardSheet(db, *c);
    };
}

// Ignores options and books and returns AssetReductions::listing, with no month or code.
std::optional<RowsBuilder> reductions(const CliArgs &, QTextStream &)
{
    return [](const QSqlDatabase &db, const OpenBooks &) -> Result<RowSet> {
        return AssetReductions::listing(db);
    };
}

// The four month queries differ only in the two arguments passed to monthQuery.
std::optional<RowsBuilder> depreciationByDepartment(const CliArgs &args, QTextStream &err)
{
    return monthQuery(args, err, true, AssetQueries::By::Department);
}

std::optional<RowsBuilder> depreciationByCategory(const CliArgs &args, QTextStream &err)
{
    return monthQuery(args, err, true, AssetQueries::By::Category);
}

std::optional<RowsBuilder> assetsByDepartment(const CliArgs &args, QTextStream &err)
{
    return monthQuery(args, err, false, AssetQueries::By::Department);
}

std::optional<RowsBuilder> assetsByCategory(const CliArgs &args, QTextStream &err)
{
    return monthQuery(args, err, false, AssetQueries::By::Category);
}

// Requires --year, --from and --to, and puts the range in order: --from 9 --to 3 queries months 3
// to 9.
std::optional<RowsBuilder> workload(const CliArgs &args, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> from = wholeNumber(args, QStringLiteral("--from"), 1, 12, {}, err);
    const std::optional<int> to = wholeNumber(args, QStringLiteral("--to"), 1, 12, {}, err);
    if (!year || !from || !to)
        return std::nullopt;
    return [year = *year, from = std::min(*from, *to), to = std::max(*from, *to)](
               const QSqlDatabase &db, const OpenBooks &books) -> Result<RowSet> {
        // Only the first month of the ordered range is checked against the books' start.
        if (monthNumber(year, from) < monthNumber(books.startYear, books.startMonth))
            return Refusal{AssetQueries::WorkloadBeforeStart};
        return AssetQueries::workload(db, year, from, to);
    };
}

} // namespace AssetsReports

// Logs in with QueryRight for query and with DataRight for every other command. The login comes
// before the command word is checked, so even an unknown word needs a successful login before
// usage is printed.
int runAssetsCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    const bool isQuery = command == QLatin1String("query");
    CliSession session(args);
    if (const int status = session.logIn(err, isQuery ? QueryRight : DataRight); status != ExitOk)
        return status;
    const QSqlDatabase db = session.set();
    const OpenBooks &books = session.books();
    // Dictionary words are tried first, then the rest one by one. reductions is handled inline as
    // a plain listing.
    if (const std::optional<Dict::Kind> kind = dictionaryKind(command))
        return dictionary(db, *kind, args, out, err);
    if (command == QLatin1String("cards"))
        return cards(db, books, args, out, err);
    if (command == QLatin1String("depreciate") || command == QLatin1String("undepreciate"))
        return depreciate(db, books, command == QLatin1String("undepreciate"), args, out, err);
    if (command == QLatin1String("voucher"))
        return voucher(db, books, args.flag(QStringLiteral("--save")), out, err);
    if (command == QLatin1String("reductions")) {
        WriteOpLog(AssetReductions::LogText);
        writeTsv(AssetReductions::listing(db), out);
        return ExitOk;
    }
    if (command == QLatin1String("reduce"))
        return reduce(db, args, out, err);
    if (command == QLatin1String("unreduce"))
        return unreduce(db, args, err);
    if (command == QLatin1String("workload"))
        return workloadEntry(db, books, args, out, err);
    if (isQuery)
        return query(db, books, args, out, err);
    return usage(err);
}
