#pragma once

#include "core/rowset/rowsetmodel.h"

// The review list as the grid shows it: the flag 审核 as a check box, amounts in the amount
// format (empty for zero), dates as yyyy-MM-dd, and the rows of odd-numbered vouchers in the
// tool-tip colour so that neighbouring vouchers stand apart. The print reads the raw row set.
class ReviewListModel : public RowSetModel
{
    Q_OBJECT

public:
    // The columns the grid shows, in order; the row set holds more for the print.
    static constexpr int ShownColumns = 9;

    using RowSetModel::RowSetModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
