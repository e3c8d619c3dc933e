/*
 * Shows one asset card as a grid of labelled fields and keeps the AssetCard in m_card in step with
 * them. Text fields are made by addBox and kept in m_boxes under their column name, which is how
 * readFields, showValues and lockValues reach them; the choice boxes carry codes as item data.
 * readFields copies the widgets into m_card, AssetCards::recompute derives the dependent values,
 * and showValues writes every box back, so leaving a value field or changing the method refreshes
 * the derived boxes. m_loaded holds the card as opened so confirm can skip an unchanged edit, and
 * m_oldCode names the stored card for check and save.
 */
#include "ui/assets/tgdzc_kp1.h"

#include "core/assets/assetdictionaries.h"
#include "core/assets/depreciation.h"
#include "core/assets/rate.h"
#include "core/context/appcontext.h"
#include "core/masterdata/departments.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/assets/assetgrid.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

namespace Dict = AssetDictionaries;

// Captions of the life and progress rows; setLabels swaps these for the workload captions when the
// method is Workload.
const QString LifeMonths = QStringLiteral("预计使用月份：");
const QString DoneMonths = QStringLiteral("已计提月份：");
const QString LifeWorkload = QStringLiteral("预计工作总量：");
const QString DoneWorkload = QStringLiteral("已计提工作量：");

// The value fields: leaving one recomputes the rate and amount.
const QStringList ValueColumns = {QStringLiteral("gzyz"), QStringLiteral("ljzj"),
                                  QStringLiteral("yjczl"), QStringLiteral("yjyf"),
                                  QStringLiteral("ytyf")};

// Turns dictionary entries into code/name pairs for addChoice; onlyKind is passed through to the
// list, empty by default.
QList<std::pair<QString, QString>> entries(Dict::Kind kind, const QString &onlyKind = {})
{
    QList<std::pair<QString, QString>> items;
    for (const Dict::Entry &e : Dict::list(AssetGrid::set(), kind, onlyKind))
        items.append({e.code, e.name});
    return items;
}

// Null for a box with no selection, so a code that matched no entry reads back as null rather than
// as some entry's code.
QString codeOf(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

} // namespace

