#pragma once

#include <QDialog>

// 反计提折旧: 确定 restores the cards from the current month's depreciation rows and deletes
// them; the dialog closes either way.
class Tgdzc_fjtzj : public QDialog
{
    Q_OBJECT

public:
    explicit Tgdzc_fjtzj(QWidget *parent = nullptr);

    void confirm(); // 确定
};
