#pragma once

#include <QString>

class QSqlDatabase;
class QTableView;
class QWidget;
class RowSetModel;

// What the fixed-asset lists share: the account-set connection, and a read-only grid over a
// row set whose amount columns are right-aligned in the display format.
namespace AssetGrid {

QSqlDatabase set();
// A grid of whole rows, single selection, no editing; amount columns named in `amounts`.
QTableView *makeGrid(QWidget *parent, RowSetModel *model, const QStringList &amounts);
// The code (gzbh column) of the grid's current row; empty when none or on a total line.
QString currentCode(const QTableView *grid);

} // namespace AssetGrid
