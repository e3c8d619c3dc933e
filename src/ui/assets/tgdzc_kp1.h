#pragma once

#include "core/assets/assetcard.h"
#include "core/assets/assetcards.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// 固定资产编辑: one card. The monthly rate and amount follow the values and the method as they
// are changed; a card that has been depreciated keeps its values and method. 确定 checks and
// writes the card (moving the rows of a renamed card), 取消 writes nothing. Read-only, it only
// shows the card.
class Tgdzc_kp1 : public QDialog
{
    Q_OBJECT

public:
    enum class Mode : quint8 { Add = 1, Edit = 2, ReadOnly = 3 };

    Tgdzc_kp1(AssetCard card, Mode mode, QWidget *parent = nullptr);

    // The editor of a field (the focus after a refusal).
    QWidget *editor(AssetCards::Field field) const;
    QLineEdit *box(const QString &column) const { return m_boxes.value(column); }
    QComboBox *methodBox() const { return m_method; }
    QLabel *lifeLabel() const { return m_lifeLabel; }
    QLabel *doneLabel() const { return m_doneLabel; }
    QPushButton *okButton() const { return m_ok; }
    // The card as the fields hold it.
    const AssetCard &card() const { return m_card; }
    // The code written by 确定; empty while nothing was written.
    QString savedCode() const { return m_saved; }

    // A double-click on a row of an asset list: the card of that code, read-only; the code is
    // handed over in AppContext.PickedCode.
    static void showReadOnly(QWidget *parent, const QString &gzbh);

    void confirm();   // 确定
    void printCard(); // 打印卡片

private:
    QLineEdit *addBox(const QString &column, bool readOnly = false);
    QComboBox *addChoice(const QList<std::pair<QString, QString>> &items, const QString &current);
    void readFields();
    void showValues();
    void valuesChanged();
    void methodChanged();
    void recompute(const QString &method);
    void setLabels(const QString &method);
    void lockValues();
    void pickAccount();

    AssetCard m_card;
    AssetCard m_loaded;
    Mode m_mode;
    QString m_oldCode;
    QString m_saved;
    QHash<QString, QLineEdit *> m_boxes;
    QComboBox *m_category = nullptr;
    QComboBox *m_department = nullptr;
    QComboBox *m_increase = nullptr;
    QComboBox *m_state = nullptr;
    QComboBox *m_method = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_lifeLabel = nullptr;
    QLabel *m_doneLabel = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_ok = nullptr;
};
