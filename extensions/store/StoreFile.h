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

// The largest store file that is read (a store file is a few kilobytes).
inline constexpr size_t kMaxFileSize = size_t(1) << 20;

// What Load found in the file's place when it could not read it whole.
struct Damage
{
    bool readable = false; // a regular file of at most kMaxFileSize bytes: `text` holds it whole
    std::string text;
};

// Reads the file as the game reads its saves: opened without waiting (a pipe never stops the game), only a regular
// file, never through a symbolic link, at most kMaxFileSize bytes. A missing file gives an empty state and true. False
// for a damaged or unreadable file, with the reason; the state then holds what could be read and `damage` what stands
// there.
bool Load(const std::string& path, State& state, std::string& reason, Damage& damage);
// Keeps the damaged file aside as "<path>.corrupt", or "<path>.corrupt2" when an earlier damage is kept there already
// (the first copy is never replaced): a readable file is copied as Save writes, anything else (a link, a pipe, a file
// too large) is moved there as it is, unread. The name it is kept under in `kept`; false with the reason.
bool KeepAside(const std::string& path, const Damage& damage, std::string& kept, std::string& reason);
// Writes the file atomically: a temporary beside it (any stale one replaced), flushed to the disk, then renamed over
// it, so an interrupted write leaves the previous file whole. False with the reason.
bool Save(const std::string& path, const State& state, std::string& reason);

} // namespace store
