/*
 * Edits the rate and foreign amount of one voucher line that it holds by reference, and writes the
 * home amount back into that same line. `apply` reads both boxes, recomputes the home amount,
 * stores it on one side of the line and refreshes the label. It runs when either box finishes
 * editing, when Return is pressed in the rate box, and from `done` on every way of closing. The
 * caller sees the result in the `VoucherLine` it passed in once `exec` returns.
 */
#include "ui/voucher/twb2.h"

#include "core/masterdata/currencies.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cmath>

Twb2::Twb2(VoucherLine &line, QWidget *parent, const QString &currency)
    : QDialog(parent)
    , m_line(line)
{
    setObjectName(QStringLiteral("wb2"));
    setWindowTitle(QStringLiteral("输入外币金额"));

    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("hlEdit"));
    // Up to 9 integer digits and 6 decimals, with no sign, so a rate cannot be typed negative; an
    // empty box also passes and reads as 0.
    m_rate->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\d{0,9}(\\.\\d{0,6})?$")), m_rate));
    m_rate->setText(line.hl == 0 ? QStringLiteral("0") : Currencies::formatRate(line.hl));
    m_foreign = new QLineEdit(this);
    m_foreign->setObjectName(QStringLiteral("wbjfEdit"));
    // Up to 13 integer digits and 2 decimals, with an optional leading minus; an empty box reads
    // as a zero amount in `apply`.
    m_foreign->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?\\d{0,13}(\\.\\d{0,2})?$")), m_foreign));
    m_foreign->setText(line.wbjf.isZero() ? QString() : line.wbjf.toPlain());
    m_home = new QLabel(this);
    m_home->setObjectName(QStringLiteral("bwbLabel"));
    m_home->setMinimumWidth(140);
    m_currency = new QLabel(currency, this);
    m_currency->setObjectName(QStringLiteral("wbmcLabel"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("币    种："), this), 0, 0);
    grid->addWidget(m_currency, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("汇    率："), this), 1, 0);
    grid->addWidget(m_rate, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("外币金额："), this), 2, 0);
    grid->addWidget(m_foreign, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("  本位币："), this), 3, 0);
    grid->addWidget(m_home, 3, 1);
    grid->addWidget(m_ok, 4, 1, Qt::AlignRight);

    // `editingFinished` fires on focus loss as well as Return, so leaving a box by mouse or Tab
    // also recomputes the home amount.
    connect(m_rate, &QLineEdit::editingFinished, this, &Twb2::apply);
    connect(m_foreign, &QLineEdit::editingFinished, this, &Twb2::apply);
    // The filter takes Return and Enter before the line edits and the dialog's default button see
    // them.
    m_rate->installEventFilter(this);
    m_foreign->installEventFilter(this);
    // The label starts from the line's stored rate and foreign amount, not from its debit or
    // credit, so it shows what `apply` would write.
    m_home->setText(VoucherLine::homeAmountOf(line.hl, line.wbjf).toPlain());
    setFixedSize(sizeHint());
    m_rate->setFocus();
}

void Twb2::apply()
{
    m_line.hl = m_rate->text().toDouble();
    m_line.wbjf = Money::parse(m_foreign->text()).value_or(Money());
    const Money home = VoucherLine::homeAmountOf(m_line.hl, m_line.wbjf);
    // The side is chosen by the credit alone. With credit 100, rate 6.5 and foreign 10, the credit
    // becomes 65.00 and the debit is untouched. Once a home amount of 0 lands in the credit, the
    // next `apply` writes to the debit.
    if (!m_line.dfje.isZero())
        m_line.dfje = home;
    else
        m_line.jfje = home;
    m_home->setText(home.toPlain());
}

void Twb2::done(int result)
{
    // `accept` and `reject` both end here, so Escape and the close button also leave the typed
    // values in the line.
    apply();
    QDialog::done(result);
}

bool Twb2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_rate) {
                apply();
                m_foreign->setFocus();
            } else {
                // From the foreign box, Return accepts; `done` then applies once more.
                accept();
            }
            // The key is consumed, so the line edit never sees this Return and its
            // `editingFinished` does not fire for it; `apply` is called explicitly instead.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
