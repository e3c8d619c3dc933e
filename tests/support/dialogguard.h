#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// A modal dialog that no step of a screen test answers would block the test until CTest kills
// the whole program. The guard looks at the active modal window every few seconds: one still
// open at the next look fails the running test and is closed, so that the test goes on to its
// end and the run to the next test.
class UnansweredDialogGuard : public QObject
{
public:
    explicit UnansweredDialogGuard(int intervalMs = 3000);

private:
    void look();

    QTimer m_timer;
    QPointer<QWidget> m_seen;
};
