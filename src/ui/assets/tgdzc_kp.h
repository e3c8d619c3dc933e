#pragma once

#include <QDialog>

class QPushButton;
class QTableView;
class RowSetModel;

// 固定资产卡片: the cards in use in the current month. 增加 and 修改 open the card editor, 删除
// refuses a card that has been depreciated, 打印预览 prints the list.
class Tgdzc_kp : public QDialog
{
    Q_OBJECT

public:
    explicit Tgdzc_kp(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }
    // The code of the current row; empty on an empty list.
    QString currentCode() const;
    void selectCode(const QString &gzbh);

    void add();    // 增加
    void edit();   // 修改
    void remove(); // 删除
    void print();  // 打印预览

private:
    void reload(const QString &selected);

    RowSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
