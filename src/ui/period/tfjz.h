#pragma once

#include <QDialog>

// 恢复登帐: un-posts the whole current month after 确定. Nothing to un-post and a failure close
// the dialog after their message; a missing balance table leaves it open.
class Tfjz : public QDialog
{
    Q_OBJECT

public:
    explicit Tfjz(QWidget *parent = nullptr);

    void confirm(); // 确定
};
