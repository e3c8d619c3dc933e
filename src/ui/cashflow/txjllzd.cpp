/*
 * The cash-flow code dialog fills CodeTreeRules with the CashFlowCodes functions and an editor
 * callback. It then sizes the tree, places it with the shared action buttons and 返回, and loads the
 * codes.
 */
#include "ui/cashflow/txjllzd.h"

#include "core/cashflow/cashflowcodes.h"
#include "ui/cashflow/txjllzd1.h"
#include "ui/widgets/listlayout.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

CodeTreeRules cashFlowRules()
{
    CodeTreeRules rules;
    rules.headers = {QStringLiteral("代码"), QStringLiteral("项目名称"), QStringLiteral("方向")};
    // Each item gives one row of code, name and direction, in the order of the headers.
    rules.rows = [](const QSqlDatabase &db) {
        QList<QStringList> rows;
        for (const CashFlowCodes::Item &item : CashFlowCodes::list(db))
            rows.append({item.bm, item.mc, item.fx});
        return rows;
    };
    rules.parentCode = CashFlowCodes::parentCode;
    rules.canAddChild = CashFlowCodes::canAddChild;
    rules.checkRemove = CashFlowCodes::checkRemove;
    rules.remove = CashFlowCodes::remove;
    rules.removeQuestion = CashFlowCodes::Messages::RemoveQuestion;
    // The editor runs modally. Its saved code is returned to the tree dialog.
    rules.runEditor = [](const QSqlDatabase &db, const QString &shown, QWidget *parent) {
        Txjllzd1 editor(db, shown, parent);
        editor.exec();
        return editor.savedCode();
    };
    return rules;
}

} // namespace

Txjllzd::Txjllzd(QWidget *parent)
    : CodeTreeDialog(cashFlowRules(), parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("xjllzd"));
    setWindowTitle(QStringLiteral("现金流量代码设置"));
    tree()->header()->resizeSection(0, 150);
    tree()->header()->resizeSection(1, 360);
    // A double click opens the editor on the item, as 修 改 does.
    connect(tree(), &QTreeWidget::itemDoubleClicked, this, &Txjllzd::edit);

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    ListLayout::placeWithButtons(this, tree(), actionButtons() << back);
    resize(720, 520);

    // The codes are loaded with no code to select.
    reload(QString());
}

// The same centring as the conditions dialog's showOnce. The frame geometry is only complete once
// the window is shown.
void Txjllzd::centre()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
