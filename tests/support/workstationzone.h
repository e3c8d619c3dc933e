#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Puts this process (the workstation) into another time zone while the object lives, as TZ
// does for a program started there.
class WorkstationZone
{
public:
    explicit WorkstationZone(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_oldZone(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~WorkstationZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_oldZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    WorkstationZone(const WorkstationZone &) = delete;
    WorkstationZone &operator=(const WorkstationZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_oldZone;
};
