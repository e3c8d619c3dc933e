/*
 * Builds the window for voucher query conditions and turns what was typed into
 * VoucherQuery::Conditions. The constructor fills the fields from the conditions last confirmed in
 * this run, or else from the current month. confirm checks the typed values, stores them as the
 * last conditions and passes them to the run function, closing only when that function reports
 * success. The account fields open the chart of accounts with F4 or their buttons and take the
 * picked code.
 */
#include "ui/voucher/tpzcx1.h"

#include "core/context/appcontext.h"
#include "ui/app/syspublicui.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/widgets/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The conditions last confirmed in this run of the program.
std::optional<VoucherQuery::Conditions> &lastConditions()
{
    // This stays empty until the first confirm, and forgetConditions empties it again.
    static std::optional<VoucherQuery::Conditions> conditions;
    return conditions;
}

QDateEdit *dateBox(QWidget *parent, const char *name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

QLineEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A voucher number, 0..9999; 0 (no bound) shows blank.
QSpinBox *numberBox(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 9999);
    // At the minimum of 0, the box shows this blank instead of the number.
    box->setSpecialValueText(QStringLiteral(" "));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// 全部 / 是 / 否, with ids 0, 1, 2.
QButtonGroup *choiceGroup(QWidget *parent, QHBoxLayout *row)
{
    auto *group = new QButtonGroup(parent);
    int id = 0;
    for (const QString &text :
         {QStringLiteral("全部"), QStringLiteral("是"), QStringLiteral("否")}) {
        auto *button = new QRadioButton(text, parent);
        group->addButton(button, id++);
        row->addWidget(button);
    }
    row->addStretch();
    // Each group starts with 全部, id 0, checked.
    group->button(0)->setChecked(true);
    return group;
}

VoucherQuery::Flag flagOf(int choice)
{
    using VoucherQuery::Flag;
    // Any id other than 1 or 2, including -1 when no button is checked, gives Any.
    return choice == 1 ? Flag::Yes : choice == 2 ? Flag::No : Flag::Any;
}

int choiceOf(VoucherQuery::Flag flag)
{
    using VoucherQuery::Flag;
    return flag == Flag::Yes ? 1 : flag == Flag::No ? 2 : 0;
}

QString amountText(Money amount)
{
    // A zero amount is shown as an empty field.
    return amount.isZero() ? QString() : amount.toPlain();
}

} // namespace

Tpzcx1::Tpzcx1(Run run, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_run(std::move(run))
{
    setObjectName(QStringLiteral("pzcx1"));
    setWindowTitle(QStringLiteral("选择凭证查询条件"));
    createFields();
    layOut();
    // fill runs after layOut because layOut creates the choice groups that fill sets.
    fill(lastConditions().value_or(
        VoucherQuery::Conditions::ofMonth(AppContext.CurYear, AppContext.CurMonth)));
}

Tpzcx1 *Tpzcx1::showOnce(QWidget *parent, Run run)
{
    // An open window is only raised and returned; the run function passed in this call is not
    // used.
    if (auto *open = static_cast<Tpzcx1 *>(FindForm(QStringLiteral("pzcx1")))) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *window = new Tpzcx1(std::move(run), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The window is centred after show, once its frame geometry is known; with no screen at all,
    // its position is left unchanged.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->activateWindow();
    return window;
}

void Tpzcx1::forgetConditions()
{
    lastConditions().reset();
}

void Tpzcx1::createFields()
{
    m_from = dateBox(this, "DateEdit1");
    m_to = dateBox(this, "DateEdit2");
    // From <= to: a date moved past the other one carries it along.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &from) {
        if (from > m_to->date())
            m_to->setDate(from);
    });
    // The two handlers cannot loop: after one sets the other date, the two dates are equal, so the
    // other handler's condition is false.
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &to) {
        if (to < m_from->date())
            m_from->setDate(to);
    });
    m_accountFrom = textBox(this, "Edit1");
    m_accountTo = textBox(this, "Edit2");
    m_summary = textBox(this, "Edit3");
    m_summary->setMaxLength(VoucherLine::SummaryMaxLength);
    m_amountFrom = textBox(this, "Edit4");
    m_amountTo = textBox(this, "Edit5");
    m_numberFrom = numberBox(this, "SpinEdit1");
    m_numberTo = numberBox(this, "SpinEdit2");
    for (QLineEdit *field : {m_accountFrom, m_accountTo}) {
        field->setToolTip(QStringLiteral("F4：科目字典"));
        auto *pick = new QAction(field);
        pick->setShortcut(Qt::Key_F4);
        // WidgetShortcut limits F4 to the field that has focus, so each field picks an account
        // into itself.
        pick->setShortcutContext(Qt::WidgetShortcut);
        connect(pick, &QAction::triggered, this, [this, field] { pickAccount(field); });
        field->addAction(pick);
    }
}

