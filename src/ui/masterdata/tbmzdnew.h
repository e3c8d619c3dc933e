#pragma once

#include "ui/masterdata/codetreedialog.h"

// 部门编码: the departments as a fully expanded tree. 增加同级, 增加下级 and 修 改 open the editor
// (AppContext.FormMode 1, 2 and 3); 删 除 follows the deletion rules.
class Tbmzdnew : public CodeTreeDialog
{
    Q_OBJECT

public:
    explicit Tbmzdnew(QWidget *parent = nullptr);
};
