/*
 * Collects a year, a single month and an account level from 1 to 6, builds a trial balance with
 * TrialBalance::build and shows it in a Tphb window; a failed build shows its message and keeps
 * the dialog open.
 */
#include "ui/ledger/tphb1.h"

#include "core/context/tdm1.h"
#include "core/ledger/trialbalance.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tphb.h"
#include "ui/widgets/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

Tphb1::Tphb1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("平衡表条件"));
    m_period = new PeriodFields(this, false);
    m_level = new QSpinBox(this);
    m_level->setObjectName(QStringLiteral("seLevel"));
    // The spin box starts at 1, its minimum.
    m_level->setRange(1, 6);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("会计年度：")), 0, 0);
    grid->addWidget(m_period->year(), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("期间：")), 1, 0);
    grid->addWidget(m_period->fromMonth(), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("级次：")), 2, 0);
    grid->addWidget(m_level, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
}

void Tphb1::showEvent(QShowEvent *event)
{
    // Refreshes the period fields each time the dialog is shown.
    m_period->showing();
    QDialog::showEvent(event);
}

void Tphb1::run()
{
    // The single month is read from fromValue; this dialog places no to-month field.
    auto rows = TrialBalance::build(Tdm1::current().ADOConnection1(), ledgerBooks(),
                                    m_period->yearValue(), m_period->fromValue(), m_level->value());
    if (!rows) {
        ShowInfo(rows.message());
        return;
    }
    auto *window = static_cast<Tphb *>(
        showLedgerWindow(QStringLiteral("phb"), [this] { return new Tphb(parentWidget()); }));
    // The year and period texts for the two header labels come from the period fields; the dialog
    // is accepted only afterwards.
    window->setBalance(rows.value(), m_period->yearText(), m_period->periodText());
    accept();
}
