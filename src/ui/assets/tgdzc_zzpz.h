#pragma once

#include <QWidget>

// 制作折旧凭证: 确定 puts the current month's depreciation voucher on the voucher entry screen,
// where the user saves it like any voucher; a month whose amounts are all 0 prepares none.
class Tgdzc_zzpz : public QWidget
{
    Q_OBJECT

public:
    explicit Tgdzc_zzpz(QWidget *parent = nullptr);

    void confirm(); // 确定
};
