#pragma once

#include <QDialog>

// 反结帐: moves the current period one month back after 确定 (leaving January removes the
// year's balance rows and openings), then closes with its message.
class Tfymjz : public QDialog
{
    Q_OBJECT

public:
    explicit Tfymjz(QWidget *parent = nullptr);

    void confirm(); // 确定
};
