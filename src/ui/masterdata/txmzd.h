#pragma once

#include "ui/masterdata/dictionarylist.h"

// 项目字典: the projects. 返回 leaves the current project in AppContext.PickedCode and
// PickedName; 增加, 修改 (or a double-click) open the editor; 删除 refuses a project in use.
class Txmzd : public DictionaryGrid
{
    Q_OBJECT

public:
    explicit Txmzd(QWidget *parent = nullptr);

    // The code of the current row; empty on an empty list.
    QString currentCode() const { return currentKey(); }
    void selectCode(const QString &code) { selectKey(code); }

    void pick(); // 返回

protected:
    QList<Row> readRows() const override;
    QString runEditor(const QString &code) override;
    DictionaryFlow::Removal removal(const QString &code) const override;
};
