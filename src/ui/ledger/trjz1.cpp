/*
 * Condition dialog for the journal: it collects year, months, one account from the journal
 * accounts, the amount or foreign format and two switches, then builds the ledger run and hands it
 * to the journal window. The account list loads on the first showing only, and the widgets keep
 * their values between showings. run checks the period before reading the account, and closes the
 * dialog only after the journal window has the data; any failed check leaves it open.
 */
#include "ui/ledger/trjz1.h"

#include "core/context/tdm1.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/trjz.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

Trjz1::Trjz1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("日记帐条件"));
    m_period = new PeriodFields(this, true);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("cbAccount"));
    m_account->setMinimumWidth(220);
    m_amount = new QRadioButton(QStringLiteral("金额式"), this);
    m_amount->setObjectName(QStringLiteral("rbAmount"));
    m_amount->setChecked(true);
    m_foreign = new QRadioButton(QStringLiteral("外币式"), this);
    m_foreign->setObjectName(QStringLiteral("rbForeign"));
    m_unposted = new QCheckBox(QStringLiteral("包括未记帐凭证"), this);
    m_unposted->setObjectName(QStringLiteral("cbUnposted"));
    m_unposted->setChecked(true);
    m_expand = new QCheckBox(QStringLiteral("按对方科目展开"), this);
    m_expand->setObjectName(QStringLiteral("cbExpand"));
    // The expansion is an amount-format view only.
    connect(m_foreign, &QRadioButton::toggled, this, [this](bool foreign) {
        if (foreign)
            m_expand->setChecked(false);
        m_expand->setEnabled(!foreign);
    });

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
    grid->addWidget(new QLabel(QStringLiteral("科    目：")), 2, 0);
    grid->addWidget(m_account, 2, 1);
    auto *format = new QHBoxLayout;
    format->addWidget(m_amount);
    format->addWidget(m_foreign);
    format->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("格    式：")), 3, 0);
    grid->addLayout(format, 3, 1);
    grid->addWidget(m_unposted, 4, 1);
    grid->addWidget(m_expand, 5, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
}

void Trjz1::showEvent(QShowEvent *event)
{
    m_period->showing();
    // Loads only while the combo is empty, so a reshowing keeps the chosen account.
    if (m_account->count() == 0)
        loadAccounts();
    QDialog::showEvent(event);
}

void Trjz1::loadAccounts()
{
    const auto accounts = DetailLedger::journalAccounts(Tdm1::current().ADOConnection1());
    for (const DetailLedger::Account &account : accounts)
        m_account->addItem(account.code + QLatin1Char('-') + account.name);
    // Selects the first account when none is current after loading.
    if (m_account->currentIndex() < 0 && m_account->count() > 0)
        m_account->setCurrentIndex(0);
}

void Trjz1::run()
{
    const OpenBooks books = ledgerBooks();
    const int year = m_period->yearValue();
    // Only the starting month is checked; a failing period shows its message and keeps the dialog
    // open.
    const Status period = DetailLedger::checkPeriod(books, year, m_period->fromValue());
    if (!period) {
        ShowInfo(period.message());
        return;
    }
    // The code is the text before the first hyphen of a code-name entry: "1001-Cash" gives "1001";
    // an empty combo gives an empty code and the prompt below.
    const QString code = m_account->currentText().section(QLatin1Char('-'), 0, 0).trimmed();
    if (code.isEmpty()) {
        ShowInfo(QStringLiteral("请选择科目    "));
        return;
    }
    DetailLedger::Request request;
    request.year = year;
    request.fromMonth = m_period->fromValue();
    request.toMonth = m_period->toValue();
    request.includeUnposted = m_unposted->isChecked();
    // The journal always lists accounts without activity; this dialog has no switch for it.
    request.showWithoutActivity = true;
    request.expandByCounterAccount = m_expand->isChecked();
    DetailLedgerWindow::Run journal{
        DetailLedger::build(Tdm1::current().ADOConnection1(), books, request, {code}),
        m_foreign->isChecked(), m_period->yearText(), m_period->periodText()};
    // The cast holds because the factory passed for key rjz creates a Trjz.
    auto *window = static_cast<Trjz *>(
        showLedgerWindow(QStringLiteral("rjz"), [this] { return new Trjz(parentWidget()); }));
    window->setJournal(std::move(journal));
    accept();
}
