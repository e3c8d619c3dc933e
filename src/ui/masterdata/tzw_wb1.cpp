/*
 * Edits one currency's name and rate. It adds a new row, or, when AppContext.FormMode is 2 at
 * construction, it edits the currency passed in by name. 确认 sends the typed values to
 * Currencies::add or update. A refusal keeps the dialog open with the name focused; success
 * records the trimmed name for the list and closes.
 */
#include "ui/masterdata/tzw_wb1.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/masterdata/currencies.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/dictionarylist.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

Tzw_wb1::Tzw_wb1(const QSqlDatabase &db, const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_mode(AppContext.FormMode)
{
    setObjectName(QStringLiteral("zw_wb1"));
    setWindowTitle(QStringLiteral("外币编辑"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setMaxLength(Currencies::NameMaxLength);
    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("DBEdit2"));
    auto *validator = new QDoubleValidator(0, 1e9, 6, m_rate);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_rate->setValidator(validator);
    m_rate->setAlignment(Qt::AlignRight);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("币种:"), m_name);
    form->addRow(QStringLiteral("汇率："), m_rate);

    const DictionaryFlow::EditorButtons buttons = DictionaryFlow::placeEditor(this, form);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &Tzw_wb1::confirm);
    // The size is fixed at the layout's height and at least 280 pixels wide.
    setFixedSize(qMax(sizeHint().width(), 280), sizeHint().height());

    if (m_mode == 2) {
        m_oldName = name;
        m_name->setText(name);
        try {
            // The rate is found by scanning the whole list for the name; with no match the rate
            // box stays empty. It is printed in 'g' format with 15 significant digits.
            for (const Currencies::Currency &currency : Currencies::list(m_db)) {
                if (currency.name == name)
                    m_rate->setText(QString::number(currency.hl, 'g', 15));
            }
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    }
    m_name->setFocus();
}

void Tzw_wb1::confirm()
{
    // An empty box is sent as 0. Otherwise the text is parsed in the same locale as the validator,
    // so "6.5" gives 6.5.
    const double rate =
        m_rate->text().trimmed().isEmpty() ? 0 : QLocale::c().toDouble(m_rate->text());
    try {
        // In edit mode the old name identifies the row, so a rename goes through update with both
        // names rather than through add.
        const Status saved = m_mode == 2 ? Currencies::update(m_db, m_oldName, m_name->text(), rate)
                                         : Currencies::add(m_db, m_name->text(), rate);
        if (!saved) {
            ShowMessage(QStringLiteral("提示"), saved.message());
            m_name->setFocus();
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    // The name is trimmed, so the name handed to the list can differ from the typed text by
    // surrounding spaces.
    m_saved = m_name->text().trimmed();
    accept();
}
