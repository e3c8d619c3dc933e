#pragma once

#include <QWidget>

class QTableView;
class RowSetModel;

// 固定资产减少: the reductions in date order. 增加 and 修改 open the reduction editor; a reduction
// whose month has been depreciated can be neither changed nor deleted.
class Tgdzc_jc : public QWidget
{
    Q_OBJECT

public:
    explicit Tgdzc_jc(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }

    void add();    // 增加
    void edit();   // 修改
    void remove(); // 删除
    void print();  // 打印预览

private:
    void reload();

    RowSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
