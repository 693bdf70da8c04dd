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
// Parses a file's text into the state: every well-formed line is read, whatever else the text holds. False when the
// text is not wholly well-formed (no header, a bad line, no final newline), with the first problem in `problem`.
bool Parse(const std::string& text, State& state, std::string& problem);

// Reads the file; a missing file gives an empty state and true. False for a damaged or unreadable file, with the
// reason; the state then holds what could be read.
bool Load(const std::string& path, State& state, std::string& reason);
// Copies the file as it is to "<path>.corrupt" (replacing an older copy), written as Save writes. False with the
// reason.
bool KeepAside(const std::string& path, std::string& reason);
// Writes the file atomically: a temporary beside it (any stale one replaced), flushed to the disk, then renamed over
// it, so an interrupted write leaves the previous file whole. False with the reason.
bool Save(const std::string& path, const State& state, std::string& reason);

} // namespace store
