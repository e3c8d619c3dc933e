/*
 * Runs the shared print dialog: on first showing it freezes the caller's view, builds header
 * variables from AppContext and loads the template family's records into a one-column list whose
 * edits write back to each record's comment. The buttons preview, print or design the current
 * record's JSON template over the caller's rows through the swappable Engine, or delete or copy
 * records, all in memory. finish, reached from close, done or the destructor and run at most once,
 * puts the caller's cursor and repaint state back, commits any open title edit and writes the
 * whole record list through ReportStore.
 */
#include "ui/ledger/tprintform.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "report/reportdesigner.h"
#include "report/reportpreview.h"
#include "ui/widgets/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NoTemplate = QStringLiteral("没有预设模版，若有需要请与软件开发商联系");
const QString ChooseFirst = QStringLiteral("请先选择一个报表");
const QString ConfirmSave = QStringLiteral("请您确认，是否保存修改?    ");
const QString ConfirmNew = QStringLiteral("请您确认，是否保存为新的报表?");
const QString ConfirmDelete = QStringLiteral("确定要删除所选择的报表吗?    ");
// The limit applies to the record only: the list cell keeps the full typed text, while the record
// gets its first 50 characters.
constexpr int CommentLength = 50; // report.comment varchar(50)

// Header variable names for ReportVariables::forPrint, in the same order as printValues so the Nth
// name pairs with the Nth value.
QStringList printNames()
{
    return {AppContext.PrintText6, AppContext.PrintText7, AppContext.PrintText8,
            AppContext.PrintText9, AppContext.PrintText10};
}

QStringList printValues()
{
    return {AppContext.PrintText1, AppContext.PrintText2, AppContext.PrintText3,
            AppContext.PrintText4, AppContext.PrintText5};
}

} // namespace

// Preview and the designer run modally and return when the user closes them; print goes to the
// printer without a preview window.
Tprintform::Engine Tprintform::defaultEngine()
{
    Engine engine;
    engine.preview = [](ReportRenderer &renderer, QWidget *parent) {
        ReportPreview preview(renderer, parent);
        preview.exec();
    };
    engine.print = [](ReportRenderer &renderer, QWidget *parent) {
        ReportPreview::printDirect(renderer, parent);
    };
    engine.design = [](const ReportTemplate &report, QAbstractItemModel *rows,
                       const ReportVariables &variables, const QString &title, QWidget *parent) {
        ReportDesigner designer(report, rows, variables, title, parent);
        designer.exec();
        // The designer's template after it closes, changed or not; callers ask the user whether to
        // keep it.
        return designer.reportTemplate();
    };
    return engine;
}

