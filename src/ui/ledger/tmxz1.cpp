/*
 * Collects the conditions of a detail ledger, year and months, an account code range, amount or
 * foreign-currency format and two switches, then checks the period and the range, builds the
 * ledger rows for every account in the range and hands them with the account list to a Tmxz
 * window. Each check that fails shows its message and keeps the dialog open.
 */
#include "ui/ledger/tmxz1.h"

#include "core/context/tdm1.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tmxz.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

Tmxz1::Tmxz1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("明细帐条件"));
    m_period = new PeriodFields(this, true);
    m_range = new CodeRangeFields(this);
    // Both radio buttons have this dialog as parent, so they are auto-exclusive; run reads only
    // m_foreign.
    m_amount = new QRadioButton(QStringLiteral("金额式"), this);
    m_amount->setObjectName(QStringLiteral("rbAmount"));
    m_amount->setChecked(true);
    m_foreign = new QRadioButton(QStringLiteral("外币式"), this);
    m_foreign->setObjectName(QStringLiteral("rbForeign"));
    m_unposted = new QCheckBox(QStringLiteral("包括未记帐凭证"), this);
    m_unposted->setObjectName(QStringLiteral("cbUnposted"));
    m_unposted->setChecked(true);
    // Starts unchecked, so by default accounts without activity are shown as well.
    m_activeOnly = new QCheckBox(QStringLiteral("只显示有发生"), this);
    m_activeOnly->setObjectName(QStringLiteral("cbActiveOnly"));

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
    m_range->addTo(grid, 2, QStringLiteral("科目范围："));
    auto *format = new QHBoxLayout;
    format->addWidget(m_amount);
    format->addWidget(m_foreign);
    format->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("格    式：")), 3, 0);
    grid->addLayout(format, 3, 1);
    grid->addWidget(m_unposted, 4, 1);
    grid->addWidget(m_activeOnly, 5, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
}

void Tmxz1::showEvent(QShowEvent *event)
{
    // Refreshes the period fields each time the dialog is shown again.
    m_period->showing();
    QDialog::showEvent(event);
}

void Tmxz1::run()
{
    // Fetched once so that the period check and the build work on the same books.
    const OpenBooks books = ledgerBooks();
    const int year = m_period->yearValue();
    // Only the year and the first month are checked here.
    const Status period = DetailLedger::checkPeriod(books, year, m_period->fromValue());
    if (!period) {
        ShowInfo(period.message());
        return;
    }
    const QSqlDatabase db = Tdm1::current().ADOConnection1();
    // Both ends are trimmed before the range is looked up; a failed lookup stops the run.
    const auto accounts = DetailLedger::accountsInRange(db, m_range->first()->text().trimmed(),
                                                        m_range->last()->text().trimmed());
    if (!accounts) {
        ShowInfo(accounts.message());
        return;
    }
    DetailLedger::Request request;
    request.year = year;
    request.fromMonth = m_period->fromValue();
    request.toMonth = m_period->toValue();
    request.includeUnposted = m_unposted->isChecked();
    // Inverted: checking the active-only box turns off the accounts without activity.
    request.showWithoutActivity = !m_activeOnly->isChecked();
    QStringList codes;
    for (const DetailLedger::Account &account : accounts.value())
        codes << account.code;
    // The run carries the built rows, the foreign-format flag and the year and period texts, in
    // that order.
    DetailLedgerWindow::Run ledger{DetailLedger::build(db, books, request, codes),
                                   m_foreign->isChecked(), m_period->yearText(),
                                   m_period->periodText()};
    auto *window = static_cast<Tmxz *>(
        showLedgerWindow(QStringLiteral("mxz"), [this] { return new Tmxz(parentWidget()); }));
    // The account list fills the selector, and the run supplies the rows behind it.
    window->setLedger(accounts.value(), std::move(ledger));
    accept();
}
