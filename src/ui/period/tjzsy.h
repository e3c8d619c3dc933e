#pragma once

#include <QWidget>

// 结转损益科目: proposes the profit-and-loss carry-forward of the current period on the voucher
// entry screen after 确定, where the user saves it like any voucher. A month not all posted or
// already carried forward keeps the window open after the message; otherwise it closes.
class Tjzsy : public QWidget
{
    Q_OBJECT

public:
    explicit Tjzsy(QWidget *parent = nullptr);

    void confirm(); // 确定
};
