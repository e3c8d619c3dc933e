/*
 * Account-set information dialog with four read-only lines: the segment lengths, the opening and
 * current periods, and the set code. Below them are three rule check boxes and the payroll switch,
 * which can be toggled only when the operator name is 管理员. The stored values are read once in the
 * constructor and kept in m_stored and m_storedPayroll. The done override compares against them on
 * every close, writes only what differs, and puts two of the rules into AppContext.
 */
#include "ui/login/tztxx.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/login/accountsetsetup.h"
#include "ui/app/frame.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char *const RuleCaptions[3] = {"凭证复核和制单可以是同一个人（管理员设置）",
                                     "可以修改别人制的凭证（管理员设置）",
                                     "可以重复导入D8AZO的凭证（管理员设置）"};

} // namespace

Tztxx::Tztxx(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ztxx"));
    setWindowTitle(QStringLiteral("帐套信息"));
    auto *layout = new QVBoxLayout(this);
    const AccountSetSetup::Info info = AccountSetSetup::read(Tdm1::current().ADOConnection1());
    QStringList levels;
    // The lengths are joined with hyphens, for example 4-3-2-2-2-2.
    for (int length : info.settings.levels)
        levels << QString::number(length);
    const QString texts[4] = {
        QStringLiteral("1.各级科目长度：%1").arg(levels.join(u'-')),
        QStringLiteral("2.开帐会计期间：%1年%2月").arg(info.settings.year).arg(info.settings.month),
        QStringLiteral("3.当前会计期间：%1年%2月").arg(info.currentYear).arg(info.currentMonth),
        QStringLiteral("帐套代码：%1").arg(AppContext.SetCode),
    };
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = new QLabel(texts[i], this);
        layout->addWidget(m_lines[i]);
    }
    // Administrator rights are decided only by the operator's name being exactly 管理员.
    const bool administrator = AppContext.OperatorName == QStringLiteral("管理员");
    const bool stored[3] = {info.settings.sameReviewer, info.settings.editOthers,
                            info.settings.importAgain};
    for (int i = 0; i < 3; ++i) {
        // The loaded values are kept so that done can tell whether a box was changed.
        m_stored[i] = stored[i];
        m_rules[i] = new QCheckBox(QString::fromUtf8(RuleCaptions[i]), this);
        m_rules[i]->setChecked(stored[i]);
        m_rules[i]->setEnabled(administrator);
        layout->addWidget(m_rules[i]);
    }
    m_storedPayroll = AccountSetSetup::payrollEnabled(Tdm1::current().ADOConnection1());
    m_payroll = new QCheckBox(QStringLiteral("启用工资管理"), this);
    m_payroll->setObjectName(QStringLiteral("启用工资管理"));
    m_payroll->setChecked(m_storedPayroll);
    m_payroll->setEnabled(administrator);
    layout->addWidget(m_payroll);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Joins the texts of the four lines, one per line.
QString Tztxx::infoText() const
{
    QStringList lines;
    for (QLabel *line : m_lines)
        lines << line->text();
    return lines.join(u'\n');
}

void Tztxx::done(int result)
{
    // Closing the dialog keeps a changed rule and puts it in force at once.
    const bool changed = m_rules[0]->isChecked() != m_stored[0]
                         || m_rules[1]->isChecked() != m_stored[1]
                         || m_rules[2]->isChecked() != m_stored[2];
    // All three rules are saved in one call when any of them differs. The payroll switch is saved
    // on its own, and only that change refreshes the status bar.
    try {
        if (changed)
            AccountSetSetup::saveRules(Tdm1::current().ADOConnection1(), m_rules[0]->isChecked(),
                                       m_rules[1]->isChecked(), m_rules[2]->isChecked());
        if (m_payroll->isChecked() != m_storedPayroll) {
            AccountSetSetup::savePayrollSwitch(Tdm1::current().ADOConnection1(),
                                               m_payroll->isChecked());
            if (Frame *main = Frame::current())
                main->refreshStatusBar();
        }
        // SameReviewer and EditOthers are set from the boxes on every close, even when nothing was
        // saved; the third rule is not copied into AppContext here.
        AppContext.SameReviewer = m_rules[0]->isChecked() ? 1 : 0;
        AppContext.EditOthers = m_rules[1]->isChecked() ? 1 : 0;
    } catch (const DbError &error) {
        // A save error is shown, but the dialog still closes below.
        ShowInfo(error.message());
    }
    QDialog::done(result);
}
