/*
 * Runs the accounting voucher entry form, with a toolbar, a header (number, date and attachment
 * count), a line grid over a `VoucherLineModel` bound to `m_voucher`, totals under the amount
 * columns, and a strip showing the current line's rate, foreign amount, department and project. On
 * the first show it creates the `VoucherService` and loads the lists. Mode 1 then starts a new
 * voucher, and any other mode loads the voucher keyed by `AppContext.OpenVoucher*`. Grid editors
 * write into `m_voucher` through the model, while `readHeader` copies the header editors in before
 * any rule or save runs. Most actions call `finishEditing` first so that an open editor's text is
 * already in the voucher. Pickers exchange their results through `AppContext.PickedCode`,
 * `PickedName` and `FormMode`, and every way of leaving a voucher passes through
 * `saveBeforeLeaving`.
 */
#include "ui/voucher/tzw_kjpz.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/accountlookup.h"
#include "core/masterdata/currencies.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/widgets/messages.h"
#include "ui/ledger/tprintform.h"
#include "ui/masterdata/tbmzd2.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/masterdata/tzw_zy.h"
#include "ui/masterdata/txmzd2.h"
#include "ui/voucher/twb2.h"
#include "ui/voucher/vouchergrid.h"
#include "ui/voucher/voucherlinemodel.h"
#include "ui/widgets/amountdelegate.h"
#include "core/voucher/voucherprint.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A total under an amount column, drawn on the same ledger paper as the cells above it.
class LedgerTotal : public QLabel
{
public:
    explicit LedgerTotal(QWidget *parent)
        : QLabel(parent)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        // The label's text is the plain form written by `sumfoor`; empty or unparsable text paints
        // as a zero amount.
        const std::optional<Money> amount = Money::parse(text());
        AmountDelegate::paintLedger(&painter, rect(), amount.value_or(Money()), true,
                                    palette().color(QPalette::Text));
        painter.setPen(palette().color(QPalette::Mid));
        // The rectangle is shrunk by one pixel so that its right and bottom edges fall inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The band over the amount columns: the caption and the digit positions below it.
class LedgerHeader : public QHeaderView
{
public:
    explicit LedgerHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setMinimumHeight(44);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        // Only the debit and credit columns get the two-band caption-plus-digits header; every
        // other column is drawn by the default header.
        if (section != VoucherLineModel::Debit && section != VoucherLineModel::Credit) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        // The bottom band takes the remainder, so an odd height loses no pixel. With a height of
        // 45, the top band is 22 pixels and the bottom band is 23.
        const QRect top(rect.left(), rect.top(), rect.width(), rect.height() / 2);
        const QRect bottom(rect.left(), top.bottom() + 1, rect.width(),
                           rect.height() - top.height());
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->drawLine(bottom.topLeft(), bottom.topRight());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(top, Qt::AlignCenter,
                          model()->headerData(section, Qt::Horizontal).toString());
        QFont small = painter->font();
        // The digit positions are drawn at 80% of the caption's font size.
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter->setFont(small);
        AmountDelegate::paintLedgerHeader(painter, bottom);
        painter->restore();
    }
};

bool hasRight()
{
    // The right is granted only when `CanEnterVouchers` is exactly "1"; any other value shows
    // `NoRight` and returns false.
    if (AppContext.CanEnterVouchers == QStringLiteral("1"))
        return true;
    ShowInfo(VoucherMessages::NoRight);
    return false;
}

// Whether a code has the length of one of the code levels, so that a code without a name may be
// an account created after the chart was read.
bool hasLevelLength(const QString &code)
{
    // The lengths accumulate level by level. With level lengths 4, 2 and 2, codes of length 4, 6
    // or 8 match and a code of length 5 does not; at most six levels are checked.
    int length = 0;
    for (int level = 1; level <= 6; ++level) {
        length += AppContext.levelLength(level);
        if (code.size() == length)
            return true;
    }
    return false;
}

} // namespace

Tzw_kjpz::Tzw_kjpz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("zw_kjpz"));
    setWindowTitle(QStringLiteral("会计凭证"));
    // `FormMode` is captured once here, and the pickers, which change `AppContext.FormMode`, set
    // it back to this value afterwards.
    m_mode = AppContext.FormMode;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(6);
    buildToolBar();
    layout->addWidget(m_toolBar);
    buildHeader(layout);

    // The model holds a pointer to `m_voucher` and looks up account names through `m_lists` when
    // it displays them, so it sees every change made directly to the voucher once it is told the
    // line changed.
    m_model = new VoucherLineModel(&m_voucher, this);
    m_model->setAccountNames([this](const QString &code) { return m_lists.accountName(code); });
    m_grid = new VoucherGrid(this);
    m_grid->setHorizontalHeader(new LedgerHeader(m_grid));
    m_grid->setLineModel(m_model);
    layout->addWidget(m_grid, 1);
    // `buildFooter` reads the grid's headers to place the totals, so it must run after the grid
    // exists.
    buildFooter(layout);

    connect(m_model, &VoucherLineModel::amountsChanged, this, &Tzw_kjpz::sumfoor);
    // A typed code may open dialogs: let the editor finish closing first.
    connect(m_model, &VoucherLineModel::accountTyped, this, &Tzw_kjpz::accountTyped,
            Qt::QueuedConnection);
    connect(m_grid, &VoucherGrid::currentRowChanged, this, &Tzw_kjpz::show_fzhs);
    connect(m_grid, &VoucherGrid::deleteLineRequested, this, &Tzw_kjpz::deleteLine);
    connect(m_grid, &VoucherGrid::pickRequested, this, [this](const QModelIndex &cell) {
        if (cell.column() == VoucherLineModel::Summary)
            pickSummary(cell.row());
        else
            pickAccount(cell.row());
    });
    connect(m_grid, &VoucherGrid::balanceRequested, this, &Tzw_kjpz::balanceCell);
    // The handler returns true when it consumed Enter by opening a picker; otherwise the grid
    // handles the key itself.
    m_grid->setEnterHandler([this](const QModelIndex &cell) { return enterPressed(cell); });
    // The tab order can only be set once every widget in the chain exists.
    chainHeader();
    resize(920, 600);
}

