#include "ui/cashflow/txjllzd.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "ui/cashflow/txjllzd1.h"
#include "ui/masterdata/dictionarylist.h"
#include "ui/widgets/listlayout.h"
#include "ui/widgets/messages.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

const QString Caption = QStringLiteral("提示");

QSqlDatabase set()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

Txjllzd::Txjllzd(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("xjllzd"));
    setWindowTitle(QStringLiteral("现金流量代码设置"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels(
        {QStringLiteral("代码"), QStringLiteral("项目名称"), QStringLiteral("方向")});
    m_tree->header()->resizeSection(0, 150);
    m_tree->header()->resizeSection(1, 360);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAlternatingRowColors(true);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Txjllzd::edit);

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    const std::pair<const char *, void (Txjllzd::*)()> actions[] = {
        {"增加同级", &Txjllzd::addSibling},
        {"增加下级", &Txjllzd::addChild},
        {"修 改", &Txjllzd::edit},
        {"删 除", &Txjllzd::remove},
    };
    QList<QPushButton *> buttons;
    for (const auto &[caption, slot] : actions) {
        buttons.append(new QPushButton(QString::fromUtf8(caption), this));
        connect(buttons.last(), &QPushButton::clicked, this, slot);
    }
    buttons.append(back);
    ListLayout::placeWithButtons(this, m_tree, buttons);
    resize(720, 520);

    reload(QString());
}

QPushButton *Txjllzd::button(const QString &caption) const
{
    return DictionaryFlow::buttonByCaption(this, caption);
}

void Txjllzd::centre()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Txjllzd::reload(const QString &selected)
{
    m_tree->clear();
    QList<CashFlowCodes::Item> items;
    try {
        items = CashFlowCodes::list(set());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // In code order each item comes after its parent, whose code is its own without the last
    // segment.
    QHash<QString, QTreeWidgetItem *> shown;
    for (const CashFlowCodes::Item &item : std::as_const(items)) {
        QTreeWidgetItem *parent = shown.value(CashFlowCodes::parentCode(item.bm));
        const QStringList texts = {item.bm, item.mc, item.fx};
        auto *row =
            parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(m_tree, texts);
        shown.insert(item.bm, row);
    }
    m_tree->expandAll();
    selectCode(selected);
}

QString Txjllzd::currentCode() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->text(0) : QString();
}

void Txjllzd::selectCode(const QString &code)
{
    DictionaryFlow::selectInTree(
        m_tree, [&code](const QTreeWidgetItem *item) { return item->text(0) == code; });
}

void Txjllzd::addSibling()
{
    openEditor(1);
}

void Txjllzd::addChild()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    try {
        if (const Status allowed = CashFlowCodes::canAddChild(set(), code); !allowed) {
            ShowMessage(Caption, allowed.message());
            return;
        }
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return;
    }
    openEditor(2);
}

void Txjllzd::edit()
{
    if (currentCode().isEmpty())
        return;
    openEditor(3);
}

void Txjllzd::openEditor(int formMode)
{
    QString shown = currentCode();
    AppContext.FormMode = formMode;
    try {
        Txjllzd1 editor(set(), shown, this);
        editor.exec();
        if (!editor.savedCode().isEmpty())
            shown = editor.savedCode();
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    reload(shown);
}

void Txjllzd::remove()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    const bool removed = DictionaryFlow::removeEntry(
        {[&code] { return CashFlowCodes::checkRemove(set(), code); },
         CashFlowCodes::Messages::RemoveQuestion, DictionaryFlow::Ask::OkCancel,
         [&code] { return CashFlowCodes::remove(set(), code); }});
    if (!removed)
        return;
    const QTreeWidgetItem *next = DictionaryFlow::rowAfterRemoval(m_tree);
    reload(next ? next->text(0) : QString());
}