void Tpzcx1::layOut()
{
    const auto pair = [this](QWidget *from, QWidget *to, QWidget *fromExtra = nullptr,
                             QWidget *toExtra = nullptr) {
        auto *row = new QHBoxLayout;
        row->addWidget(from, 1);
        if (fromExtra)
            row->addWidget(fromExtra);
        row->addWidget(new QLabel(QStringLiteral("至"), this));
        row->addWidget(to, 1);
        if (toExtra)
            row->addWidget(toExtra);
        return row;
    };
    const auto picker = [this](QLineEdit *field) {
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus); // F4 in the field opens the chart from the keyboard
        connect(button, &QToolButton::clicked, this, [this, field] { pickAccount(field); });
        return button;
    };
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("日    期："), pair(m_from, m_to));
    form->addRow(QStringLiteral("科    目："),
                 pair(m_accountFrom, m_accountTo, picker(m_accountFrom), picker(m_accountTo)));
    form->addRow(QStringLiteral("摘    要："), m_summary);
    form->addRow(QStringLiteral("金    额："), pair(m_amountFrom, m_amountTo));
    auto *reviewed = new QHBoxLayout;
    m_reviewed = choiceGroup(this, reviewed);
    form->addRow(QStringLiteral("复    核："), reviewed);
    auto *posted = new QHBoxLayout;
    m_posted = choiceGroup(this, posted);
    form->addRow(QStringLiteral("登    帐："), posted);
    form->addRow(QStringLiteral("凭证编号："), pair(m_numberFrom, m_numberTo));

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tpzcx1::confirm);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(440);
}

void Tpzcx1::fill(const VoucherQuery::Conditions &c)
{
    // The to-date first: it may carry the old from-date back, and the new from-date, not after
    // it, then carries nothing.
    m_to->setDate(c.to);
    m_from->setDate(c.from);
    m_accountFrom->setText(c.accountFrom);
    m_accountTo->setText(c.accountTo);
    m_summary->setText(c.summary);
    m_amountFrom->setText(amountText(c.amountFrom));
    m_amountTo->setText(amountText(c.amountTo));
    setReviewedChoice(choiceOf(c.reviewed));
    setPostedChoice(choiceOf(c.posted));
    // A stored 0 shows as a blank box.
    m_numberFrom->setValue(c.numberFrom);
    m_numberTo->setValue(c.numberTo);
}

int Tpzcx1::reviewedChoice() const
{
    // checkedId is -1 when no button is checked, and flagOf reads that as Any.
    return m_reviewed->checkedId();
}

int Tpzcx1::postedChoice() const
{
    return m_posted->checkedId();
}

void Tpzcx1::setReviewedChoice(int choice)
{
    // choice must be 0, 1 or 2, because button() gives null for any other id.
    m_reviewed->button(choice)->setChecked(true);
}

void Tpzcx1::setPostedChoice(int choice)
{
    m_posted->button(choice)->setChecked(true);
}

// On a refusal, field is set to the widget that should take the focus; on success it is left
// untouched.
Result<VoucherQuery::Conditions> Tpzcx1::typed(QWidget **field) const
{
    VoucherQuery::Conditions c;
    c.from = m_from->date();
    c.to = m_to->date();
    // The account bounds are trimmed, but the summary is taken as typed.
    c.accountFrom = m_accountFrom->text().trimmed();
    c.accountTo = m_accountTo->text().trimmed();
    c.summary = m_summary->text();
    // The two amount fields are parsed in order; the first one that fails is reported and gets the
    // focus, and no later check runs.
    for (auto [box, target] : {std::pair{m_amountFrom, &c.amountFrom}, {m_amountTo, &c.amountTo}}) {
        const Result<Money> amount = VoucherQuery::parseAmount(box->text());
        if (!amount) {
            *field = box;
            return Refusal{amount.message()};
        }
        *target = amount.value();
    }
    c.reviewed = flagOf(reviewedChoice());
    c.posted = flagOf(postedChoice());
    c.numberFrom = m_numberFrom->value();
    c.numberTo = m_numberTo->value();
    // Checks across fields run only after every field has parsed, and a refusal here puts the
    // focus on the from-date.
    if (Status checked = VoucherQuery::check(c); !checked) {
        *field = m_from;
        return Refusal{checked.message()};
    }
    return c;
}

void Tpzcx1::confirm()
{
    // typed sets this whenever it refuses, so the focus call below always has a field.
    QWidget *field = nullptr;
    const Result<VoucherQuery::Conditions> conditions = typed(&field);
    if (!conditions) {
        ShowInfo(conditions.message());
        field->setFocus();
        return;
    }
    // The conditions are stored before the query runs, so the next window starts from them even if
    // the run refuses them.
    lastConditions() = conditions.value();
    // Only a successful run closes the window; after a refusal, which the run has already shown,
    // the conditions stay for correction.
    if (m_run(conditions.value()))
        close();
}

void Tpzcx1::pickAccount(QLineEdit *field)
{
    // PickedCode is cleared first, so the field gets an empty text unless the chart sets a code.
    AppContext.PickedCode.clear();
    Tzw_kmzd::Execute(Tzw_kmzd::PickAny, this);
    field->setText(AppContext.PickedCode);
    field->setFocus();
}
