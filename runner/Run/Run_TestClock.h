// A test setting of the start-up: PW_TEST_UTC_START starts the calendar clock at a chosen UTC instant, from which it
// runs on with the process clock. For manual play and recordings of clock-driven behaviour; no option of the shipped
// game reaches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The environment variable's name.
inline constexpr const char* kTestUtcStartVariable = "PW_TEST_UTC_START";

// Seconds since 1970-01-01 00:00 UTC of "YYYY-MM-DDTHH:MM:SSZ" (the "Z" may be left out), or of a whole number of
// seconds; nothing for any other text or an impossible date.
std::optional<int64_t> Run_ParseUtcInstant(const std::string& text);

// Installs the calendar clock from PW_TEST_UTC_START when it is set; a value that does not parse is reported on the
// error console and leaves the real clock. Returns whether a clock was installed.
bool Run_InstallTestWallClock();
