// Matching a saved fish to a live one. The world makes its fish anew at every start, so a save names a fish by its
// species and its true start; ini_associate_fish finds the live fish of that species whose true start is nearest the
// saved one (within 500), marks it taken, or makes a hollow fish in its place. Record counts and species names read
// from a file are checked here before any loop runs on them or any instance is made from them.
#include "save/Save.h"

#include "IO/Ini.h"
#include "Object/Object_Main.h"

#include <cmath>

namespace game::save
{
namespace
{
using fish::object_get_name;
using fish::object_is_ancestor;
using fish::show_debug_message;
pwl::Object Worm{"Worm", 175}, Bird{"Bird", 262};
pwl::Var associated{"associated"}, hasPath{"hasPath"};
pwl::Global verbose_errors{"verbose_errors"};
pwl::Function asset_get_index{"asset_get_index"}, object_exists{"object_exists"}, instance_nearest{"instance_nearest"},
    show_message{"show_message"}, variable_global_exists{"variable_global_exists"}, ini_key_exists{"ini_key_exists"};

// The largest distance between the saved and the live true start that still matches, and the distance under which a
// match is perfect.
constexpr double kFarthestMatch = 500, kPerfectMatch = 1;

// Whether problems are also shown to the player (a game that never set the flag is not verbose).
bool Verbose()
{
    return variable_global_exists("verbose_errors") && static_cast<bool>(verbose_errors);
}

bool WormOrBird(const pwl::Value& species)
{
    return species == Worm.index() || species == Bird.index();
}

// A message box while the game is verbose (not for worms and birds when `spare` is set), then the debug line.
void Report(const pwl::Value& text, const pwl::Value& species = -1, bool spare = false)
{
    if (Verbose() && !(spare && WormOrBird(species))) show_message(text);
    show_debug_message(text);
}

// The debug line, then the message box while the game is verbose.
void Tell(const pwl::Value& text, bool box = true)
{
    show_debug_message(text);
    if (Verbose() && box) show_message(text);
}
} // namespace

pwl::Value ReadCount(const char* section, const char* key, std::initializer_list<const char*> suffixes)
{
    pwl::Value n = ReadNumber(section, key, 0);
    if (!n.is(ValueKind::Real) || !(n.real() >= 0) || n.real() != std::floor(n.real())) return 0;
    if (n.real() > kMostRecords)
    {
        show_debug_message(pwl::Value("[") + section + "] \"" + key + "\" holds " + pwl::Library::string(n) +
                           "; only the first " + pwl::Library::string(kMostRecords) + " records are read.");
        n = kMostRecords;
    }
    for (double r = 0; r < n.real(); ++r)
    {
        bool exists = false;
        for (const char* suffix : suffixes)
            exists = exists || KeyExists(section, KeyText(r, suffix).text());
        if (exists) continue;
        show_debug_message(pwl::Value("[") + section + "] \"" + key + "\" holds " + pwl::Library::string(n) +
                           " but record " + pwl::Library::string(r) + " is missing; " + pwl::Library::string(r) +
                           " records are read.");
        return r;
    }
    return n;
}

namespace
{
// The read through the built-ins: a number no save holds is told here, and a read with no file open is reported.
pwl::Value ReadNumberAsBuiltin(const pwl::Value& section, const pwl::Value& key, const pwl::Value& fallback)
{
    const pwl::Value v = ini_read_real(section, key, fallback);
    if (!v.is(ValueKind::Real) || (std::isfinite(v.real()) && std::abs(v.real()) <= kLargestNumber)) return v;
    show_debug_message("[" + pwl::Library::string(section) + "] \"" + pwl::Library::string(key) + "\" holds " +
                       ini_read_string(section, key, "") + ", which no save of this game holds; " +
                       pwl::Library::string(fallback) + " is read in its place.");
    return fallback;
}
} // namespace

pwl::Value ReadNumber(const char* section, const char* key, const pwl::Value& fallback)
{
    // The built-in's own reading of the open file: the key's text as a number, else the default as a number (a
    // default of another kind takes the built-in's conversion).
    const IniFile* open = Ini_Current();
    if (open && section && key && (fallback.is(ValueKind::Real) || fallback.is(ValueKind::Bool)))
    {
        const char* text = open->Value(section, key);
        const double v = text ? Ini_TextToReal(text) : fallback.raw().val;
        if (std::isfinite(v) && std::abs(v) <= kLargestNumber) return v;
    }
    return ReadNumberAsBuiltin(section, key, fallback);
}

pwl::Value ReadNumber(const char* section, const pwl::Value& key, const pwl::Value& fallback)
{
    if (key.is(ValueKind::String) && key.text()) return ReadNumber(section, key.text(), fallback);
    return ReadNumberAsBuiltin(section, key, fallback);
}

pwl::Value ReadNumber(const pwl::Value& section, const pwl::Value& key, const pwl::Value& fallback)
{
    if (section.is(ValueKind::String) && section.text()) return ReadNumber(section.text(), key, fallback);
    return ReadNumberAsBuiltin(section, key, fallback);
}

const char* ReadText(const char* section, const char* key)
{
    if (const IniFile* open = Ini_Current())
    {
        const char* text = open->Value(section, key);
        return text ? text : "";
    }
    ini_read_string(section, key, "");
    return "";
}

bool KeyExists(const char* section, const char* key)
{
    if (const IniFile* open = Ini_Current()) return open->FindKey(section, key) != nullptr;
    return static_cast<bool>(ini_key_exists(section, key));
}

bool SectionExists(const char* section)
{
    if (const IniFile* open = Ini_Current()) return open->FindSection(section) != nullptr;
    return static_cast<bool>(ini_section_exists(section));
}

void WriteNumber(const pwl::Value& section, const pwl::Value& key, const pwl::Value& value, double fallback)
{
    const bool number = value.is(ValueKind::Real) || value.is(ValueKind::Int32) || value.is(ValueKind::Int64) ||
                        value.is(ValueKind::Bool);
    ini_write_real(section, key, number ? value : pwl::Value(fallback));
}

namespace
{
// Whether the object or one of its ancestors below `Fish` has a Create of its own: a species' code, or at least the
// size class that gives the size the base fish's Create reads. A fish with neither could not even be made.
bool CreatedBelowFish(int32_t object)
{
    const int32_t base = fish::Fish.index();
    for (int32_t o = object, steps = 0; o >= 0 && o != base && steps < 64; ++steps)
    {
        const CObject* record = Object_Exists(o) ? Object_Get(o) : nullptr;
        if (!record) return false;
        if (record->GetOwnEvent(uint32_t(pwl::event::Create::type), 0)) return true;
        o = record->parentIndex;
    }
    return false;
}

void Skipped(const pwl::Value& species)
{
    show_debug_message(object_get_name(species) + " has no code of its own in this game yet: its record is skipped.");
}
} // namespace

pwl::Value MakeRecordFish(const pwl::Value& x, const pwl::Value& y, const pwl::Value& species)
{
    if (!CreatedBelowFish(species.int32()))
    {
        Skipped(species);
        return -1;
    }
    // Only a species' own Create gives the fish its value.
    const pwl::Value fish = instance_create(x, y, species);
    if (fish::variable_instance_exists(fish, "BASE_VALUE")) return fish;
    Skipped(species);
    fish::instance_destroy(fish);
    return -1;
}

pwl::Value FishObjectNamed(const pwl::Value& name)
{
    if (!name.is(ValueKind::String) || name == "") return -1;
    const pwl::Value object = asset_get_index(name);
    if (!(object >= 0) || !object_exists(object) || object_get_name(object) != name) return -1;
    return object_is_ancestor(object, fish::Fish.index()) ? object : pwl::Value(-1);
}

} // namespace game::save

