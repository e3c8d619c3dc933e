#pragma once

#include <QWidget>

class QTableWidget;

// 工资项目定义: the wage items in order (the reserved totals first, created on an empty
// table), with 增加, 修改 (or a double-click), 删除 and the two arrows that move an item.
class Tgz_xmdy : public QWidget
{
    Q_OBJECT

public:
    explicit Tgz_xmdy(QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    void reload(const QString &select = QString());

    void add();    // 增加
    void edit();   // 修改
    void remove(); // 删除
    void move(bool up);

private:
    QString currentName() const;

    QTableWidget *m_grid = nullptr;
};
