/*
 * Holds the helpers that the ledger windows and their conditions dialogs share. ledgerBooks copies
 * the open period and the six code level lengths out of AppContext. showLedgerWindow and
 * findKeptDialog tell result windows from conditions dialogs by WA_DeleteOnClose: result windows
 * carry it and are rebuilt after closing, while kept dialogs lack it and are found again by object
 * name. Grids get a LedgerCellDelegate per column through formatColumns, chosen by the column's
 * name in the model, and showColumns orders and hides them. printRows passes rows and header texts
 * to the print form through AppContext fields.
 */
#include "ui/ledger/ledgerparts.h"

#include "core/context/appcontext.h"
#include "core/rowset/rowsetmodel.h"
#include "report/reportformat.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/ledger/tprintform.h"
#include "ui/masterdata/tzw_kmzd.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>

OpenBooks ledgerBooks()
{
    OpenBooks books;
    books.startYear = AppContext.StartYear;
    books.startMonth = AppContext.StartMonth;
    books.curYear = AppContext.CurYear;
    books.curMonth = AppContext.CurMonth;
    const int levels[] = {AppContext.LevelLen1, AppContext.LevelLen2, AppContext.LevelLen3,
                          AppContext.LevelLen4, AppContext.LevelLen5, AppContext.LevelLen6};
    // books.levels must hold at least six entries; they are copied in level order.
    std::copy(std::begin(levels), std::end(levels), books.levels);
    return books;
}

QWidget *showLedgerWindow(const QString &name, const std::function<QWidget *()> &create)
{
    if (Frame *frame = Frame::current()) {
        QWidget *window = frame->showOpenOnce(name, create);
        // Changing window flags on a widget hides it, so show() is called again after the flag is
        // set.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
        return window;
    }
    // Without a frame the window is looked up by `name`, the same object name given to it below
    // when it is created.
    QWidget *window = FindForm(name);
    if (!window) {
        window = create();
        window->setObjectName(name);
        // Closing destroys the window, so the next call after a close builds a fresh one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    window->show();
    window->raise();
    return window;
}

QWidget *findKeptDialog(const QString &name)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // A top-level widget with the right name that deletes on close is a result window, not a
        // kept dialog, and is skipped; the first match in topLevelWidgets order wins.
        if (window->objectName() == name && !window->testAttribute(Qt::WA_DeleteOnClose))
            return window;
    }
    return nullptr;
}

LedgerCellDelegate::LedgerCellDelegate(QString format, int shadingColumn, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_format(std::move(format))
    , m_shadingColumn(shadingColumn)
{}

QString LedgerCellDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // The locale is not used; all text comes from the column's format string.
    return ReportFormat::apply(value, m_format);
}

void LedgerCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (ReportFormat::isNumeric(m_format))
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // The brush covers every cell of the row, because each cell looks up the same shading column.
    if (m_shadingColumn >= 0)
        option->backgroundBrush = background(index);
}

QBrush LedgerCellDelegate::background(const QModelIndex &index) const
{
    if (m_shadingColumn < 0)
        return {};
    // The shading column's raw value, as an int: 3 gives the tooltip base colour, 4 gives white,
    // and a value that does not convert gives 0 and so white.
    const int hh = index.siblingAtColumn(m_shadingColumn).data(Qt::EditRole).toInt();
    return hh % 2 ? QToolTip::palette().toolTipBase() : QBrush(Qt::white);
}

void formatColumns(QTableView *view, const QStringList &amountColumns, int shadingColumn)
{
    const QAbstractItemModel *model = view->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString name =
            model->headerData(column, Qt::Horizontal, RowSetModel::ColumnNameRole).toString();
        // Amount columns match case-insensitively; rq and hl must match exactly. Any other column
        // gets an empty format.
        const QString format = amountColumns.contains(name, Qt::CaseInsensitive)
                                   ? ReportFormat::Amount
                               : name == QLatin1String("rq") ? QStringLiteral("yyyy-MM-dd")
                               : name == QLatin1String("hl") ? QStringLiteral("#.######")
                                                             : QString();
        // The delegates are owned by the view.
        view->setItemDelegateForColumn(column, new LedgerCellDelegate(format, shadingColumn, view));
    }
}

