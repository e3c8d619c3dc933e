/*
 * Runs the `dict` group: departments, projects, currencies and summaries, each with the actions
 * list, add and delete. runDictCommand checks the kind and the action word before any connection.
 * It then opens a CliSession, logs in with the master-data right and hands the positional words,
 * whose first is the action, to that kind's handler. Handlers write a tab-separated header and
 * rows to out and write refusals to err. refusedOr turns results into exit statuses. Deletions go
 * through removeAsked, which runs the kind's check first and then requires --yes.
 */
#include "cli/dictcommands.h"

#include "cli/clisession.h"
#include "core/masterdata/currencies.h"
#include "core/masterdata/departments.h"
#include "core/masterdata/projects.h"
#include "core/masterdata/summaries.h"

namespace {

// Every dict action needs this right, list included, because the login in runDictCommand happens
// before the action is chosen.
constexpr int MasterDataRight = 13; // 帐务基础资料

// Any wrong word count or unparseable value ends here. The call gets ExitUsage (2), and err gets
// the full syntax of all four kinds.
int usage(QTextStream &err)
{
    err << "用法：lanx-cli dict departments list | add 编码 名称 | delete 编码 [--yes]\n"
           "      lanx-cli dict projects list | add 编码 [名称] | delete 编码 [--yes]\n"
           "      lanx-cli dict currencies list | add 币种 [--rate 汇率] | delete 币种 [--yes]\n"
           "      lanx-cli dict summaries list | add 摘要 [--parent 分类id] | delete id [--yes]\n";
    return ExitUsage;
}

// Used both for value results and for Status values. A success gives ExitOk and writes nothing. A
// failure writes its message to err and gives ExitRefused (1).
template <typename T>
int refusedOr(const Result<T> &result, QTextStream &err)
{
    if (result)
        return ExitOk;
    err << result.message() << '\n';
    return ExitRefused;
}

// Deleting is checked first and then asked, as on the screens; --yes answers the question.
template <typename Remove>
int removeAsked(const CliArgs &args, const Status &allowed, const QString &question, Remove remove,
                QTextStream &err)
{
    // A refused check ends here with its own message. The question is never asked and remove is
    // never called.
    if (!allowed)
        return refusedOr(allowed, err);
    // Without --yes, err gets the question and the run ends as refused. A script must therefore
    // pass --yes to delete anything.
    if (!args.flag(QStringLiteral("--yes"))) {
        err << question << '\n';
        return ExitRefused;
    }
    return refusedOr(remove(), err);
}

// --- departments ---

void printDepartments(QTextStream &out, const QList<Departments::Department> &departments)
{
    // The column names in the header match the field names printed below it, so scripts can split
    // on tabs by name.
    out << "bmbm\tbmmc\tparent\n";
    for (const Departments::Department &d : departments)
        out << d.bmbm << '\t' << d.bmmc << '\t' << d.parent << '\n';
}

int departments(const QSqlDatabase &db, const CliArgs &args, const QStringList &words,
                QTextStream &out, QTextStream &err)
{
    const QString &action = words.first();
    // The word count is part of the match. For example, `list x` or `add 01` with no name falls
    // through to usage instead of running.
    if (action == QLatin1String("list") && words.size() == 1) {
        printDepartments(out, Departments::list(db));
        return ExitOk;
    }
    if (action == QLatin1String("add") && words.size() == 3) {
        const Result<QString> added = Departments::add(db, words.at(1), words.at(2));
        if (added) {
            // The new department is found again in the full list so that its parent can be printed
            // as well. The row goes to out before refusedOr returns ExitOk.
            for (const Departments::Department &d : Departments::list(db)) {
                if (d.bmbm == added.value())
                    printDepartments(out, {d});
            }
        }
        return refusedOr(added, err);
    }
    if (action == QLatin1String("delete") && words.size() == 2)
        return removeAsked(
            args, Departments::checkRemove(db, words.at(1)), Departments::RemoveQuestion,
            [&] { return Departments::remove(db, words.at(1)); }, err);
    return usage(err);
}

// --- projects ---

int projects(const QSqlDatabase &db, const CliArgs &args, const QStringList &words,
             QTextStream &out, QTextStream &err)
{
    const QString &action = words.first();
    if (action == QLatin1String("list") && words.size() == 1) {
        out << "xmbm\txmmc\n";
        for (const Projects::Project &p : Projects::list(db))
            out << p.xmbm << '\t' << p.xmmc << '\n';
        return ExitOk;
    }
    // The name is optional. With only a code, words.value(2) gives an empty string, which is saved
    // and then printed.
    if (action == QLatin1String("add") && (words.size() == 2 || words.size() == 3)) {
        const QString name = words.value(2);
        const Result<QString> added = Projects::save(db, words.at(1), name);
        if (added)
            out << "xmbm\txmmc\n" << added.value() << '\t' << name.trimmed() << '\n';
        return refusedOr(added, err);
    }
    if (action == QLatin1String("delete") && words.size() == 2)
        return removeAsked(
            args, Projects::checkRemove(db, words.at(1)), Projects::RemoveQuestion,
            [&] { return Projects::remove(db, words.at(1)); }, err);
    return usage(err);
}

// --- currencies ---

QString plainRate(double rate)
{
    // Fifteen significant digits in 'g' form avoid the six-digit default. For example, 6.8345678
    // prints in full instead of as 6.83457, and 7 prints as 7 with no trailing zeros.
    return QString::number(rate, 'g', 15);
}

int currencies(const QSqlDatabase &db, const CliArgs &args, const QStringList &words,
               QTextStream &out, QTextStream &err)
{
    const QString &action = words.first();
    if (action == QLatin1String("list") && words.size() == 1) {
        out << "name\thl\n";
        for (const Currencies::Currency &c : Currencies::list(db))
            out << c.name << '\t' << plainRate(c.hl) << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("add") && words.size() == 2) {
        bool ok = true;
        // With no --rate, the rate is 0. A rate of "abc" or "-1" gives usage before anything is
        // written.
        const double rate =
            args.option(QStringLiteral("--rate")).value_or(QStringLiteral("0")).toDouble(&ok);
        if (!ok || rate < 0)
            return usage(err);
        const Status added = Currencies::add(db, words.at(1), rate);
        if (added)
            out << "name\thl\n" << words.at(1).trimmed() << '\t' << plainRate(rate) << '\n';
        return refusedOr(added, err);
    }
    if (action == QLatin1String("delete") && words.size() == 2)
        return removeAsked(
            args, Currencies::checkRemove(db, words.at(1)), Currencies::RemoveQuestion,
            [&] { return Currencies::remove(db, words.at(1)); }, err);
    return usage(err);
}

// --- summaries ---

int summaries(const QSqlDatabase &db, const CliArgs &args, const QStringList &words,
              QTextStream &out, QTextStream &err)
{
    const QString &action = words.first();
    if (action == QLatin1String("list") && words.size() == 1) {
        out << "id\tparent\tinfo\n";
        for (const Summaries::Summary &s : Summaries::list(db))
            out << s.id << '\t' << s.parent << '\t' << s.info << '\n';
        return ExitOk;
    }
    if (action == QLatin1String("add") && words.size() == 2) {
        bool ok = true;
        // With no --parent, the summary goes under Summaries::GroupParent. A non-numeric --parent
        // is a usage error.
        const int parent = args.option(QStringLiteral("--parent"))
                               .value_or(QString::number(Summaries::GroupParent))
                               .toInt(&ok);
        if (!ok)
            return usage(err);
        const Result<int> added = Summaries::add(db, parent, words.at(1));
        if (added)
            out << "id\tparent\tinfo\n"
                << added.value() << '\t' << parent << '\t' << words.at(1).trimmed() << '\n';
        return refusedOr(added, err);
    }
    if (action == QLatin1String("delete") && words.size() == 2) {
        // Summaries are deleted by numeric id. For example, `delete abc` is usage before the check
        // runs.
        bool ok = false;
        const int id = words.at(1).toInt(&ok);
        if (!ok)
            return usage(err);
        return removeAsked(
            args, Summaries::checkRemove(db, id), Summaries::RemoveQuestion,
            [&] { return Summaries::remove(db, id); }, err);
    }
    return usage(err);
}

} // namespace

// Dispatches `dict KIND ACTION ...` to the handler of KIND after checking the words and logging
// in.
int runDictCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &kind = args.command();
    const QStringList words = args.positional();
    const bool known = kind == QLatin1String("departments") || kind == QLatin1String("projects")
                       || kind == QLatin1String("currencies") || kind == QLatin1String("summaries");
    const QStringList actions = {QStringLiteral("list"), QStringLiteral("add"),
                                 QStringLiteral("delete")};
    // These checks run before the session is created, so a mistyped kind or action never connects
    // to the databases.
    if (!known || words.isEmpty() || !actions.contains(words.first()))
        return usage(err);
    CliSession session(args);
    // A refused login returns its own status, and err already holds the reason.
    if (const int status = session.logIn(err, MasterDataRight); status != ExitOk)
        return status;
    const QSqlDatabase db = session.set();
    if (kind == QLatin1String("departments"))
        return departments(db, args, words, out, err);
    if (kind == QLatin1String("projects"))
        return projects(db, args, words, out, err);
    if (kind == QLatin1String("currencies"))
        return currencies(db, args, words, out, err);
    // Summaries is the only known kind left, since unknown kinds were sent to usage above.
    return summaries(db, args, words, out, err);
}