// (section, n, mark = true, make_hollow = true) -> the live fish that record n of the section describes, marked
// `associated` when `mark`; a hollow fish made for it when none fits and `make_hollow`; else -1.
PWL_SCRIPT(ini_associate_fish)
{
    using namespace game::save;
    using game::fish::TRUE_START_X;
    using game::fish::TRUE_START_Y;
    const pwl::Value section = args[0], n = args[1];
    const bool mark = args[2].undefined() || static_cast<bool>(args[2]);
    const bool makeHollow = args[3].undefined() || static_cast<bool>(args[3]);
    const pwl::Value name = ini_read_string(section, RecordKey(n, "_spec"), "");
    if (name == "")
    {
        Report("Trying to associate a fish but no species string provided in save data.");
        return -1;
    }
    const pwl::Value species = FishObjectNamed(name);
    if (species < 0)
    {
        Report(name + " cannot associate because it is not a fish.");
        return -1;
    }
    const pwl::Value sx = ReadNumber(section, RecordKey(n, "_tsx"), -1);
    const pwl::Value sy = ReadNumber(section, RecordKey(n, "_tsy"), -1);
    auto fail = [&]() -> pwl::Value { return makeHollow ? create_hollow_fish(sx, sy, species) : pwl::Value(-1); };
    if (sx < 0 && sy < 0)
    {
        Report("Trying to associate a " + name + " but no true start was saved (or it is out of bounds).", species,
               true);
        return fail();
    }
    const pwl::Value candidate = instance_nearest(sx, sy, species);
    if (candidate < 0)
    {
        Report("Could not find any " + object_get_name(species) + " to associate!", species, true);
        return fail();
    }
    const pwl::Value candidateName = object_get_name(Read(candidate, game::fish::object_index));
    if (Read(candidate, associated))
    {
        Report("Problem: " + candidateName + " was already associated!");
        return fail();
    }
    const pwl::Value d =
        game::fish::point_distance(sx, sy, Read(candidate, TRUE_START_X), Read(candidate, TRUE_START_Y));
    if (d > kFarthestMatch)
    {
        Report("Problem: True start distance for " + candidateName + " was way too far: " + pwl::Library::string(d));
        return fail();
    }
    if (d < kPerfectMatch)
        game::fish::show_debug_message("Perfect match found: " + candidateName);
    else
        Report("Sloppy match. True start distance for " + candidateName + " was: " + pwl::Library::string(d));
    for (pwl::Instance& fish : pwl::with(candidate))
    {
        if (fish[hasPath]) fish_kill_path();
        if (mark) fish[associated] = true;
    }
    return candidate;
}

