#pragma once

#include "ui/masterdata/codetreedialog.h"

// 现金流量代码设置: the cash-flow items as a fully expanded tree with their directions. 增加同级,
// 增加下级 and 修 改 open the editor (AppContext.FormMode 1, 2 and 3); 删 除 follows the deletion
// rules. Opened once, non-modal, on top.
class Txjllzd : public CodeTreeDialog
{
    Q_OBJECT

public:
    explicit Txjllzd(QWidget *parent = nullptr);

    void centre();
};