BandedHeader::BandedHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Sections do not react to clicks, so the header does not sort.
    setSectionsClickable(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void BandedHeader::addBand(const QList<int> &columns, const QString &caption)
{
    m_bands.append({columns, caption});
    // Asks the layout to query sizeHint again, which doubles the height once the first band
    // exists.
    updateGeometry();
}

void BandedHeader::setCaption(int logical, const QString &caption)
{
    // An override of the model's header text for one column; caption() prefers it.
    m_captions.insert(logical, caption);
}

QString BandedHeader::bandCaption(int logical) const
{
    const Band *band = bandOf(logical);
    return band ? band->caption : QString();
}

QString BandedHeader::caption(int logical) const
{
    return m_captions.contains(logical)
               ? m_captions.value(logical)
               : model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

const BandedHeader::Band *BandedHeader::bandOf(int logical) const
{
    for (const Band &band : m_bands) {
        // A column listed in two bands takes the first band added.
        if (band.columns.contains(logical))
            return &band;
    }
    return nullptr;
}

QSize BandedHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (!m_bands.isEmpty())
        size.setHeight(size.height() * 2);
    return size;
}

void BandedHeader::paintPart(QPainter *painter, const QRect &rect, const QRect &clip, int logical,
                             const QString &text) const
{
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logical);
    initStyleOption(&option);
    option.rect = rect;
    option.text = text;
    option.textAlignment = Qt::AlignCenter;
    option.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    // Saved and restored around the clip so it does not reach the next section painted.
    painter->setClipRect(clip);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

void BandedHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const Band *band = bandOf(logical);
    if (!band) {
        paintPart(painter, rect, rect, logical, caption(logical));
        return;
    }
    // The lower half is the column's own caption; the upper half is the band's, drawn over the
    // band's whole width by each of its columns and clipped to the column, so that it is centred.
    const int half = rect.height() / 2;
    const QRect lower = rect.adjusted(0, half, 0, 0);
    paintPart(painter, lower, lower, logical, caption(logical));
    // Starts from this section's own edges so the section is always covered, then widens over
    // every visible column of the band.
    int left = rect.left(), right = rect.right();
    for (int column : band->columns) {
        if (isSectionHidden(column))
            continue;
        const int position = sectionViewportPosition(column);
        left = std::min(left, position);
        right = std::max(right, position + sectionSize(column) - 1);
    }
    // Example: a band over columns at viewport 200 and 290, each 90 px wide. Painting the second
    // gives left 200 and right 379, so the caption is centred over 200..379 but only 290..379 is
    // drawn; the first column draws the other half.
    const QRect upper(QPoint(left, rect.top()), QPoint(right, rect.top() + half - 1));
    paintPart(painter, upper, QRect(rect.left(), rect.top(), rect.width(), half), logical,
              band->caption);
}

int columnOf(const QAbstractItemModel *model, const QString &name)
{
    for (int column = 0; column < model->columnCount(); ++column) {
        // Matches ColumnNameRole case-insensitively and returns the first column found.
        if (model->headerData(column, Qt::Horizontal, RowSetModel::ColumnNameRole)
                .toString()
                .compare(name, Qt::CaseInsensitive)
            == 0)
            return column;
    }
    return -1;
}

void showColumns(QTableView *view, const QStringList &names)
{
    const QAbstractItemModel *model = view->model();
    QHeaderView *header = view->horizontalHeader();
    // Every column is hidden first, so only the named ones end up shown.
    for (int column = 0; column < model->columnCount(); ++column)
        view->setColumnHidden(column, true);
    for (int i = 0; i < names.size(); ++i) {
        const int column = columnOf(model, names.at(i));
        if (column < 0)
            continue;
        view->setColumnHidden(column, false);
        // The i-th name goes to visual position i; a name with no column still uses up its
        // position.
        header->moveSection(header->visualIndex(column), i);
    }
}

PeriodFields::PeriodFields(QWidget *owner, bool span)
    : QObject(owner)
{
    // The widgets are created on the owner, which lays them out; this object only keeps them
    // linked.
    m_year = new QSpinBox(owner);
    m_year->setObjectName(QStringLiteral("seYear"));
    m_year->setRange(1900, 2050);
    auto months = [owner](const char *name) {
        auto *box = new QComboBox(owner);
        box->setObjectName(QString::fromLatin1(name));
        for (int month = 1; month <= 12; ++month)
            box->addItem(QString::number(month));
        return box;
    };
    m_from = months("cbMonth1");
    // With one month m_to stays null, which toMonth, toValue, setMonths and periodText check.
    if (!span)
        return;
    m_to = months("cbMonth2");
    connect(m_from, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Moving the first month past the last drags the last along: first set to 5 while last is
        // 3 makes the last 5. The second signal then finds the order kept and stops.
        if (m_to->currentIndex() < index)
            m_to->setCurrentIndex(index);
    });
    connect(m_to, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_from->currentIndex() > index)
            m_from->setCurrentIndex(index);
    });
}

