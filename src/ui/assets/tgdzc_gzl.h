#pragma once

#include "core/assets/reductions.h"

#include <QWidget>

class QTableWidget;

// 工作量录入: the month's workload of the cards depreciated by units of workload. Opening brings
// the month's rows in line with the eligible cards; 确定 checks every row against the card's
// expected total workload and writes, 取消 writes nothing.
class Tgdzc_gzl : public QWidget
{
    Q_OBJECT

public:
    explicit Tgdzc_gzl(QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }

    void confirm(); // 确定

private:
    void load();

    QList<AssetWorkload::Row> m_rows;
    QTableWidget *m_grid = nullptr;
};
