/*
 * Condition dialog for the general ledger: run copies year, months, trimmed code range, level and
 * the hide switch into a GeneralLedger request, builds it on the current connection, and on
 * success fills the zflz window and closes. A failed build shows its message and leaves the dialog
 * open with its entries intact. showEvent lets the period fields refresh on every showing.
 */
#include "ui/ledger/tzflz1.h"

#include "core/context/tdm1.h"
#include "core/ledger/generalledger.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tzflz.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

Tzflz1::Tzflz1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("总帐条件"));
    m_period = new PeriodFields(this, true);
    m_range = new CodeRangeFields(this);
    m_level = new QSpinBox(this);
    m_level->setObjectName(QStringLiteral("seLevel"));
    // Levels 1 through 6; the spin box clamps anything outside.
    m_level->setRange(1, 6);
    m_hide = new QCheckBox(QStringLiteral("无发生不显示"), this);
    m_hide->setObjectName(QStringLiteral("cbHide"));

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
    grid->addWidget(new QLabel(QStringLiteral("级   次：")), 3, 0);
    grid->addWidget(m_level, 3, 1, Qt::AlignLeft);
    grid->addWidget(m_hide, 4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
}

void Tzflz1::showEvent(QShowEvent *event)
{
    m_period->showing();
    QDialog::showEvent(event);
}

void Tzflz1::run()
{
    GeneralLedger::Request request;
    request.year = m_period->yearValue();
    request.fromMonth = m_period->fromValue();
    request.toMonth = m_period->toValue();
    request.first = m_range->first()->text().trimmed();
    request.last = m_range->last()->text().trimmed();
    request.level = m_level->value();
    request.hideWithoutActivity = m_hide->isChecked();
    // rows tests false when the build fails and then carries the message shown below; otherwise
    // value() is the row set.
    auto rows = GeneralLedger::build(Tdm1::current().ADOConnection1(), ledgerBooks(), request);
    if (!rows) {
        ShowInfo(rows.message());
        return;
    }
    // The cast holds because the factory passed for key zflz creates a Tzflz.
    auto *window = static_cast<Tzflz *>(
        showLedgerWindow(QStringLiteral("zflz"), [this] { return new Tzflz(parentWidget()); }));
    window->setLedger(rows.value(), m_period->yearText(), m_period->periodText());
    accept();
}