Tprintform::Tprintform(QAbstractItemModel *rows, QWidget *parent)
    : QDialog(parent)
    , m_rows(rows)
    , m_engine(defaultEngine())
{
    setObjectName(QStringLiteral("printform"));
    setWindowTitle(Caption);
    setModal(true);

    m_listModel = new QStandardItemModel(0, 1, this);
    m_listModel->setHorizontalHeaderLabels({QStringLiteral("报表类型")});
    // Renaming a template in the list edits only m_records; list rows map to records index for
    // index because both are appended in the same order and removed together.
    connect(m_listModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        const int row = item->row();
        if (row >= 0 && row < m_records.size())
            m_records[row].comment = item->text().left(CommentLength);
    });
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setModel(m_listModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->setDefaultSectionSize(24);
    m_list->verticalHeader()->setFixedWidth(18);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // Builds one push button wired to a member slot; the return button is built by hand because it
    // connects to QWidget::close rather than a Tprintform slot.
    auto button = [this](const char *name, const QString &text, void (Tprintform::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(88);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton *preview =
        button("btnPreview", QStringLiteral("  预览"), &Tprintform::previewReport);
    preview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QPushButton *print = button("btnPrint", QStringLiteral("  打印"), &Tprintform::printReport);
    print->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    QPushButton *design =
        button("btnDesign", QStringLiteral("设计报表"), &Tprintform::designReport);
    QPushButton *remove = button("btnDelete", QStringLiteral("删除"), &Tprintform::deleteReport);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    back->setMinimumWidth(88);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    auto *saveAsNew = new QToolButton(this);
    saveAsNew->setObjectName(QStringLiteral("SpeedButton1"));
    saveAsNew->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveAsNew->setToolTip(QStringLiteral("存为新报表模版"));
    saveAsNew->setAutoRaise(true);
    saveAsNew->setIconSize(QSize(22, 22));
    connect(saveAsNew, &QToolButton::clicked, this, &Tprintform::saveAsNewReport);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {preview, print, design, remove})
        buttons->addWidget(b);
    buttons->addSpacing(8);
    buttons->addWidget(saveAsNew, 0, Qt::AlignLeft);
    buttons->addStretch();
    buttons->addWidget(back);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(420, 300);
}

// Covers a window destroyed without closing; finish's guard keeps a closed window from saving
// twice.
Tprintform::~Tprintform()
{
    finish();
}

void Tprintform::Execute(QAbstractItemModel *rows, QAbstractItemView *callerView, QWidget *parent)
{
    // On the stack: exec blocks until the window closes and leaving scope runs the destructor, so
    // the record list is saved by the time Execute returns.
    Tprintform window(rows, parent);
    window.setCallerView(callerView);
    window.exec();
}

void Tprintform::setCallerView(QAbstractItemView *view)
{
    m_callerView = view;
}

// With records present but no current index, row 0 is used, so the buttons act on the first
// template; -1 only when the list is empty.
int Tprintform::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid())
        return current.row();
    return m_records.isEmpty() ? -1 : 0;
}

void Tprintform::setCurrentRow(int row)
{
    m_list->setCurrentIndex(m_listModel->index(row, 0));
}

// Records load on the first showing only, so hiding and reshowing keeps edits made in memory.
void Tprintform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened)
        open();
}

