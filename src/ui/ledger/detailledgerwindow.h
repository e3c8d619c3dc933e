#pragma once

#include "core/ledger/detailledger.h"

#include <QWidget>

class BandedHeader;
class DetailLedgerModel;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

// What the detail ledger (三栏明细帐) and the journal (日记帐) windows share: the header labels,
// the amount grid (金额式) and the foreign-currency grid (外币式) over one model, opening the
// voucher behind a row (显示凭证, a double click or Enter) and printing.
class DetailLedgerWindow : public QWidget
{
    Q_OBJECT

public:
    // The rows of a run with the texts of the year and period labels.
    struct Run
    {
        QList<DetailLedger::Row> rows;
        bool foreign = false; // 外币式
        QString yearText, periodText;
    };

    DetailLedgerModel *model() const { return m_model; }
    QTableView *amountGrid() const { return m_amountGrid; }
    QTableView *foreignGrid() const { return m_foreignGrid; }
    QTableView *shownGrid() const; // the grid of the chosen format
    QLabel *yearLabel() const { return m_year; }
    QLabel *periodLabel() const { return m_period; }
    QLabel *accountLabel() const { return m_account; }

    void showVoucher();       // 显示凭证: the voucher of the current row
    virtual void print() = 0; // 打印预览

protected:
    DetailLedgerWindow(const QString &title, QWidget *parent);

    void setRun(Run run);
    // The buttons row, to which a window adds its own before 返回.
    QPushButton *addButton(const char *name, const QString &text, std::function<void()> act);
    void addHeaderWidget(QWidget *widget);
    virtual void showConditions() = 0; // 查询条件
    void printRowSet(const RowSet &rows, const QString &family);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLabel *m_account = nullptr;

private:
    QTableView *makeGrid(const char *name, BandedHeader *header);

    DetailLedgerModel *m_model;
    QLabel *m_year, *m_period;
    QTableView *m_amountGrid, *m_foreignGrid;
    QStackedWidget *m_grids;
    class QHBoxLayout *m_header, *m_buttons;
};
