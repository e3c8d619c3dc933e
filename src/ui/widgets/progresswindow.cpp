/*
 * A busy notice that appears in its constructor and disappears with the object, centred over the
 * top-level window of the widget it is given.
 */
#include "ui/widgets/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget *over)
    : QWidget(over,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("progress"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("正在处理，请稍候 ……"), this);
    QFont font = label->font();
    font.setItalic(true);
    font.setPointSize(font.pointSize() + 2);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: red;"));
    layout->setContentsMargins(32, 20, 32, 20);
    layout->addWidget(label);
    adjustSize();
    if (over) {
        const QRect area = over->window()->geometry();
        move(area.center() - rect().center());
    }
    show();
    // Processing pending events without user input lets the window paint before the caller's
    // blocking work starts, while no clicks or keys run in the meantime.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressWindow::~ProgressWindow() = default;
