/*
 * Edits a grid cell in a frameless line editor with a trailing ellipsis button. The button commits
 * the typed text, closes the editor and emits pickRequested for that cell. When the delegate is
 * built to copy from above, an empty cell starts from the text of the cell above.
 */
#include "ui/voucher/pickcelldelegate.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>

namespace {

QIcon ellipsisIcon()
{
    // The icon is a transparent 16x16 pixmap with three black dots of radius 1.3, centred at x
    // 3.5, 7.5 and 11.5 near the bottom, drawn without an outline.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    for (int x : {3, 7, 11})
        painter.drawEllipse(QPointF(x + 0.5, 11.5), 1.3, 1.3);
    return QIcon(pixmap);
}

} // namespace

PickCellDelegate::PickCellDelegate(int maxLength, bool copyFromAbove, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_maxLength(maxLength)
    , m_copyFromAbove(copyFromAbove)
{}

QWidget *PickCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("cellEdit"));
    editor->setFrame(false);
    editor->setMaxLength(m_maxLength);
    QAction *pick = editor->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("pickButton"));
    // The lambda keeps a persistent index because rows may move or change before the button is
    // pressed.
    const QPersistentModelIndex cell(index);
    connect(pick, &QAction::triggered, this, [this, editor, cell] {
        // The picker works on the line, so what was typed so far goes in first.
        emit const_cast<PickCellDelegate *>(this)->commitData(editor);
        // The editor is closed before the request, so the cell already holds the committed text
        // and has no open editor when the picker runs.
        emit const_cast<PickCellDelegate *>(this)->closeEditor(editor, NoHint);
        emit pickRequested(cell);
    });
    return editor;
}

void PickCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QString text = index.data(Qt::EditRole).toString();
    // Copying from above only fills the editor; the model changes only if the edit is committed.
    // Row 0 has no row above, so it is never filled this way.
    if (text.isEmpty() && m_copyFromAbove && index.row() > 0)
        text = index.sibling(index.row() - 1, index.column()).data(Qt::EditRole).toString();
    static_cast<QLineEdit *>(editor)->setText(text);
}

void PickCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
