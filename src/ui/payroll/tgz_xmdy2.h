#pragma once

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

// 公式编辑: the formula of a wage item or a distribution rule. The caller puts the formula into
// AppContext.PickedCode and 0 into AppContext.DialogValue; on 确定 the trimmed text (checked,
// or empty) comes back in PickedCode with DialogValue 1.
class Tgz_xmdy2 : public QDialog
{
    Q_OBJECT

public:
    explicit Tgz_xmdy2(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_text; }
    QListWidget *items() const { return m_items; }

    void insert(const QString &text); // at the caret, the caret after it
    bool checkFormula();              // 公式检查: the check's message or "公式正确。   "
    void accept() override;           // 确定
    void reject() override;           // 取消

private:
    QPlainTextEdit *m_text = nullptr;
    QListWidget *m_items = nullptr;
};
