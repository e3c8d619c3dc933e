#pragma once

#include <QWidget>

class QPushButton;
class QTableView;
class RowSetModel;
class SheetReport;

// 报表管理: the list of financial statements with the buttons that generate one for a period,
// delete one from the list, add one with an empty workbook, open a workbook in the desktop's
// spreadsheet program, explain the formulas and rename one; 查看报表 shows a generated period
// sheet in the print preview, from which it prints or goes to PDF. Opened once, non-modal.
class Tbaobiao1 : public QWidget
{
    Q_OBJECT

public:
    explicit Tbaobiao1(QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    // The selected report's code, empty when the list is empty.
    QString currentCode() const;
    void reload();

    void generate();     // 报表生成
    void remove();       // 删除
    void addReport();    // 新建报表
    void editTemplate(); // 编辑模版
    void explain();      // 公式说明
    void rename();       // 修改名称
    void view();         // 查看报表: a generated period sheet in the print preview

    // Opens a workbook in the desktop's program for .xlsx files; false when none is registered.
    // Screen tests replace it.
    static inline bool (*openWorkbook)(const QString &path) = nullptr;
    // Shows the print preview of a generated period sheet; screen tests replace it.
    static inline void (*showPreview)(SheetReport &report, QWidget *parent) = nullptr;

private:
    int currentRow() const;
    QString currentName() const;

    QTableView *m_grid = nullptr;
    RowSetModel *m_model = nullptr;
};
