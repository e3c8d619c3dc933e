/*
 * Shared setup for list windows: styleGrid configures a table widget, and placeWithButtons
 * installs the window's layout with the list beside a column of buttons.
 */
#include "ui/widgets/listlayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ListLayout {

void styleGrid(QTableWidget *grid)
{
    grid->verticalHeader()->setVisible(false);
    // Rows are ten pixels taller than the font's line height, whatever the font size.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
}

void placeWithButtons(QWidget *window, QWidget *list, const QList<QPushButton *> &buttons)
{
    auto *column = new QVBoxLayout;
    for (QPushButton *button : buttons) {
        // Enter belongs to the list, not to whichever button last had the focus.
        button->setAutoDefault(false);
        button->setMinimumWidth(88);
        column->addWidget(button);
    }
    column->addStretch();
    auto *layout = new QHBoxLayout(window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    // Stretch factor 1 gives the list all the spare width, while the stretch added to the column
    // keeps the buttons at the top.
    layout->addWidget(list, 1);
    layout->addLayout(column);
}

} // namespace ListLayout
