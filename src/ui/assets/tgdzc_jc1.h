#pragma once

#include "core/assets/reductions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;

// 固定资产减少编辑: one reduction. Choosing the asset by name fills its code; 确定 writes the
// reduction and the card's disposal month in one transaction.
class Tgdzc_jc1 : public QDialog
{
    Q_OBJECT

public:
    // `oldCode` is the card of the reduction edited, null for a new one.
    Tgdzc_jc1(const AssetReductions::Reduction &reduction, const QString &oldCode,
              QWidget *parent = nullptr);

    QComboBox *cardBox() const { return m_card; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *incomeBox() const { return m_income; }
    QLineEdit *costBox() const { return m_cost; }
    QDateEdit *dateBox() const { return m_date; }

    void confirm(); // 确定

private:
    AssetReductions::Reduction m_loaded;
    QString m_oldCode;
    QLineEdit *m_code = nullptr;
    QComboBox *m_card = nullptr;
    QComboBox *m_method = nullptr;
    QLineEdit *m_income = nullptr;
    QLineEdit *m_cost = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_remarks = nullptr;
};
