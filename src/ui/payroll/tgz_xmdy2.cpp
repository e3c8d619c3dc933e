/*
 * Edits a wage formula as text, starting from AppContext.PickedCode. The names of the items in use
 * and the operator buttons insert text at the cursor. 公式检查 checks the text against those names and
 * reports the result. 确定 checks again, then writes the trimmed text back to PickedCode and sets
 * DialogValue to 1. Any cancel sets DialogValue to 0.
 */
#include "ui/payroll/tgz_xmdy2.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/payroll/payrollformula.h"
#include "core/payroll/payrollitems.h"
#include "ui/widgets/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These are the names of the items marked in use. They are read afresh on each call, so every
// check follows the current table.
QStringList namesInUse()
{
    QStringList names;
    for (const PayrollItems::Item &item : PayrollItems::inUse(Tdm1::current().ADOConnection1()))
        names << item.xmmc;
    return names;
}

} // namespace

Tgz_xmdy2::Tgz_xmdy2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("gz_xmdy2"));
    setWindowTitle(QStringLiteral("公式编辑"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("公式编辑框"));
    m_text->setPlainText(AppContext.PickedCode);
    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("可用项目"));
    m_items->addItems(namesInUse());
    // Double-clicking a name inserts it at the cursor.
    connect(m_items, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insert(item->text()); });

    auto *operators = new QHBoxLayout;
    // The parentheses are shown full-width and inserted as ASCII.
    for (const auto &[caption, text] :
         {std::pair{"+", "+"}, std::pair{"-", "-"}, std::pair{"*", "*"}, std::pair{"/", "/"},
          std::pair{"（", "("}, std::pair{"）", ")"}}) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setAutoDefault(false);
        button->setFixedWidth(36);
        const QString inserted = QString::fromLatin1(text);
        // Each button captures its own text to insert.
        connect(button, &QPushButton::clicked, this, [this, inserted] { insert(inserted); });
        operators->addWidget(button);
    }
    operators->addStretch();

    auto *check = new QPushButton(QStringLiteral("公式检查"), this);
    auto *clear = new QPushButton(QStringLiteral("清空公式"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *button : {check, clear, ok, cancel})
        button->setAutoDefault(false);
    connect(check, &QPushButton::clicked, this, &Tgz_xmdy2::checkFormula);
    // 清空公式 empties the text directly, without a check.
    connect(clear, &QPushButton::clicked, m_text, &QPlainTextEdit::clear);
    connect(ok, &QPushButton::clicked, this, &Tgz_xmdy2::accept);
    connect(cancel, &QPushButton::clicked, this, &Tgz_xmdy2::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("公式："), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("可用项目："), this), 0, 1);
    grid->addWidget(m_text, 1, 0);
    grid->addWidget(m_items, 1, 1, 2, 1);
    grid->addLayout(operators, 2, 0);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    resize(560, 320);
    m_text->setFocus();
}

void Tgz_xmdy2::insert(const QString &text)
{
    m_text->insertPlainText(text);
    // Focus goes back to the text so typing continues after the insertion.
    m_text->setFocus();
}

bool Tgz_xmdy2::checkFormula()
{
    const Status checked = PayrollFormula::check(m_text->toPlainText(), namesInUse());
    // A passed check shows the correct notice. A failed check that has no message shows nothing.
    if (checked)
        ShowInfo(PayrollFormula::Messages::Correct);
    else if (!checked.message().isEmpty())
        ShowInfo(checked.message());
    return checked.ok();
}

void Tgz_xmdy2::accept()
{
    const QString text = m_text->toPlainText().trimmed();
    // An empty formula is accepted without a check, which clears the formula in the item editor.
    if (!text.isEmpty()) {
        const Status checked = PayrollFormula::check(text, namesInUse());
        if (!checked) {
            ShowInfo(checked.message());
            return;
        }
    }
    // Surrounding spaces are dropped from the text that goes back.
    AppContext.PickedCode = text;
    AppContext.DialogValue = 1;
    QDialog::accept();
}

void Tgz_xmdy2::reject()
{
    // QDialog also sends Escape and the window's close button here. Every way out other than 确定
    // therefore reports 0.
    AppContext.DialogValue = 0;
    QDialog::reject();
}
