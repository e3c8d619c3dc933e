/*
 * Builds the reduction editor from one loaded reduction. On 确定 it reads the fields back into a
 * fresh reduction, then does one of three things: closes an unchanged edit, shows a refusal, or
 * saves the reduction. The card box lists the cards of the current set and keeps each card's code
 * as item data, so picking a name rewrites the read-only code box. confirm takes the code from
 * that box, not from the combo. m_loaded and m_oldCode are kept from construction so confirm can
 * tell an untouched edit from a change, and can tell check and save which card the reduction
 * belonged to.
 */
#include "ui/assets/tgdzc_jc1.h"

#include "core/assets/assetcards.h"
#include "core/assets/assetdictionaries.h"
#include "ui/assets/assetgrid.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

Tgdzc_jc1::Tgdzc_jc1(const AssetReductions::Reduction &reduction, const QString &oldCode,
                     QWidget *parent)
    : QDialog(parent)
    , m_loaded(reduction)
    , m_oldCode(oldCode)
{
    setObjectName(QStringLiteral("gdzc_jc1"));
    setWindowTitle(QStringLiteral("固定资产减少编辑"));
    m_code = new QLineEdit(reduction.gzbh, this);
    m_code->setReadOnly(true);
    m_card = new QComboBox(this);
    for (const AssetCard &c : AssetCards::all(AssetGrid::set()))
        m_card->addItem(c.gzbh + QLatin1Char(' ') + c.gzmc, c.gzbh);
    // findData gives -1 when the loaded code matches no listed card, for example an empty code on
    // a new reduction. The box is then left unselected while the code box still shows the loaded
    // code.
    m_card->setCurrentIndex(m_card->findData(reduction.gzbh));
    // Connected only after the initial selection, so setting the loaded card does not fire it;
    // from then on each change of card copies that card's code into m_code.
    connect(m_card, &QComboBox::currentIndexChanged, this,
            [this] { m_code->setText(m_card->currentData().toString()); });
    m_method = new QComboBox(this);
    // Only methods of the decrease kind are offered, each carrying its method code, which is what
    // zjbm is matched against.
    for (const AssetDictionaries::Entry &e : AssetDictionaries::list(
             AssetGrid::set(), AssetDictionaries::Kind::Methods, AssetDictionaries::Decrease))
        m_method->addItem(e.name, e.code);
    m_method->setCurrentIndex(m_method->findData(reduction.zjbm));
    m_income = new QLineEdit(reduction.qlsr.toPlain(), this);
    m_cost = new QLineEdit(reduction.qlfy.toPlain(), this);
    // A reduction without a valid date opens on today's date.
    m_date = new QDateEdit(reduction.rq.isValid() ? reduction.rq : QDate::currentDate(), this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_remarks = new QLineEdit(reduction.bz, this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("固资编号："), m_code);
    form->addRow(QStringLiteral("固资名称："), m_card);
    form->addRow(QStringLiteral("减少方式："), m_method);
    form->addRow(QStringLiteral("清理收入："), m_income);
    form->addRow(QStringLiteral("清理费用："), m_cost);
    form->addRow(QStringLiteral("减少日期："), m_date);
    form->addRow(QStringLiteral("备注："), m_remarks);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // 确定 goes through confirm rather than straight to accept, so the dialog closes only once
    // confirm accepts.
    layout->addLayout(okCancelButtons(this, [this] { confirm(); }));
    m_card->setFocus();
}

void Tgdzc_jc1::confirm()
{
    AssetReductions::Reduction r;
    r.gzbh = m_code->text();
    r.rq = m_date->date();
    // With no method selected the code is a null string instead of data from a nonexistent item.
    r.zjbm = m_method->currentIndex() < 0 ? QString() : m_method->currentData().toString();
    // An empty or blank field is parsed as "0"; text that does not parse falls back to a
    // default-constructed Money, so it is not refused here.
    r.qlsr =
        Money::parse(m_income->text().trimmed().isEmpty() ? QStringLiteral("0") : m_income->text())
            .value_or(Money());
    r.qlfy = Money::parse(m_cost->text().trimmed().isEmpty() ? QStringLiteral("0") : m_cost->text())
                 .value_or(Money());
    r.bz = m_remarks->text();
    // Only an edit (non-null oldCode) whose fields equal the loaded reduction closes without
    // checking or writing; a new reduction is always checked.
    if (!m_oldCode.isNull() && r == m_loaded) {
        accept();
        return;
    }
    // A refusal moves the focus to the date edit when it concerns the date, and to the card box
    // for anything else.
    if (const std::optional<AssetReductions::Refused> refused =
            AssetReductions::check(AssetGrid::set(), r, m_oldCode)) {
        ShowInfo(refused->message);
        (refused->field == AssetReductions::Field::Date ? static_cast<QWidget *>(m_date)
                                                        : static_cast<QWidget *>(m_card))
            ->setFocus();
        return;
    }
    // A failed save shows its message and keeps the dialog open for another try.
    if (const Status saved = AssetReductions::save(AssetGrid::set(), r, m_oldCode); !saved) {
        ShowInfo(saved.message());
        return;
    }
    accept();
}
