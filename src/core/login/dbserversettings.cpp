/*
 * Reads and writes the [DBSERVER] block of lanx.ini and turns it into ConnectionSettings. read
 * fills a DbServerSettings from the file, with defaults for missing keys. write checks that the
 * texts fit GBK and then stores them scrambled. connectionSettings turns the stored text into a
 * host, an optional port and a login, refusing settings that cannot connect.
 */
#include "core/login/dbserversettings.h"

#include "core/context/gbk.h"
#include "core/context/homefolder.h"
#include "core/context/scramble.h"
#include "core/login/inifile.h"
#include "core/login/serveraddress.h"

#include <QDir>
#include <QSysInfo>

namespace {

const QString Section = QStringLiteral("DBSERVER");
const QString NameKey = QStringLiteral("NAME");
const QString UserKey = QStringLiteral("USER");
const QString PasswordKey = QStringLiteral("PASSWORD");
const QString TypeKey = QStringLiteral("CONNTYPE");
const QString ProviderKey = QStringLiteral("Provider");
const QString LocalServer = QStringLiteral("#local#");

// An integer other than 0 is true; a missing or non-integer value gives the default.
bool readFlag(const IniFile &ini, const QString &key, bool fallback)
{
    // "1" or "2" give true, "0" gives false, and "yes" or a missing key give the fallback.
    bool isNumber = false;
    const int number = ini.value(Section, key, QString()).toInt(&isNumber);
    return isNumber ? number != 0 : fallback;
}

} // namespace

QString DbServerSettings::filePath(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("lanx.ini"));
}

DbServerSettings DbServerSettings::read(const QString &home)
{
    const IniFile ini = IniFile::load(filePath(home));
    DbServerSettings settings;
    const std::optional<QString> name = ini.value(Section, NameKey);
    // A missing NAME becomes "#local#", and so does a NAME that unscrambles to "#local#"; both are
    // then replaced by this computer's host name.
    settings.server = name ? Unscramble(*name, IniKey) : LocalServer;
    if (settings.server == LocalServer)
        settings.server = QSysInfo::machineHostName();
    // user keeps "sa" only when the USER key is missing altogether.
    if (const std::optional<QString> user = ini.value(Section, UserKey))
        settings.user = Unscramble(*user, IniKey);
    settings.password = Unscramble(ini.value(Section, PasswordKey, QString()), IniKey);
    settings.integrated = readFlag(ini, TypeKey, true);

    const QString providerText = ini.value(Section, ProviderKey, QString());
    // A missing or empty Provider keeps SQLite. A name providerFromName does not know goes to
    // foreignProvider, and provider keeps its default.
    if (!providerText.isEmpty()) {
        const std::optional<Provider> provider = ConnectionSettings::providerFromName(providerText);
        if (provider)
            settings.provider = *provider;
        else
            settings.foreignProvider = providerText;
    }
    return settings;
}

bool DbServerSettings::write(const QString &home, QString *error) const
{
    if (!FitsGbk(server) || !FitsGbk(user) || !FitsGbk(password)) {
        // Scrambling would store "?" in their place and the saved login would not work.
        if (error)
            *error = QStringLiteral("服务器名称、用户名称或密码中有不能保存的字符。");
        return false;
    }
    // The GBK check above runs before the file is loaded, so a refusal writes nothing.
    const QString path = filePath(home);
    IniFile ini = IniFile::load(path);
    ini.setValue(Section, NameKey, Scramble(server, IniKey));
    ini.setValue(Section, UserKey, Scramble(user, IniKey));
    ini.setValue(Section, PasswordKey, Scramble(password, IniKey));
    ini.setValue(Section, TypeKey, integrated ? QStringLiteral("1") : QStringLiteral("0"));
    // Only provider's own name is written and foreignProvider is not, so saving replaces a foreign
    // name in the file.
    ini.setValue(Section, ProviderKey, ConnectionSettings::providerName(provider));
    return ini.save(path, error);
}

Result<ConnectionSettings> DbServerSettings::connectionSettings(const QString &home) const
{
    if (!foreignProvider.isEmpty())
        return Refusal{QStringLiteral("不支持的数据库类型：%1").arg(foreignProvider)};
    ConnectionSettings settings;
    settings.provider = provider;
    // SQLite needs only the data folder; server and login are ignored.
    if (provider == Provider::SQLite) {
        settings.dataFolder = HomeFolder::dataFolder(home);
        return settings;
    }
    const std::optional<ServerAddress> address = ServerAddress::parse(server);
    // Any text that ServerAddress::parse refuses is reported as a wrong port.
    if (!address)
        return Refusal{QStringLiteral("端口号不正确：%1").arg(server)};
    settings.server = address->host;
    // Without a port in the text, ConnectionSettings keeps its own port.
    if (address->port)
        settings.port = *address->port;
    settings.integrated = integrated;
    // With integrated login, user and password stay empty in the result.
    if (!integrated) {
        settings.user = user;
        settings.password = password;
    }
    return settings;
}