void Tprintform::open()
{
    m_opened = true;
    // The caller's rows: remember where its cursor stands and keep its view still.
    if (m_callerView) {
        m_bookmark = QPersistentModelIndex(m_callerView->currentIndex());
        m_callerUpdatesWereEnabled = m_callerView->updatesEnabled();
        m_callerView->setUpdatesEnabled(false);
    }
    m_family = AppContext.PrintTemplate;
    m_variables = ReportVariables::forPrint(AppContext.SetName, AppContext.PrintKind, printNames(),
                                            printValues());
    // On a load error the message is shown and the list is filled from whatever m_records already
    // held.
    try {
        m_records = ReportStore::load(Tdm1::current().ADOConnection1(), m_family);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Cleared before refilling so list rows and records stay aligned.
    m_listModel->removeRows(0, m_listModel->rowCount());
    for (const ReportRecord &record : std::as_const(m_records))
        appendListRow(record);
    if (!m_records.isEmpty())
        setCurrentRow(0);
}

void Tprintform::appendListRow(const ReportRecord &record)
{
    m_listModel->appendRow(new QStandardItem(record.comment));
}

// Parses the record's JSON text; a parse error shows the parser's message and yields nothing. A
// template without a title takes the record's comment as its title.
std::optional<ReportTemplate> Tprintform::loadTemplate(int row)
{
    QString error;
    std::optional<ReportTemplate> report =
        ReportTemplate::fromJsonText(m_records.at(row).report.toUtf8(), &error);
    if (!report) {
        ShowInfo(error);
        return std::nullopt;
    }
    if (report->title.isEmpty())
        report->title = m_records.at(row).comment;
    return report;
}

// Shared by preview and print: no current row or an unreadable template ends silently, otherwise a
// renderer over the caller's rows and the header variables goes to use.
void Tprintform::renderSelected(const std::function<void(ReportRenderer &)> &use)
{
    const int row = currentRow();
    if (row < 0)
        return;
    const std::optional<ReportTemplate> report = loadTemplate(row);
    if (!report)
        return;
    ReportRenderer renderer(*report, m_rows, m_variables);
    use(renderer);
}

void Tprintform::previewReport()
{
    renderSelected([this](ReportRenderer &renderer) { m_engine.preview(renderer, this); });
}

void Tprintform::printReport()
{
    renderSelected([this](ReportRenderer &renderer) { m_engine.print(renderer, this); });
}

// Unlike preview, an empty list is reported to the user. The designed template replaces the
// record's JSON text only when the user confirms saving; declining drops the design.
void Tprintform::designReport()
{
    const int row = currentRow();
    if (row < 0) {
        ShowInfo(NoTemplate);
        return;
    }
    const std::optional<ReportTemplate> report = loadTemplate(row);
    if (!report)
        return;
    const QString title = m_records.at(row).comment;
    const ReportTemplate designed = m_engine.design(*report, m_rows, m_variables, title, this);
    if (ConfirmYesDefault(ConfirmSave))
        m_records[row].report = QString::fromUtf8(designed.toJsonText());
}

// Removes from records and list at the same index to keep them aligned; the selection then stays
// at that position or moves to the new last row: deleting row 2 of three leaves two records and
// selects row 1.
void Tprintform::deleteReport()
{
    const int row = currentRow();
    if (row < 0)
        return;
    if (!ConfirmNoDefault(ConfirmDelete))
        return;
    m_records.removeAt(row);
    m_listModel->removeRow(row);
    if (!m_records.isEmpty())
        setCurrentRow(qMin(row, int(m_records.size()) - 1));
}

void Tprintform::saveAsNewReport()
{
    const int row = currentRow();
    if (row < 0) {
        ShowInfo(ChooseFirst);
        return;
    }
    // A record with an empty rptname is not copied, and no message is shown.
    if (m_records.at(row).rptname.isEmpty())
        return;
    const std::optional<ReportTemplate> report = loadTemplate(row);
    if (!report)
        return;
    if (!ConfirmNoDefault(ConfirmNew))
        return;
    ReportRecord copy = m_records.at(row);
    // The copy's typeId is one past the count before appending: with four records it gets 5 and
    // lands at index 4.
    copy.typeId = int(m_records.size()) + 1;
    m_records.append(copy);
    appendListRow(copy);
    const int added = int(m_records.size()) - 1;
    setCurrentRow(added);
    const ReportTemplate designed =
        m_engine.design(*report, m_rows, m_variables, copy.comment, this);
    // Declining keeps the copy in the list with the source's JSON text.
    if (ConfirmYesDefault(ConfirmSave))
        m_records[added].report = QString::fromUtf8(designed.toJsonText());
}

void Tprintform::closeEvent(QCloseEvent *event)
{
    finish();
    QDialog::closeEvent(event);
}

void Tprintform::done(int result)
{
    finish();
    QDialog::done(result);
}

void Tprintform::finish()
{
    // Runs once, and only after open: a window never shown saves nothing.
    if (!m_opened || m_finished)
        return;
    m_finished = true;
    if (m_callerView) {
        if (m_bookmark.isValid() && m_callerView->selectionModel()) {
            m_callerView->selectionModel()->setCurrentIndex(
                m_bookmark, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // Puts back the repaint state open saved instead of forcing updates on.
        m_callerView->setUpdatesEnabled(m_callerUpdatesWereEnabled);
    }
    // A title still being typed in the list goes into it first.
    QWidget *focus = QApplication::focusWidget();
    // Clearing focus from an open cell editor makes it commit, which fires itemChanged and moves
    // the comment into m_records before the save.
    if (focus && m_list->isAncestorOf(focus))
        focus->clearFocus();
    // A save error is shown and otherwise swallowed, so the close or done call still proceeds.
    try {
        ReportStore::save(Tdm1::current().ADOConnection1(), m_family, m_records);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
}
