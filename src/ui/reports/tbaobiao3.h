#pragma once

#include <QDialog>

class QPlainTextEdit;

// 公式说明: what the statement formulas may say, as a read-only text. Created on first use and
// brought forward afterwards.
class Tbaobiao3 : public QDialog
{
    Q_OBJECT

public:
    explicit Tbaobiao3(QWidget *parent = nullptr);

    static Tbaobiao3 *showOnce(QWidget *parent);
    QString text() const;

private:
    QPlainTextEdit *m_text = nullptr;
};
