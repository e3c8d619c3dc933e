/*
 * Edits one operator's name, first password and rights flags. m_rights holds one flag per right
 * number, loaded from the operator's row in mode 2; the check boxes cover only the rights in
 * RightCaptions, and rightsTyped overlays their state on m_rights for Operators::add or update.
 * Rights without a box keep their loaded flag, or the one set by 全选 or 全消. The mode is read from
 * AppContext.FormMode at construction, and 确定 closes the dialog only when the write succeeded.
 */
#include "ui/login/tczyxx1.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/login/operators.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Pairs a right number with its caption; the number also names the box bz<number>.
struct RightCaption
{
    int right;
    const char *caption;
};

// Right 10 has no entry, so it gets no box and keeps whatever flag m_rights holds.
const RightCaption RightCaptions[] = {
    {1, "凭证录入、修改"},  {2, "凭证、帐本查询"},     {3, "审核、重排凭证号"},
    {4, "登帐、月末结转"},  {5, "科目汇总、试算平衡"}, {6, "部门、项目辅助核算"},
    {7, "工资数据维护"},    {8, "工资信息查询"},       {9, "固定资产数据维护"},
    {11, "固定资产询"},     {12, "现金流量"},          {13, "帐务基础资料"},
    {14, "帐套备份、恢复"}, {15, "操作员授权"},        {16, "管理上机日志"},
    {17, "财务报表"},
};

// Boxes fill columns top to bottom: box i goes to row i % 8, column i / 8, so the 16 captions make
// two columns of 8, and i = 10 lands in row 2, column 1.
constexpr int BoxesPerColumn = 8;

} // namespace

const QList<int> &Tczyxx1::grantableRights()
{
    // Built once, in RightCaptions order, which is also the order of m_boxes.
    static const QList<int> rights = [] {
        QList<int> list;
        for (const RightCaption &right : RightCaptions)
            list << right.right;
        return list;
    }();
    return rights;
}

Tczyxx1::Tczyxx1(const QSqlDatabase &set, int operatorId, QWidget *parent)
    : QDialog(parent)
    , m_set(set)
    , m_mode(AppContext.FormMode)
    , m_rights(Operators::RightCount + 1, 0)
{
    setObjectName(QStringLiteral("czyxx1"));
    // In mode 1 m_id stays 0 until confirm stores the new id.
    if (m_mode == 2)
        m_id = operatorId;
    setWindowTitle(QStringLiteral("修改及授权"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setMaxLength(Operators::NameMaxLength);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("DBEdit2"));
    m_password->setEchoMode(QLineEdit::Password);
    // Only a new operator gets his first password here; later he changes it himself.
    m_password->setEnabled(m_mode == 1);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("操作员姓名："), m_name);
    form->addRow(QStringLiteral("密码："), m_password);

    auto *rightsGroup = new QGroupBox(QStringLiteral("操作权限"), this);
    auto *grid = new QGridLayout(rightsGroup);
    grid->setHorizontalSpacing(24);
    for (int i = 0; i < int(std::size(RightCaptions)); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(RightCaptions[i].caption), rightsGroup);
        box->setObjectName(QStringLiteral("bz%1").arg(RightCaptions[i].right));
        grid->addWidget(box, i % BoxesPerColumn, i / BoxesPerColumn);
        m_boxes << box;
    }

    m_selectAll = new QPushButton(QStringLiteral("全选"), this);
    m_clearAll = new QPushButton(QStringLiteral("全消"), this);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    // With autoDefault off on the others, Enter in a field always presses 确定, not the button that
    // last had focus.
    for (QPushButton *button : {m_selectAll, m_clearAll, m_cancel})
        button->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllRights(1); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { setAllRights(0); });
    connect(m_ok, &QPushButton::clicked, this, &Tczyxx1::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_clearAll);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(rightsGroup);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Tab goes name, password, the boxes in caption order, then 确定, 取消, 全选, 全消.
    setTabOrder(m_name, m_password);
    QWidget *previous = m_password;
    for (QCheckBox *box : std::as_const(m_boxes)) {
        setTabOrder(previous, box);
        previous = box;
    }
    for (QPushButton *next : {m_ok, m_cancel, m_selectAll, m_clearAll}) {
        setTabOrder(previous, next);
        previous = next;
    }
    setFixedSize(sizeHint());

    // Loaded after the boxes exist, because loadOperator checks them.
    if (m_mode == 2)
        loadOperator();
    m_name->setFocus();
}

QCheckBox *Tczyxx1::rightBox(int right) const
{
    const qsizetype index = grantableRights().indexOf(right);
    // A position in grantableRights is the same position in m_boxes.
    return index < 0 ? nullptr : m_boxes.at(index);
}

void Tczyxx1::loadOperator()
{
    try {
        const std::optional<QSqlRecord> row = Operators::read(m_set, m_id);
        // With no row, the name stays empty and every box unchecked.
        if (!row)
            return;
        m_name->setText(row->value(QStringLiteral("name")).toString());
        // From here each box is checked when the flag at its right number is 1; after a DbError
        // the boxes show whatever m_rights held.
        m_rights = Operators::rightsOf(*row);
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setChecked(m_rights.at(grantableRights().at(i)) == 1);
}

void Tczyxx1::setAllRights(int value)
{
    // Every right of the row, those without a box included.
    m_rights.fill(value);
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(value == 1);
}

QList<int> Tczyxx1::rightsTyped() const
{
    // Starting from m_rights lets rights without a box pass through unchanged; each box writes 1
    // or 0 at its right number, so box 9 (caption 固定资产询) writes rights[11].
    QList<int> rights = m_rights;
    for (int i = 0; i < m_boxes.size(); ++i)
        rights[grantableRights().at(i)] = m_boxes.at(i)->isChecked() ? 1 : 0;
    return rights;
}

void Tczyxx1::confirm()
{
    try {
        // Only an added operator sends a password; an update leaves it as it is.
        if (m_mode == 1) {
            const Result<int> added =
                Operators::add(m_set, m_name->text(), m_password->text(), rightsTyped());
            // A refused write keeps the dialog open with the name focused, so it can be corrected
            // and tried again.
            if (!added) {
                ShowInfo(added.message());
                m_name->setFocus();
                return;
            }
            // The new id is kept for operatorId, which lets Tczyxx select the operator just added.
            m_id = added.value();
        } else {
            const Status updated = Operators::update(m_set, m_id, m_name->text(), rightsTyped());
            if (!updated) {
                ShowInfo(updated.message());
                m_name->setFocus();
                return;
            }
        }
    } catch (const DbError &error) {
        // A database error also keeps the dialog open.
        ShowInfo(error.message());
        return;
    }
    accept();
}
