/*
 * The usage-log window: a read-only, single-row-selection table over a RowSetModel, filled by
 * OpLog::list with the current filter. Each showing reads the operator names again and resets the
 * filter to empty, which reloads the list. Filtering and deleting share one condition dialog;
 * AppContext.FormMode 1 or 2 tells them apart. Database errors are shown as messages. A failed
 * load returns before the column setup and leaves the grid as it was.
 */
#include "ui/app/tsjlog.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "report/reportformat.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/widgets/messages.h"
#include "ui/app/tsjlog1.h"
#include "ui/ledger/tprintform.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows the time of an entry to the minute, whatever form the backend hands it in.
class TimeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The locale is ignored; every value goes through ReportFormat::apply with a minute-precision
    // pattern.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return ReportFormat::apply(value, QStringLiteral("yyyy-MM-dd hh:mm"));
    }
};

// Model column indices, used to hide, widen and reorder the grid's columns and to place the time
// delegate.
enum Column { Id, Operator, Title, Time };

} // namespace

Tsjlog::Tsjlog(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("sjlog"));
    setWindowTitle(QStringLiteral("上机日志"));
    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegateForColumn(Time, new TimeDelegate(m_grid));
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char *name, const QString &text, void (Tsjlog::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button("btnFilter", QStringLiteral("过滤"), &Tsjlog::filter));
    buttons->addWidget(button("btnDelete", QStringLiteral("删除"), &Tsjlog::remove));
    buttons->addWidget(button("btnPrint", QStringLiteral("打印"), &Tsjlog::print));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(620, 460);
}

void Tsjlog::centre()
{
    // A window that has not been placed yet has no screen of its own, so it falls back to the
    // primary screen; with no screen at all it stays where it is.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    // Centring uses the frame, title bar included, so the whole window sits in the middle of the
    // available area.
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Tsjlog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every showing starts from the whole log and the current operator list.
    try {
        // If this read fails, the previous operator list is kept and the filter below is still
        // reset.
        m_operators = OpLog::operatorNames(Tdm1::current().ADOConnection1());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    setCondition(OpLog::Filter());
}

void Tsjlog::setCondition(const OpLog::Filter &filter)
{
    m_filter = filter;
    reload();
}

void Tsjlog::reload()
{
    try {
        m_model->setRowSet(OpLog::list(Tdm1::current().ADOConnection1(), m_filter));
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    // Runs after every successful load, so the hidden key column and the widths apply to the newly
    // set row set.
    m_grid->setColumnHidden(Id, true);
    // 操作员, 时间, 内容 from left to right.
    QHeaderView *header = m_grid->horizontalHeader();
    // Moves the time column to visual position 2. With Id hidden at 0 and Operator at 1, the text
    // column ends up last and takes the stretch.
    header->moveSection(header->visualIndex(Time), 2);
    m_grid->setColumnWidth(Operator, 100);
    m_grid->setColumnWidth(Time, 140);
    // The first row is made current only when there is one.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, Operator));
}

void Tsjlog::deleteMatching(const OpLog::Filter &filter)
{
    try {
        OpLog::deleteMatching(Tdm1::current().ADOConnection1(), filter);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Reloads even when the delete failed, so the grid shows what the table now holds.
    reload();
}

void Tsjlog::openConditionDialog(int formMode)
{
    // The mode is set in the shared context before the dialog is built.
    AppContext.FormMode = formMode;
    Tsjlog1 dialog(m_operators, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // FormMode 2 deletes what the condition selects, without a further question.
    if (formMode == 2)
        deleteMatching(dialog.condition());
    else
        setCondition(dialog.condition());
}

void Tsjlog::filter()
{
    openConditionDialog(1);
}

void Tsjlog::remove()
{
    openConditionDialog(2);
}

void Tsjlog::print()
{
    // An empty list opens no print preview.
    if (m_model->rowCount() == 0)
        return;
    // The template and print kind are set in the shared context before the preview opens.
    AppContext.PrintTemplate = QStringLiteral("rpt66");
    AppContext.PrintKind = 0;
    Tprintform::Execute(m_model, m_grid, this);
}
