/*
 * Keeps an INI file as its list of lines, so changing one value leaves every other line, comment
 * and blank line as it was. load decodes the bytes as UTF-8, falling back to GBK, and fromText
 * splits them into lines. value and setValue both locate their line through find, matching section
 * and key case-insensitively. text and save write the lines back as UTF-8. encodeValue quotes and
 * escapes values with special characters, and decodeValue reads them back.
 */
#include "core/login/inifile.h"

#include "core/context/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool isComment(const QString &trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// The name of a "[name]" line, or nothing.
std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    // "[APPServer] ; note" gives "APPServer". A line starting with "[" but lacking "]" is no
    // section and counts as an ordinary line of the section above.
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    // A line without "=" gives an empty key.
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// An unquoted value is only trimmed. A quoted one ends at the first unescaped quote and drops what
// follows, so "\"a\\tb\" ; x" gives a, a tab, then b.
QString decodeValue(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    if (!trimmed.startsWith(u'"'))
        return trimmed;
    QString value;
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        const QChar ch = trimmed.at(i);
        if (ch == u'"')
            return value;
        // A backslash that is the last character is kept as it is.
        if (ch == u'\\' && i + 1 < trimmed.size()) {
            const QChar escaped = trimmed.at(++i);
            value += escaped == u'n'   ? QChar(u'\n')
                     : escaped == u'r' ? QChar(u'\r')
                     : escaped == u't' ? QChar(u'\t')
                                       : escaped;
            continue;
        }
        value += ch;
    }
    return trimmed; // no closing quote: the text as it stands
}

QString encodeValue(const QString &value)
{
    static const QString Special = QStringLiteral("\";,\\\n\r\t");
    // A value is plain when it has no leading or trailing space and none of quote, semicolon,
    // comma, backslash, newline, CR or tab. "abc" stays as it is, while " a" is written as "\"
    // a\"".
    const bool plain = value.trimmed() == value
                       && std::none_of(value.cbegin(), value.cend(),
                                       [](QChar ch) { return Special.contains(ch); });
    if (plain)
        return value;
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : value) {
        if (ch == u'\n')
            quoted += QStringLiteral("\\n");
        else if (ch == u'\r')
            quoted += QStringLiteral("\\r");
        else if (ch == u'\t')
            quoted += QStringLiteral("\\t");
        else if (ch == u'"' || ch == u'\\')
            quoted += u'\\' + QString(ch);
        else
            quoted += ch;
    }
    return quoted + u'"';
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole file decode as GBK.
    if (utf8.hasError())
        text = fromGbk(bytes);
    return fromText(text);
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    ini.m_lines = body.split(u'\n');
    for (QString &line : ini.m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A final newline would leave an empty last line; dropping it lets text() add exactly one
    // back.
    if (!ini.m_lines.isEmpty() && ini.m_lines.constLast().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

IniFile::Place IniFile::find(const QString &section, const QString &key) const
{
    Place place;
    qsizetype i = 0;
    // The first section with a matching name is used, and later sections of the same name are
    // ignored.
    for (; i < m_lines.size(); ++i) {
        const std::optional<QString> name = sectionName(m_lines.at(i));
        if (name && sameName(*name, section))
            break;
    }
    if (i == m_lines.size())
        return place;
    place.sectionLine = i;
    // sectionEnd ends up one past the section's last non-blank line, so a new key goes after the
    // last entry and before trailing blanks. With the header at 3, entries at 4 and 5 and a blank
    // at 6, sectionEnd is 6.
    place.sectionEnd = i + 1;
    for (++i; i < m_lines.size() && !sectionName(m_lines.at(i)); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        if (trimmed.isEmpty())
            continue;
        place.sectionEnd = i + 1;
        // Comment lines are never matched, and the first matching key wins.
        if (place.keyLine < 0 && !isComment(trimmed) && sameName(keyOf(trimmed), key))
            place.keyLine = i;
    }
    return place;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Place place = find(section, key);
    if (place.keyLine < 0)
        return std::nullopt;
    const QString &line = m_lines.at(place.keyLine);
    return decodeValue(line.mid(line.indexOf(u'=') + 1));
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // The whole line is rewritten in key=value form, so a replaced line loses its spacing and
    // anything that followed the value.
    const QString line = key + u'=' + encodeValue(value);
    const Place place = find(section, key);
    if (place.keyLine >= 0) {
        m_lines[place.keyLine] = line;
    } else if (place.sectionLine >= 0) {
        m_lines.insert(place.sectionEnd, line);
    } else {
        // A blank line separates a new section from non-blank text before it.
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
    }
}

QString IniFile::text() const
{
    // No lines give empty text, so saving an empty IniFile writes an empty file.
    return m_lines.isEmpty() ? QString() : m_lines.join(u'\n') + u'\n';
}

bool IniFile::save(const QString &path, QString *error) const
{
    // The result of mkpath is not checked; a folder that cannot be made shows up as a failure of
    // open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Every save sets owner-only read and write permission.
    const bool done = file.open(QIODevice::WriteOnly)
                      && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                      && file.write(text().toUtf8()) >= 0 && file.commit();
    if (!done && error)
        *error = QStringLiteral("不能写入文件 %1：%2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
    return done;
}
