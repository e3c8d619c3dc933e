/*
 * Lists the saved multi-column ledger definitions, lets the user add, change or delete them
 * through the Tdlz2 definition dialog, and builds the selected one into a Tdlz window for the
 * chosen year and months. Tdlz1 and Tdlz2 talk only through AppContext: FormMode and PickedCode
 * are set before a Tdlz2 is constructed, and Tdlz2 answers by setting PickedCode to "pz_modified"
 * after a save. The list is read again from the database on every showing and after each add,
 * saved change and delete, keeping the previous row number where that row still exists.
 */
#include "ui/ledger/tdlz1.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/ledger/multicolumnledger.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tdlz.h"
#include "ui/ledger/tdlz2.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tdlz1::Tdlz1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("选择多栏帐"));
    m_list = new QTableWidget(0, 1, this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("多栏帐名称")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The row and column arguments of the double click are dropped; change() reads the current row
    // instead, which the click has already made current.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &Tdlz1::change);
    auto *maintain = new QVBoxLayout;
    // Auto-default is turned off so that Enter in the dialog does not fall through to add, change
    // or delete.
    const auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        maintain->addWidget(b);
    };
    button("btnAdd", QStringLiteral("增加"), &Tdlz1::add);
    button("btnEdit", QStringLiteral("修改"), &Tdlz1::change);
    button("btnDelete", QStringLiteral("删除"), &Tdlz1::remove);
    maintain->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(maintain);

    m_period = new PeriodFields(this, true);
    m_unposted = new QCheckBox(QStringLiteral("包括未记帐凭证"), this);
    m_unposted->setObjectName(QStringLiteral("cbUnposted"));
    m_unposted->setChecked(true);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("会计年度：")), 0, 0);
    grid->addWidget(m_period->year(), 0, 1, Qt::AlignLeft);
    auto *months = new QHBoxLayout;
    months->addWidget(m_period->fromMonth());
    months->addWidget(new QLabel(QStringLiteral("至")));
    months->addWidget(m_period->toMonth());
    months->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("期    间：")), 1, 0);
    grid->addLayout(months, 1, 1);
    grid->addWidget(m_unposted, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(grid);
    // The OK button calls run(), which closes the dialog only when a ledger was built and shown;
    // any failure leaves it open with the same choices.
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
    resize(380, 360);
}

void Tdlz1::showEvent(QShowEvent *event)
{
    // The period fields are refreshed before the list is reloaded, each time the dialog appears
    // again.
    m_period->showing();
    reload();
    QDialog::showEvent(event);
}

void Tdlz1::reload()
{
    // The row number (-1 when nothing is current) is remembered before the table is refilled.
    const int row = m_list->currentRow();
    const QList<MultiColumnLedger::Listed> listed =
        MultiColumnLedger::list(Tdm1::current().ADOConnection1());
    // The table grows or shrinks to the new count and every row then gets a fresh item, so no row
    // from an earlier load survives.
    m_list->setRowCount(int(listed.size()));
    for (int i = 0; i < listed.size(); ++i) {
        auto *item = new QTableWidgetItem(listed.at(i).name);
        // The item text is the definition name that change, remove and run pass on; the account is
        // carried along in Qt::UserRole.
        item->setData(Qt::UserRole, listed.at(i).account);
        m_list->setItem(i, 0, item);
    }
    // The same row number as before, where there still is one.
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(std::clamp(row, 0, m_list->rowCount() - 1), 0);
}

void Tdlz1::add()
{
    // Must be set before Tdlz2 is constructed, because Tdlz2 reads FormMode in its constructor; 1
    // opens an empty definition.
    AppContext.FormMode = 1;
    AppContext.PickedCode.clear();
    Tdlz2 definition(this);
    definition.exec();
    // Reloads after every add, saved or cancelled, because add does not look for "pz_modified".
    reload();
}

void Tdlz1::change()
{
    const QTableWidgetItem *item = m_list->item(m_list->currentRow(), 0);
    if (!item)
        return;
    // FormMode 2 together with the selected name makes Tdlz2 load that definition in its
    // constructor.
    AppContext.FormMode = 2;
    AppContext.PickedCode = item->text();
    Tdlz2 definition(this);
    definition.exec();
    // Tdlz2 overwrites PickedCode with "pz_modified" only after a successful save; a cancel leaves
    // the name there and the reload is skipped.
    if (AppContext.PickedCode == QLatin1String("pz_modified"))
        reload();
}

void Tdlz1::remove()
{
    const QTableWidgetItem *item = m_list->item(m_list->currentRow(), 0);
    // Nothing happens without a current row or when the confirmation is declined.
    if (!item || !ConfirmNoDefault(QStringLiteral("确实要删除吗?    ")))
        return;
    MultiColumnLedger::remove(Tdm1::current().ADOConnection1(), item->text());
    // The reload clamps the old row number: deleting row 2 of three rows leaves two, so row 1
    // becomes current.
    reload();
}

void Tdlz1::run()
{
    const QTableWidgetItem *item = m_list->item(m_list->currentRow(), 0);
    if (!item) {
        ShowInfo(QStringLiteral("请选择多栏帐    "));
        return;
    }
    // The request takes the year, the from month, the to month and the unposted switch, in that
    // order.
    const MultiColumnLedger::Request request{m_period->yearValue(), m_period->fromValue(),
                                             m_period->toValue(), m_unposted->isChecked()};
    const Result<MultiColumnLedger::Ledger> ledger = MultiColumnLedger::build(
        Tdm1::current().ADOConnection1(), ledgerBooks(), request, item->text());
    // A failed build shows its message and keeps the dialog open for another try.
    if (!ledger) {
        ShowInfo(ledger.message());
        return;
    }
    // The factory makes a Tdlz parented to this dialog's parent rather than to the dialog; the
    // static_cast assumes the window kept under "dlz" is a Tdlz.
    auto *window = static_cast<Tdlz *>(
        showLedgerWindow(QStringLiteral("dlz"), [this] { return new Tdlz(parentWidget()); }));
    window->setLedger(ledger.value(), m_period->yearText(), m_period->periodText());
    // The dialog is accepted only after the window holds the ledger and the year and period texts.
    accept();
}