Tgdzc_kp1::Tgdzc_kp1(AssetCard card, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_card(std::move(card))
    , m_mode(mode)
{
    setObjectName(QStringLiteral("gdzc_kp1"));
    setWindowTitle(QStringLiteral("固定资产编辑"));
    // In Add mode there is no stored card, so check and save receive a null old code.
    m_oldCode = mode == Mode::Add ? QString() : m_card.gzbh;
    // Only straight line is offered; a card of another method shows none.
    if (m_card.zjff != DepreciationMethod::StraightLine)
        m_card.zjff.clear();
    // Taken after the method is cleared, so m_loaded and the method box agree on the method.
    m_loaded = m_card;

    QList<std::pair<QString, QString>> departments;
    for (const Departments::Department &d : Departments::leaves(AssetGrid::set()))
        departments.append({d.bmbm, d.bmmc});

    auto *grid = new QGridLayout;
    // Each field gets a caption buddied to it, in grid columns 2c and 2c+1: place(1, 1, …) puts
    // the caption at (1, 2) and the field at (1, 3), leaving grid column 4 for the % signs.
    const auto place = [grid](int row, int column, const QString &label, QWidget *field) {
        auto *caption = new QLabel(label, field->parentWidget());
        caption->setBuddy(field);
        grid->addWidget(caption, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
        return caption;
    };
    // The boxes are created empty; showValues fills them once every box exists.
    place(0, 0, QStringLiteral("固资编号："), addBox(QStringLiteral("gzbh")));
    place(1, 0, QStringLiteral("固资名称："), addBox(QStringLiteral("gzmc")));
    m_category = addChoice(entries(Dict::Kind::Categories), m_card.lbbm);
    place(2, 0, QStringLiteral("固资类别："), m_category);
    place(3, 0, QStringLiteral("规格型号："), addBox(QStringLiteral("ggxh")));
    m_department = addChoice(departments, m_card.bmbm);
    place(4, 0, QStringLiteral("所属部门："), m_department);
    place(5, 0, QStringLiteral("存放地点："), addBox(QStringLiteral("cfwz")));
    m_increase = addChoice(entries(Dict::Kind::Methods, Dict::Increase), m_card.zjbm);
    place(6, 0, QStringLiteral("增加方式："), m_increase);
    m_state = addChoice(entries(Dict::Kind::States), m_card.zkbm);
    place(7, 0, QStringLiteral("使用状况："), m_state);
    place(8, 0, QStringLiteral("原值："), addBox(QStringLiteral("gzyz")));
    place(9, 0, QStringLiteral("累计折旧："), addBox(QStringLiteral("ljzj")));
    // Net value, salvage, monthly rate and monthly amount are read-only; showValues is what writes
    // them from the computed card.
    place(10, 0, QStringLiteral("当前净值："), addBox(QStringLiteral("zcjz"), true));

    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    // A card without a valid entry date opens on today's date.
    m_date->setDate(m_card.rq.isValid() ? m_card.rq : QDate::currentDate());
    place(0, 1, QStringLiteral("入帐日期："), m_date);
    auto *rate = addBox(QStringLiteral("yjczl"));
    place(1, 1, QStringLiteral("预计残值率："), rate);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 4);
    place(2, 1, QStringLiteral("预计净残值："), addBox(QStringLiteral("yjcz"), true));
    m_method = new QComboBox(this);
    m_method->addItem(DepreciationMethod::StraightLine);
    // Straight line is the only item, so index -1, with empty text, stands for a card whose method
    // was cleared above.
    m_method->setCurrentIndex(m_card.zjff.isEmpty() ? -1 : 0);
    place(3, 1, QStringLiteral("折旧方法："), m_method);
    m_lifeLabel = place(4, 1, LifeMonths, addBox(QStringLiteral("yjyf")));
    m_doneLabel = place(5, 1, DoneMonths, addBox(QStringLiteral("ytyf")));
    place(6, 1, QStringLiteral("月折旧率："), addBox(QStringLiteral("yzjl"), true));
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 6, 4);
    place(7, 1, QStringLiteral("月折旧额："), addBox(QStringLiteral("yzje"), true));
    auto *account = new QWidget(this);
    auto *accountRow = new QHBoxLayout(account);
    accountRow->setContentsMargins(0, 0, 0, 0);
    accountRow->addWidget(addBox(QStringLiteral("dykm")));
    m_pick = new QPushButton(QStringLiteral("…"), account);
    m_pick->setAutoDefault(false);
    m_pick->setFixedWidth(28);
    accountRow->addWidget(m_pick);
    place(8, 1, QStringLiteral("对应折旧科目："), account);
    connect(m_pick, &QPushButton::clicked, this, &Tgdzc_kp1::pickAccount);

    auto *print = new QPushButton(QStringLiteral("打印卡片"), this);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    print->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &Tgdzc_kp1::printCard);
    connect(m_ok, &QPushButton::clicked, this, &Tgdzc_kp1::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The initial fill runs before the signals are connected, so showing the card does not trigger
    // a recompute, and the stored rate and amount appear as loaded.
    showValues();
    setLabels(m_method->currentText());
    // editingFinished fires when a value box loses focus or Enter is pressed; each time the whole
    // card is read again and recomputed with the method then in the box.
    for (const QString &column : ValueColumns)
        connect(m_boxes.value(column), &QLineEdit::editingFinished, this,
                &Tgdzc_kp1::valuesChanged);
    connect(m_method, &QComboBox::currentTextChanged, this, &Tgdzc_kp1::methodChanged);

    // ReadOnly makes every text box read-only and disables the choices, date, method and account
    // picker.
    if (mode == Mode::ReadOnly) {
        for (QLineEdit *box : std::as_const(m_boxes))
            box->setReadOnly(true);
        for (QWidget *w : {static_cast<QWidget *>(m_category), static_cast<QWidget *>(m_department),
                           static_cast<QWidget *>(m_increase), static_cast<QWidget *>(m_state),
                           static_cast<QWidget *>(m_method), static_cast<QWidget *>(m_date),
                           static_cast<QWidget *>(m_pick)})
            w->setEnabled(false);
    } else if (mode == Mode::Edit && AssetCards::depreciated(AssetGrid::set(), m_oldCode)) {
        // In Edit mode a depreciated card is announced, and its value boxes, date and method are
        // locked; the descriptive fields and choices stay editable.
        ShowInfo(AssetCards::DepreciatedNotice);
        lockValues();
    }
    // The focus starts on the code box in every mode.
    m_boxes.value(QStringLiteral("gzbh"))->setFocus();
}

