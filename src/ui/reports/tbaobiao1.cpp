/*
 * Manages the report list: a grid of report codes and names read by ReportList. Its buttons
 * generate a period's sheet, view a generated sheet, add, rename or delete a report, open the
 * template workbook and show the formula notes. Tbaobiao2 and Tbaobiao4 return their choices
 * through AppContext, which is read after exec returns. StatementBook derives the workbook paths
 * under the home folder. The openWorkbook and showPreview hooks, when set, replace the desktop
 * opener and the built-in preview.
 */
#include "ui/reports/tbaobiao1.h"

#include "core/context/appcontext.h"
#include "core/context/homefolder.h"
#include "core/context/tdm1.h"
#include "core/reports/reportlist.h"
#include "core/reports/shippedstatements.h"
#include "core/reports/statementbook.h"
#include "core/rowset/rowsetmodel.h"
#include "report/reportpreview.h"
#include "report/sheetreport.h"
#include "ui/reports/tbaobiao2.h"
#include "ui/reports/tbaobiao3.h"
#include "ui/reports/tbaobiao4.h"
#include "ui/widgets/messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Every database call here uses the shared connection of the current Tdm1.
QSqlDatabase books()
{
    return Tdm1::current().ADOConnection1();
}

bool openWithDesktop(const QString &path)
{
    // Returns false when no program handled the file; editTemplate reports that as a missing
    // spreadsheet program.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

const QString NoSpreadsheetProgram =
    QStringLiteral("没有找到能打开 .xlsx 工作簿的程序，请先安装电子表格软件。");

} // namespace

Tbaobiao1::Tbaobiao1(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("baobiao1"));
    setWindowTitle(QStringLiteral("报表管理"));
    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QVBoxLayout;
    const auto button = [&](const char *caption, const char *name, void (Tbaobiao1::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("报表生成", "BitBtn1", &Tbaobiao1::generate);
    button("删除", "BitBtn2", &Tbaobiao1::remove);
    button("新建报表", "BitBtn3", &Tbaobiao1::addReport);
    button("编辑模版", "BitBtn4", &Tbaobiao1::editTemplate);
    button("公式说明", "BitBtn5", &Tbaobiao1::explain);
    button("修改名称", "BitBtn6", &Tbaobiao1::rename);
    button("查看报表", "BitBtn7", &Tbaobiao1::view);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 380);

    // The shipped statements' workbooks are written where they are missing (a new home folder).
    ShippedStatements::installMissing(HomeFolder::current());
    // The list is read after the missing workbooks are written, before the window first shows.
    reload();
}

void Tbaobiao1::reload()
{
    // The code selected before the read keeps its row selected. A code that vanished falls back to
    // row 0, and a code listed twice selects its last row.
    const QString selected = currentCode();
    m_model->setRowSet(ReportList::list(books()));
    // Column 0 holds the code and column 1 the name, as currentCode and currentName expect.
    m_grid->setColumnWidth(0, 100);
    int row = 0;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->index(r, 0).data().toString() == selected)
            row = r;
    }
    if (m_model->rowCount() > 0)
        m_grid->selectRow(row);
}

int Tbaobiao1::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    // With no current index, the first row counts as current; -1 means the list is empty.
    return index.isValid() ? index.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

QString Tbaobiao1::currentCode() const
{
    const int row = currentRow();
    // Empty when nothing is listed, which every action treats as nothing to do.
    return row < 0 ? QString() : m_model->index(row, 0).data().toString();
}

QString Tbaobiao1::currentName() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_model->index(row, 1).data().toString();
}

void Tbaobiao1::generate()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    Tbaobiao4 dialog(this);
    dialog.exec();
    // Tbaobiao4 leaves a period label in PickedCode and a number in DialogValue. A DialogValue of
    // 0, or a label that ofLabel does not know, stops here.
    const auto period = AskFormula::ReportPeriod::ofLabel(AppContext.PickedCode);
    if (AppContext.DialogValue == 0 || !period)
        return;
    // The request carries the code, DialogValue, the period and AppContext.SetName.
    const Status generated =
        StatementBook::generate(books(), HomeFolder::current(),
                                {code, AppContext.DialogValue, *period, AppContext.SetName});
    if (!generated) {
        ShowInfo(generated.message());
        return;
    }
    ShowInfo(StatementBook::Generated);
}

void Tbaobiao1::view()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    Tbaobiao4 dialog(this);
    dialog.exec();
    const auto period = AskFormula::ReportPeriod::ofLabel(AppContext.PickedCode);
    if (AppContext.DialogValue == 0 || !period)
        return;
    // view only reads a sheet generated earlier; when none is found, its message is shown.
    const auto sheet = StatementBook::generatedSheet(HomeFolder::current(), code, period->label);
    if (!sheet) {
        ShowInfo(sheet.message());
        return;
    }
    SheetReport report(sheet->book, sheet->sheet,
                       QStringLiteral("%1 %2").arg(currentName(), period->label));
    // When the showPreview hook is set, it takes the report instead of the built-in preview.
    if (showPreview) {
        showPreview(report, this);
        return;
    }
    ReportPreview preview(report.renderer(), this);
    preview.exec();
}

void Tbaobiao1::remove()
{
    const QString code = currentCode();
    // Nothing is deleted unless ConfirmNoDefault agrees.
    if (code.isEmpty() || !ConfirmNoDefault(ReportList::Messages::DeleteQuestion))
        return;
    ReportList::remove(books(), code);
    reload();
}

void Tbaobiao1::addReport()
{
    // Mode 1 and a DialogResult of "0" are set first. If DialogResult is still "0" after exec,
    // nothing is added; otherwise the dialog's code and name are added.
    AppContext.FormMode = 1;
    AppContext.DialogResult = QStringLiteral("0");
    Tbaobiao2 dialog(QString(), QString(), this);
    dialog.exec();
    if (AppContext.DialogResult == QLatin1String("0"))
        return;
    const Status added =
        ReportList::add(books(), HomeFolder::current(), dialog.code(), dialog.name());
    // The list is read again even when adding failed, before the message is shown.
    reload();
    if (!added)
        ShowInfo(added.message());
}

void Tbaobiao1::editTemplate()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The workbook is checked on disk first; a missing one shows its path followed by the Missing
    // text.
    const QString path = StatementBook::workbookPath(HomeFolder::current(), code);
    if (!QFileInfo::exists(path)) {
        ShowInfo(path + StatementBook::Missing);
        return;
    }
    // Either opener returning false shows NoSpreadsheetProgram.
    if (!(openWorkbook ? openWorkbook : openWithDesktop)(path))
        ShowInfo(NoSpreadsheetProgram);
}

void Tbaobiao1::explain()
{
    Tbaobiao3::showOnce(this);
}

void Tbaobiao1::rename()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // Mode 2 prefills the current code and name. Both the old and the new code are passed on, so
    // the code itself can change as well as the name.
    AppContext.FormMode = 2;
    AppContext.DialogResult = QStringLiteral("0");
    Tbaobiao2 dialog(code, currentName(), this);
    dialog.exec();
    if (AppContext.DialogResult == QLatin1String("0"))
        return;
    const Status renamed =
        ReportList::rename(books(), HomeFolder::current(), code, dialog.code(), dialog.name());
    reload();
    if (!renamed)
        ShowInfo(renamed.message());
}
