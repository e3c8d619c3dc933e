/*
 * Lets the user pick an account set and drop it, refusing the set now open and asking for
 * confirmation. The drop needs the chosen set's administrator (operator "1") to log in through
 * TfrmLoginOpSel on a separate connection to that set. AppContext is saved before that login and
 * restored after it, and the main frame's rights are reapplied from the restored operator's row,
 * so only the authorisation is kept.
 */
#include "ui/login/tfrmdblelete.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/login/operators.h"
#include "ui/widgets/messages.h"
#include "ui/app/frame.h"
#include "ui/login/accountsetgrid.h"
#include "ui/login/tfrmloginopsel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

TfrmDbLelete::TfrmDbLelete(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDbLelete"));
    setWindowTitle(QStringLiteral("删除帐套"));
    resize(460, 300);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择帐套，系统默认选择第一个   "), this));
    m_grid = new AccountSetGrid(false, this);
    layout->addWidget(m_grid);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *remove = buttons->addButton(QStringLiteral("删除"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    connect(remove, &QPushButton::clicked, this, &TfrmDbLelete::deleteChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    try {
        m_grid->load(Tdm1::current().accountSets().list());
    } catch (const DbError &error) {
        ShowInfo(error.message());
    }
}

void TfrmDbLelete::deleteChosen()
{
    // The dialog closes after any outcome, including a refused or cancelled deletion.
    dropChosenSet();
    accept();
}

void TfrmDbLelete::dropChosenSet()
{
    const std::optional<AccountSet> chosen = m_grid->currentSet();
    if (!chosen)
        return;
    // Case is ignored, so "a01" and "A01" both count as the open set.
    if (chosen->code.compare(AppContext.SetCode, Qt::CaseInsensitive) == 0) {
        ShowInfo(QStringLiteral("正在打开的帐套不能删除！    "));
        return;
    }
    if (!ConfirmNoDefault(QStringLiteral("确实要删除吗?    ")))
        return;

    // The administrator of the set to delete must log in to it. His login only authorises the
    // deletion: the operator of the open set stays logged in with his own rights.
    const AppContextRecord before = AppContext;
    AppContext.DialogResult = QStringLiteral("0");
    bool authorised = false;
    try {
        // The connection object goes out of scope at the end of this block, before the set is
        // dropped.
        const DbConnection doomed(QStringLiteral("lanx-delete"),
                                  Tdm1::current().accountSets().settings(), chosen->code);
        authorised = TfrmLoginOpSel::run(doomed.db(), this, QStringLiteral("1"));
    } catch (const DbError &error) {
        ShowConnectionFailed(error.message());
        return;
    }
    // Restored whether the login succeeded or not, since a successful login fills AppContext with
    // the administrator of the doomed set.
    AppContext = before;
    // The successful login applied the administrator's rights to the menu; reading the restored
    // operator's row on the main connection puts his own rights back.
    if (Frame *main = Frame::current()) {
        if (const std::optional<QSqlRecord> row =
                Operators::read(Tdm1::current().ADOConnection1(), AppContext.OperatorId))
            main->ApplyRights(*row);
    }
    if (!authorised)
        return;
    try {
        // A refused drop shows its status message; a database error shows a fixed message instead.
        const Status dropped = Tdm1::current().accountSets().drop(chosen->code);
        if (!dropped)
            ShowInfo(dropped.message());
    } catch (const DbError &) {
        ShowInfo(QStringLiteral("删除出错！    "));
    }
}
