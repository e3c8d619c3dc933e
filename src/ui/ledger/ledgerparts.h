#pragma once

#include "core/login/openbooks.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QGridLayout;
class QPushButton;
class QTableView;

// What the ledger screens share: the books of the logged-in operator, the cell formats, the
// banded column header, the period and code-range fields of the conditions dialogs and the
// placing of the result windows.

// The open books as the ledger routines want them, from the published context.
OpenBooks ledgerBooks();

// Shows the result window of that name, creating it when none is open: non-modal, on top, at the
// main window's left edge (through the frame when there is one).
QWidget *showLedgerWindow(const QString &name, const std::function<QWidget *()> &create);

// The conditions dialog of that name, kept (hidden) between showings so that it keeps the last
// choice; created under the main window the first time.
QWidget *findKeptDialog(const QString &name);

// A grid cell of a ledger: the raw value formatted with the column's format (amounts with
// "##,###.00;-##,###.00;#;#", empty for zero), numbers right-aligned, and, when a shading column
// is given, the row painted in the tooltip colour while that column holds an odd number.
class LedgerCellDelegate : public QStyledItemDelegate
{
public:
    LedgerCellDelegate(QString format, int shadingColumn, QObject *parent);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // The background of the index's row: the tooltip colour on odd rows, white on even ones;
    // none without a shading column.
    QBrush background(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QString m_format;
    int m_shadingColumn;
};

// Gives every column of the view the amount format (or the one given) and the shading.
void formatColumns(QTableView *view, const QStringList &amountColumns, int shadingColumn = -1);

// A column header of two rows: a band caption ("期初余额") over the captions of its columns
// ("借方", "贷方"); columns outside a band take both rows. A column's caption may differ from the
// model's (the foreign-currency grid calls 本位币 what the amount grid calls 借方金额).
class BandedHeader : public QHeaderView
{
public:
    explicit BandedHeader(QWidget *parent);

    // Columns (logical, shown side by side) under one caption.
    void addBand(const QList<int> &columns, const QString &caption);
    void setCaption(int logical, const QString &caption);
    QString bandCaption(int logical) const;
    QString caption(int logical) const;

protected:
    QSize sizeHint() const override;
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

private:
    struct Band
    {
        QList<int> columns;
        QString caption;
    };
    const Band *bandOf(int logical) const;
    void paintPart(QPainter *painter, const QRect &rect, const QRect &clip, int logical,
                   const QString &text) const;
    QList<Band> m_bands;
    QHash<int, QString> m_captions;
};

// Shows the columns of those names in that order and hides the rest.
void showColumns(QTableView *view, const QStringList &names);
// The logical column of that name in the view's model; -1 when there is none.
int columnOf(const QAbstractItemModel *model, const QString &name);

// 会计年度 and the first and last month of a conditions dialog: the year spins 1900..2050, the
// months keep first <= last by moving the other one, and the first showing takes the current
// period.
class PeriodFields : public QObject
{
    Q_OBJECT

public:
    PeriodFields(QWidget *owner, bool span);

    QSpinBox *year() const { return m_year; }
    QComboBox *fromMonth() const { return m_from; }
    QComboBox *toMonth() const { return m_to; } // nullptr for a single month

    int yearValue() const { return m_year->value(); }
    int fromValue() const { return m_from->currentIndex() + 1; }
    int toValue() const { return m_to ? m_to->currentIndex() + 1 : fromValue(); }
    void setMonths(int from, int to);
    // Takes the current period on the first showing only.
    void showing();
    // "2030年" and "1月--3月" (or "3月" for one month).
    QString yearText() const;
    QString periodText() const;

private:
    QSpinBox *m_year;
    QComboBox *m_from;
    QComboBox *m_to = nullptr;
    bool m_shown = false;
};

// 科目范围: two code edits, each with a button that picks from the chart of accounts.
class CodeRangeFields : public QObject
{
    Q_OBJECT

public:
    explicit CodeRangeFields(QWidget *owner);

    QLineEdit *first() const { return m_first; }
    QLineEdit *last() const { return m_last; }
    QPushButton *pickFirst() const { return m_pickFirst; }
    QPushButton *pickLast() const { return m_pickLast; }
    // The two edits with their buttons and "至" between, on one row of the layout.
    void addTo(QGridLayout *layout, int row, const QString &caption);

private:
    void pickInto(QLineEdit *edit);

    QLineEdit *m_first, *m_last;
    QPushButton *m_pickFirst, *m_pickLast;
};

// Hands the rows to the print preview with a template family, a kind and header texts (caption,
// value); nothing for an empty list.
void printRows(QAbstractItemModel *rows, QAbstractItemView *view, QWidget *parent,
               const QString &family, int kind, const QList<std::pair<QString, QString>> &headers);

class QDialog;
// 确定 (the default button, running `ok`) and 取消 (closing the dialog) at the dialog's foot.
QLayout *okCancelButtons(QDialog *dialog, std::function<void()> ok);
