#pragma once

#include "ui/masterdata/dictionarylist.h"

// 外币种类: the foreign currencies with their exchange rates. 增加 and 修改 open the editor, 删除
// refuses a currency that an account names.
class Tzw_wb : public DictionaryGrid
{
    Q_OBJECT

public:
    explicit Tzw_wb(QWidget *parent = nullptr);

    // The currency of the current row; empty on an empty list.
    QString currentName() const { return currentKey(); }
    void selectName(const QString &name) { selectKey(name); }

protected:
    QList<Row> readRows() const override;
    QString runEditor(const QString &name) override;
    DictionaryFlow::Removal removal(const QString &name) const override;
};
