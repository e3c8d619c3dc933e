/*
 * Shows the statement-formula help as a read-only text in one window at a time. showOnce looks for
 * an open window by its object name and creates one only when none is found, so the name set in
 * the constructor and the one searched for must match.
 */
#include "ui/reports/tbaobiao3.h"

#include "ui/app/syspublicui.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const char *const HelpText = R"(报表公式说明

报表的“报表公式”页中，凡含有 ASK 的单元格都是取数公式。生成报表时，系统把公式页复制为以期间命名的表页（如“3月”“一季度”），把每个 ASK 换成它所取的数，再计算其中的加减乘除，结果写回单元格；不含 ASK 的单元格（包括电子表格自己的公式）原样保留。公式不分大小写。

一、帐务取数：ASK("ZW,科目编码,取数类型")
  取数类型可以是：年初余额、期初余额、期末余额、本期借方累计、本期贷方累计、本年借方累计、本年贷方累计、本期损益结转、本年损益结转、下级科目年初借方余额、下级科目年初贷方余额、下级科目期初借方余额、下级科目期初贷方余额、下级科目期末借方余额、下级科目期末贷方余额。
  例：ASK("ZW,1001,年初余额")
      ASK("ZW,3131,期末余额")
      ASK("ZW,5101,本期贷方累计")
      ASK("ZW,1001,年初余额")+ASK("ZW,1002,年初余额")
  “本期损益结转”和“本年损益结转”取自系统自动生成的损益结转凭证，请用“期间损益结转”生成结转凭证。

二、现金流量取数：ASK("XJ,项目编码,流入") 或 ASK("XJ,项目编码,流出")
  例：ASK("XJ,1001001,流入")
      ASK("XJ,1002001,流出")
  项目编码包括它的全部下级项目；数据来自现金流量拆分。

三、报表之间传递的数：ASK("LR,01,净利润")
  利润表生成时把净利润存起来，现金流量表用 ASK("LR,01,净利润") 取同一期间的净利润。请先生成利润表，再生成同一期间的现金流量表；利润表没有生成过的期间取数为 0。

四、表头：ASK("公司名称") 取帐套名称；ASK("期间") 取年度和期间，如“2024年一季度”。它们可以和文字写在同一单元格，如：编制单位：ASK("公司名称")。

五、上年同期数：在引号内最后加“,1”，取上一年同样月份的数，各种取数类型都可以这样用。
  例：ASK("ZW,科目编码,期初余额,1")
      ASK("XJ,项目编码,流入,1")
  注意“,1”必须写在引号之内。

六、公式太长时，可以把它拆在公式页的几个空闲单元格里，再用电子表格公式（如 =C5+C6）把它们加起来。

七、利润表中的列标题“本期数”和行标题“净利润”请不要改名：系统按它们找到净利润，现金流量表依靠它取数。
)";

} // namespace

Tbaobiao3::Tbaobiao3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("baobiao3"));
    setWindowTitle(QStringLiteral("公式说明"));
    m_text = new QPlainTextEdit(QString::fromUtf8(HelpText), this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    resize(640, 520);
}

Tbaobiao3 *Tbaobiao3::showOnce(QWidget *parent)
{
    auto *window = static_cast<Tbaobiao3 *>(FindForm(QStringLiteral("baobiao3")));
    if (!window) {
        window = new Tbaobiao3(parent);
        // A created window deletes itself when closed, so the next call finds none and builds a
        // fresh one.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Show, raise and activate run in both cases, so a window that is already open comes to the
    // front.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString Tbaobiao3::text() const
{
    // Since the editor is read-only, this is always the help text loaded in the constructor.
    return m_text->toPlainText();
}