Tzw_kjpz::~Tzw_kjpz()
{
    // Hiding moves the focus, which makes an open editor write into the buffer: do it while
    // the buffer still exists.
    m_grid->finishEditing();
    hide();
}

void Tzw_kjpz::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every tool has its key, working from anywhere on the form, an open cell editor included;
    // the tool tip names it. The captions' accelerators (Alt+S for "保存(&S)") are among them.
    const auto add = [this](const QString &caption, void (Tzw_kjpz::*slot)(),
                            const QList<QKeySequence> &keys = {}) {
        QAction *action = m_toolBar->addAction(caption);
        // The object name is the caption itself, accelerator marker included, which is how
        // `action()` finds a tool.
        action->setObjectName(caption);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QStringList names;
        for (const QKeySequence &key : keys)
            names << key.toString(QKeySequence::NativeText);
        // The tool tip drops the '&', so "保存(&S)" shows as "保存(S)" followed by its keys in
        // platform notation.
        const QString plain = QString(caption).remove(QLatin1Char('&'));
        action->setToolTip(keys.isEmpty() ? plain
                                          : QStringLiteral("%1 (%2)").arg(
                                              plain, names.join(QStringLiteral(", "))));
        // Each tool calls its member slot through the stored pointer, so all of them share this
        // one connection pattern.
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    using Keys = QList<QKeySequence>;
    add(QStringLiteral("最前张"), &Tzw_kjpz::firstVoucher,
        Keys{QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    add(QStringLiteral("前一张"), &Tzw_kjpz::previousVoucher, Keys{QKeySequence(Qt::Key_PageUp)});
    add(QStringLiteral("后一张"), &Tzw_kjpz::nextVoucher, Keys{QKeySequence(Qt::Key_PageDown)});
    add(QStringLiteral("最后张"), &Tzw_kjpz::lastVoucher,
        Keys{QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    m_toolBar->addSeparator();
    // Insert in the grid adds a line above the current one; the tool appends one.
    add(QStringLiteral("增行"), &Tzw_kjpz::addLine, Keys{QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    add(QStringLiteral("删行"), &Tzw_kjpz::deleteLine,
        Keys{QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    add(QStringLiteral("对调"), &Tzw_kjpz::swapSides, Keys{QKeySequence(Qt::CTRL | Qt::Key_T)});
    add(QStringLiteral("平衡"), &Tzw_kjpz::balanceLine, Keys{QKeySequence(Qt::CTRL | Qt::Key_B)});
    m_toolBar->addSeparator();
    add(QStringLiteral("新增(&A)"), &Tzw_kjpz::newVoucher,
        Keys{QKeySequence(Qt::ALT | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_N)});
    add(QStringLiteral("保存(&S)"), &Tzw_kjpz::saveTool,
        Keys{QKeySequence(Qt::ALT | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_S)});
    add(QStringLiteral("删除"), &Tzw_kjpz::deleteVoucher, Keys{QKeySequence(Qt::CTRL | Qt::Key_D)});
    add(QStringLiteral("打印(&P)"), &Tzw_kjpz::printVoucher,
        Keys{QKeySequence(Qt::ALT | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_P)});
    m_toolBar->addSeparator();
    QAction *reviewAction = add(QStringLiteral("复核"), &Tzw_kjpz::review);
    // The review tool exists in every mode but is visible only in form mode 3.
    reviewAction->setVisible(m_mode == 3);
    add(QStringLiteral("退出"), &Tzw_kjpz::quit);
    // The buttons must not take the focus from the grid's editor.
    for (QToolButton *button : m_toolBar->findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::NoFocus);
}

void Tzw_kjpz::buildHeader(QVBoxLayout *layout)
{
    auto *heading = new QLabel(QStringLiteral("记 帐 凭 证"), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.8);
    font.setBold(true);
    font.setUnderline(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    m_number = new QSpinBox(this);
    m_number->setObjectName(QStringLiteral("pzbhEdit"));
    // Numbers run from 0 to 9999, with no arrows, so the value is typed or proposed by
    // `dateEdited`.
    m_number->setRange(0, 9999);
    m_number->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_number->setMinimumWidth(70);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("rqEdit"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setCalendarPopup(true);
    m_date->setMinimumWidth(120);
    auto *today = new QToolButton(this);
    today->setObjectName(QStringLiteral("todayButton"));
    today->setText(QStringLiteral("今天"));
    today->setFocusPolicy(Qt::NoFocus);
    // Setting today's date emits `dateChanged`, so a new voucher may get a new number proposal
    // from it.
    connect(today, &QToolButton::clicked, this, [this] { m_date->setDate(QDate::currentDate()); });
    m_attachments = new QSpinBox(this);
    m_attachments->setObjectName(QStringLiteral("fjsEdit"));
    m_attachments->setRange(0, 999);
    m_attachments->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_attachments->setMinimumWidth(50);
    // Every date change reaches `dateEdited`, including those made by code; `m_loading` is how
    // loads keep it quiet.
    connect(m_date, &QDateEdit::dateChanged, this, &Tzw_kjpz::dateEdited);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("凭证号"), this));
    row->addWidget(m_number);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("日  期"), this));
    row->addWidget(m_date);
    row->addWidget(today);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("附件数"), this));
    row->addWidget(m_attachments);
    layout->addLayout(row);
}

void Tzw_kjpz::chainHeader()
{
    // The date first: a new date may propose another number. Then the lines.
    setTabOrder(m_date, m_number);
    setTabOrder(m_number, m_attachments);
    setTabOrder(m_attachments, m_grid);
}

void Tzw_kjpz::buildFooter(QVBoxLayout *layout)
{
    // The totals stand under their columns wherever the columns are.
    m_totalsBar = new QWidget(this);
    m_totalsBar->setObjectName(QStringLiteral("totalsBar"));
    m_totalsBar->setFixedHeight(28);
    auto *caption = new QLabel(QStringLiteral("合计：  "), m_totalsBar);
    caption->setObjectName(QStringLiteral("totalCaption"));
    // The caption is placed once, using the vertical header's width at this moment.
    caption->move(m_grid->verticalHeader()->width() + 6, 5);
    m_debitTotal = new LedgerTotal(m_totalsBar);
    m_debitTotal->setObjectName(QStringLiteral("jfTotal"));
    m_creditTotal = new LedgerTotal(m_totalsBar);
    m_creditTotal->setObjectName(QStringLiteral("dfTotal"));
    layout->addWidget(m_totalsBar);
    QHeaderView *header = m_grid->horizontalHeader();
    // The totals sit in a bar without a layout, so they are re-placed whenever a section's size or
    // the header's geometry changes.
    connect(header, &QHeaderView::sectionResized, this, &Tzw_kjpz::layoutTotals);
    connect(header, &QHeaderView::geometriesChanged, this, &Tzw_kjpz::layoutTotals);
    // The filter catches the header's own moves and resizes, which the signals above do not
    // report.
    header->installEventFilter(this);

    const auto strip = [this](const QString &name) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(110);
        button->setStyleSheet(QStringLiteral("text-align: left; color: #1e50e6;"));
        return button;
    };
    m_rate = strip(QStringLiteral("hlButton"));
    m_foreign = strip(QStringLiteral("wbButton"));
    m_department = strip(QStringLiteral("bmButton"));
    m_project = strip(QStringLiteral("xmButton"));
    // Both the rate and the foreign-amount buttons open the same dialog for the current row; with
    // no current row, `currentRow` is -1 and `editForeignCurrency` returns at once.
    connect(m_rate, &QPushButton::clicked, this, [this] { editForeignCurrency(currentRow()); });
    connect(m_foreign, &QPushButton::clicked, this, [this] { editForeignCurrency(currentRow()); });
    connect(m_department, &QPushButton::clicked, this, [this] { pickDepartment(currentRow()); });
    connect(m_project, &QPushButton::clicked, this, [this] { pickProject(currentRow()); });
    auto *aux = new QHBoxLayout;
    aux->addWidget(new QLabel(QStringLiteral("汇率："), this));
    aux->addWidget(m_rate);
    aux->addWidget(new QLabel(QStringLiteral("外币："), this));
    aux->addWidget(m_foreign);
    aux->addWidget(new QLabel(QStringLiteral("部门："), this));
    aux->addWidget(m_department);
    aux->addWidget(new QLabel(QStringLiteral("项目："), this));
    aux->addWidget(m_project);
    aux->addStretch(1);
    layout->addLayout(aux);

    auto *names = new QHBoxLayout;
    const QStringList captions = {QStringLiteral("制单："), QStringLiteral("复核："),
                                  QStringLiteral("记帐:")};
    // The three signature labels are filled by `writeHeader` in this order: maker, reviewer and
    // poster.
    for (int i = 0; i < 3; ++i) {
        names->addWidget(new QLabel(captions.at(i), this));
        m_signatures[i] = new QLabel(this);
        m_signatures[i]->setObjectName(QStringLiteral("signature%1").arg(i));
        m_signatures[i]->setMinimumWidth(100);
        names->addWidget(m_signatures[i]);
        names->addStretch(1);
    }
    layout->addLayout(names);
}

void Tzw_kjpz::layoutTotals()
{
    QHeaderView *header = m_grid->horizontalHeader();
    // This guards calls that arrive before `buildFooter` has created the totals.
    if (!m_debitTotal)
        return;
    // The header's left edge is mapped into the bar's coordinates. With the header at x=40 in the
    // dialog, the bar at x=8 and the debit section at viewport position 300, the debit total goes
    // to x=332. `sectionViewportPosition` follows horizontal scrolling.
    const int origin = header->mapTo(this, QPoint(0, 0)).x() - m_totalsBar->x();
    const auto place = [&](QLabel *total, int column) {
        total->setGeometry(origin + header->sectionViewportPosition(column), 0,
                           header->sectionSize(column), 26);
    };
    place(m_debitTotal, VoucherLineModel::Debit);
    place(m_creditTotal, VoucherLineModel::Credit);
}

bool Tzw_kjpz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->horizontalHeader()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        layoutTotals();
    return QDialog::eventFilter(watched, event);
}

QAction *Tzw_kjpz::action(const QString &caption) const
{
    // Tools are found by their full caption, for example "保存(&S)", not the tool tip text.
    return m_toolBar->findChild<QAction *>(caption);
}

QString Tzw_kjpz::signature(int which) const
{
    // `which` follows `writeHeader`'s order: 0 is the maker, 1 the reviewer and 2 the poster.
    return m_signatures[which]->text();
}

QSqlDatabase Tzw_kjpz::db() const
{
    // The connection is fetched from the current `Tdm1` on each call rather than kept.
    return Tdm1::current().ADOConnection1();
}

int Tzw_kjpz::currentRow() const
{
    // This returns -1 when the grid has no current cell; callers check for that.
    return m_grid->currentIndex().row();
}

void Tzw_kjpz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // `m_service` is still empty until `openForm` has created it. If its creation threw, the next
    // show positions the form and tries again.
    if (!m_service) {
        // At the main window's left edge, 50 pixels below its top.
        if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr)
            move(main->geometry().left(), main->geometry().top() + 50);
        openForm();
    }
}

