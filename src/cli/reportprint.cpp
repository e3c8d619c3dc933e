/*
 * Prints one generated statement's period sheet to a PDF file. The arguments are checked first,
 * then the operator logs in with right 17, the stored sheet for the code and period label is read,
 * and SheetReport renders it with a title. The title is the report's name from the list, or the
 * code when that name is empty, followed by the period label.
 */
#include "cli/reportprint.h"

#include "cli/clisession.h"
#include "core/reports/askformula.h"
#include "core/reports/reportlist.h"
#include "core/reports/statementbook.h"
#include "report/sheetreport.h"

int runReportExport(const CliArgs &args, QTextStream &, QTextStream &err)
{
    const QStringList words = args.positional();
    const QString file = args.option(QStringLiteral("--out")).value_or(QString());
    const auto period = AskFormula::ReportPeriod::ofLabel(
        args.option(QStringLiteral("--period")).value_or(QString()));
    // The output file must end in .pdf in any letter case; there is no CSV export here.
    if (words.size() != 1 || !period
        || !file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        err << "用法：lanx-cli report export 编码 --period 期间 --out 文件.pdf\n";
        return ExitUsage;
    }
    CliSession session(args);
    if (const int status = session.logIn(err, 17); status != ExitOk) // 会计报表管理
        return status;
    const auto sheet = StatementBook::generatedSheet(args.home(), words.first(), period->label);
    if (!sheet) {
        err << sheet.message() << '\n';
        return ExitRefused;
    }
    const QString name = ReportList::nameOf(session.set(), words.first());
    SheetReport report(
        sheet->book, sheet->sheet,
        QStringLiteral("%1 %2").arg(name.isEmpty() ? words.first() : name, period->label));
    QString error;
    if (!report.renderer().exportPdf(file, &error)) {
        err << error << '\n';
        return ExitFailure;
    }
    return ExitOk;
}
