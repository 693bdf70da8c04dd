// The stand-in store's state and its file: achievements reached and integer statistics, as small text lines.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace store
{

struct State
{
    std::set<std::string> achievements;
    std::map<std::string, int64_t> stats;
};

// The file's text: a header line, then "achievement <name>" and "stat <name> <value>" lines; names are escaped so
// that any text round-trips.
std::string Format(const State& state);
// Parses a file's text; false (state left empty) for anything but well-formed text, with the first bad line in
// `line` (0 for a bad header).
bool Parse(const std::string& text, State& state, int& line);

// Reads the file; a missing file gives an empty state and true. False for a damaged or unreadable file (state
// empty), with the reason.
bool Load(const std::string& path, State& state, std::string& reason);
// Writes the file atomically: a temporary beside it (any stale one replaced), flushed to the disk, then renamed over
// it, so an interrupted write leaves the previous file whole. False with the reason.
bool Save(const std::string& path, const State& state, std::string& reason);

} // namespace store