void PeriodFields::setMonths(int from, int to)
{
    // The first month is set first and may push the last one, then the last is set and may pull
    // the first back: setMonths(5, 3) ends with both at 3.
    m_from->setCurrentIndex(from - 1);
    if (m_to)
        m_to->setCurrentIndex(to - 1);
}

void PeriodFields::showing()
{
    // Later showings keep what the user chose.
    if (m_shown)
        return;
    m_shown = true;
    m_year->setValue(AppContext.CurYear);
    setMonths(AppContext.CurMonth, AppContext.CurMonth);
}

QString PeriodFields::yearText() const
{
    return QStringLiteral("%1年").arg(yearValue());
}

QString PeriodFields::periodText() const
{
    if (!m_to)
        return QStringLiteral("%1月").arg(fromValue());
    return QStringLiteral("%1月--%2月").arg(fromValue()).arg(toValue());
}

CodeRangeFields::CodeRangeFields(QWidget *owner)
    : QObject(owner)
{
    auto edit = [owner](const char *name) {
        auto *line = new QLineEdit(owner);
        line->setObjectName(QString::fromLatin1(name));
        // Each code edit takes at most 20 characters.
        line->setMaxLength(20);
        return line;
    };
    auto pick = [this, owner](const char *name, QLineEdit *target) {
        auto *button = new QPushButton(QStringLiteral("…"), owner);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedWidth(28);
        // Not an auto-default, so Enter in the dialog does not open the picker.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, target] { pickInto(target); });
        return button;
    };
    m_first = edit("edCode1");
    m_last = edit("edCode2");
    m_pickFirst = pick("btnCode1", m_first);
    m_pickLast = pick("btnCode2", m_last);
}

void CodeRangeFields::addTo(QGridLayout *layout, int row, const QString &caption)
{
    auto *line = new QHBoxLayout;
    line->addWidget(m_first);
    line->addWidget(m_pickFirst);
    // The labels here have no parent until the layout is installed on a widget.
    line->addWidget(new QLabel(QStringLiteral("至")));
    line->addWidget(m_last);
    line->addWidget(m_pickLast);
    layout->addWidget(new QLabel(caption), row, 0);
    layout->addLayout(line, row, 1);
}

void CodeRangeFields::pickInto(QLineEdit *edit)
{
    // Cleared first so that a code from an earlier pick is not taken when this pick brings none; a
    // blank result leaves the edit unchanged.
    AppContext.PickedCode.clear();
    Tzw_kmzd::Execute(Tzw_kmzd::PickAny, edit->window());
    if (!AppContext.PickedCode.trimmed().isEmpty())
        edit->setText(AppContext.PickedCode.trimmed());
}

void printRows(QAbstractItemModel *rows, QAbstractItemView *view, QWidget *parent,
               const QString &family, int kind, const QList<std::pair<QString, QString>> &headers)
{
    // A null model or one with no rows prints nothing and leaves AppContext as it was.
    if (!rows || rows->rowCount() == 0)
        return;
    AppContext.PrintTemplate = family;
    AppContext.PrintKind = kind;
    QString *captions[] = {&AppContext.PrintText6, &AppContext.PrintText7, &AppContext.PrintText8,
                           &AppContext.PrintText9, &AppContext.PrintText10};
    QString *values[] = {&AppContext.PrintText1, &AppContext.PrintText2, &AppContext.PrintText3,
                         &AppContext.PrintText4, &AppContext.PrintText5};
    // Captions go to PrintText6..10 and values to PrintText1..5. Slots past the given pairs are
    // emptied so texts from an earlier print do not carry over; pairs past the fifth are dropped.
    // Tdlz's two pairs fill PrintText6, PrintText1, PrintText7 and PrintText2.
    for (int i = 0; i < 5; ++i) {
        *captions[i] = i < headers.size() ? headers.at(i).first : QString();
        *values[i] = i < headers.size() ? headers.at(i).second : QString();
    }
    Tprintform::Execute(rows, view, parent);
}

QLayout *okCancelButtons(QDialog *dialog, std::function<void()> ok)
{
    auto *okButton = new QPushButton(QStringLiteral("确定"), dialog);
    okButton->setObjectName(QStringLiteral("btnOk"));
    okButton->setDefault(true);
    // `ok` runs with the dialog as context and does not close the dialog itself; it must accept or
    // close it.
    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    auto *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Not an auto-default, so Enter keeps going to 确定.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancel);
    // The layout has no parent; the caller adds it to the dialog's layout.
    return row;
}
