/*
 * The worksheet's conditions dialog holds a year, two month boxes kept in order (from not after
 * to) and a switch for split vouchers. confirm passes the chosen conditions to the Run callback.
 * Only when the callback accepts them are they stored in a function-local static shared by every
 * instance, and the dialog closes. The constructor shows the stored conditions, or the current
 * year and month when none are stored. forgetConditions clears the store for the next dialog.
 */
#include "ui/cashflow/txjllgzdg1.h"

#include "core/context/appcontext.h"
#include "ui/app/syspublicui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

namespace {

std::optional<CashFlowWorksheet::Conditions> &lastConditions()
{
    // This lives for the whole process. It is empty until the first successful confirm and again
    // after forgetConditions.
    static std::optional<CashFlowWorksheet::Conditions> conditions;
    return conditions;
}

QComboBox *monthBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Each item carries its month number as data, at index month minus 1. The constructor sets the
    // index from it, and conditions() reads the data.
    for (int month = 1; month <= 12; ++month)
        box->addItem(QString::number(month), month);
    return box;
}

} // namespace

Txjllgzdg1::Txjllgzdg1(Run run, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_run(std::move(run))
{
    setObjectName(QStringLiteral("xjllgzdg1"));
    setWindowTitle(QStringLiteral("查询条件"));

    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    m_year->setRange(1900, 2050);
    m_from = monthBox(this, "ComboBox1");
    m_to = monthBox(this, "ComboBox2");
    m_includeSplit = new QCheckBox(QStringLiteral("包括已拆分凭证"), this);
    m_includeSplit->setObjectName(QStringLiteral("CheckBox1"));
    // From <= to: a month moved past the other one pulls it along.
    connect(m_from, &QComboBox::currentIndexChanged, this, [this](int from) {
        if (m_to->currentIndex() < from)
            m_to->setCurrentIndex(from);
    });
    connect(m_to, &QComboBox::currentIndexChanged, this, [this](int to) {
        if (m_from->currentIndex() > to)
            m_from->setCurrentIndex(to);
    });

    auto *months = new QHBoxLayout;
    months->addWidget(m_from);
    months->addWidget(new QLabel(QStringLiteral("至"), this));
    months->addWidget(m_to);
    months->addStretch();
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(m_year);
    yearRow->addStretch();
    auto *group = new QGroupBox(QStringLiteral("查询范围"), this);
    auto *form = new QGridLayout(group);
    form->setVerticalSpacing(12);
    form->addWidget(new QLabel(QStringLiteral("会计年度："), group), 0, 0, Qt::AlignRight);
    form->addLayout(yearRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("期    间："), group), 1, 0, Qt::AlignRight);
    form->addLayout(months, 1, 1);
    form->addWidget(m_includeSplit, 2, 1);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &Txjllgzdg1::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    // Without stored conditions, both months are the current month and split vouchers are left
    // out.
    const CashFlowWorksheet::Conditions shown =
        lastConditions().value_or(CashFlowWorksheet::Conditions{
            AppContext.CurYear, AppContext.CurMonth, AppContext.CurMonth, false});
    // A year outside 1900 to 2050 is clamped by the spin box's range.
    m_year->setValue(shown.year);
    // From is set before to, and any pull it makes on to is then overwritten. Stored conditions
    // were confirmed in order, so the result is the stored range.
    m_from->setCurrentIndex(shown.fromMonth - 1);
    m_to->setCurrentIndex(shown.toMonth - 1);
    m_includeSplit->setChecked(shown.includeSplit);
}

Txjllgzdg1 *Txjllgzdg1::showOnce(QWidget *parent, Run run)
{
    if (auto *open = static_cast<Txjllgzdg1 *>(FindForm(QStringLiteral("xjllgzdg1")))) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *window = new Txjllgzdg1(std::move(run), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The window is centred after show, so the frame geometry includes the window frame.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->activateWindow();
    return window;
}

void Txjllgzdg1::forgetConditions()
{
    lastConditions().reset();
}

CashFlowWorksheet::Conditions Txjllgzdg1::conditions() const
{
    // The month data, not the index, is read, so the conditions hold month numbers from 1 to 12.
    return {m_year->value(), m_from->currentData().toInt(), m_to->currentData().toInt(),
            m_includeSplit->isChecked()};
}

void Txjllgzdg1::confirm()
{
    const CashFlowWorksheet::Conditions chosen = conditions();
    // Without a callback, the conditions are only stored.
    if (m_run && !m_run(chosen))
        return;
    lastConditions() = chosen;
    // A modal exec gets Accepted back. The non-modal window from showOnce closes, and
    // WA_DeleteOnClose then frees it.
    if (isModal())
        accept();
    else
        close();
}
