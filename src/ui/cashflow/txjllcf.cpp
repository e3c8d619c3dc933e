/*
 * Split dialog for one voucher's cash flows, or for the opening values. The constructor loads the
 * working rows for the key taken from AppContext, and fill copies them into the grid. Edits of the
 * amount columns are parsed back into m_rows, and every way of closing goes through done, which
 * saves once via finish. m_rows is the data and the grid only shows it; m_filling keeps writes
 * made by the code from being taken as edits.
 */
#include "ui/cashflow/txjllcf.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Split = CashFlowSplit;

namespace {

// Columns 0 and 1 (code, name) are read-only; the columns from InflowColumn on are the editable
// amounts.
constexpr int InflowColumn = 2;
constexpr int OutflowColumn = 3;

QSqlDatabase set()
{
    // Each call asks Tdm1 for the current connection instead of keeping one.
    return Tdm1::current().ADOConnection1();
}

QString heading(const VoucherKey &key)
{
    // An opening key is headed by its year only; any other key reads as, say, 年3月 第15号凭证 after the
    // year for month 3, number 15.
    if (Split::isOpening(key))
        return QStringLiteral("%1年 现金流量初值").arg(key.year);
    return QStringLiteral("%1年%2月 第%3号凭证").arg(key.year).arg(key.month).arg(key.number);
}

} // namespace

Txjllcf::Txjllcf(QWidget *parent)
    : QDialog(parent)
    , m_key{AppContext.OpenVoucherYear, AppContext.OpenVoucherMonth, AppContext.OpenVoucherNo}
{
    setObjectName(QStringLiteral("xjllcf"));
    setWindowTitle(QStringLiteral("现金流量拆分"));

    auto *title = new QLabel(heading(m_key), this);
    title->setObjectName(QStringLiteral("Label1"));
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称"),
                                       QStringLiteral("流入金额"), QStringLiteral("流出金额")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 330);
    m_grid->setColumnWidth(InflowColumn, 120);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Any key press starts editing, so typing on a cell replaces its amount.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    connect(m_grid, &QTableWidget::itemChanged, this, &Txjllcf::amountEdited);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(title);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(700, 480);

    try {
        // A failed load shows the error and leaves the grid without rows; the dialog still opens.
        m_rows = Split::workingList(set(), m_key);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    fill();
}

void Txjllcf::fill()
{
    // Set while the items are built so that any itemChanged raised meanwhile is ignored by
    // amountEdited.
    m_filling = true;
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const Split::Row &row = m_rows.at(r);
        const QString texts[] = {row.bm, row.mc, row.lrje.toDisplay(), row.lcje.toDisplay()};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Code and name cells lose the editable flag; amount cells are right-aligned.
            if (c < InflowColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    // The current cell starts on the first inflow amount, ready for typing.
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, InflowColumn);
    m_filling = false;
}

void Txjllcf::setAmount(int row, int column, const QString &text)
{
    // Goes through itemChanged like a typed edit, so amountEdited parses, checks and reformats the
    // text.
    m_grid->item(row, column)->setText(text);
}

void Txjllcf::amountEdited(QTableWidgetItem *item)
{
    if (m_filling || item->column() < InflowColumn)
        return;
    // The grid row is the index into m_rows, since fill lays them out one to one.
    Split::Row &row = m_rows[item->row()];
    Money &amount = item->column() == InflowColumn ? row.lrje : row.lcje;
    const QString text = item->text().trimmed();
    // A cleared cell means a default Money; text that does not parse gives no value.
    const std::optional<Money> typed = text.isEmpty() ? Money() : Money::parse(text);
    // A parsed amount of 0 or more is kept. A negative amount, out-of-range text and other bad
    // text each get their own message, and the amount keeps its previous value.
    if (typed && typed->cents() >= 0)
        amount = *typed;
    else if (typed)
        ShowInfo(Split::Messages::negative(row.bm));
    else if (Money::isOutOfRange(text))
        ShowInfo(Money::outOfRangeMessage());
    else
        ShowInfo(QStringLiteral("金额格式不正确：%1").arg(text));
    // The cell shows the amount kept, in the list's format.
    m_filling = true;
    // Rewritten under m_filling so this change does not come back into amountEdited; a refused
    // "-5" therefore shows the old amount again.
    item->setText(amount.toDisplay());
    m_filling = false;
}

bool Txjllcf::finish()
{
    try {
        // DialogValue records 1 when the split matches the voucher and 0 otherwise.
        const Split::Balance balance = Split::balanceOf(set(), m_key, m_rows);
        AppContext.DialogValue = balance.matches() ? 1 : 0;
        // A mismatch must be confirmed; declining keeps the dialog open for correction.
        if (!balance.matches()
            && !ConfirmNoDefault(Split::mismatchQuestion(balance.voucher, balance.split)))
            return false;
        const Result<Split::Outcome> saved = Split::save(set(), m_key, m_rows, true);
        // After a failed save the dialog stays open, unless the key is a real voucher that no
        // longer exists, in which case it closes.
        if (!saved) {
            ShowInfo(saved.message());
            // A voucher deleted meanwhile has nothing left to split.
            return !Split::isOpening(m_key) && !Split::voucherExists(set(), m_key);
        }
    } catch (const DbError &error) {
        // Nothing was written; the dialog closes as after a save.
        ShowInfo(error.message());
    }
    // A successful save and a database error both let the dialog close.
    return true;
}

void Txjllcf::done(int result)
{
    // accept, Esc and the window's close button all pass through done, so the rows are saved on
    // every close; m_finished prevents a second save if done is called again.
    if (!m_finished) {
        // A false finish keeps the dialog open with m_finished unset, so the next close tries
        // again.
        if (!finish())
            return;
        m_finished = true;
    }
    QDialog::done(result);
}
