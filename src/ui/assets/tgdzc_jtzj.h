#pragma once

#include <QDialog>

// 本月计提折旧: 确定 depreciates the current month and reports the outcome; the dialog closes
// either way.
class Tgdzc_jtzj : public QDialog
{
    Q_OBJECT

public:
    explicit Tgdzc_jtzj(QWidget *parent = nullptr);

    void confirm(); // 确定
};
