#pragma once

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableView;
class RowSetModel;

// The five fixed-asset queries, each a period dialog and a result window of one class
// parameterised by the query: 折旧查询（部门） (Tgdzc_zjcx1 / Tgdzc_zjcx), 折旧查询（类别）
// (Tgdzc_zjcx_lb1 / Tgdzc_zjcx_lb), 资产查询（部门） (Tgdzc_zccx_bm1 / Tgdzc_zccx_bm), 资产查询（类别）
// (Tgdzc_zccx_lb1 / Tgdzc_zccx_lb) and 累计工作量查询 (Tgdzc_gzlcx1 / Tgdzc_gzlcx).
enum class AssetQuery : quint8 {
    DepreciationByDepartment,
    DepreciationByCategory,
    AssetsByDepartment,
    AssetsByCategory,
    Workload
};

struct AssetQueryInfo
{
    QString dialogName;
    QString dialogTitle;
    QString beforeStart;
    QString windowName;
    QString windowTitle;
    QString family;
};
const AssetQueryInfo &assetQueryInfo(AssetQuery query);

// The month (or, for the workload, the year and the first and last month) of a query. A month
// before the opening month keeps it open with its message.
class AssetPeriodDialog : public QDialog
{
    Q_OBJECT

public:
    AssetPeriodDialog(AssetQuery query, QWidget *parent = nullptr);

    QSpinBox *yearBox() const { return m_year; }
    QSpinBox *fromBox() const { return m_from; }
    QSpinBox *toBox() const { return m_to; }
    int year() const;
    int fromMonth() const;
    int toMonth() const;

    void confirm(); // 确定

private:
    AssetQuery m_query;
    QSpinBox *m_year = nullptr;
    QSpinBox *m_from = nullptr;
    QSpinBox *m_to = nullptr;
};

class AssetQueryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AssetQueryWindow(AssetQuery query, QWidget *parent = nullptr);

    void setPeriod(int year, int fromMonth, int toMonth);
    QTableView *grid() const { return m_grid; }
    RowSetModel *model() const { return m_model; }
    QComboBox *filterBox() const { return m_filter; }
    QLabel *panel() const { return m_panel; }

    void reload();
    void print();      // 打印预览
    void conditions(); // 查询条件

    // Opens the period dialog and, when it is confirmed, the query's window (open once).
    static void open(AssetQuery query, QWidget *parent);

private:
    AssetQuery m_query;
    int m_year = 0;
    int m_from = 0;
    int m_to = 0;
    QLabel *m_panel = nullptr;
    QComboBox *m_filter = nullptr;
    RowSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};
