// Runs with TZ set to one zone; the process's zone (or none) comes back when the scope ends.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class ZoneScope
{
  public:
    explicit ZoneScope(const char* zone)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

  private:
    bool m_had = false;
    std::string m_old;
};
