/*
 * Collects the conditions of an account summary, a date range, optional voucher-number bounds and
 * three-way filters on reviewed and posted status, then builds the rows with AccountSummary::build
 * and hands them to a Tkmhz window. The date edits start at AppContext's current month only when
 * the dialog is constructed, and each date edit drags the other along so the range stays ordered.
 * The radio-button ids 0, 1 and 2 are the indices into run's filter table.
 */
#include "ui/ledger/tkmhz1.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/ledger/balances.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tkmhz.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

Tkmhz1::Tkmhz1(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("科目汇总条件"));
    auto date = [this](const char *name, const QDate &value) {
        auto *edit = new QDateEdit(value, this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        return edit;
    };
    // Set only here, so later showings keep whatever dates were chosen last.
    m_from = date("deFrom", Balances::MonthFirstDay(AppContext.CurYear, AppContext.CurMonth));
    m_to = date("deTo", Balances::MonthLastDay(AppContext.CurYear, AppContext.CurMonth));
    // The range never runs backwards: moving one end past the other takes the other along.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate from) {
        if (from > m_to->date())
            m_to->setDate(from);
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate to) {
        if (to < m_from->date())
            m_from->setDate(to);
    });
    auto number = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        // At most four digits; an empty field is allowed and reads as 0 through toInt.
        edit->setValidator(new QIntValidator(0, 9999, edit));
        edit->setMaximumWidth(80);
        return edit;
    };
    m_numberFrom = number("edNumber1");
    m_numberTo = number("edNumber2");

    auto *grid = new QGridLayout;
    auto pair = [](QWidget *a, QWidget *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(new QLabel(QStringLiteral("至")));
        row->addWidget(b);
        row->addStretch();
        return row;
    };
    grid->addWidget(new QLabel(QStringLiteral("日  期：")), 0, 0);
    grid->addLayout(pair(m_from, m_to), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("凭证号：")), 1, 0);
    grid->addLayout(pair(m_numberFrom, m_numberTo), 1, 1);
    auto *reviewedRow = new QHBoxLayout;
    m_reviewed = choices("rbReviewed", reviewedRow);
    grid->addWidget(new QLabel(QStringLiteral("复  核：")), 2, 0);
    grid->addLayout(reviewedRow, 2, 1);
    auto *postedRow = new QHBoxLayout;
    m_posted = choices("rbPosted", postedRow);
    grid->addWidget(new QLabel(QStringLiteral("登  帐：")), 3, 0);
    grid->addLayout(postedRow, 3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancelButtons(this, [this] { run(); }));
}

QButtonGroup *Tkmhz1::choices(const char *name, QHBoxLayout *row)
{
    auto *group = new QButtonGroup(this);
    // The order must match the filters table in run: id 0 is All, 1 Yes, 2 No.
    const char *const texts[] = {"全部", "是", "否"};
    for (int id = 0; id < 3; ++id) {
        auto *button = new QRadioButton(QString::fromUtf8(texts[id]), this);
        button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(id));
        // The first choice starts checked, so each group begins at All.
        button->setChecked(id == 0);
        group->addButton(button, id);
        row->addWidget(button);
    }
    row->addStretch();
    return group;
}

void Tkmhz1::run()
{
    static const AccountSummary::Filter filters[] = {
        AccountSummary::Filter::All, AccountSummary::Filter::Yes, AccountSummary::Filter::No};
    AccountSummary::Conditions conditions;
    conditions.from = m_from->date();
    conditions.to = m_to->date();
    // checkedId gives -1 when no button is checked; max turns that into 0, the All filter.
    conditions.reviewed = filters[std::max(0, m_reviewed->checkedId())];
    conditions.posted = filters[std::max(0, m_posted->checkedId())];
    // Empty text gives 0 here, as does any text toInt can't read.
    conditions.numberFrom = m_numberFrom->text().toInt();
    conditions.numberTo = m_numberTo->text().toInt();
    // The build has no failure path here; whatever rows it returns are shown.
    RowSet rows =
        AccountSummary::build(Tdm1::current().ADOConnection1(), ledgerBooks(), conditions);
    auto *window = static_cast<Tkmhz *>(
        showLedgerWindow(QStringLiteral("kmhz"), [this] { return new Tkmhz(parentWidget()); }));
    // The range text takes the date edits' displayed text, so both dates appear in yyyy-MM-dd
    // form.
    window->setSummary(std::move(rows),
                       QStringLiteral("日期：%1 至 %2").arg(m_from->text(), m_to->text()),
                       m_numberFrom->text(), m_numberTo->text());
    // The dialog closes only after the window has its rows.
    accept();
}
