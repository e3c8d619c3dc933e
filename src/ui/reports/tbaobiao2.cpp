/*
 * Builds the dialog for a report's code and name and checks it on 确定. The report list checks the
 * code against the current database connection and home folder, together with the code shown at
 * opening. A refusal keeps the dialog open. Success sets AppContext.DialogResult and accepts, and
 * the caller then reads code() and name().
 */
#include "ui/reports/tbaobiao2.h"

#include "core/context/appcontext.h"
#include "core/context/homefolder.h"
#include "core/context/tdm1.h"
#include "core/reports/reportlist.h"
#include "ui/widgets/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tbaobiao2::Tbaobiao2(const QString &code, const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_shownCode(AppContext.FormMode == 2 ? code : QString())
{
    setObjectName(QStringLiteral("baobiao2"));
    setWindowTitle(QStringLiteral("报表名称"));
    m_code = new QLineEdit(code, this);
    m_code->setObjectName(QStringLiteral("DBEdit1"));
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("DBEdit2"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("报表编码："), m_code);
    form->addRow(QStringLiteral("报表名称："), m_name);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &Tbaobiao2::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

QString Tbaobiao2::code() const
{
    // The code comes back without surrounding blanks, while the name is returned exactly as typed.
    return m_code->text().trimmed();
}

QString Tbaobiao2::name() const
{
    return m_name->text();
}

void Tbaobiao2::confirm()
{
    const Status checked = ReportList::checkName(
        Tdm1::current().ADOConnection1(), HomeFolder::current(), m_code->text(), m_shownCode);
    if (!checked) {
        const QString &message = checked.message();
        // The empty-code and duplicate refusals appear as messages under the report list's
        // caption; any other refusal is shown as plain information.
        if (message == ReportList::Messages::CodeEmpty
            || message == ReportList::Messages::Duplicate)
            ShowMessage(ReportList::Messages::Caption, message);
        else
            ShowInfo(message);
        m_code->setFocus();
        return;
    }
    AppContext.DialogResult = QStringLiteral("1");
    accept();
}
