/*
 * Shows AssetReductions::listing in a shared asset grid and reloads it after each accepted add or
 * edit and after each remove. Edit and remove find the reduction by the current row's gzbh. They
 * then ask AssetReductions whether it may be changed or removed before acting. Add and edit tell
 * Tgdzc_jc1 their mode through AppContext.FormMode.
 */
#include "ui/assets/tgdzc_jc.h"

#include "core/assets/reductions.h"
#include "core/context/appcontext.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/assets/assetgrid.h"
#include "ui/assets/tgdzc_kp1.h"
#include "ui/assets/tgdzc_jc1.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tgdzc_jc::Tgdzc_jc(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gdzc_jc"));
    setWindowTitle(QStringLiteral("固定资产减少"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_model = new RowSetModel(this);
    // qlsr and qlfy are the amount columns, shown right-aligned.
    m_grid = AssetGrid::makeGrid(this, m_model, {QStringLiteral("qlsr"), QStringLiteral("qlfy")});
    connect(m_grid, &QTableView::doubleClicked, this,
            [this] { Tgdzc_kp1::showReadOnly(this, AssetGrid::currentCode(m_grid)); });
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(QStringLiteral("增加"), &Tgdzc_jc::add);
    button(QStringLiteral("修改"), &Tgdzc_jc::edit);
    button(QStringLiteral("删除"), &Tgdzc_jc::remove);
    button(QStringLiteral("打印预览"), &Tgdzc_jc::print);
    buttons->addStretch();
    button(QStringLiteral("返回"), &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(820, 420);
    reload();
}

void Tgdzc_jc::reload()
{
    m_model->setRowSet(AssetReductions::listing(AssetGrid::set()));
    m_grid->resizeColumnsToContents();
}

void Tgdzc_jc::add()
{
    // FormMode is set before the editor is built. Mode 1 adds a new reduction, here one dated
    // today with its other fields empty.
    AppContext.FormMode = 1;
    Tgdzc_jc1 editor({{}, QDate::currentDate(), {}, {}, {}, {}}, QString(), this);
    if (editor.exec() == QDialog::Accepted)
        reload();
}

void Tgdzc_jc::edit()
{
    const std::optional<AssetReductions::Reduction> r =
        AssetReductions::find(AssetGrid::set(), AssetGrid::currentCode(m_grid));
    // Nothing happens without a reduction for the current code.
    if (!r)
        return;
    if (const Status allowed = AssetReductions::canModify(AssetGrid::set(), *r); !allowed) {
        ShowInfo(allowed.message());
        return;
    }
    AppContext.FormMode = 2;
    // Mode 2 edits the found reduction, keyed by its gzbh.
    Tgdzc_jc1 editor(*r, r->gzbh, this);
    if (editor.exec() == QDialog::Accepted)
        reload();
}

void Tgdzc_jc::remove()
{
    const std::optional<AssetReductions::Reduction> r =
        AssetReductions::find(AssetGrid::set(), AssetGrid::currentCode(m_grid));
    if (!r)
        return;
    if (const Status allowed = AssetReductions::canRemove(AssetGrid::set(), *r); !allowed) {
        ShowInfo(allowed.message());
        return;
    }
    // A refused confirmation stops before anything is deleted.
    if (!ConfirmWarning(AssetReductions::RemoveQuestion, QStringLiteral("确认信息")))
        return;
    if (const Status removed = AssetReductions::remove(AssetGrid::set(), r->gzbh); !removed)
        ShowInfo(removed.message());
    // Reloaded even after a failed remove, once its message is shown.
    reload();
}

void Tgdzc_jc::print()
{
    printRows(m_model, m_grid, this, QStringLiteral("rpt53"), 0, {});
}
