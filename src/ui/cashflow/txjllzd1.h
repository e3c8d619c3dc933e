#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// 代码修改: one cash-flow item. AppContext.FormMode 1 adds a sibling of the item given, 2 an item
// below it, 3 changes it (its own code segment only while it is an unused leaf). 确认 writes and
// closes; 取消 and closing discard what was not written. The picture buttons save and start
// another sibling, or move to the next or previous item.
class Txjllzd1 : public QDialog
{
    Q_OBJECT

public:
    Txjllzd1(const QSqlDatabase &db, const QString &currentCode, QWidget *parent = nullptr);

    QLineEdit *prefixBox() const { return m_prefixBox; }
    QLineEdit *segmentBox() const { return m_segment; }
    QLineEdit *nameBox() const { return m_name; }
    QComboBox *directionBox() const { return m_direction; }
    QPushButton *okButton() const { return m_ok; }
    QToolButton *saveAndAddButton() const { return m_saveAndAdd; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *previousButton() const { return m_previous; }

    int mode() const { return m_mode; }
    // The item shown in mode 3, or the one the new item was started from.
    const QString &code() const { return m_code; }
    // The item last written; empty when none was.
    const QString &savedCode() const { return m_saved; }

    void confirm();    // 确认
    void saveAndAdd(); // save, then another sibling
    void next();
    void previous();

private:
    void start(int mode, const QString &code);
    bool changed() const;
    bool save();
    void move(int step);

    QSqlDatabase m_db;
    int m_mode = 1;
    QString m_code; // see code()
    QString m_prefix;
    QString m_loadedSegment;
    QString m_loadedName;
    QString m_loadedDirection;
    QString m_saved;
    QLineEdit *m_prefixBox = nullptr;
    QLabel *m_dash = nullptr;
    QLineEdit *m_segment = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_direction = nullptr;
    QPushButton *m_ok = nullptr;
    QToolButton *m_saveAndAdd = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_previous = nullptr;
};
