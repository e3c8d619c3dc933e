/*
 * Lists the chart of accounts down to a chosen level and previews it for printing. Each change of
 * the level box reads the listing again from ChartOfAccounts. The grid shows only the columns that
 * have a caption. 打印预览 hands the model and the grid to Tprintform with the rpt61 template.
 */
#include "ui/masterdata/tkmzddy.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/masterdata/chartofaccounts.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/widgets/messages.h"
#include "ui/ledger/tprintform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Widths by position for the first six columns; any column beyond them keeps the default width.
const int ColumnWidths[] = {150, 200, 120, 50, 180, 60}; // the captioned columns

} // namespace

Tkmzddy::Tkmzddy(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kmzddy"));
    setWindowTitle(QStringLiteral("科目字典"));

    m_level = new QSpinBox(this);
    // The level runs from 1 to 6 and is set before the signal is connected, so the reload at the
    // end of the constructor is the first read.
    m_level->setRange(1, 6);
    m_level->setValue(1);
    m_level->setMinimumWidth(60);
    connect(m_level, &QSpinBox::valueChanged, this, &Tkmzddy::reload);
    auto *levelLabel = new QLabel(QStringLiteral("显示级次："), this);
    levelLabel->setBuddy(m_level);

    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 10);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The listing is read-only.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);

    m_print = new QPushButton(QStringLiteral("打印预览"), this);
    m_close = new QPushButton(QStringLiteral("返回"), this);
    // Neither button is auto-default, so pressing Enter in the level box presses neither of them.
    m_print->setAutoDefault(false);
    m_close->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, &Tkmzddy::print);
    connect(m_close, &QPushButton::clicked, this, &Tkmzddy::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(levelLabel);
    top->addWidget(m_level);
    top->addStretch();
    top->addWidget(m_print);
    top->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(860, 560);
    reload();
}

void Tkmzddy::reload()
{
    RowSet rows;
    try {
        rows = ChartOfAccounts(Tdm1::current().ADOConnection1(), CodeLevels::fromContext())
                   .listing(m_level->value());
    } catch (const DbError &error) {
        // After a failure the model gets a default-constructed RowSet.
        ShowInfo(error.message());
    }
    m_model->setRowSet(std::move(rows));
    // The columns without a caption are there for the print templates only.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_grid->setColumnHidden(c, m_model->rowSet().columns().at(c).caption.isEmpty());
        if (c < int(std::size(ColumnWidths)))
            m_grid->setColumnWidth(c, ColumnWidths[c]);
    }
}

void Tkmzddy::print()
{
    // An empty listing has nothing to print.
    if (m_model->rowCount() == 0)
        return;
    // The template and the print kind go through the global context, so they have to be set before
    // Execute is called.
    AppContext.PrintTemplate = QStringLiteral("rpt61");
    AppContext.PrintKind = 0;
    Tprintform::Execute(m_model, m_grid, this);
}
