/*
 * Lists every wage item in stored order and lets the user add, edit, remove and reorder items.
 * Each action works on the name in column 0 of the current row. It calls PayrollItems or opens the
 * item editor, then calls reload, which rebuilds the grid from the table and can select a row by
 * name. Database errors are shown as messages.
 */
#include "ui/payroll/tgz_xmdy.h"

#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/payroll/payrollitems.h"
#include "ui/payroll/tgz_xmdy1.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Items = PayrollItems;

Tgz_xmdy::Tgz_xmdy(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gz_xmdy"));
    setWindowTitle(QStringLiteral("工资项目定义"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("增减项"),
                                       QStringLiteral("正在使用"), QStringLiteral("计算表达式"),
                                       QStringLiteral("字段号")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 120);
    m_grid->setColumnWidth(3, 260);
    // A double-click on any row does the same as 修改.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { edit(); });

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        // The button is returned so that the arrow buttons can be given object names.
        return b;
    };
    button(QStringLiteral("增加"), [this] { add(); });
    button(QStringLiteral("修改"), [this] { edit(); });
    button(QStringLiteral("删除"), [this] { remove(); });
    button(QStringLiteral("↑"), [this] { move(true); })->setObjectName(QStringLiteral("up"));
    button(QStringLiteral("↓"), [this] { move(false); })->setObjectName(QStringLiteral("down"));
    buttons->addStretch();
    button(QStringLiteral("返回"), [this] { close(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(720, 480);
    reload();
}

void Tgz_xmdy::reload(const QString &select)
{
    QList<Items::Item> items;
    try {
        items = Items::all(Tdm1::current().ADOConnection1());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // Every cell of each row is replaced below. A database error leaves zero rows.
    m_grid->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        const Items::Item &item = items.at(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(item.xmmc));
        m_grid->setItem(row, 1, new QTableWidgetItem(item.zjbz));
        auto *used = new QTableWidgetItem;
        // The in-use tick is for display only. The cell is not user-checkable, so it cannot be
        // toggled here.
        used->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        used->setCheckState(item.inUse ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, 2, used);
        m_grid->setItem(row, 3, new QTableWidgetItem(item.exp));
        m_grid->setItem(
            row, 4,
            new QTableWidgetItem(QStringLiteral("JE%1").arg(item.fieldId, 2, 10, QChar(u'0'))));
        if (item.xmmc == select)
            m_grid->selectRow(row);
    }
    // When no name is asked for and no row is current, the first row is selected.
    if (select.isEmpty() && m_grid->rowCount() > 0 && m_grid->currentRow() < 0)
        m_grid->selectRow(0);
}

QString Tgz_xmdy::currentName() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && m_grid->item(row, 0) ? m_grid->item(row, 0)->text() : QString();
}

void Tgz_xmdy::add()
{
    // The limit is checked against the number of rows loaded last.
    if (m_grid->rowCount() >= Items::MaxItems) {
        ShowInfo(Items::Messages::TooMany);
        return;
    }
    Tgz_xmdy1 editor(QString(), this);
    editor.exec();
    // The grid reloads on whatever name is left in the editor, whether it was saved or cancelled,
    // so a saved item comes up selected.
    reload(editor.name()->text());
}

void Tgz_xmdy::edit()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    const QSqlDatabase db = Tdm1::current().ADOConnection1();
    // Reserved items fill the first ReservedCount rows, so the row index decides. Reserved items
    // skip the formula-use notice.
    const bool reserved = m_grid->currentRow() < Items::ReservedCount;
    if (!reserved && Items::usedInFormula(db, name))
        ShowInfo(Items::Messages::UsedPartly);
    Tgz_xmdy1 editor(name, this);
    editor.exec();
    reload(editor.name()->text());
}

void Tgz_xmdy::remove()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    try {
        const QSqlDatabase db = Tdm1::current().ADOConnection1();
        // checkRemove can refuse with its own message. Only an item it allows leads to the
        // confirmation.
        if (const Status allowed = Items::checkRemove(db, name); !allowed) {
            ShowInfo(allowed.message());
            return;
        }
        if (!ConfirmWarning(Items::Messages::RemoveQuestion, Items::Messages::RemoveCaption))
            return;
        if (const Status removed = Items::remove(db, name); !removed)
            ShowInfo(removed.message());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // This reload runs after a removal attempt or a shown error. A refusal or a declined
    // confirmation returns before it.
    reload();
}

void Tgz_xmdy::move(bool up)
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    try {
        // A move the list does not allow is simply not made.
        if (!Items::move(Tdm1::current().ADOConnection1(), name, up))
            return;
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
    // After a move, or after an error shown above, the item stays selected at its place.
    reload(name);
}