// The column name is both the object name and the m_boxes key; adding a second box for the same
// column would replace the first in m_boxes.
QLineEdit *Tgdzc_kp1::addBox(const QString &column, bool readOnly)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(column);
    box->setReadOnly(readOnly);
    m_boxes.insert(column, box);
    return box;
}

QComboBox *Tgdzc_kp1::addChoice(const QList<std::pair<QString, QString>> &items,
                                const QString &current)
{
    auto *box = new QComboBox(this);
    for (const auto &[code, name] : items)
        box->addItem(name.left(20), code);
    // A current code with no entry leaves the box unselected (index -1).
    box->setCurrentIndex(box->findData(current));
    return box;
}

// F::None, or any field without its own widget, gives nullptr, and confirm then leaves the focus
// where it is.
QWidget *Tgdzc_kp1::editor(AssetCards::Field field) const
{
    using F = AssetCards::Field;
    switch (field) {
    case F::Code:
        return box(QStringLiteral("gzbh"));
    case F::Name:
        return box(QStringLiteral("gzmc"));
    case F::Category:
        return m_category;
    case F::Department:
        return m_department;
    case F::IncreaseMethod:
        return m_increase;
    case F::UsageState:
        return m_state;
    case F::Value:
        return box(QStringLiteral("gzyz"));
    case F::Date:
        return m_date;
    case F::Method:
        return m_method;
    case F::SalvageRate:
        return box(QStringLiteral("yjczl"));
    case F::Life:
        return box(QStringLiteral("yjyf"));
    case F::Done:
        return box(QStringLiteral("ytyf"));
    case F::Account:
        return box(QStringLiteral("dykm"));
    case F::None:
        break;
    }
    return nullptr;
}

// Overwrites the entered fields of m_card from the widgets; the monthly rate and amount are not
// read and keep their last computed values.
void Tgdzc_kp1::readFields()
{
    const auto text = [this](const char *column) {
        return m_boxes.value(QString::fromLatin1(column))->text();
    };
    m_card.gzbh = text("gzbh");
    m_card.gzmc = text("gzmc");
    m_card.ggxh = text("ggxh");
    m_card.cfwz = text("cfwz");
    // Only the account code is trimmed; the other text fields are taken exactly as typed.
    m_card.dykm = text("dykm").trimmed();
    m_card.lbbm = codeOf(m_category);
    m_card.bmbm = codeOf(m_department);
    m_card.zjbm = codeOf(m_increase);
    m_card.zkbm = codeOf(m_state);
    m_card.zjff = m_method->currentText();
    m_card.rq = m_date->date();
    // Text that is no number counts as 0, which the checks then refuse where it matters.
    m_card.gzyz = Money::parse(text("gzyz")).value_or(Money());
    m_card.ljzj = Money::parse(text("ljzj")).value_or(Money());
    // Rate text that does not parse becomes 0, and toInt gives 0 for non-numeric text, so "12a" in
    // a month box reads as 0.
    m_card.yjczl = Rate::parse(text("yjczl")).value_or(0);
    m_card.yjyf = text("yjyf").trimmed().toInt();
    m_card.ytyf = text("ytyf").trimmed().toInt();
}

