#pragma once

#include <QDialog>

// 月末结帐: runs the month-end (and, from December, the year-end) closing after 确定. A failed
// check that leaves the window open keeps it; the question about uncarried profit and loss is
// asked here and, on Yes, the closing runs again with every check.
class Tymjz : public QDialog
{
    Q_OBJECT

public:
    explicit Tymjz(QWidget *parent = nullptr);

    void confirm(); // 确定
};
