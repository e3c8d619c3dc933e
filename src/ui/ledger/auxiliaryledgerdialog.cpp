/*
 * Collects the year, month range and 包括未记帐 choice for one auxiliary ledger member and turns them
 * into a filled ledger window. On 确定, run checks the period against the ledger books. It then
 * builds the summary or detail ledger from the current connection and converts its rows into a row
 * set keyed by the member's dimension. Finally it hands that run to the member's open-once window
 * before accepting. The dialog is created as a window that stays on top.
 */
#include "ui/ledger/auxiliaryledgerdialog.h"

#include "core/context/tdm1.h"
#include "ui/ledger/auxiliaryledgerwindow.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using AuxiliaryLedger::Kind;

AuxiliaryLedgerDialog::AuxiliaryLedgerDialog(AuxiliaryLedger::Member member, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_member(member)
{
    setWindowTitle(QStringLiteral("条件选择"));
    m_period = new PeriodFields(this, true);
    m_unposted = new QCheckBox(QStringLiteral("包括未记帐"), this);
    m_unposted->setObjectName(QStringLiteral("cbUnposted"));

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
    layout->addLayout(grid);
    // The confirming button calls run, which accepts the dialog only after a window has been
    // filled.
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
}

void AuxiliaryLedgerDialog::showEvent(QShowEvent *event)
{
    // The period fields are told of every showing before the base class handles the event.
    m_period->showing();
    QDialog::showEvent(event);
}

void AuxiliaryLedgerDialog::run()
{
    const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(m_member);
    const AuxiliaryLedger::Request request{info.dimension, m_period->yearValue(),
                                           m_period->fromValue(), m_period->toValue(),
                                           m_unposted->isChecked()};
    // A failing period check shows its message and returns, leaving the dialog open with nothing
    // built.
    if (const Status period = AuxiliaryLedger::checkPeriod(ledgerBooks(), m_member, request.year,
                                                           request.fromMonth, request.toMonth);
        !period) {
        ShowInfo(period.message());
        return;
    }
    const QSqlDatabase db = Tdm1::current().ADOConnection1();
    AuxiliaryLedgerWindow::Run run;
    run.yearText = m_period->yearText();
    run.periodText = m_period->periodText();
    if (info.kind == Kind::Summary) {
        const auto ledger = AuxiliaryLedger::buildSummary(db, request);
        run.rows = AuxiliaryLedger::toRowSet(ledger.rows, info.dimension);
        // Account-keyed members fill the window's selector with accounts; the others use
        // departments or projects.
        run.entries = info.byAccount ? ledger.accounts : ledger.units;
    } else {
        const auto ledger = AuxiliaryLedger::buildDetail(db, request);
        run.rows = AuxiliaryLedger::toRowSet(ledger.rows, info.dimension);
        run.entries = info.byAccount ? ledger.accounts : ledger.units;
    }
    // The member is copied so the factory lambda holds it by value.
    const AuxiliaryLedger::Member member = m_member;
    // showLedgerWindow gets the member's open-once name and a factory. The factory parents a new
    // window to this dialog's parent, not to the dialog.
    auto *window = static_cast<AuxiliaryLedgerWindow *>(
        showLedgerWindow(AuxiliaryLedgerWindow::windowName(member), [this, member] {
            return new AuxiliaryLedgerWindow(member, parentWidget());
        }));
    window->setLedger(std::move(run));
    // Accepted only after the window holds the new run.
    accept();
}
