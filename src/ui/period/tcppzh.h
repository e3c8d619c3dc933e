#pragma once

#include <QDialog>

// 重排凭证号: closes the gaps in the voucher numbers of the current period after asking. Modal,
// centred.
class Tcppzh : public QDialog
{
    Q_OBJECT

public:
    explicit Tcppzh(QWidget *parent = nullptr);

    void confirm(); // 确定
};
