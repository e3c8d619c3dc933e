/*
 * Reads, writes and generates the statement workbooks in the home folder. read and write do all
 * the file access: write refuses read-only files, parses the bytes it produced back before saving,
 * and goes through QSaveFile so that a failed save leaves the old file unchanged. generate opens a
 * workbook, fills the period sheet from the formula sheet, computes the ASK cells against the
 * database and then the plain spreadsheet formulas with SheetFormulas, and saves. Only after the
 * save succeeds does it store the income statement's net profit. generatedSheet reads back a
 * period sheet made earlier.
 */
#include "core/reports/statementbook.h"

#include "core/reports/sheetformulas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace StatementBook {

namespace {

Refusal unreadable(const QString &path, const QString &why)
{
    return Refusal{
        QStringLiteral("报表文件无法打开：%1（%2）").arg(QDir::toNativeSeparators(path), why)};
}

// A file the user marked read-only is kept, even where the system would let this user replace
// it (renaming over it succeeds wherever the folder is writable, and for the administrator).
bool isReadOnly(const QFileInfo &info)
{
    // A missing file counts as writable so that a new workbook can be created; lacking either
    // process write access or the owner-write bit is enough to refuse.
    return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

Refusal unwritable(const QString &path)
{
    return Refusal{QStringLiteral("报表文件无法写入：%1").arg(QDir::toNativeSeparators(path))};
}

// Computes every formula cell of the sheet in row, then column order; the first failing cell
// refuses the whole generation.
Status evaluateFormulaCells(const AskFormula::Context &context, Sheet::Worksheet &sheet)
{
    // Formula cells are gathered and all computed before any cell is set, so a failure part way
    // leaves the sheet as it was, and no cell is written while the cell list is still being
    // walked. Texts are upper-cased in ASCII, so "ask" in any case is found.
    QList<std::pair<const Sheet::Cell *, QString>> formulas;
    for (const Sheet::Cell *cell : sheet.cells()) {
        const QString text = AskFormula::asciiUpper(cell->text().trimmed());
        if (text.contains(QLatin1String("ASK")))
            formulas.append({cell, text});
    }
    QList<std::tuple<int, int, AskFormula::CellValue>> values;
    for (const auto &[cell, text] : formulas) {
        const auto value = AskFormula::evaluateCell(context, text);
        if (!value)
            return Refusal{AskFormula::cellErrorMessage(cell->row, cell->column, text)};
        values.append({cell->row, cell->column, *value});
    }
    for (const auto &[row, column, value] : values) {
        // The formula's result decides whether the cell becomes a number or a text.
        if (value.isNumber)
            sheet.setNumber(row, column, value.text);
        else
            sheet.setText(row, column, value.text);
    }
    return Done{};
}

// The net profit of a generated income statement: the cell in the row of the first cell that
// reads 净利润 and the column of the first that reads 本期数. Nothing when either heading is
// missing or the cell holds no number.
std::optional<Money> netProfitOf(const Sheet::Worksheet &sheet)
{
    // Cells are taken in the order sheet.cells() gives them, and the zero checks keep only the
    // first match of each heading. Matching is by containment, so a heading with extra words
    // around 本期数 still counts; a row or column of 0 means not found.
    int valueColumn = 0, valueRow = 0;
    for (const Sheet::Cell *cell : sheet.cells()) {
        const QString text = AskFormula::asciiUpper(cell->text().trimmed());
        if (!valueColumn && text.contains(QStringLiteral("本期数")))
            valueColumn = cell->column;
        if (!valueRow && text.contains(QStringLiteral("净利润")))
            valueRow = cell->row;
    }
    const Sheet::Cell *cell = valueRow && valueColumn ? sheet.cell(valueRow, valueColumn) : nullptr;
    if (!cell || cell->text().trimmed().isEmpty())
        return std::nullopt;
    const auto number = Decimal::parse(cell->text().trimmed());
    if (!number)
        return std::nullopt;
    return number->toMoney();
}

} // namespace

QString workbookPath(const QString &home, const QString &code)
{
    // The code is joined into the path unchecked; checkCode is what keeps slashes and dots out of
    // it.
    return QDir(home).filePath(QStringLiteral("table/%1.xlsx").arg(code));
}

Status checkCode(const QString &code)
{
    // QChar::isLetterOrNumber also accepts non-ASCII letters and digits, such as Chinese
    // characters, and the length is capped at 50.
    const bool usable =
        !code.isEmpty() && code.size() <= 50 && std::all_of(code.begin(), code.end(), [](QChar c) {
            return c.isLetterOrNumber() || c == u'_' || c == u'-';
        });
    if (!usable)
        return Refusal{QStringLiteral("报表编码只能由字母、数字、“_”和“-”组成")};
    return Done{};
}

Result<Sheet::Workbook> read(const QString &path)
{
    QFile file(path);
    // The existence check comes first so that a missing file gets the Missing message rather than
    // the system's open error.
    if (!file.exists())
        return Refusal{QDir::toNativeSeparators(path) + Missing};
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(path, file.errorString());
    QString why;
    auto book = Sheet::Workbook::fromBytes(file.readAll(), &why);
    if (!book)
        return unreadable(path, why);
    return std::move(*book);
}

Status write(const Sheet::Workbook &book, const QString &path)
{
    const QFileInfo info(path);
    // Read-only is checked before the folder is made or a temporary file is opened, so a refusal
    // creates nothing; a folder that cannot be made shows up as the open failure below.
    if (isReadOnly(info))
        return unwritable(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return unwritable(path);
    const QByteArray bytes = book.toBytes();
    // Only a workbook that reads back is written over the old one.
    QString why;
    // On this return the QSaveFile is never committed, so its temporary file is discarded and the
    // old workbook is kept.
    if (!Sheet::Workbook::fromBytes(bytes, &why))
        return Refusal{
            QStringLiteral("报表文件无法写入：%1（%2）").arg(QDir::toNativeSeparators(path), why)};
    file.write(bytes);
    // commit renames the temporary file over the target; only then is the new content visible.
    if (!file.commit())
        return unwritable(path);
    return Done{};
}

Status createEmpty(const QString &path)
{
    return write(Sheet::Workbook::create({{FormulaSheet, Sheet::Workbook::emptySheetXml()}},
                                         Sheet::Workbook::defaultStyles()),
                 path);
}

Status generate(const QSqlDatabase &db, const QString &home, const Request &request)
{
    const QString path = workbookPath(home, request.code);
    auto opened = read(path);
    if (!opened)
        return Refusal{opened.message()};
    Sheet::Workbook book = opened.value();
    // The formula sheet must exist, and the read-only check comes before any computation so that
    // nothing is evaluated for a workbook that cannot be saved.
    const int formulas = book.indexOf(FormulaSheet);
    if (formulas < 0)
        return Refusal{NoFormulaSheet};
    if (isReadOnly(QFileInfo(path)))
        return unwritable(path);

    // The period sheet is found by its label: an existing one gets the formula sheet's content
    // again, otherwise a copy is inserted at index 1, right after the first sheet.
    int target = book.indexOf(request.period.label);
    if (target >= 0)
        book.replaceSheetContent(target, formulas);
    else
        target = book.copySheet(formulas, request.period.label, 1);
    auto sheet = book.worksheet(target);
    if (!sheet)
        return unreadable(path, QStringLiteral("工作表“%1”无法读取").arg(FormulaSheet));

    const AskFormula::Context context{db, request.year, request.period, request.setName};
    if (const Status evaluated = evaluateFormulaCells(context, *sheet); !evaluated)
        return evaluated;
    // This runs after the ASK cells hold their values, so the totals SheetFormulas computes
    // include those numbers.
    SheetFormulas::computeAll(*sheet);
    book.setWorksheet(target, *sheet);
    // Asks the spreadsheet to recalculate everything on opening, on top of the values already
    // stored in the cells.
    book.requestFullRecalculation();
    if (const Status saved = write(book, path); !saved)
        return saved;

    // Stored once the workbook is safe on disk, so that a refused save changes nothing.
    if (request.code == IncomeStatement) {
        // The profit is read from the sheet just computed, not from the file, and is stored only
        // when the sheet yields a number.
        if (const auto profit = netProfitOf(*sheet))
            AskFormula::SaveReportValue(db, request.year, request.period.key, *profit,
                                        QStringLiteral("LR01"));
    }
    return Done{};
}

Result<PeriodSheet> generatedSheet(const QString &home, const QString &code,
                                   const QString &periodLabel)
{
    const QString path = workbookPath(home, code);
    auto opened = read(path);
    if (!opened)
        return Refusal{opened.message()};
    const int index = opened->indexOf(periodLabel);
    if (index < 0)
        return Refusal{QStringLiteral("报表还没有生成“%1”的表页").arg(periodLabel)};
    auto sheet = opened->worksheet(index);
    if (!sheet)
        return unreadable(path, QStringLiteral("工作表“%1”无法读取").arg(periodLabel));
    // The whole workbook is returned with the sheet so that callers also get its number formats.
    return PeriodSheet{opened.value(), *sheet};
}

} // namespace StatementBook