void Tzw_kjpz::openForm()
{
    try {
        // The service comes first because the new-voucher path below asks it for the opening date
        // and an initial voucher.
        m_service = std::make_unique<VoucherService>(db(), VoucherSession::fromAppContext());
        m_lists.load(db(), AppContext.LevelLen1);
        if (m_mode == 1) {
            // `m_loading` keeps `dateEdited` from proposing a number while the date is only being
            // initialised.
            m_loading = true;
            m_date->setDate(m_service->firstOpeningDate());
            m_loading = false;
            ini_input_pz();
            // Lines handed to `prefill` before the service existed are applied now, once;
            // `std::exchange` leaves `m_prefill` empty.
            if (!m_prefill.isEmpty())
                prefill(std::exchange(m_prefill, {}));
        } else {
            ini_modified_pz({AppContext.OpenVoucherYear, AppContext.OpenVoucherMonth,
                             AppContext.OpenVoucherNo});
        }
    } catch (const DbError &error) {
        // If the failure happened after the service was made, `m_service` stays set, so a later
        // show does not call `openForm` again.
        ShowInfo(error.message());
    }
}

void Tzw_kjpz::showVoucher(Voucher voucher)
{
    // The open editor writes its text into the outgoing voucher before it is replaced, not into
    // the incoming one.
    m_grid->finishEditing();
    m_voucher = std::move(voucher);
    m_lists.fillNames(m_voucher);
    // The header is written before the model reloads, so the loading guard covers the date change.
    writeHeader();
    m_model->reload();
    // The cursor starts on the first line's summary when there is one; an empty voucher leaves no
    // current cell.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, VoucherLineModel::Summary));
    sumfoor();
    show_fzhs();
}

