#pragma once

class QDialog;
class QPushButton;
class QString;

// The frame of the period windows that say what 确定 will do before it is done: the text above
// in a read-only box, 确定 (the default, "btnOk") and 取消 ("btnCancel", rejects) at the bottom
// right. Returns 确定 for the caller to connect.
QPushButton *placeNotice(QDialog *dialog, const QString &boxName, const QString &text);
