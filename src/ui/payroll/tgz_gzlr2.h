#pragma once

#include <QDialog>
#include <QSet>

class QTableWidget;

// 选择要显示的项目: the user items in use with a check each (shown or hidden). The choice holds
// for the entry window only and is not stored.
class Tgz_gzlr2 : public QDialog
{
    Q_OBJECT

public:
    explicit Tgz_gzlr2(const QSet<int> &hidden, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    // The fields of the items left unticked.
    QSet<int> hidden() const;

private:
    QTableWidget *m_grid = nullptr;
};