void Tzw_kjpz::ini_input_pz()
{
    // The new voucher takes whatever date the date box holds at this moment.
    showVoucher(m_service->ini_input_pz(m_date->date()));
    focusGrid(0, VoucherLineModel::Summary);
}

void Tzw_kjpz::ini_modified_pz(const VoucherKey &key)
{
    showVoucher(m_service->ini_modified_pz(key));
}

void Tzw_kjpz::prefill(const QList<GeneratedLine> &lines)
{
    // Before `openForm`, the lines are only queued, and `openForm` applies them after it starts a
    // new voucher.
    if (!m_service) {
        m_prefill = lines;
        return;
    }
    m_grid->finishEditing();
    m_voucher.prefill(lines);
    m_lists.fillNames(m_voucher);
    m_model->reload();
    focusGrid(0, VoucherLineModel::Summary);
    sumfoor();
}

// The header editors into the voucher, before the rules look at it.
void Tzw_kjpz::readHeader()
{
    // Only these three header values come from the editors; the signatures are read only through
    // `m_voucher`.
    m_voucher.header.number = m_number->value();
    m_voucher.header.date = m_date->date();
    m_voucher.header.attachments = m_attachments->value();
}

void Tzw_kjpz::writeHeader()
{
    // The flag keeps the `setDate` below from reaching `dateEdited`.
    m_loading = true;
    m_number->setValue(m_voucher.header.number);
    // An invalid date in the voucher leaves the date box showing its previous date.
    if (m_voucher.header.date.isValid())
        m_date->setDate(m_voucher.header.date);
    m_attachments->setValue(m_voucher.header.attachments);
    m_loading = false;
    m_signatures[0]->setText(m_voucher.maker);
    m_signatures[1]->setText(m_voucher.reviewer);
    m_signatures[2]->setText(m_voucher.poster);
}

