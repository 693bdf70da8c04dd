/*
 * Forwards the queries to the Host layer without caching, so a repeated call asks the host again;
 * only the type code is answered here, as a constant.
 */
#include "Base/OsFacts.h"

#include "Host/Process/Process.h"
#include "Host/System/System.h"

double OS_GetType()
{
    return 0;
}

double OS_GetVersion()
{
    return Host::OsVersion();
}

bool OS_IsNetworkConnected()
{
    return Host::NetworkConnected();
}

std::string OS_GetLanguage()
{
    return Host::LocaleLanguage();
}

std::string OS_GetRegion()
{
    return Host::LocaleRegion();
}

int64_t OS_PrivateBytes()
{
    return Host::PrivateBytes();
}

void OS_CrashNow()
{
    Host::CrashNow();
}
