// The start-up's test calendar clock: a chosen UTC instant that runs on with the process clock.
#include "Run/Run_TestClock.h"

#include "Host/Clock/Clock.h"
#include "Platform/Console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
std::atomic<int64_t> g_startSeconds{0};
std::atomic<int64_t> g_startMicroseconds{0};

int64_t TestWallClock()
{
    // The division drops fractions of a second: with a start of 1000, 2.5 seconds later the clock
    // reads 1002.
    return g_startSeconds.load() + (Host::NowMicroseconds() - g_startMicroseconds.load()) / 1000000;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 gives 0.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool LeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
} // namespace

std::optional<int64_t> Run_ParseUtcInstant(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    bool digits = true;
    for (char c : text)
        digits = digits && c >= '0' && c <= '9';
    // Twelve digits fit easily in 64 bits, so the conversion cannot overflow; longer numbers are
    // refused.
    if (digits)
        return text.size() <= 12 ? std::optional<int64_t>(std::strtoll(text.c_str(), nullptr, 10)) : std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // The final %n is not counted in the result, so 6 means all fields were read and used holds
    // the place where the rest begins.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
        6)
        return std::nullopt;
    const std::string rest = text.substr(static_cast<size_t>(used));
    if (!rest.empty() && rest != "Z") return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. February 29 passes in 2024 but not in 2023.
    if (year < 1970 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

bool Run_InstallTestWallClock()
{
    const char* value = std::getenv(kTestUtcStartVariable);
    if (value == nullptr) return false;
    const std::optional<int64_t> start = Run_ParseUtcInstant(value);
    if (!start)
    {
        g_ErrorConsole->Output("%s=%s: not a UTC instant (YYYY-MM-DDTHH:MM:SSZ); the real clock stays\n",
                               kTestUtcStartVariable, value);
        return false;
    }
    // Both values are stored before the clock is installed, so its first reading already starts
    // from the chosen instant.
    g_startSeconds.store(*start);
    g_startMicroseconds.store(Host::NowMicroseconds());
    Host::SetWallClock(TestWallClock);
    return true;
}