void Tzw_kjpz::dateEdited()
{
    // A number is proposed only for a new voucher on a user's date change after opening, never for
    // a stored voucher.
    if (m_loading || !m_service || m_voucher.mode != Voucher::Mode::New)
        return;
    const QDate date = m_date->date();
    // A date counts when it lies in the current period's month or later. With current month 5 of
    // year Y, month 4 of Y proposes nothing, while month 5 of Y or any month of Y+1 does.
    const bool inPeriod =
        date.year() > AppContext.CurYear
        || (date.year() == AppContext.CurYear && date.month() >= AppContext.CurMonth);
    if (!inPeriod)
        return;
    try {
        // The proposal replaces whatever number was typed; a database error leaves the number as
        // it was.
        m_number->setValue(m_service->max_pzbh(0, date));
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
}

void Tzw_kjpz::sumfoor()
{
    // The totals are recomputed from the whole voucher, not adjusted by the changed cell, and
    // `LedgerTotal` repaints them by parsing this text.
    m_debitTotal->setText(m_voucher.debitTotal().toPlain());
    m_creditTotal->setText(m_voucher.creditTotal().toPlain());
    m_debitTotal->update();
    m_creditTotal->update();
}

void Tzw_kjpz::show_fzhs()
{
    const int row = currentRow();
    VoucherLine line;
    // With no current row, a default `VoucherLine` is shown, which clears the strip and disables
    // its buttons.
    if (row >= 0 && row < m_voucher.lineCount())
        line = m_voucher.line(row);
    // The foreign buttons are enabled when either the rate or the foreign amount is non-zero.
    const bool foreign = line.hl != 0 || !line.wbjf.isZero();
    m_rate->setEnabled(foreign);
    m_foreign->setEnabled(foreign);
    m_rate->setText(line.hl == 0 ? QString() : Currencies::formatRate(line.hl));
    m_foreign->setText(line.wbjf.isZero() ? QString() : line.wbjf.toPlain());
    // The department and project buttons are enabled only when the line already has a code;
    // `settleAccount` opens the pickers itself for a new account.
    m_department->setEnabled(!line.bmbm.isEmpty());
    m_department->setText(m_lists.departmentName(line.bmbm));
    m_project->setEnabled(!line.xmbm.isEmpty());
    m_project->setText(m_lists.projectName(line.xmbm));
}

void Tzw_kjpz::focusGrid(int row, int column)
{
    // The grid gets the focus even when the row is out of range; only then is no editor opened.
    m_grid->setFocus();
    if (row >= 0 && row < m_model->rowCount())
        m_grid->editCell(row, column);
}

void Tzw_kjpz::focusField(const VoucherCheck &check)
{
    switch (check.field) {
    case VoucherField::Account:
        focusGrid(check.row, VoucherLineModel::AccountCode);
        break;
    case VoucherField::Debit:
        focusGrid(check.row, VoucherLineModel::Debit);
        break;
    case VoucherField::Summary:
        focusGrid(check.row, VoucherLineModel::Summary);
        break;
    case VoucherField::Date:
        m_date->setFocus();
        break;
    case VoucherField::Number:
        m_number->setFocus();
        // The number is selected so that typing replaces it.
        m_number->selectAll();
        break;
    case VoucherField::None:
        m_grid->setFocus();
        break;
    }
}

bool Tzw_kjpz::removeBlankLines()
{
    m_grid->finishEditing();
    // Callers take false to mean no lines remain, so there is nothing to save, leave behind or
    // print.
    const bool left = VoucherService::delete_false_row(m_voucher);
    m_model->reload();
    return left;
}

bool Tzw_kjpz::runSave()
{
    m_grid->finishEditing();
    readHeader();
    VoucherSaveResult result;
    try {
        // The callback lets the service ask yes-or-no questions in the middle of a save, each with
        // No as the default.
        result = m_service->save_pz(
            m_voucher, [](const QString &question) { return ConfirmNoDefault(question); });
    } catch (const DbError &error) {
        // A database error becomes a `Failed` result carrying the error text, so it is reported
        // like any other failure.
        result.kind = VoucherSaveResult::Failed;
        result.check = VoucherCheck::refuse(error.message());
    }
    // The reload runs for every result, because the service may have changed the voucher's lines.
    m_model->reload();
    switch (result.kind) {
    case VoucherSaveResult::Saved:
        AppContext.PickedCode = VoucherMessages::Modified;
        writeHeader();
        // After a save, the maker signature shows the current operator.
        m_signatures[0]->setText(AppContext.OperatorName);
        return true;
    case VoucherSaveResult::NothingToSave:
        // A voucher with nothing to save counts as success, so callers go on.
        return true;
    case VoucherSaveResult::Refused:
        if (!result.check.message.isEmpty())
            ShowInfo(result.check.message);
        // The cursor goes to the field that the refusal names.
        focusField(result.check);
        return false;
    case VoucherSaveResult::Failed:
        // The voucher stays on screen with its changes; the user may try again.
        ShowInfo(QStringLiteral("凭证未保存：%1")
                     .arg(result.check.message.simplified().section(QLatin1Char('\n'), 0, 0)));
        m_grid->setFocus();
        return false;
    }
    return false;
}

bool Tzw_kjpz::saveBeforeLeaving(const QString &question)
{
    // This returns true when the caller may leave the voucher.
    readHeader();
    const QModelIndex cell = m_grid->currentIndex();
    // The cell is remembered because removing blank lines reloads the model and loses the cursor.
    const int row = cell.row(), column = cell.column();
    if (!removeBlankLines())
        return true;
    if (!VoucherService::is_pz_modified(m_voucher))
        return true;
    // Only the No button drops the changes; Escape or closing the question stays here.
    switch (ConfirmYesNoCancel(question)) {
    case Answer::Yes:
        // After Yes, leaving is allowed only when the save succeeds; a refused or failed save
        // keeps the voucher on screen.
        return runSave();
    case Answer::No:
        return true;
    case Answer::Cancel:
        break;
    }
    // Back to the cell the user left (removing blank lines reset the grid's cursor).
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(row, column));
    resumeEditing();
    return false;
}

// 0 最前张, 1 前一张, 2 后一张, 3 最后张.
void Tzw_kjpz::navigate(int button)
{
    if (!saveBeforeLeaving(VoucherMessages::AskSave))
        return;
    const bool stored = m_voucher.mode == Voucher::Mode::Stored;
    // A stored voucher is searched within the period it was loaded from; a new one uses the period
    // of the date box.
    const int year = stored ? m_voucher.loadedKey.year : m_date->date().year();
    const int month = stored ? m_voucher.loadedKey.month : m_date->date().month();
    const int shown = m_number->value();
    const auto search = [&](int kind, int number) {
        return m_service->searth_one_pz(year, month, kind, number);
    };
    std::optional<VoucherKey> found;
    if (stored) {
        const int loaded = m_voucher.loadedKey.number;
        // Buttons 0, 1, 2 and 3 map to search kinds 3, 1, 2 and 4. Previous and next search from
        // the loaded number, while first and last use the number in the box.
        const int kinds[] = {3, 1, 2, 4};
        found = search(kinds[button], button == 1 || button == 2 ? loaded : shown);
    } else if (button == 0 || button == 3) {
        // For a new voucher, first and last try kind 3 or 4 from the shown number, and fall back
        // to kind 1 or 2 from number 1.
        found = search(button == 0 ? 3 : 4, shown);
        if (!found)
            found = search(button == 0 ? 1 : 2, 1);
    } else {
        // For a new voucher, previous and next try `search(0, 0)` first, then kind 1 or 2 from
        // number 1.
        found = search(0, 0);
        if (!found)
            found = search(button == 1 ? 1 : 2, 1);
    }
    // When nothing is found, the current voucher stays on screen, already saved or left unchanged.
    if (found)
        ini_modified_pz(*found);
    m_grid->setFocus();
}

