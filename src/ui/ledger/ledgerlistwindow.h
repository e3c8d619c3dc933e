#pragma once

#include "core/rowset/rowset.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class RowSetModel;

// What the general ledger, the trial balance and the account summary windows share: header
// labels, a read-only grid over the core's row set, and 查询条件 (the kept conditions dialog,
// modally), 打印预览 and 返回.
class LedgerListWindow : public QWidget
{
    Q_OBJECT

public:
    RowSetModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QLabel *label(const QString &name) const;

    // 显示凭证: the voucher of the current row, in the voucher screen; opening and total rows
    // have none. For grids whose rows carry kjnf, kjyf and pzbh.
    void showVoucher();
    virtual void print() = 0;

protected:
    LedgerListWindow(const QString &title, QString conditionsName, QWidget *parent);

    // A caption and a value label named `name` in the header line.
    QLabel *addLabel(const QString &caption, const char *name);
    // A widget in the header line after the labels so far.
    void addHeaderWidget(QWidget *widget);
    // Shows the rows; the grid keeps its column layout from `layoutColumns`.
    void setRows(RowSet rows);
    virtual void layoutColumns() = 0;
    QHBoxLayout *footer() const { return m_footer; }
    // A further button before 打印预览.
    QPushButton *addButton(const char *name, const QString &text);

private:
    void showConditions();

    QString m_conditionsName;
    RowSetModel *m_model;
    QTableView *m_grid;
    QHBoxLayout *m_header, *m_footer, *m_buttons;
};
