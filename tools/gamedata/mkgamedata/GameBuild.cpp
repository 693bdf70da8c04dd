// Ties the compiled game to the manifest and fills the data-file writer.
#include "GameBuild.h"

#include "Atlas.h"
#include "Backdrop.h"

#include "lib/AudioAssets.h"
#include "lib/FontAssets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

namespace manifest
{

namespace
{

// One event word of a compiled function's name and the event type number written to the data file
// for it.
struct EventWord
{
    const char* word;
    uint32_t type;
};
// Type 4 is special to the code below: what follows "Collision" is an object name, while the other
// words are followed by an event number.
constexpr EventWord kEventWords[] = {
    {"Create", 0},      {"Destroy", 1},  {"Alarm", 2},    {"Step", 3},     {"Collision", 4},
    {"Keyboard", 5},    {"Mouse", 6},    {"Other", 7},    {"Draw", 8},     {"KeyPress", 9},
    {"KeyRelease", 10}, {"Trigger", 11}, {"CleanUp", 12}, {"Gesture", 13}, {"PreCreate", 14},
};

// Exact, case-sensitive lookup; null tells ParseCodeName that a word is only part of an object's
// name.
const EventWord* FindEventWord(const std::string& s)
{
    for (const EventWord& e : kEventWords)
        if (s == e.word) return &e;
    return nullptr;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The limit of nine digits keeps the value at 999999999 or less, so the std::stoi that follows
// cannot overflow. The empty string is refused.
bool AllDigits(const std::string& s)
{
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits at every underscore and keeps empty words, so "a__b" gives "a", "" and "b" and Join
// restores the exact name. The result holds at least one word, even for an empty string.
std::vector<std::string> Words(const std::string& s)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (true)
    {
        size_t next = s.find('_', at);
        out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return out;
        at = next + 1;
    }
}

// Puts words [from, to) back together with underscores; an empty range gives an empty string.
std::string Join(const std::vector<std::string>& words, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += (i > from ? "_" : "") + words[i];
    return s;
}

[[noreturn]] void Refuse(const std::string& what)
{
    throw ManifestError("compiled game: " + what);
}

// The kind is cast from a plain integer when the handles are collected, so the last return covers
// values outside the enumeration.
const char* KindName(CompiledGame::AssetKind k)
{
    switch (k)
    {
    case CompiledGame::AssetKind::Sprite:
        return "sprite";
    case CompiledGame::AssetKind::Sound:
        return "sound";
    case CompiledGame::AssetKind::Font:
        return "font";
    case CompiledGame::AssetKind::Path:
        return "path";
    }
    return "asset";
}

// Looks up a row by index. Tables keep their gaps as empty optionals, so an index out of range and
// an index with no row both give null. The pointer leads into the table and lasts only as long as
// the table is unchanged.
template <class Row> const Row* At(const std::vector<std::optional<Row>>& table, int32_t index)
{
    return index >= 0 && size_t(index) < table.size() && table[size_t(index)] ? &*table[size_t(index)] : nullptr;
}

// Note names ("C4", "F#3", "Bb2") to frequencies; 0 for a rest ("-").
double NoteFrequency(const std::string& where, const std::string& note)
{
    if (note == "-") return 0;
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw ManifestError(where + ": bad note '" + note + "'");
    // Semitones above C. A flat on C gives -1 and a sharp on B gives 12, which the sum below
    // carries into the neighbouring octave, so "Cb4" is the same pitch as "B3".
    int semis = kSemis[note[0] - 'A'];
    size_t at = 1;
    if (note[at] == '#')
        semis += 1, ++at;
    else if (note[at] == 'b')
        semis -= 1, ++at;
    // Exactly one octave digit from 0 to 8 must be left after the letter and the accidental; "C#"
    // and "C10" both fail here.
    if (at + 1 != note.size() || note[at] < '0' || note[at] > '8')
        throw ManifestError(where + ": bad note '" + note + "'");
    // "A4" gives 12 * 5 + 9 = 69 and so 440 Hz; "C4" gives 60, about 261.6 Hz.
    int midi = 12 * (note[at] - '0' + 1) + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

} // namespace

// Reads from a compiled function's name what it belongs to. Only the form of the name is checked
// here; whether the owner exists is for CheckCompiledGame. FillWriter parses the same names again,
// so both see the same binding.
CodeBinding ParseCodeName(const std::string& name)
{
    CodeBinding b;
    if (StartsWith(name, "pwl_Object_"))
    {
        std::vector<std::string> w = Words(name.substr(11));
        // Split from the right on the event word: the object's own name may hold underscores.
        size_t at = w.size();
        // The search runs from the last word to the first. With no event word found, the final
        // decrement wraps at to size_t(-1), which the test below looks for.
        while (at-- > 0)
            if (FindEventWord(w[at])) break;
        // An event word in first place leaves no object name, and one in last place leaves no
        // number or collision partner.
        if (at == size_t(-1) || at == 0 || at + 1 >= w.size())
            throw ManifestError("compiled game: " + name + " names no event of an object");
        const EventWord* e = FindEventWord(w[at]);
        b.kind = CodeBinding::Kind::Event;
        b.owner = Join(w, 0, at);
        b.eventType = e->type;
        // "pwl_Object_obj_a_Collision_obj_b" gives owner "obj_a" and partner "obj_b";
        // "pwl_Object_obj_a_Alarm_2" gives owner "obj_a", type 2 and subtype 2.
        if (e->type == 4)
            b.collisionWith = Join(w, at + 1, w.size());
        else
        {
            if (at + 2 != w.size() || !AllDigits(w[at + 1]))
                throw ManifestError("compiled game: " + name + " has no event number after " + e->word);
            b.subtype = std::stoi(w[at + 1]);
        }
        return b;
    }
    if (StartsWith(name, "pwl_RoomCC_"))
    {
        std::vector<std::string> w = Words(name.substr(11));
        // The number is taken from the right, so the room's name may hold underscores and digits:
        // "pwl_RoomCC_rm_1_7_Create" is instance 7 of "rm_1".
        if (w.size() < 3 || w.back() != "Create" || !AllDigits(w[w.size() - 2]))
            throw ManifestError("compiled game: " + name + " is not pwl_RoomCC_<Room>_<n>_Create");
        b.kind = CodeBinding::Kind::InstanceCode;
        b.owner = Join(w, 0, w.size() - 2);
        b.instance = std::stoi(w[w.size() - 2]);
        return b;
    }
    if (StartsWith(name, "pwl_Room_"))
    {
        std::vector<std::string> w = Words(name.substr(9));
        if (w.size() < 2 || w.back() != "Create")
            throw ManifestError("compiled game: " + name + " is not pwl_Room_<Room>_Create");
        b.kind = CodeBinding::Kind::RoomCode;
        b.owner = Join(w, 0, w.size() - 1);
        return b;
    }
    if (StartsWith(name, "pwl_Script_"))
    {
        b.kind = CodeBinding::Kind::Script;
        // Everything after the prefix is the script's name, with no further form to check.
        b.owner = name.substr(11);
        return b;
    }
    if (StartsWith(name, "pwl_GlobalScript_"))
    {
        b.kind = CodeBinding::Kind::GlobalScript;
        b.owner = name.substr(17);
        return b;
    }
    // A name with none of these prefixes is not an error; it comes back as an untouched default
    // binding.
    return b;
}

// Refuses the build at the first disagreement between the compiled game and the manifest.
// FillWriter relies on it having passed: it then uses the results of FindObject and the instance
// numbers as indices without testing them again.
void CheckCompiledGame(const Manifest& m, const CompiledGame& game)
{
    for (const std::string& name : game.code)
    {
        CodeBinding b = ParseCodeName(name);
        switch (b.kind)
        {
        case CodeBinding::Kind::Event:
            if (m.FindObject(b.owner) < 0) Refuse(name + ": object " + b.owner + " is not in the manifest");
            if (!b.collisionWith.empty() && m.FindObject(b.collisionWith) < 0)
                Refuse(name + ": object " + b.collisionWith + " is not in the manifest");
            break;
        case CodeBinding::Kind::RoomCode:
            if (m.FindRoom(b.owner) < 0) Refuse(name + ": room " + b.owner + " is not in the manifest");
            break;
        case CodeBinding::Kind::InstanceCode:
        {
            int32_t room = m.FindRoom(b.owner);
            if (room < 0) Refuse(name + ": room " + b.owner + " is not in the manifest");
            // Instance numbers count from 0 in the order of the room's instance list, so a room
            // with 3 instances accepts 0 to 2.
            if (size_t(b.instance) >= m.rooms[size_t(room)].instances.size())
                Refuse(name + ": room " + b.owner + " has no instance " + std::to_string(b.instance));
            break;
        }
        default:
            break;
        }
    }
    for (const CompiledGame::ObjectHandle& h : game.objects)
    {
        int32_t found = m.FindObject(h.name);
        if (found < 0) Refuse("object handle " + h.name + " names no object of the manifest");
        // The runner binds no name-only handle: game code states the index, and it is checked here.
        if (h.stated < 0)
            Refuse("object handle " + h.name + " states no index (write pwl::Object " + h.name + "{\"" + h.name +
                   "\", " + std::to_string(found) + "})");
        // The stated index has to match exactly, so a moved object row is caught here; the message
        // names what now sits at the old index.
        if (found != h.stated)
        {
            const ObjectRow* there = At(m.objects, h.stated);
            Refuse("object handle " + h.name + " states index " + std::to_string(h.stated) + ", which holds " +
                   (there ? there->name : std::string("nothing")) + " (" + h.name + " is " + std::to_string(found) +
                   ")");
        }
    }
    // An asset handle carries both an index and a name. The index picks the row, the row has to
    // meet the handle's needs, and last of all the row's name must equal the handle's.
    for (const CompiledGame::AssetHandle& h : game.assets)
    {
        std::string what = std::string(KindName(h.kind)) + " handle " + h.name + " (" + std::to_string(h.index) + ")";
        std::string there;
        switch (h.kind)
        {
        case CompiledGame::AssetKind::Sprite:
        {
            const SpriteRow* s = At(m.sprites, h.index);
            if (!s) Refuse(what + ": no sprite at that index");
            there = s->name;
            // The need is a minimum: a sprite with more frames than the game code asks for passes.
            if (s->frames < h.need)
                Refuse(what + ": needs " + std::to_string(h.need) + " frames, " + s->name + " has " +
                       std::to_string(s->frames));
            // A width or height of 0 in the handle means no demand on that side.
            if ((h.width && s->width != h.width) || (h.height && s->height != h.height))
                Refuse(what + ": needs " + std::to_string(h.width) + " x " + std::to_string(h.height) + ", " + s->name +
                       " is " + std::to_string(s->width) + " x " + std::to_string(s->height));
            break;
        }
        case CompiledGame::AssetKind::Sound:
        {
            const SoundRow* s = At(m.sounds, h.index);
            if (!s) Refuse(what + ": no sound at that index");
            there = s->name;
            break;
        }
        case CompiledGame::AssetKind::Font:
        {
            const FontRow* f = At(m.fonts, h.index);
            if (!f) Refuse(what + ": no font at that index");
            there = f->name;
            // For a font the need is a size that must match exactly, and 0 accepts any size.
            if (h.need && f->size != h.need)
                Refuse(what + ": needs size " + std::to_string(h.need) + ", " + f->name + " is " +
                       std::to_string(f->size));
            break;
        }
        case CompiledGame::AssetKind::Path:
        {
            const PathRow* p = At(m.paths, h.index);
            if (!p) Refuse(what + ": no path at that index");
            there = p->name;
            if (int32_t(p->points.size()) < h.need)
                Refuse(what + ": needs " + std::to_string(h.need) + " points, " + p->name + " has " +
                       std::to_string(p->points.size()));
            break;
        }
        }
        // Tested after the needs, so a handle that points at the wrong row may be reported for its
        // frames, size or points first.
        if (there != h.name) Refuse(what + ": that index holds " + there);
    }
}

// Makes a sound's samples from its synth text, "<kind>:<arguments>", as one channel at kSoundRate.
// Problems with the text are reported as a ManifestError carrying the row's place in the manifest.
std::vector<int16_t> SynthesiseSound(const SoundRow& row)
{
    // Without a colon, npos + 1 wraps to 0 and the arguments become the whole text, so a bare
    // "tone" fails in number() as a word that is not a number.
    size_t colon = row.synth.find(':');
    std::string kind = row.synth.substr(0, colon);
    std::string args = row.synth.substr(colon + 1);
    auto number = [&](const std::string& s)
    {
        size_t used = 0;
        double v = std::stod(s, &used);
        // The whole text has to be used up, so "440Hz" is refused, as are negative, infinite and
        // not-a-number values.
        if (used != s.size() || !std::isfinite(v) || v < 0) throw ManifestError(row.where + ": bad value '" + s + "'");
        return v;
    };
    try
    {
        if (kind == "tone") return gamedata::SynthTone(number(args), row.seconds, 1, kSoundRate, 0.4);
        if (kind == "sweep")
        {
            // The two values are the start and the end of the sweep, as in "sweep:200:800".
            size_t c = args.find(':');
            return gamedata::SynthSweep(number(args.substr(0, c)), number(args.substr(c + 1)), row.seconds, kSoundRate,
                                        0.5);
        }
        if (kind == "noise")
        {
            // Filtered noise from a fixed generator (the same bytes every build), with a short attack and a decay.
            double smooth = std::clamp(number(args), 0.0, 1.0);
            size_t n = size_t(row.seconds * kSoundRate);
            std::vector<int16_t> out(n);
            uint32_t state = 0x2545F491u;
            double y = 0;
            for (size_t i = 0; i < n; ++i)
            {
                // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the
                // same on every platform.
                state = state * 1664525u + 1013904223u;
                // The upper 24 bits scaled to the range from -1 up to, but not including, 1.
                double white = double(state >> 8) / double(1u << 24) * 2 - 1;
                // A one-pole low-pass filter: y moves part of the way to each new value. An
                // argument of 0 moves it 5% per sample, for a dull sound; an argument of 1 moves
                // it all the way and leaves the noise unfiltered.
                y += (white - y) * (0.05 + 0.95 * smooth);
                double t = double(i) / double(n);
                // The attack rises over the first hundredth of a second. A looping sound skips the
                // decay, since fading to silence would be heard at every repeat.
                double env = std::min(1.0, double(i) / (0.01 * kSoundRate)) * (row.loop ? 1.0 : (1 - t));
                out[i] = int16_t(std::lround(std::clamp(y * env * 0.5, -1.0, 1.0) * 32767));
            }
            return out;
        }
        // A comma-separated list of notes, played one after another with equal lengths.
        if (kind == "music")
        {
            std::vector<std::string> notes;
            size_t at = 0;
            while (true)
            {
                size_t c = args.find(',', at);
                notes.push_back(args.substr(at, c == std::string::npos ? std::string::npos : c - at));
                if (c == std::string::npos) break;
                at = c + 1;
            }
            // The list holds at least one entry, so this never divides by zero. Four notes in 2
            // seconds last half a second each.
            double beat = row.seconds / double(notes.size());
            std::vector<int16_t> out;
            for (const std::string& note : notes)
            {
                double f = NoteFrequency(row.where, note);
                // A rest has frequency 0 and becomes silence of one beat, so the notes after it
                // keep their time.
                std::vector<int16_t> part = f > 0 ? gamedata::SynthTone(f, beat, 1, kSoundRate, 0.3)
                                                  : std::vector<int16_t>(size_t(beat * kSoundRate), 0);
                out.insert(out.end(), part.begin(), part.end());
            }
            return out;
        }
    }
    catch (const std::invalid_argument&)
    {
        // std::stod reports text that is no number this way, without saying which row it came
        // from.
        throw ManifestError(row.where + ": bad synthesised sound '" + row.synth + "'");
    }
    throw ManifestError(row.where + ": unknown synthesised sound '" + row.synth + "'");
}

// Works in three steps: match each "pieces" sprite to the sprite it cuts up, draw all the others
// in parallel, then crop the frames and pack them. A pieces sprite gets crops but no images of its
// own; its pixels are those of the whole sprite on the page.
SpriteFrames DrawSpriteFrames(const Manifest& m)
{
    SpriteFrames out;
    out.sprites.resize(m.sprites.size());
    // -1 marks a sprite that is not made of pieces; otherwise the entry is the index of the whole
    // sprite. It is filled completely before the workers start, because they read it.
    out.piecesOf.assign(m.sprites.size(), -1);
    for (size_t i = 0; i < m.sprites.size(); ++i)
    {
        if (!m.sprites[i] || m.sprites[i]->shape != "pieces") continue;
        const SpriteRow& row = *m.sprites[i];
        constexpr std::string_view kSuffix = "_pieces";
        const int32_t whole =
            row.name.ends_with(kSuffix) ? m.FindSprite(row.name.substr(0, row.name.size() - kSuffix.size())) : -1;
        // The whole sprite must be a drawn one: pieces of pieces would have no images to cut.
        if (whole < 0 || m.sprites[size_t(whole)]->shape == "pieces")
            throw ManifestError(row.where + ": sprite " + row.name + " names no sprite it cuts into pieces");
        const SpriteRow& of = *m.sprites[size_t(whole)];
        // Rounded up, so a partial piece at the right or bottom edge counts: a width of 2 *
        // kPieceWidth + 1 gives 3 across. With 2 down and 4 frames in the whole sprite, the row
        // must state 4 * 3 * 2 = 24 frames.
        const int32_t across = (of.width + kPieceWidth - 1) / kPieceWidth,
                      down = (of.height + kPieceHeight - 1) / kPieceHeight;
        if (row.width != of.width || row.height != of.height || row.xorigin != of.xorigin ||
            row.yorigin != of.yorigin || row.frames != of.frames * across * down)
            throw ManifestError(row.where + ": sprite " + row.name + " must be " + of.name +
                                "'s size and origin with " + std::to_string(of.frames * across * down) + " frames");
        out.piecesOf[i] = whole;
    }
    // Three workers take every third sprite; the first refusal in index order is the one reported.
    constexpr size_t kWorkers = 3;
    // One slot per sprite. Each worker writes only to the slots of its own indices, here and in
    // out.sprites, so no lock is needed; neither vector may be resized while the workers run.
    std::vector<std::optional<ManifestError>> errors(m.sprites.size());
    auto work = [&](size_t first)
    {
        // With three workers, worker 1 takes sprites 1, 4, 7 and so on.
        for (size_t i = first; i < m.sprites.size(); i += kWorkers)
        {
            if (!m.sprites[i] || out.piecesOf[i] >= 0) continue;
            try
            {
                out.sprites[i] = DrawSprite(*m.sprites[i], m.art);
            }
            catch (const ManifestError& e)
            {
                // An exception that left a thread's function would end the program, so it is
                // stored and thrown again after the join.
                errors[i] = e;
            }
            catch (const std::exception& e)
            {
                errors[i] = ManifestError(m.sprites[i]->where + ": " + e.what());
            }
        }
    };
    {
        // The block is there for its end: the destructors of the jthreads join them, so all
        // drawing is finished before errors and sprites are read.
        std::vector<std::jthread> workers;
        for (size_t k = 1; k < kWorkers; ++k)
            workers.emplace_back(work, k);
        // The calling thread does the first share itself, so only two threads are started.
        work(0);
    }
    for (const auto& e : errors)
        if (e) throw *e;
    // The pointers lead into out.sprites, which must stay as it is until PackAtlas returns. Their
    // order, by sprite and then by frame, is the order of the placements, and FillWriter counts on
    // it.
    std::vector<const Image*> images;
    out.crops.resize(out.sprites.size());
    for (size_t i = 0; i < out.sprites.size(); ++i)
        for (const Image& f : out.sprites[i])
        {
            images.push_back(&f);
            out.crops[i].push_back(gamedata::CropClearMargins(f.pixels.data(), f.width, f.height));
        }
    // A second pass, since the whole sprite may have a higher index than its pieces. The crops run
    // frame by frame with all pieces of a frame together, which lets FillWriter find the frame by
    // division.
    for (size_t i = 0; i < out.sprites.size(); ++i)
        if (out.piecesOf[i] >= 0)
            for (const Image& f : out.sprites[size_t(out.piecesOf[i])])
                for (const gamedata::FrameCrop& c :
                     gamedata::CropPieces(f.pixels.data(), f.width, f.height, kPieceWidth, kPieceHeight))
                    out.crops[i].push_back(c);
    out.atlas = PackAtlas(images);
    return out;
}

// The fonts: each row's face rasterised at its size (one pixel per point) onto a glyph sheet; the sheets packed onto
// pages of their own after the sprites' pages, one page entry per font.
static void AddFonts(const Manifest& m, gamedata::GameDataWriter& w)
{
    // fonts is indexed like the manifest's table, gaps included, while sheets holds only the fonts
    // that exist; rows[k] leads from sheet k back to its font row.
    std::vector<gamedata::RasterisedFont> fonts(m.fonts.size());
    std::vector<Image> sheets;
    std::vector<size_t> rows;
    for (size_t i = 0; i < m.fonts.size(); ++i)
    {
        if (!m.fonts[i]) continue;
        const FontRow& row = *m.fonts[i];
        const std::string file = std::string(kFontFolder) + "/" + row.face + (row.bold ? "-Bold" : "") + ".ttf";
        try
        {
            fonts[i] = gamedata::RasteriseFontFile(file, float(row.size), uint32_t(row.first), uint32_t(row.last));
        }
        catch (const std::runtime_error& e)
        {
            throw ManifestError(row.where + ": " + e.what());
        }
        Image sheet(fonts[i].sheet.width, fonts[i].sheet.height);
        sheet.pixels = fonts[i].sheet.pixels;
        sheets.push_back(std::move(sheet));
        rows.push_back(i);
    }
    if (rows.empty()) return;
    // Pointers are taken only once sheets is complete, because growing the vector would move its
    // elements.
    std::vector<const Image*> images;
    for (const Image& s : sheets)
        images.push_back(&s);
    const Atlas atlas = PackAtlas(images);
    // PackAtlas numbers its pages from 0. Adding the number of pages already written turns that
    // into an index in the file: with 5 pages before, font page 1 is page 6.
    const int16_t firstPage = int16_t(w.texturePages.size());
    for (const Image& page : atlas.pages)
    {
        gamedata::TexturePageDesc d;
        d.blob = gamedata::EncodeFioq(gamedata::Image{page.width, page.height, page.pixels});
        w.texturePages.push_back(std::move(d));
    }
    w.fonts.resize(m.fonts.size());
    for (size_t k = 0; k < rows.size(); ++k)
    {
        const FontRow& row = *m.fonts[rows[k]];
        const AtlasPlacement& p = atlas.placements[k];
        gamedata::TexturePageEntryDesc e;
        e.x = int16_t(p.x), e.y = int16_t(p.y);
        // A sheet is not cropped, so the size on the page, the crop and the frame are the same.
        e.width = e.cropWidth = e.frameWidth = int16_t(sheets[k].width);
        e.height = e.cropHeight = e.frameHeight = int16_t(sheets[k].height);
        e.page = int16_t(firstPage + p.page);
        gamedata::FontDesc f = std::move(fonts[rows[k]].desc);
        f.name = row.name;
        f.bold = row.bold;
        // Taken before the push below, so it is the index the entry is about to get.
        f.pageEntry = int32_t(w.pageEntries.size());
        w.pageEntries.push_back(e);
        w.fonts[rows[k]] = std::move(f);
    }
}

namespace
{

// The index of a named sprite; -1 for no name.
int32_t SpriteIndex(const Manifest& m, const std::string& name, const std::string& where)
{
    // No name is a valid choice and gives -1, while a name that finds nothing is an error at the
    // row that used it.
    if (name.empty()) return -1;
    const int32_t index = m.FindSprite(name);
    if (index < 0) throw ManifestError(where + ": no sprite named '" + name + "'");
    return index;
}

// The sprite record of a manifest row: the automatic box (every pixel that is not fully transparent, over all frames)
// and, for precise collision, one mask per frame from the same pixels.
gamedata::SpriteDesc SpriteRecord(const SpriteRow& row, const std::vector<Image>& frames, int32_t firstEntry)
{
    gamedata::SpriteDesc d;
    d.name = row.name;
    d.width = row.width;
    d.height = row.height;
    d.xOrigin = row.xorigin;
    d.yOrigin = row.yorigin;
    d.collisionKind = row.collision == "precise" ? 1 : 0;
    // The box starts inside out, so the first solid pixel sets all four sides. Right and bottom
    // are inclusive: a single solid pixel at (3, 5) gives left 3, top 5, right 3, bottom 5.
    int32_t l = row.width, t = row.height, r = -1, b = -1;
    for (size_t f = 0; f < frames.size(); ++f)
    {
        const Image& img = frames[f];
        auto solid = [&](int32_t x, int32_t y) {
            // The row's size may exceed the image's; pixels beyond the image count as clear and
            // are not read. Alpha is the top byte of a pixel.
            return x < img.width && y < img.height &&
                   (img.pixels[size_t(y) * size_t(img.width) + size_t(x)] >> 24) != 0;
        };
        for (int32_t y = 0; y < row.height; ++y)
            for (int32_t x = 0; x < row.width; ++x)
                if (solid(x, y)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        if (d.collisionKind == 1) d.masks.push_back(gamedata::MakeMask(row.width, row.height, solid));
        // The entries of a sprite's frames lie next to each other, so frame f is firstEntry + f.
        d.frames.push_back(firstEntry + int32_t(f));
    }
    // With no solid pixel in any frame, r is still -1 and the box collapses to zeros.
    if (r < 0) l = t = r = b = 0;
    d.bboxLeft = l, d.bboxTop = t, d.bboxRight = r, d.bboxBottom = b;
    return d;
}

// The sea and sky picture as a sprite after the manifest's sprites (the room's tiles name it and draw parts of it), on
// a texture page of its own.
void AddSeaAndSky(gamedata::GameDataWriter& w, int32_t index)
{
    const gamedata::Image picture = SeaAndSkyPicture();
    gamedata::TexturePageDesc page;
    page.blob = gamedata::EncodeFioq(picture);
    w.texturePages.push_back(std::move(page));
    gamedata::TexturePageEntryDesc e;
    e.width = e.cropWidth = e.frameWidth = int16_t(picture.width);
    e.height = e.cropHeight = e.frameHeight = int16_t(picture.height);
    // The page was added just above, so it is the last one.
    e.page = int16_t(w.texturePages.size() - 1);
    gamedata::SpriteDesc d;
    d.name = "spr_sea_and_sky";
    d.width = picture.width, d.height = picture.height;
    // The box is inclusive, hence the last column and row and not the size.
    d.bboxRight = picture.width - 1, d.bboxBottom = picture.height - 1;
    d.collisionKind = 0;
    d.frames.push_back(int32_t(w.pageEntries.size()));
    w.pageEntries.push_back(e);
    // The new slot comes right after the manifest's sprites. FillWriter must have sized w.sprites
    // to the manifest first, since doing so afterwards would cut this sprite off again.
    w.sprites.resize(size_t(index) + 1);
    w.sprites[size_t(index)] = std::move(d);
}

} // namespace

// The order of the steps matters: the check comes first, objects exist before events are hung on
// them, sprite pages come before font pages and those before the backdrop's, and the texture group
// is made last because it lists all of them.
void FillWriter(const Manifest& m, const CompiledGame& game, gamedata::GameDataWriter& w)
{
    // Throws before anything is written to w, and makes the unchecked lookups below valid.
    CheckCompiledGame(m, game);

    w.header.gameName = "Brinemoor";
    if (!m.displayName.empty()) w.header.displayName = m.displayName;
    w.header.windowWidth = 1280;
    w.header.windowHeight = 720;
    w.header.gameSpeed = 60;
    w.options = gamedata::OptionsDesc{};

    // Code: the compiled-code table's names in its own order, so a code index means the same function here and in
    // the runner.
    std::vector<CodeBinding> bindings;
    // bindings grows in step with the code table, so its index c is also the code index stored in
    // events, scripts and rooms.
    for (const std::string& name : game.code)
    {
        w.AddCode(name);
        bindings.push_back(ParseCodeName(name));
    }

    // The table keeps the manifest's gaps, so object indices in the file equal those the handles
    // of game code state.
    w.objects.resize(m.objects.size());
    for (size_t i = 0; i < m.objects.size(); ++i)
    {
        if (!m.objects[i]) continue;
        const ObjectRow& o = *m.objects[i];
        gamedata::ObjectDesc d;
        d.name = o.name;
        d.sprite = SpriteIndex(m, o.sprite, o.where);
        d.visible = o.visible;
        d.solid = o.solid;
        d.depth = o.depth;
        d.persistent = o.persistent;
        d.parent = o.parent.empty() ? -1 : m.FindObject(o.parent);
        d.mask = SpriteIndex(m, o.mask, o.where);
        w.objects[i] = std::move(d);
    }
    std::vector<int32_t> globalInit;
    for (size_t c = 0; c < bindings.size(); ++c)
    {
        const CodeBinding& b = bindings[c];
        if (b.kind == CodeBinding::Kind::Event)
        {
            // For a collision, the subtype is the index of the other object and not an event
            // number.
            int32_t subtype = b.eventType == 4 ? m.FindObject(b.collisionWith) : b.subtype;
            w.objects[size_t(m.FindObject(b.owner))]->events.push_back({b.eventType, subtype, int32_t(c)});
        }
        else if (b.kind == CodeBinding::Kind::Script)
            w.AddScript(b.owner, int32_t(c));
        else if (b.kind == CodeBinding::Kind::GlobalScript)
            globalInit.push_back(int32_t(c));
    }
    // Left unset, not set to an empty list, when the game has no global scripts.
    if (!globalInit.empty()) w.globalInit = globalInit;

    w.paths.resize(m.paths.size());
    for (size_t i = 0; i < m.paths.size(); ++i)
    {
        if (!m.paths[i]) continue;
        const PathRow& p = *m.paths[i];
        gamedata::PathDesc d{p.name, p.smooth ? 1 : 0, p.closed, p.precision, {}};
        for (const PathPoint& pt : p.points)
            d.points.push_back({pt.x, pt.y, pt.speed});
        w.paths[i] = std::move(d);
    }

    // Instance ids run on across all rooms and are never reused.
    int32_t nextId = 100001;
    // The sea and sky picture is a sprite after the manifest's; its page follows the sprites' and the fonts' pages.
    const int32_t seaAndSky = int32_t(m.sprites.size());
    // Tile ids have a counter of their own, far above the start of the instance ids.
    int32_t nextTileId = 10000001;
    bool usesSeaAndSky = false;
    for (size_t r = 0; r < m.rooms.size(); ++r)
    {
        const RoomFile& f = m.rooms[r];
        gamedata::RoomDesc d;
        d.name = f.name;
        d.width = f.width;
        d.height = f.height;
        d.speed = f.speed;
        d.colour = f.colour;
        d.viewsEnabled = f.viewsEnabled;
        // A room has eight view slots whether or not it uses them, and v.view picks the slot, so
        // it has to be 0 to 7.
        d.views.resize(8);
        for (const RoomView& v : f.views)
        {
            gamedata::RoomViewDesc& slot = d.views[size_t(v.view)];
            slot.visible = v.shown;
            slot.hborder = v.hborder, slot.vborder = v.vborder;
            slot.xview = v.xview, slot.yview = v.yview, slot.wview = v.wview, slot.hview = v.hview;
            slot.xport = v.xport, slot.yport = v.yport, slot.wport = v.wport, slot.hport = v.hport;
            slot.followObject = v.follow.empty() ? -1 : m.FindObject(v.follow);
        }
        // A negative water line means no backdrop; 0 is a real water line at the top of the room.
        if (f.waterLine >= 0)
        {
            // An asset layer far behind every instance's depth holds the tiles.
            usesSeaAndSky = true;
            gamedata::LayerDesc layer;
            layer.name = "SeaAndSky";
            layer.id = int32_t(d.layers.size()) + 1;
            layer.type = 3;
            layer.depth = 10000;
            layer.tiles = SeaAndSkyTiles(seaAndSky, f.width, f.height, f.waterLine, nextTileId);
            // Moves past the ids just used, two or three per room, so that the next room's tiles
            // get fresh ones.
            nextTileId += int32_t(layer.tiles.size());
            d.layers.push_back(std::move(layer));
        }
        // -1 means no creation code, unless the loop over the bindings below finds some for this
        // room.
        d.creationCode = -1;
        for (size_t i = 0; i < f.instances.size(); ++i)
        {
            gamedata::RoomInstanceDesc inst;
            inst.x = f.instances[i].x;
            inst.y = f.instances[i].y;
            inst.xscale = float(f.instances[i].xscale);
            inst.yscale = float(f.instances[i].yscale);
            inst.objectIndex = m.FindObject(f.instances[i].object);
            inst.id = nextId++;
            d.instances.push_back(inst);
        }
        // Runs after the instances are in place, as instance code is attached by position in that
        // list. Bindings of other kinds may share the room's name as owner, so the kind is tested
        // too.
        for (size_t c = 0; c < bindings.size(); ++c)
        {
            if (bindings[c].owner != f.name) continue;
            if (bindings[c].kind == CodeBinding::Kind::RoomCode) d.creationCode = int32_t(c);
            if (bindings[c].kind == CodeBinding::Kind::InstanceCode)
                d.instances[size_t(bindings[c].instance)].creationCode = int32_t(c);
        }
        w.rooms.push_back(std::move(d));
        // Rooms are played in the order of the manifest.
        w.header.roomOrder.push_back(int32_t(r));
    }
    // The counter already stands at the next free id, so the last one used is one less; with no
    // instances this is 100000.
    w.header.lastInstanceId = nextId - 1;

    w.sounds.resize(m.sounds.size());
    for (size_t i = 0; i < m.sounds.size(); ++i)
    {
        if (!m.sounds[i]) continue;
        const SoundRow& s = *m.sounds[i];
        gamedata::SoundDesc d;
        d.name = s.name;
        d.kind = gamedata::SOUND_COMPRESSED;
        d.fileName = s.name + ".ogg";
        // Audio has no gaps, while the sound table does: with sounds 0 and 2 present, sound 2 uses
        // audio 1. The index is taken before the push below.
        d.audioIndex = int32_t(w.audio.size());
        w.audio.push_back(gamedata::EncodeOggVorbis(SynthesiseSound(s), 1, kSoundRate, 0.1f));
        w.sounds[i] = std::move(d);
    }

    // Texture pages ("fioq": a single pass over the pixels keeps the build step fast) and one page entry per sprite
    // frame, sprites in index order and their frames in order.
    SpriteFrames art = DrawSpriteFrames(m);
    // These pages must be the first in the file, since the entries below use the page numbers of
    // the atlas without an offset.
    for (const Image& page : art.atlas.pages)
    {
        gamedata::TexturePageDesc d;
        d.blob = gamedata::EncodeFioq(gamedata::Image{page.width, page.height, page.pixels});
        w.texturePages.push_back(std::move(d));
    }
    w.sprites.resize(m.sprites.size());
    // A sprite's frames are the page entries that follow the frames of every sprite before it; the frames of the
    // sprites drawn lie on the pages in the same order.
    std::vector<size_t> firstPlaced(art.sprites.size());
    // A running count of images packed before each sprite. Frame counts of 3, 0 and 2 give 0, 3
    // and 3; a pieces sprite adds nothing because its own frame list is empty.
    for (size_t i = 0, placed = 0; i < art.sprites.size(); placed += art.sprites[i].size(), ++i)
        firstPlaced[i] = placed;
    const auto entry = [&](const Image& f, const gamedata::FrameCrop& crop, const AtlasPlacement& p)
    {
        // The whole frame lies on the page as packed (every texel where it always was, so that it samples as it
        // always did); the entry names only its crop, and a quad covers only the crop's pixels.
        gamedata::TexturePageEntryDesc e;
        // With a frame packed at (100, 40) and a crop that starts at (5, 7), the entry starts at
        // (105, 47), and the offset (5, 7) puts the crop back in its place within the frame.
        e.x = int16_t(p.x + crop.x), e.y = int16_t(p.y + crop.y);
        e.width = e.cropWidth = int16_t(crop.width);
        e.height = e.cropHeight = int16_t(crop.height);
        e.xOffset = int16_t(crop.x), e.yOffset = int16_t(crop.y);
        e.frameWidth = int16_t(f.width), e.frameHeight = int16_t(f.height);
        e.page = int16_t(p.page);
        w.pageEntries.push_back(e);
    };
    for (size_t i = 0; i < art.sprites.size(); ++i)
    {
        if (!m.sprites[i]) continue;
        // The entry lambda appends to w.pageEntries, so the index of the first frame has to be
        // noted before it is called.
        const int32_t first = int32_t(w.pageEntries.size());
        if (const int32_t whole = art.piecesOf[i]; whole >= 0)
        {
            const std::vector<Image>& frames = art.sprites[size_t(whole)];
            // Pieces per frame. If the whole sprite has no frames there are no crops either, so
            // the loop that divides by this value does not run.
            const size_t pieces = frames.empty() ? 0 : art.crops[i].size() / frames.size();
            // With 6 pieces per frame, crop 7 belongs to frame 1 and uses that frame's placement.
            for (size_t k = 0; k < art.crops[i].size(); ++k)
                entry(frames[k / pieces], art.crops[i][k],
                      art.atlas.placements[firstPlaced[size_t(whole)] + k / pieces]);
            // Built from the whole sprite so that size, origin and box agree with it; name,
            // collision and frames are then replaced.
            w.sprites[i] = SpriteRecord(*m.sprites[size_t(whole)], frames, first);
            w.sprites[i]->name = m.sprites[i]->name;
            // The masks were made per whole frame and would not match the list of pieces, so
            // precise collision is switched off.
            w.sprites[i]->collisionKind = 0, w.sprites[i]->masks.clear();
            // SpriteRecord listed one entry per whole frame; the pieces sprite needs one per
            // piece.
            w.sprites[i]->frames.clear();
            for (size_t k = 0; k < art.crops[i].size(); ++k)
                w.sprites[i]->frames.push_back(first + int32_t(k));
            continue;
        }
        for (size_t k = 0; k < art.sprites[i].size(); ++k)
            entry(art.sprites[i][k], art.crops[i][k], art.atlas.placements[firstPlaced[i] + k]);
        w.sprites[i] = SpriteRecord(*m.sprites[i], art.sprites[i], first);
    }
    AddFonts(m, w);
    if (usesSeaAndSky) AddSeaAndSky(w, seaAndSky);

    // One texture group, in the file and always loaded: every page, sprite and font.
    gamedata::TextureGroupDesc group;
    group.name = "Default";
    // Covers the font and backdrop pages as well, which is why it comes after both were added.
    for (size_t i = 0; i < w.texturePages.size(); ++i)
        group.pages.push_back(int32_t(i));
    for (size_t i = 0; i < m.sprites.size(); ++i)
        if (m.sprites[i]) group.sprites.push_back(int32_t(i));
    // The backdrop lies past the end of the manifest's sprites, so the loop above does not reach
    // it.
    if (usesSeaAndSky) group.sprites.push_back(seaAndSky);
    for (size_t i = 0; i < m.fonts.size(); ++i)
        if (m.fonts[i]) group.fonts.push_back(int32_t(i));
    w.textureGroups = std::vector<gamedata::TextureGroupDesc>{std::move(group)};
}

} // namespace manifest