void Tzw_kjpz::firstVoucher()
{
    navigate(0);
}
void Tzw_kjpz::previousVoucher()
{
    navigate(1);
}
void Tzw_kjpz::nextVoucher()
{
    navigate(2);
}
void Tzw_kjpz::lastVoucher()
{
    navigate(3);
}

void Tzw_kjpz::addLine()
{
    m_grid->finishEditing();
    // The service can refuse line edits on this voucher; its message is shown and no line is
    // added.
    if (const Status maker = m_service->checkMaker(m_voucher); !maker) {
        ShowInfo(maker.message());
        return;
    }
    // The new line is appended at the end and opened at its summary.
    const int row = m_model->appendLine();
    focusGrid(row, VoucherLineModel::Summary);
}

void Tzw_kjpz::deleteLine()
{
    m_grid->finishEditing();
    const int row = currentRow();
    // Nothing happens when the voucher has no lines or the grid has no current row.
    if (m_voucher.lineCount() == 0 || row < 0)
        return;
    if (const Status maker = m_service->checkMaker(m_voucher); !maker) {
        ShowInfo(maker.message());
        return;
    }
    const VoucherLine &line = m_voucher.line(row);
    // A confirmation is asked only for a line with an account and a non-zero amount; any other
    // line is removed without asking.
    if (!line.itembm.isEmpty() && (!line.jfje.isZero() || !line.dfje.isZero())
        && !ConfirmNoDefault(VoucherMessages::AskDeleteLine))
        return;
    m_model->removeLine(row);
    show_fzhs();
    m_grid->setFocus();
}

void Tzw_kjpz::swapSides()
{
    m_grid->finishEditing();
    const int row = currentRow();
    if (row < 0)
        return;
    // `lineChanged` tells the model to redraw the row, since the voucher was changed directly
    // rather than through the model.
    m_voucher.swapSides(row);
    m_model->lineChanged(row);
    resumeEditing();
}

void Tzw_kjpz::balanceLine()
{
    m_grid->finishEditing();
    const int row = currentRow();
    if (row < 0)
        return;
    m_voucher.balanceRow(row);
    m_model->lineChanged(row);
    resumeEditing();
}

void Tzw_kjpz::balanceCell(const QModelIndex &cell)
{
    if (!cell.isValid())
        return;
    m_grid->finishEditing();
    // The second argument is true when the cell is in the debit column.
    m_voucher.balanceSide(cell.row(), cell.column() == VoucherLineModel::Debit);
    m_model->lineChanged(cell.row());
    // Unlike `resumeEditing`, this always reopens an editor on the same cell, whatever its column.
    focusGrid(cell.row(), cell.column());
}

void Tzw_kjpz::resumeEditing()
{
    // An editor still open has kept the keyboard (no dialog came up): what is typed there stays.
    if (m_grid->isEditing())
        return;
    m_grid->setFocus();
    const QModelIndex cell = m_grid->currentIndex();
    // Only the debit and credit columns get their editor reopened; in any other column the grid
    // just gets the focus.
    if (cell.isValid()
        && (cell.column() == VoucherLineModel::Debit || cell.column() == VoucherLineModel::Credit))
        m_grid->editCell(cell.row(), cell.column());
}

void Tzw_kjpz::newVoucher()
{
    // Only `newVoucher` checks the entry right here; the other tools rely on the service's checks.
    if (!hasRight())
        return;
    // A new voucher is saved without a question; a voucher with only blank lines is dropped, and a
    // failed save keeps it on screen. A stored voucher asks first.
    if (m_voucher.mode == Voucher::Mode::New) {
        readHeader();
        if (removeBlankLines() && !runSave())
            return;
    } else if (!saveBeforeLeaving(VoucherMessages::AskSave)) {
        return;
    }
    ini_input_pz();
}

void Tzw_kjpz::saveTool()
{
    // The tool's slot must return void, while `saveVoucher` reports its result to callers.
    saveVoucher();
}

