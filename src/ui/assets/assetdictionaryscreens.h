#pragma once

#include "core/assets/assetdictionaries.h"
#include "ui/masterdata/dictionarylist.h"

class QComboBox;
class QLineEdit;

// The three asset dictionaries share one list and one editor, told apart by their kind:
// 资产类别 (Tgdzc_zclb / Tgdzc_zclb1), 增减方式 (Tgdzc_zjfs / Tgdzc_zjfs1) and 使用状况
// (Tgdzc_syzk / Tgdzc_syzk1), under the component names "gdzc_zclb" and so on.
class AssetDictionaryList : public DictionaryGrid
{
    Q_OBJECT

public:
    explicit AssetDictionaryList(AssetDictionaries::Kind kind, QWidget *parent = nullptr);

    QString currentCode() const { return currentKey(); }

protected:
    QList<Row> readRows() const override;
    QString runEditor(const QString &code) override;
    DictionaryFlow::Removal removal(const QString &code) const override;

private:
    AssetDictionaries::Kind m_kind;
};

// The editor of one entry: its name and, for methods and usage states, its kind. FormMode 1
// adds an entry with the next code, 2 changes the entry given.
class AssetDictionaryEditor : public QDialog
{
    Q_OBJECT

public:
    AssetDictionaryEditor(AssetDictionaries::Kind kind, const AssetDictionaries::Entry &entry,
                          QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return m_name; }
    QComboBox *kindBox() const { return m_kindBox; }
    QString savedCode() const { return m_saved; }

    void confirm(); // 确定

private:
    AssetDictionaries::Kind m_kind;
    AssetDictionaries::Entry m_entry;
    QString m_oldName;
    QString m_saved;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kindBox = nullptr;
};
