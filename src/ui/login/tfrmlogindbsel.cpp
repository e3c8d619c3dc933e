/*
 * Opens an account set. Construction bootstraps the store and lists its sets; 确定 records the
 * chosen set in AppContext, connects to it, runs Tlogin3 when the set is not initialised, then
 * runs the operator login. AppContext.DialogResult becomes "1" only after all of this succeeds.
 * Names typed over in the grid are saved as renames whenever the dialog closes, by any path.
 */
#include "ui/login/tfrmlogindbsel.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"
#include "ui/login/accountsetgrid.h"
#include "ui/login/tfrmloginopsel.h"
#include "ui/login/tlogin3.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLoginDbSel::TfrmLoginDbSel(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoginDbSel"));
    setWindowTitle(QStringLiteral("打开帐套"));
    resize(460, 300);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择帐套，系统默认选择第一个   "), this));
    m_grid = new AccountSetGrid(true, this);
    layout->addWidget(m_grid);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &TfrmLoginDbSel::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    AccountSetStore &store = Tdm1::current().accountSets();
    try {
        // A bootstrap error is reported, but the list is still read.
        store.bootstrap();
    } catch (const DbError &) {
        ShowInfo(QStringLiteral("初始化帐套出现错误。   "));
    }
    try {
        m_grid->load(store.list());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
}

void TfrmLoginDbSel::confirm()
{
    // 确定 closes the dialog whatever it found; only DialogResult tells success.
    openChosenSet();
    accept();
}

void TfrmLoginDbSel::openChosenSet()
{
    const std::optional<AccountSet> chosen = m_grid->currentSet();
    if (!chosen)
        return;
    // Code and name are recorded before connecting, so they stay set even when the connection
    // fails.
    AppContext.SetCode = chosen->code;
    AppContext.SetName = chosen->name.trimmed();
    Tdm1 &dm = Tdm1::current();
    try {
        dm.connectSet(AppContext.ConnPrefix, AppContext.SetCode);
    } catch (const DbError &error) {
        ShowConnectionFailed(error.message());
        return;
    }
    // Cleared so that only Tlogin3 finishing the setup can set it to "1".
    AppContext.DialogResult = QStringLiteral("0");
    try {
        if (!AccountSetSetup::isInitialised(dm.ADOConnection1())) {
            Tlogin3 setup(AppContext.SetCode, AppContext.SetName, this);
            setup.exec();
            // "0" after setup means it was not completed; the set stays unopened and DialogResult
            // stays "0".
            if (AppContext.DialogResult == QLatin1String("0"))
                return;
            // Cleared again so the setup's "1" cannot be read as a successful login.
            AppContext.DialogResult = QStringLiteral("0");
        }
        if (!TfrmLoginOpSel::run(dm.ADOConnection1(), this))
            return; // the login filled AppContext
        // The status bar is refreshed only after a successful login.
        RefreshStatusBar();
        AppContext.DialogResult = QStringLiteral("1");
    } catch (const DbError &error) {
        // A database error during setup or login leaves the set unopened.
        AppContext.DialogResult = QStringLiteral("0");
        ShowInfo(error.message());
    }
}

void TfrmLoginDbSel::done(int result)
{
    // A name typed over in the list renames the set when the dialog closes.
    for (auto [id, name] : m_grid->editedNames().asKeyValueRange()) {
        try {
            const Status renamed = Tdm1::current().accountSets().rename(id, name);
            if (!renamed)
                ShowInfo(renamed.message());
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    }
    QDialog::done(result);
}

void TfrmLoginDbSel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double-clicking the dialog's background (not the grid) closes it.
    QDialog::mouseDoubleClickEvent(event);
    // Closing through reject still passes through done, so edited names are saved here too.
    reject();
}