bool Tzw_kjpz::saveVoucher()
{
    readHeader();
    // A voucher with no lines left counts as done, and nothing is saved.
    if (!removeBlankLines()) {
        m_grid->setFocus();
        return true;
    }
    // Only a modified voucher is saved; a refused or failed save returns false and stays.
    if (VoucherService::is_pz_modified(m_voucher) && !runSave())
        return false;
    try {
        // The cash-flow split runs only when the service marks the saved voucher as one and a
        // callback is set; the key reaches it through `AppContext`.
        if (m_voucher.lineCount() > 0 && m_service->is_xjkmpz(m_voucher) && splitCashFlow) {
            AppContext.OpenVoucherYear = m_voucher.loadedKey.year;
            AppContext.OpenVoucherMonth = m_voucher.loadedKey.month;
            AppContext.OpenVoucherNo = m_voucher.loadedKey.number;
            splitCashFlow(this);
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // After a save, the form moves to the next voucher. `nextVoucher` asks nothing, since the
    // voucher is now unchanged. If no next voucher exists, the key is still `saved`, so a fresh
    // voucher is started.
    const VoucherKey saved = m_voucher.loadedKey;
    nextVoucher();
    if (m_voucher.loadedKey == saved)
        newVoucher();
    return true;
}

void Tzw_kjpz::deleteVoucher()
{
    m_grid->finishEditing();
    // A refusal from the service is shown and nothing is asked.
    if (const Status deletable = m_service->checkDeletable(m_voucher); !deletable) {
        ShowInfo(deletable.message());
        m_grid->setFocus();
        return;
    }
    if (!ConfirmNoDefault(VoucherMessages::AskDeleteVoucher))
        return;
    // A new voucher has nothing stored, so deleting it only starts a fresh one.
    if (m_voucher.mode == Voucher::Mode::New) {
        ini_input_pz();
        return;
    }
    try {
        if (const Status deleted = m_service->deleteVoucher(m_voucher); !deleted) {
            ShowInfo(deleted.message());
            return;
        }
        AppContext.PickedCode = VoucherMessages::Modified;
        const VoucherKey gone = m_voucher.loadedKey;
        // After the delete, the form shows the voucher found by kind 1 from the deleted number,
        // else the one found by kind 2, else a new voucher.
        std::optional<VoucherKey> neighbour =
            m_service->searth_one_pz(gone.year, gone.month, 1, gone.number);
        if (!neighbour)
            neighbour = m_service->searth_one_pz(gone.year, gone.month, 2, gone.number);
        if (neighbour)
            ini_modified_pz(*neighbour);
        else
            ini_input_pz();
    } catch (const DbError &error) {
        ShowInfo(QStringLiteral("凭证未删除：%1").arg(error.message().simplified()));
    }
    m_grid->setFocus();
}

void Tzw_kjpz::printVoucher()
{
    readHeader();
    if (!removeBlankLines())
        return;
    // Printing works from stored data only, so a modified voucher must be saved first.
    if (VoucherService::is_pz_modified(m_voucher)) {
        ShowInfo(VoucherMessages::SaveBeforePrint);
        return;
    }
    RowSetModel rows(VoucherPrint::rows(m_voucher));
    // The template and print kind are set in `AppContext` before `Execute` runs.
    AppContext.PrintTemplate = QStringLiteral("rpt11");
    AppContext.PrintKind = 0;
    Tprintform::Execute(&rows, nullptr, this);
}

void Tzw_kjpz::review()
{
    m_grid->finishEditing();
    readHeader();
    // Review needs lines and a `reviewVoucher` callback; without either, nothing happens.
    if (!removeBlankLines() || !reviewVoucher)
        return;
    // After a successful review, the voucher is reloaded so that the reviewer's signature shows.
    if (reviewVoucher(this, m_voucher.loadedKey)) {
        AppContext.PickedCode = VoucherMessages::Modified;
        ini_modified_pz(m_voucher.loadedKey);
    }
    m_grid->setFocus();
}

void Tzw_kjpz::quit()
{
    close();
}

void Tzw_kjpz::closeEvent(QCloseEvent *event)
{
    // `m_closing` makes a close that was already agreed to skip the question. Without a service,
    // nothing was opened, so nothing is asked.
    if (!m_closing && m_service && !saveBeforeLeaving(VoucherMessages::AskSaveOnExit)) {
        event->ignore();
        return;
    }
    m_closing = true;
    if (m_service) {
        try {
            // Each accepted close with a service clears orphan cash-flow rows; an error is shown,
            // but the form still closes.
            m_service->removeOrphanCashFlowRows();
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    }
    QDialog::closeEvent(event);
}

void Tzw_kjpz::keyPressEvent(QKeyEvent *event)
{
    // Escape and Enter belong to the grid and the editors, not to the dialog's buttons. An
    // open cell editor takes Escape itself (it cancels the cell's edit); here it leaves the form,
    // which asks before it drops anything.
    if (event->key() == Qt::Key_Escape) {
        quit();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter walks the tab chain set in `chainHeader`: date, number, attachments, then the
        // grid.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Tzw_kjpz::enterPressed(const QModelIndex &index)
{
    // The index is assumed to be a valid line. Returning false lets the grid treat Enter as it
    // normally does.
    const VoucherLine &line = m_voucher.line(index.row());
    if (index.column() == VoucherLineModel::Summary && line.pzzy.isEmpty()) {
        pickSummary(index.row());
        return true;
    }
    if (index.column() == VoucherLineModel::AccountCode && line.itembm.isEmpty()) {
        // After the account picker, the cursor moves on to the debit only when a leaf account was
        // settled.
        if (pickAccount(index.row()))
            m_grid->editCell(index.row(), VoucherLineModel::Debit);
        return true;
    }
    return false;
}

void Tzw_kjpz::pickSummary(int row)
{
    if (row < 0)
        return;
    // The summary list runs in form mode 2 and gets this form's mode back afterwards.
    AppContext.FormMode = 2;
    // `PickedCode` is cleared so that an empty value after the picker means nothing was chosen.
    AppContext.PickedCode.clear();
    {
        // The block destroys the picker before its result is used.
        Tzw_zy picker(this);
        picker.exec();
    }
    AppContext.FormMode = m_mode;
    if (AppContext.PickedCode.isEmpty())
        return;
    VoucherLine line = m_voucher.line(row);
    // The chosen text is cut to `SummaryMaxLength` characters.
    line.pzzy = AppContext.PickedCode.left(VoucherLine::SummaryMaxLength);
    m_voucher.setLine(row, line);
    m_model->lineChanged(row);
    focusGrid(row, VoucherLineModel::Summary);
}

bool Tzw_kjpz::pickAccount(int row, const QString &typed)
{
    if (row < 0)
        return false;
    AppContext.PickedCode.clear();
    // The typed text goes to the chart of accounts as its starting search.
    Tzw_kmzd::Execute(Tzw_kmzd::PickLeaf, this, typed);
    AppContext.FormMode = m_mode;
    const QString code = AppContext.PickedCode.trimmed();
    // A cancelled pick leaves the line untouched and returns false.
    if (code.isEmpty()) {
        resumeEditing();
        return false;
    }
    VoucherLine line = m_voucher.line(row);
    // Only a different account resets the line, so picking the same code keeps its department,
    // project and foreign amount.
    const bool other = line.itembm != code;
    line.itembm = code;
    line.kmmc = m_lists.accountName(code);
    m_voucher.setLine(row, line);
    if (other)
        resetLine(row);
    m_model->lineChanged(row);
    // `picked` is true here, so a non-leaf account is refused with a message rather than offered
    // again.
    const bool leaf = settleAccount(row, true);
    resumeEditing();
    return leaf;
}

void Tzw_kjpz::accountTyped(int row, const QString &previous)
{
    // This is called through the queue after the editor has closed. An out-of-range row, or a code
    // equal to the previous one, needs nothing.
    if (row < 0 || row >= m_voucher.lineCount() || m_voucher.line(row).itembm == previous)
        return;
    resetLine(row);
    const QString typed = m_voucher.line(row).itembm;
    // The code is reverted only when settling failed and no pick replaced the typed text. A
    // successful pick from the picker keeps the new code.
    if (!typed.isEmpty() && !settleAccount(row, false) && m_voucher.line(row).itembm == typed) {
        // Nothing picked for a text that is no leaf account: the line gets its account back and
        // the cursor goes back to the code, rather than keeping the text until saving refuses
        // it.
        VoucherLine line = m_voucher.line(row);
        line.itembm = previous;
        line.kmmc = m_lists.accountName(previous);
        m_voucher.setLine(row, line);
        m_model->lineChanged(row);
        focusGrid(row, VoucherLineModel::AccountCode);
    }
}

void Tzw_kjpz::resetLine(int row)
{
    VoucherLine line = m_voucher.line(row);
    // Another account: its department, project and foreign amount do not carry over.
    line.bmbm.clear();
    line.xmbm.clear();
    line.bmmc.clear();
    line.xmmc.clear();
    line.wbjf = Money();
    line.hl = 0;
    // An emptied code also clears the summary and both amounts, leaving an empty line.
    const bool erased = line.itembm.isEmpty();
    if (erased) {
        line.pzzy.clear();
        line.jfje = Money();
        line.dfje = Money();
    }
    m_voucher.setLine(row, line);
    // Only an erased code changes what the grid shows.
    if (erased)
        m_model->lineChanged(row);
    show_fzhs();
}

bool Tzw_kjpz::settleAccount(int row, bool picked)
{
    VoucherLine line = m_voucher.line(row);
    try {
        // An unknown code that has a level's length triggers one reload of the chart, so an
        // account added elsewhere gets its name; only the name column is redrawn.
        if (!m_lists.hasAccount(line.itembm) && hasLevelLength(line.itembm)) {
            m_lists.reloadChart(db());
            line.kmmc = m_lists.accountName(line.itembm);
            m_voucher.setLine(row, line);
            m_model->lineChanged(row, VoucherLineModel::AccountName, VoucherLineModel::AccountName);
        }
        const CodeLookup account = findAccount(db(), line.itembm);
        // A non-leaf picked from the chart is refused, while a typed one reopens the picker on the
        // typed text and returns what that pick settles.
        if (!account.isLeaf()) {
            if (picked) {
                ShowInfo(VoucherMessages::NotLeafPicked);
                return false;
            }
            // The picker shows what the typed code or initials find.
            return pickAccount(row, line.itembm);
        }
        // For a foreign-currency account, a rate is filled from the currency list only when the
        // line has none; with several matching names, the last one wins. The dialog then opens.
        if (account.fxFlag == 1) {
            if (line.hl == 0) {
                for (const Currencies::Currency &currency : Currencies::list(db())) {
                    if (currency.name == account.currency)
                        line.hl = currency.hl;
                }
                m_voucher.setLine(row, line);
            }
            editForeignCurrency(row);
        }
        // The dialogs follow each other in a fixed order: foreign currency, then department, then
        // project, each only when its flag is 1.
        if (account.deptFlag == 1)
            pickDepartment(row);
        if (account.projFlag == 1)
            pickProject(row);
        resumeEditing();
        return true;
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // A database error ends the settling with false, as for a non-leaf account.
    return false;
}

void Tzw_kjpz::editForeignCurrency(int row)
{
    if (row < 0 || row >= m_voucher.lineCount())
        return;
    // The dialog edits a copy of the line, which is written back afterwards; because `Twb2`
    // applies its values on every close, a cancelled dialog keeps them too.
    VoucherLine line = m_voucher.line(row);
    {
        // The dialog shows the currency named by the line's account.
        Twb2 dialog(line, this, findAccount(db(), line.itembm).currency);
        dialog.exec();
    }
    m_voucher.setLine(row, line);
    m_model->lineChanged(row);
    show_fzhs();
    resumeEditing();
}

void Tzw_kjpz::pickDepartment(int row)
{
    if (row < 0 || row >= m_voucher.lineCount())
        return;
    VoucherLine line = m_voucher.line(row);
    // The picker starts from the line's current code.
    AppContext.PickedCode = line.bmbm;
    {
        Tbmzd2 picker(this);
        picker.exec();
    }
    // The line takes `PickedCode` and `PickedName` as the picker leaves them.
    line.bmbm = AppContext.PickedCode;
    line.bmmc = AppContext.PickedName;
    m_voucher.setLine(row, line);
    m_model->lineChanged(row);
    show_fzhs();
    resumeEditing();
}

void Tzw_kjpz::pickProject(int row)
{
    if (row < 0 || row >= m_voucher.lineCount())
        return;
    VoucherLine line = m_voucher.line(row);
    // Like `pickDepartment`, the picker starts from the line's project code and its result is
    // written back unconditionally.
    AppContext.PickedCode = line.xmbm;
    {
        Txmzd2 picker(this);
        picker.exec();
    }
    line.xmbm = AppContext.PickedCode;
    line.xmmc = AppContext.PickedName;
    m_voucher.setLine(row, line);
    m_model->lineChanged(row);
    show_fzhs();
    resumeEditing();
}
