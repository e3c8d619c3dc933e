#pragma once

#include <QWidget>

class QIdentityProxyModel;
class QTableView;
class RowSetModel;

// 凭证记帐: the reviewed, unposted lines of the current period, and 登帐 to post them all.
// 显示凭证 (or a double click) opens the row's voucher; when the voucher screen reports a change
// the list is read again with the cursor on that voucher. Opened once, non-modal, on top.
class Tpzjz : public QWidget
{
    Q_OBJECT

public:
    explicit Tpzjz(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }

    void reload();
    void post();        // 登帐
    void showVoucher(); // 显示凭证

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Puts the cursor on the first line of the voucher, if it is listed.
    void locate(int year, int month, int number);

    RowSetModel *m_model = nullptr;
    QIdentityProxyModel *m_view = nullptr;
    QTableView *m_grid = nullptr;
};
