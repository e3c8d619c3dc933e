#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

// The frame the run and the reversal share: their text, 确定 running `run` and 取消.
void placeRunDialog(QDialog *dialog, const QString &objectName, const QString &title,
                    const QStringList &text, const std::function<void()> &run);
// Runs the work; a database failure is reported with `failed`, and the dialog closes either way.
void runAndClose(QDialog *dialog, const std::function<QString()> &work, const QString &failed);