// Writes the card back into every text box, including the derived ones: zcjz and yjcz are computed
// by the card on each call, while yzjl and yzje are whatever recompute last stored.
void Tgdzc_kp1::showValues()
{
    const auto set = [this](const char *column, const QString &value) {
        m_boxes.value(QString::fromLatin1(column))->setText(value);
    };
    set("gzbh", m_card.gzbh);
    set("gzmc", m_card.gzmc);
    set("ggxh", m_card.ggxh);
    set("cfwz", m_card.cfwz);
    set("dykm", m_card.dykm);
    set("gzyz", m_card.gzyz.toDisplay());
    set("ljzj", m_card.ljzj.toDisplay());
    set("zcjz", m_card.zcjz().toDisplay());
    set("yjczl", Rate::toText(m_card.yjczl, 4));
    set("yjcz", m_card.yjcz().toDisplay());
    set("yjyf", QString::number(m_card.yjyf));
    set("ytyf", QString::number(m_card.ytyf));
    set("yzjl", Rate::toText(m_card.yzjl, 4));
    set("yzje", m_card.yzje.toDisplay());
}

void Tgdzc_kp1::valuesChanged()
{
    readFields();
    recompute(m_card.zjff);
}

// Both paths read every field first, so a method change keeps a value that was typed but whose box
// has not yet been left.
void Tgdzc_kp1::methodChanged()
{
    readFields();
    recompute(m_method->currentText());
}

void Tgdzc_kp1::recompute(const QString &method)
{
    // The card is recomputed for the method, then the captions are switched before the boxes are
    // refilled.
    AssetCards::recompute(m_card, method);
    setLabels(method);
    showValues();
}

void Tgdzc_kp1::setLabels(const QString &method)
{
    // Any other method, including an empty one, shows the month captions.
    const bool workload = method == DepreciationMethod::Workload;
    m_lifeLabel->setText(workload ? LifeWorkload : LifeMonths);
    m_doneLabel->setText(workload ? DoneWorkload : DoneMonths);
}

// The derived boxes are already read-only, so only the editable value columns, the date and the
// method need locking.
void Tgdzc_kp1::lockValues()
{
    for (const QString &column : ValueColumns)
        m_boxes.value(column)->setReadOnly(true);
    m_date->setEnabled(false);
    m_method->setEnabled(false);
}

void Tgdzc_kp1::pickAccount()
{
    // Cleared first so that a picker closed without a choice leaves dykm untouched instead of
    // reusing an earlier pick.
    AppContext.PickedCode.clear();
    Tzw_kmzd::Execute(Tzw_kmzd::PickLeaf, this);
    if (!AppContext.PickedCode.isEmpty())
        m_boxes.value(QStringLiteral("dykm"))->setText(AppContext.PickedCode);
}

// ReadOnly just closes; an unchanged Edit closes without saving and leaves m_saved empty;
// otherwise the card is checked, then saved, and only then is m_saved set.
void Tgdzc_kp1::confirm()
{
    if (m_mode == Mode::ReadOnly) {
        accept();
        return;
    }
    readFields();
    if (m_mode == Mode::Edit && m_card == m_loaded) {
        accept();
        return;
    }
    if (const std::optional<AssetCards::Refused> refused =
            AssetCards::check(AssetGrid::set(), m_card, m_oldCode)) {
        ShowInfo(refused->message);
        if (QWidget *field = editor(refused->field))
            field->setFocus();
        return;
    }
    // save returns the card as written; its code is kept in m_saved for the list to select.
    const Result<AssetCard> saved = AssetCards::save(AssetGrid::set(), m_card, m_oldCode);
    if (!saved) {
        ShowInfo(saved.message());
        return;
    }
    m_saved = saved->gzbh;
    accept();
}

void Tgdzc_kp1::printCard()
{
    // The card is printed as currently typed, not as stored, since readFields runs first.
    readFields();
    RowSetModel rows(AssetCards::cardSheet(AssetGrid::set(), m_card));
    printRows(&rows, nullptr, this, QStringLiteral("rpt55"), 0, {});
}

void Tgdzc_kp1::showReadOnly(QWidget *parent, const QString &gzbh)
{
    // An empty or unknown code opens nothing; PickedCode is set before the lookup, so it holds the
    // code even when no card is found.
    if (gzbh.isEmpty())
        return;
    AppContext.PickedCode = gzbh;
    const std::optional<AssetCard> card = AssetCards::find(AssetGrid::set(), gzbh);
    if (!card)
        return;
    Tgdzc_kp1 editor(*card, Mode::ReadOnly, parent);
    editor.exec();
}
