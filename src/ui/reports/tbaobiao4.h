#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

// 选择期间: the year and the period a statement is generated for. 确定 hands back the year in
// AppContext.DialogValue and the period's label in AppContext.PickedCode; 取消 hands back 0 and
// an empty text. The first showing of a run proposes the current year and month; later
// showings keep the last choice.
class Tbaobiao4 : public QDialog
{
    Q_OBJECT

public:
    explicit Tbaobiao4(QWidget *parent = nullptr);

    QSpinBox *yearBox() const { return m_year; }
    QComboBox *periodBox() const { return m_period; }

    void confirm(); // 确定
    void cancel();  // 取消

private:
    QSpinBox *m_year = nullptr;
    QComboBox *m_period = nullptr;
};