// (x, y, object, mark = true) -> a new fish of the species at (x, y) that stands in for a saved one: hollow (it never
// respawns) and nether (it leaves the game when it dies); -1 when the object is no fish.
PWL_SCRIPT(create_hollow_fish)
{
    using namespace game::save;
    const pwl::Value object = args[2];
    const bool mark = args[3].undefined() || static_cast<bool>(args[3]);
    if (!object_exists(object))
    {
        Tell("Trying to create a hollow \"" + pwl::Library::string(object) + "\", but that's not even an object.");
        return -1;
    }
    if (!object_is_ancestor(object, game::fish::Fish.index()))
    {
        Tell("Trying to create a hollow " + object_get_name(object) + ", but that's not a fish.");
        return -1;
    }
    const pwl::Value fish = MakeRecordFish(args[0], args[1], object);
    if (fish < 0) return -1;
    for (pwl::Instance& made : pwl::with(fish))
    {
        made[game::fish::hollow] = true;
        made[game::fish::netherFish] = true;
    }
    Tell("Made a hollow " + object_get_name(object) + "!", !WormOrBird(object));
    if (mark) game::fish::Write(fish, associated, true);
    return fish;
}

PWL_GLOBAL_SCRIPT(ini_associate_fish)
{
    return {};
}
PWL_GLOBAL_SCRIPT(create_hollow_fish)
{
    return {};
}
