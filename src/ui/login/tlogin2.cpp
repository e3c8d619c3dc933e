/*
 * Operator login dialog that collects the server, port, user and password, then passes them to
 * AppServerLogin::logIn. confirm uses the result kind to decide whether the dialog stays open, is
 * rejected, or is accepted. After a successful login, openFirstSet connects the database module to
 * the first account set and to the master database. If that set is not yet initialised, it runs
 * the setup dialog Tlogin3 first, then opens the books for the operator and fills AppContext.
 * AppContext.DialogResult becomes "1" only when this whole chain succeeds.
 */
#include "ui/login/tlogin2.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "core/login/appserverlogin.h"
#include "core/login/openbooks.h"
#include "ui/widgets/messages.h"
#include "ui/app/frame.h"
#include "ui/login/tlogin3.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QVBoxLayout>

Tlogin2::Tlogin2(const QString &home, QWidget *parent)
    : QDialog(parent)
    , m_home(home)
    , m_timeoutMs(AppServerClient::DefaultTimeoutMs)
{
    setObjectName(QStringLiteral("login2"));
    setWindowTitle(QStringLiteral("操作员登录"));
    // The stored settings only give the fields their starting text; confirm reads them again from
    // m_home for the request.
    const AppServerSettings stored = AppServerSettings::read(home);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("D8AZO Operator Login"), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 3);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto *form = new QFormLayout;
    m_host = new QComboBox(this);
    m_host->setEditable(true);
    m_host->setEditText(stored.serverName);
    m_host->setToolTip(QStringLiteral("应用服务器所在计算机名称或IP地址，外网连接请输入网址"));
    m_user = new QComboBox(this);
    m_user->setEditable(true);
    // The two names are fixed suggestions; the stored user name then replaces the edit text.
    m_user->addItems({QStringLiteral("admin"), QStringLiteral("sales02")});
    m_user->setEditText(stored.userName);
    m_user->setToolTip(QStringLiteral("用户名称，如管理员:admin"));
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("用户的登录密码"));
    m_port = new QLineEdit(QString::number(stored.port), this);
    m_port->setToolTip(QStringLiteral("服务器连接端口号,缺省是211"));
    m_port->setMaximumWidth(80);
    form->addRow(QStringLiteral("数据库服务器："), m_host);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *enter =
        buttons->addButton(QStringLiteral("进入系统"), QDialogButtonBox::AcceptRole);
    enter->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // The enter button runs confirm rather than accept, so the dialog closes only when confirm
    // calls accept or reject.
    connect(enter, &QPushButton::clicked, this, &Tlogin2::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

void Tlogin2::confirm()
{
    AppServerLoginRequest request;
    request.hostText = m_host->currentText();
    request.portText = m_port->text();
    request.userName = m_user->currentText();
    request.password = m_password->text();
    request.computerName = QSysInfo::machineHostName();
    request.settings = AppServerSettings::read(m_home);
    request.home = m_home;
    request.timeoutMs = m_timeoutMs;
    // Every message of the result is shown before the kind is examined, including for the kinds
    // that keep the dialog open.
    const AppServerLoginResult result = AppServerLogin::logIn(request);
    for (const QString &message : result.messages)
        ShowInfo(message);
    using Kind = AppServerLoginResult::Kind;
    // No host, a refusal or a changed certificate leave the dialog open so the operator can
    // correct the fields and try again.
    if (result.kind == Kind::NoHost || result.kind == Kind::Refused
        || result.kind == Kind::CertificateChanged)
        return; // the dialog stays
    // An unreachable server rejects the dialog, and when the result also ends the program and a
    // main frame exists, that window is closed as well.
    if (result.kind == Kind::Unreachable) {
        reject();
        if (result.endsProgram && Frame::current())
            Frame::current()->closeWindow();
        return;
    }
    // Any other kind reaches this point. The dialog is accepted even when openFirstSet fails, so
    // callers must tell success apart by DialogResult, which is left unchanged on failure. An
    // empty scrambled password is passed on as emptyPassword.
    if (openFirstSet(result.connPrefix, result.operatorId, result.scrambledPassword.isEmpty()))
        AppContext.DialogResult = QStringLiteral("1");
    accept();
}

bool Tlogin2::openFirstSet(const QString &connPrefix, int operatorId, bool emptyPassword)
{
    Tdm1 &dm = Tdm1::current();
    try {
        // ConnPrefix is stored only after connectSet succeeds. If connectMaster throws afterwards,
        // AppContext already holds the new prefix.
        dm.connectSet(connPrefix, AccountSetStore::FirstSetCode);
        // Every later connection works with the login the server handed out.
        AppContext.ConnPrefix = connPrefix;
        dm.connectMaster(connPrefix);
    } catch (const DbError &error) {
        ShowConnectionFailed(error.message());
        return false;
    }
    try {
        // DialogResult is preset to "0" and only Tlogin3's successful initialise sets it to "1".
        // Closing the setup dialog any other way leaves "0" and the login stops here.
        if (!AccountSetSetup::isInitialised(dm.ADOConnection1())) {
            AppContext.DialogResult = QStringLiteral("0");
            Tlogin3 setup(AccountSetStore::FirstSetCode, AppContext.SetName, this);
            setup.exec();
            if (AppContext.DialogResult == QLatin1String("0"))
                return false;
        }
        // The application server has checked the password; the operator is his.
        const AccountSet first{1, AccountSetStore::FirstSetCode, AppContext.SetName};
        // The books are opened on the same set connection for the operator id returned by the
        // server.
        const Result<OpenBooks> books = BooksLogin::open(dm.ADOConnection1(), first, operatorId);
        if (!books) {
            ShowInfo(books.message());
            return false;
        }
        // AppContext is filled before the rights are applied to the main frame.
        AppContext.fillFrom(books.value());
        if (Frame *main = Frame::current())
            main->ApplyRights(books->operatorRow);
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return false;
    }
    // This step is reached only after the books are open. The notice asks the operator to change
    // the empty password, then the frame's MenuItem66 action is triggered.
    if (emptyPassword) {
        ShowInfo(QStringLiteral("当前密码为空，请尽快修改用户密码"));
        if (Frame *main = Frame::current())
            main->action(QStringLiteral("MenuItem66"))->trigger();
    }
    return true;
}
