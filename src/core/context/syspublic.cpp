/*
 * Holds small checks on typed text (all digits, a well-formed arithmetic expression) and the
 * helper that logs an action under the current operator in the open set.
 */
#include "core/context/syspublic.h"

#include "core/context/appcontext.h"
#include "core/context/oplog.h"
#include "core/context/tdm1.h"

#include <QDateTime>

bool IsAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

namespace {

bool isOneOf(QChar c, const char *set)
{
    for (const char *p = set; *p; ++p) {
        if (c == QLatin1Char(*p))
            return true;
    }
    return false;
}

} // namespace

bool CheckExpression(const QString &text)
{
    // Blank-only text is refused. From here on the text is known to be non-empty, so front() and
    // back() are valid.
    if (text.trimmed().isEmpty())
        return false;
    for (QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && !isOneOf(c, " ()*+-./"))
            return false;
    }
    // A leading + or - is allowed, as in -3. A leading *, . or /, or any trailing operator, is
    // refused.
    if (isOneOf(text.front(), "*./") || isOneOf(text.back(), "*+-./"))
        return false;
    if (text.contains(QLatin1String("()")))
        return false;

    int open = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar before = i > 0 ? text.at(i - 1) : QChar();
        const bool last = i + 1 == text.size();
        const QChar after = last ? QChar() : text.at(i + 1);
        if (i > 0 && isOneOf(c, "*./") && isOneOf(before, "*./"))
            return false;
        if (c == u'(') {
            // An opening parenthesis must follow an operator or another opening one: 2(3) fails.
            if (i > 0 && !isOneOf(before, "(*+-/"))
                return false;
            if (!last && isOneOf(after, ")*/"))
                return false;
            ++open;
        } else if (c == u')') {
            if (i > 0 && isOneOf(before, "*+-/"))
                return false;
            // A closing parenthesis must be followed by an operator or another closing one: (1)2
            // fails.
            if (!last && !isOneOf(after, ")*+-/"))
                return false;
            // open counts unclosed parentheses. Going below zero means a ) came before its (.
            if (--open < 0)
                return false;
        }
    }
    return open == 0;
}

void WriteOpLog(const QString &text)
{
    OpLog::write(Tdm1::current().ADOConnection1(), AppContext.OperatorName, text,
                 QDateTime::currentDateTime());
}
