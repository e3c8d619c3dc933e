#pragma once

#include "core/period/review.h"
#include "core/voucher/voucherlists.h"

#include <QWidget>

class QTableView;
class ReviewListModel;

// 凭证审核: the review list of one month (the unposted lines, or the unreviewed ones only), the
// rows of odd-numbered vouchers shaded. 批量审核 reviews the list, 单张审核 and a double click
// open the voucher in review mode, 打印凭证 prints the list with template "rpt68", 查询条件 asks
// for another month, 返回 closes. Opened once, non-modal, on top, at the main window's left edge.
class Tpzsh : public QWidget
{
    Q_OBJECT

public:
    explicit Tpzsh(QWidget *parent = nullptr);

    // Reads the list of the month again and puts the cursor on the first row. The first lines
    // show at once; the others follow while the event loop runs, or when a button needs them.
    void readList(int year, int month, bool onlyUnreviewed);
    // Reads the lines not read yet.
    void finishReading();
    const ReviewList &list() const { return m_list; }
    QTableView *grid() const { return m_grid; }
    ReviewListModel *model() const { return m_model; }

    void batchReview();  // 批量审核
    void reviewOne();    // 单张审核
    void print();        // 打印凭证
    void askCondition(); // 查询条件

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ReviewService service() const;
    // Re-reads the same month and puts the cursor on the first line of voucher `number`, or on
    // the first row when it is gone.
    void reread(int number = 0);
    void readPage(int limit);

    ReviewList m_list;
    VoucherLists m_names;
    ReviewListModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
