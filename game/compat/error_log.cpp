// error_log: the game's own error log, "error_log.txt" in the save area.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function date_current_datetime{"date_current_datetime"}, date_get_year{"date_get_year"},
    date_get_month{"date_get_month"}, date_get_day{"date_get_day"}, date_get_hour{"date_get_hour"},
    date_get_minute{"date_get_minute"}, date_get_second{"date_get_second"},
    file_text_open_append{"file_text_open_append"}, file_text_write_string{"file_text_write_string"},
    file_text_writeln{"file_text_writeln"}, file_text_close{"file_text_close"};

// Two digits at least: 7 gives "07".
pwl::Value TwoDigits(const pwl::Value& n)
{
    const pwl::Value text = pwl::Library::string(n);
    return n < 10 ? "0" + text : text;
}
} // namespace
} // namespace game

// (message): appends the line "[YYYY-MM-DD hh:mm:ss] message" (the local date and time now) to "error_log.txt",
// which the file sandbox puts in the save area. No result; a log that cannot be opened is left alone.
PWL_SCRIPT(error_log)
{
    using namespace game;
    const pwl::Value now = date_current_datetime();
    const pwl::Value stamp = "[" + string(date_get_year(now)) + "-" + TwoDigits(date_get_month(now)) + "-" +
                             TwoDigits(date_get_day(now)) + " " + TwoDigits(date_get_hour(now)) + ":" +
                             TwoDigits(date_get_minute(now)) + ":" + TwoDigits(date_get_second(now)) + "] ";
    const pwl::Value file = file_text_open_append("error_log.txt");
    if (file < 0) return {};
    file_text_write_string(file, stamp + string(args[0]));
    file_text_writeln(file);
    file_text_close(file);
    return {};
}

PWL_GLOBAL_SCRIPT(error_log)
{
    return {};
}
