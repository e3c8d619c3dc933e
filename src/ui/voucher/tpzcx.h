#pragma once

#include "core/voucher/voucherquery.h"

#include <QWidget>

class QPushButton;
class QTableView;
class RowSetModel;

// 凭证查询: the voucher lines the conditions select, voucher by voucher, the lines of every other
// voucher shaded. 查询 (or a double click, or Enter) opens the voucher of the current row on
// the voucher entry form and reads the list again when the form changed something; 查询条件
// shows the condition window; 打印预览 hands the list to the print preview ("rpt02"). Opened
// once, non-modal, on top. A long list is read a page at a time as the grid scrolls.
class Tpzcx : public QWidget
{
    Q_OBJECT

public:
    explicit Tpzcx(QWidget *parent = nullptr);

    // The window, created and placed by the main window when none is open ("pzcx").
    static Tpzcx *showOnce();

    // Lists what the conditions select and goes to the first row. False after a refusal, which
    // was shown.
    bool runQuery(const VoucherQuery::Conditions &conditions);
    const VoucherQuery::Conditions &conditions() const { return m_conditions; }

    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }
    // True for the rows painted in the shading colour: those of every other voucher.
    bool isShaded(int row) const;

    void editConditions(); // 查询条件
    void openVoucher();    // 查询
    void print();          // 打印预览

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layColumns();
    // Reads the list again and goes to the voucher's first listed line, or the first row.
    void reread(const VoucherKey &opened);

    VoucherQuery::Conditions m_conditions;
    RowSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
