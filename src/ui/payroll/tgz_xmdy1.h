#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// 项目编辑: one wage item. A null name adds an item (AppContext.FormMode 1), otherwise the item
// of that name is edited (FormMode 2); of a reserved item and of one a formula names only the
// formula can change. 编辑公式 opens the formula editor; 保存并增加 saves and starts a new item.
class Tgz_xmdy1 : public QDialog
{
    Q_OBJECT

public:
    explicit Tgz_xmdy1(const QString &name = QString(), QWidget *parent = nullptr);

    QComboBox *kind() const { return m_kind; }
    QLineEdit *name() const { return m_name; }
    QCheckBox *inUse() const { return m_inUse; }
    QLineEdit *formula() const { return m_formula; }

    void editFormula(); // 编辑公式
    bool save();        // false after a refusal, which was shown
    void saveAndAdd();  // 保存并增加
    void accept() override;

private:
    void startNew();
    bool modified() const;

    QString m_oldName; // null while adding
    QString m_loadedFormula;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_inUse = nullptr;
    QLineEdit *m_formula = nullptr;
};
