/*
 * Lists the foreign currencies and their rates in a two-column grid on top of DictionaryGrid. The
 * grid calls readRows to fill itself, runEditor for 增加 and 修改, and removal for 删除. Every database
 * call asks Tdm1 for the current set's connection again.
 */
#include "ui/masterdata/tzw_wb.h"

#include "core/context/tdm1.h"
#include "core/masterdata/currencies.h"
#include "ui/widgets/listlayout.h"
#include "ui/masterdata/tzw_wb1.h"

#include <QPushButton>
#include <QTableWidget>

namespace {

QSqlDatabase set()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

Tzw_wb::Tzw_wb(QWidget *parent)
    : DictionaryGrid(QStringLiteral("zw_wb"), QStringLiteral("外币种类"),
                     {QStringLiteral("外币种类"), QStringLiteral("外币汇率")}, 140, parent)
{
    connect(closeButton(), &QPushButton::clicked, this, &QDialog::accept);
    ListLayout::placeWithButtons(this, grid(),
                                 {addButton(), editButton(), deleteButton(), closeButton()});
    resize(440, 320);

    reload(QString());
}

QList<DictionaryGrid::Row> Tzw_wb::readRows() const
{
    QList<Row> rows;
    for (const Currencies::Currency &currency : Currencies::list(set())) {
        // The rate cell's text comes from Currencies::formatRate, not a plain number conversion,
        // and it is right-aligned like a number column.
        auto *rate = new QTableWidgetItem(Currencies::formatRate(currency.hl));
        rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows.append(Row{new QTableWidgetItem(currency.name), rate});
    }
    return rows;
}

QString Tzw_wb::runEditor(const QString &name)
{
    Tzw_wb1 editor(set(), name, this);
    // An empty name tells the grid that nothing was saved, as when the editor is cancelled or
    // closed.
    return editor.exec() == QDialog::Accepted ? editor.savedName() : QString();
}

DictionaryFlow::Removal Tzw_wb::removal(const QString &name) const
{
    // The removal bundles a check, a warning question and the delete. Each lambda copies the name,
    // so it stays valid after this call returns.
    return {[name] { return Currencies::checkRemove(set(), name); }, Currencies::RemoveQuestion,
            DictionaryFlow::Ask::Warning, [name] { return Currencies::remove(set(), name); }};
}
