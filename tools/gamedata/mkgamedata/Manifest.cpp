// Manifest tables: parsing of the text rows and the checks within and across tables.
#include "Manifest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

namespace manifest
{

namespace
{

// One row of a table with its place in the form file:line, which the error messages quote. Rows
// hands out no Line without fields, so fields[0] and fields.back() can be read before any count is
// checked.
struct Line
{
    std::string where;
    std::vector<std::string> fields;
};

// Rows of a tab-separated table: blank lines and lines starting with '#' are skipped; a field's trailing
// "# comment" (room files) is cut off.
std::vector<Line> Rows(const std::string& text, const std::string& file, bool cutComments)
{
    std::vector<Line> rows;
    std::istringstream in(text);
    std::string line;
    // n counts skipped lines too, so the number in where matches the one an editor shows.
    for (int n = 1; std::getline(in, line); ++n)
    {
        // ReadFile reads in binary mode, so a CRLF file still has its carriage return here. It has
        // to go before the blank test, or an empty CRLF line would count as a row, and the last
        // field of other rows would end in a stray character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The asset tables are read without this cut, so a '#' inside one of their fields, such as
        // the reason, stays text.
        if (cutComments)
            if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        Line row{file + ":" + std::to_string(n), {}};
        size_t at = 0;
        while (true)
        {
            size_t tab = line.find('\t', at);
            std::string field = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
            // Trailing spaces alone are trimmed. A leading space stays in the field, so a number
            // written after one is refused by Int or Real.
            while (!field.empty() && field.back() == ' ')
                field.pop_back();
            row.fields.push_back(field);
            // The test comes after the push, so a line that ends in a tab yields a last, empty
            // field. Need relies on this to tell an empty reason from a missing column.
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        // A tab before a cut comment leaves empty fields at the end. For example "size, 1024, 768,
        // # note" (tabs for commas) splits into four fields with the last one empty, and dropping
        // it gives the three that the size row needs. Asset tables keep their empty fields, since
        // there an empty parent or sprite means none and the column count is fixed.
        if (cutComments)
            while (!row.fields.empty() && row.fields.back().empty())
                row.fields.pop_back();
        // In a room file a line that holds just an indented comment ends up with no fields and is
        // dropped here.
        if (!row.fields.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// Being noreturn lets Flag end in a call to it without a return value, and lets callers go on as
// if the tested condition held.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw ManifestError(where + ": " + what);
}

// Reads a decimal number with an optional minus sign, or an unsigned hexadecimal one after 0x. The
// whole field must be consumed, so "12px", an empty field, a leading plus sign and a value out of
// range all fail. Callers check the field count first, because at() would otherwise throw
// std::out_of_range instead of a ManifestError that names the row.
int32_t Int(const Line& row, size_t i, const char* what)
{
    const std::string& s = row.fields.at(i);
    int32_t v = 0;
    const char* end = s.data() + s.size();
    int base = 10;
    const char* begin = s.data();
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    {
        begin += 2;
        base = 16;
    }
    if (base == 16)
    {
        // Hexadecimal goes through an unsigned value so that all 32 bits can be written:
        // 0xFFFFFFFF is accepted and comes back as -1, where parsing straight into int32_t would
        // report overflow.
        uint32_t u = 0;
        auto [p, ec] = std::from_chars(begin, end, u, 16);
        if (ec != std::errc() || p != end || begin == end) Fail(row.where, std::string("bad ") + what + " '" + s + "'");
        return int32_t(u);
    }
    auto [p, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || p != end || begin == end) Fail(row.where, std::string("bad ") + what + " '" + s + "'");
    return v;
}

// Takes the place as a string instead of a Line, because PathShape has no Line to give.
// std::from_chars also accepts "inf" and "nan", hence the isfinite test, which keeps them out of
// the range checks of the callers.
double Real(const std::string& where, const std::string& s, const char* what)
{
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v))
        Fail(where, std::string("bad ") + what + " '" + s + "'");
    return v;
}

bool Flag(const Line& row, size_t i, const char* what)
{
    const std::string& s = row.fields.at(i);
    if (s == "0") return false;
    if (s == "1") return true;
    Fail(row.where, std::string("bad ") + what + " '" + s + "' (0 or 1)");
}

// The last column of each asset table, of art.tsv and of game.tsv is a reason that must not be
// empty. It is checked here and not stored. The exact count checked first is what lets the parsers
// index row.fields directly afterwards.
void Need(const Line& row, size_t count, const char* table)
{
    if (row.fields.size() != count)
        Fail(row.where, std::string(table) + " rows have " + std::to_string(count) +
                            " tab-separated fields, this one " + std::to_string(row.fields.size()));
    if (row.fields.back().empty()) Fail(row.where, "the row gives no reason");
}

// Accepts ASCII letters, digits and underscores, not starting with a digit. The ranges are spelled
// out, so the result does not depend on the locale.
bool ValidName(const std::string& s)
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    return std::all_of(
        s.begin(), s.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Puts a row at its index, refusing a negative or taken index and a name used before.
template <class Row> void Place(std::vector<std::optional<Row>>& table, Row row, const char* kind)
{
    if (!ValidName(row.name)) Fail(row.where, std::string("bad ") + kind + " name '" + row.name + "'");
    // The upper limit keeps a mistyped index from growing the table to a huge size in the resize
    // below.
    if (row.index < 0 || row.index > 100000) Fail(row.where, std::string("bad ") + kind + " index");
    for (const auto& other : table)
        if (other && other->name == row.name)
            Fail(row.where,
                 std::string("duplicate ") + kind + " name " + row.name + " (first at " + other->where + ")");
    // Rows may come in any order and leave gaps. An index of 5 placed in an empty table makes six
    // slots, of which 0 to 4 stay empty optionals, so code that walks a table must test each slot.
    if (size_t(row.index) >= table.size()) table.resize(size_t(row.index) + 1);
    if (table[size_t(row.index)])
        Fail(row.where, std::string("duplicate ") + kind + " index " + std::to_string(row.index) + " (" + row.name +
                            "; " + table[size_t(row.index)]->name + " at " + table[size_t(row.index)]->where + ")");
    // Moved last, since the messages above still read the row's name and place.
    table[size_t(row.index)] = std::move(row);
}

// Returns the slot number, which is the asset's index, or -1 for an unknown name. Place refuses
// duplicate names, so the first match is the sole one.
template <class Row> int32_t FindIn(const std::vector<std::optional<Row>>& table, const std::string& name)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] && table[i]->name == name) return int32_t(i);
    return -1;
}

// Returns at least one part, even for an empty string, so callers may read the first part
// unchecked. Empty parts are kept: "a::b" gives three.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (true)
    {
        size_t next = s.find(sep, at);
        out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return out;
        at = next + 1;
    }
}

// "ellipse:cx:cy:rx:ry:n" or "line:x0:y0:x1:y1:n".
std::vector<PathPoint> PathShape(const std::string& where, const std::string& shape)
{
    std::vector<std::string> p = Split(shape, ':');
    if (p.size() != 6 || (p[0] != "ellipse" && p[0] != "line")) Fail(where, "unknown path shape '" + shape + "'");
    double a = Real(where, p[1], "shape value"), b = Real(where, p[2], "shape value");
    double c = Real(where, p[3], "shape value"), d = Real(where, p[4], "shape value");
    double n = Real(where, p[5], "point count");
    // The count is read as a real number, so a fraction has to be refused here. The lower limit of
    // 2 also keeps the division by n - 1 in the line case from dividing by zero.
    if (n < 2 || n > 256 || n != std::floor(n)) Fail(where, "a path shape needs 2 to 256 points");
    std::vector<PathPoint> points;
    for (int i = 0; i < int(n); ++i)
    {
        if (p[0] == "ellipse")
        {
            // Divides by n, so the last point stops one step short of the first instead of
            // repeating it. "ellipse:100:50:40:20:4" gives (140,50), (100,70), (60,50) and
            // (100,30), up to rounding.
            double t = 2 * std::numbers::pi * i / n;
            points.push_back({float(a + c * std::cos(t)), float(b + d * std::sin(t)), 100});
        }
        else
        {
            // Divides by n - 1, so both ends are included. "line:0:0:100:50:3" has t at 0, 0.5 and
            // 1, which gives (0,0), (50,25) and (100,50).
            double t = i / (n - 1);
            points.push_back({float(a + (c - a) * t), float(b + (d - b) * t), 100});
        }
    }
    return points;
}

// Returns the bytes unchanged, line ends included. An empty file gives an empty string, and what
// that means is left to the parser: ParseGame refuses it, while an asset table simply stays empty.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ManifestError("cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int32_t Manifest::FindObject(const std::string& name) const
{
    return FindIn(objects, name);
}
int32_t Manifest::FindSprite(const std::string& name) const
{
    return FindIn(sprites, name);
}
// Rooms lie in a plain vector without gaps, so the result is a position in it. That position
// equals the room's order once CheckManifest has sorted them; before that it is the order of
// loading.
int32_t Manifest::FindRoom(const std::string& name) const
{
    for (size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i].name == name) return int32_t(i);
    return -1;
}

// The head of every asset row: the table's count of fields checked, its place in the file, its index and its name.
template <class R> R AssetRow(const Line& row, size_t fields, const char* table)
{
    Need(row, fields, table);
    R r;
    r.where = row.where;
    r.index = Int(row, 0, "index");
    r.name = row.fields[1];
    return r;
}

// Parent, sprite and mask are kept as names, empty for none. They cannot be resolved yet, as a
// parent may stand further down and the sprites are loaded later; CheckManifest does it.
void ParseObjects(const std::string& text, const std::string& file, Manifest& m)
{
    for (const Line& row : Rows(text, file, false))
    {
        ObjectRow o = AssetRow<ObjectRow>(row, 11, "objects.tsv");
        o.parent = row.fields[2];
        o.depth = Int(row, 3, "depth");
        o.persistent = Flag(row, 4, "persistent");
        o.visible = Flag(row, 5, "visible");
        o.solid = Flag(row, 6, "solid");
        o.sprite = row.fields[7];
        o.mask = row.fields[8];
        // The source column is checked against its four words but not stored in the row.
        const std::string& source = row.fields[9];
        if (source != "measured" && source != "inferred" && source != "chosen" && source != "measured+chosen")
            Fail(row.where, "source must be measured, inferred, chosen or measured+chosen");
        Place(m.objects, std::move(o), "object");
    }
}

void ParseSprites(const std::string& text, const std::string& file, Manifest& m)
{
    for (const Line& row : Rows(text, file, false))
    {
        SpriteRow s = AssetRow<SpriteRow>(row, 10, "sprites.tsv");
        s.width = Int(row, 2, "width");
        s.height = Int(row, 3, "height");
        s.xorigin = Int(row, 4, "x origin");
        s.yorigin = Int(row, 5, "y origin");
        s.frames = Int(row, 6, "frame count");
        s.shape = row.fields[7];
        s.collision = row.fields[8];
        // The messages from here on use s.name, so these checks have to stay ahead of the move
        // into Place.
        if (s.width <= 0 || s.height <= 0) Fail(row.where, "sprite " + s.name + " has a zero size");
        if (s.width > 4096 || s.height > 4096) Fail(row.where, "sprite " + s.name + " is larger than a texture page");
        if (s.frames <= 0) Fail(row.where, "sprite " + s.name + " has no frames");
        if (s.collision != "rect" && s.collision != "precise") Fail(row.where, "collision must be rect or precise");
        Place(m.sprites, std::move(s), "sprite");
    }
}

void ParseSounds(const std::string& text, const std::string& file, Manifest& m)
{
    for (const Line& row : Rows(text, file, false))
    {
        SoundRow s = AssetRow<SoundRow>(row, 6, "sounds.tsv");
        s.synth = row.fields[2];
        s.seconds = Real(row.where, row.fields[3], "length");
        s.loop = Flag(row, 4, "loop");
        if (s.seconds <= 0 || s.seconds > 30) Fail(row.where, "sound " + s.name + " needs a length of 0 to 30 seconds");
        // Checks just the kind and the number of values after it: "sweep" takes two, the others
        // one. The values themselves are not parsed at this point.
        std::vector<std::string> p = Split(s.synth, ':');
        bool ok = (p[0] == "tone" && p.size() == 2) || (p[0] == "sweep" && p.size() == 3) ||
                  (p[0] == "noise" && p.size() == 2) || (p[0] == "music" && p.size() == 2);
        if (!ok) Fail(row.where, "unknown synthesised sound '" + s.synth + "'");
        Place(m.sounds, std::move(s), "sound");
    }
}

void ParseFonts(const std::string& text, const std::string& file, Manifest& m)
{
    for (const Line& row : Rows(text, file, false))
    {
        FontRow f = AssetRow<FontRow>(row, 8, "fonts.tsv");
        f.face = row.fields[2];
        f.size = Int(row, 3, "size");
        f.bold = Flag(row, 4, "bold");
        f.first = Int(row, 5, "first character");
        f.last = Int(row, 6, "last character");
        if (f.size <= 0) Fail(row.where, "font " + f.name + " has a zero size");
        // Control characters below 32 are refused and the last character must fit in 16 bits. A
        // range of a single character, with first equal to last, is allowed.
        if (f.first < 32 || f.last < f.first || f.last > 0xFFFF) Fail(row.where, "bad character range");
        Place(m.fonts, std::move(f), "font");
    }
}

void ParsePaths(const std::string& text, const std::string& file, Manifest& m)
{
    for (const Line& row : Rows(text, file, false))
    {
        PathRow p = AssetRow<PathRow>(row, 7, "paths.tsv");
        p.smooth = Flag(row, 2, "smooth");
        p.closed = Flag(row, 3, "closed");
        p.precision = Int(row, 4, "precision");
        if (p.precision < 1 || p.precision > 8) Fail(row.where, "precision must be 1 to 8");
        p.points = PathShape(row.where, row.fields[5]);
        Place(m.paths, std::move(p), "path");
    }
}

// The first field of each row chooses what it sets, so rows may come in any order. Room and size
// are required; other settings keep the defaults of RoomFile when their row is absent. If a single
// setting such as speed is repeated, the later row wins, while view and instance rows add up.
RoomFile ParseRoom(const std::string& text, const std::string& file)
{
    RoomFile r;
    r.where = file;
    bool named = false, sized = false;
    for (const Line& row : Rows(text, file, true))
    {
        const std::string& key = row.fields[0];
        // n counts the key as well, so the message reports one less: need(3) on a size row asks
        // for 2 values.
        auto need = [&](size_t n)
        {
            if (row.fields.size() != n) Fail(row.where, key + " takes " + std::to_string(n - 1) + " values");
        };
        if (key == "room")
        {
            need(3);
            r.name = row.fields[1];
            r.order = Int(row, 2, "room order");
            if (!ValidName(r.name) || r.order < 0) Fail(row.where, "bad room name or order");
            named = true;
        }
        else if (key == "size")
        {
            need(3);
            r.width = Int(row, 1, "width");
            r.height = Int(row, 2, "height");
            if (r.width <= 0 || r.height <= 0) Fail(row.where, "a room needs a size");
            sized = true;
        }
        else if (key == "speed")
        {
            need(2);
            r.speed = Int(row, 1, "speed");
            if (r.speed <= 0) Fail(row.where, "a room needs a speed");
        }
        else if (key == "colour")
        {
            need(2);
            // Int passes hexadecimal on bit for bit, so a colour with its top bit set turns
            // negative there and is restored by this cast.
            r.colour = uint32_t(Int(row, 1, "colour"));
        }
        else if (key == "views")
        {
            need(2);
            if (row.fields[1] != "on" && row.fields[1] != "off") Fail(row.where, "views on or off");
            r.viewsEnabled = row.fields[1] == "on";
        }
        else if (key == "view")
        {
            need(14);
            RoomView v;
            v.view = Int(row, 1, "view");
            if (row.fields[2] != "shown" && row.fields[2] != "hidden") Fail(row.where, "a view is shown or hidden");
            v.shown = row.fields[2] == "shown";
            // The order of these pointers is the order of the columns, fields 3 to 12 of the row.
            // A new value has to be added here, in the loop's limit, in need(14) and in the index
            // of the follow column.
            int32_t* f[] = {&v.xview, &v.yview, &v.wview, &v.hview,   &v.xport,
                            &v.yport, &v.wport, &v.hport, &v.hborder, &v.vborder};
            for (size_t i = 0; i < 10; ++i)
                *f[i] = Int(row, 3 + i, "view value");
            // Following nothing is written "-" because Rows drops empty fields at the end of a
            // room line. An empty last column would leave 13 fields and fail the count.
            v.follow = row.fields[13] == "-" ? "" : row.fields[13];
            if (v.view < 0 || v.view > 7) Fail(row.where, "views are 0 to 7");
            if (v.wview <= 0 || v.hview <= 0 || v.wport <= 0 || v.hport <= 0) Fail(row.where, "a view needs a size");
            if (v.hborder < 0 || v.vborder < 0) Fail(row.where, "a view's borders are 0 or more");
            for (const RoomView& o : r.views)
                if (o.view == v.view) Fail(row.where, "view " + std::to_string(v.view) + " given twice");
            r.views.push_back(v);
        }
        else if (key == "sea")
        {
            need(2);
            r.waterLine = Int(row, 1, "water line");
            // Just the lower bound can be tested here, since the size row may come later; the
            // comparison with the height waits until all rows are read.
            if (r.waterLine < 0) Fail(row.where, "the water line lies in the room");
        }
        else if (key == "instance")
        {
            // An optional scale (x and y) stretches the instance: a wall block over the stretch of rock it stands for.
            if (row.fields.size() != 4 && row.fields.size() != 6)
                Fail(row.where, "instance takes 3 values (object, x, y), or 5 with a scale");
            RoomInstance i{row.where, row.fields[1], Int(row, 2, "x"), Int(row, 3, "y")};
            if (row.fields.size() == 6)
            {
                i.xscale = Real(row.where, row.fields[4], "x scale");
                i.yscale = Real(row.where, row.fields[5], "y scale");
                // A negative scale is accepted; zero alone is refused.
                if (i.xscale == 0 || i.yscale == 0) Fail(row.where, "a scale of 0 makes nothing of the instance");
            }
            // Instances keep the order of their rows, and a CodeBinding names an instance by its
            // place in the room. Inserting a row ahead of others therefore shifts the places of
            // those after it.
            r.instances.push_back(std::move(i));
        }
        else
            Fail(row.where, "unknown room line '" + key + "'");
    }
    if (!named || !sized) throw ManifestError(file + ": a room file needs its room and size lines");
    if (r.waterLine >= r.height) throw ManifestError(file + ": the water line lies in the room");
    return r;
}

// Rows are keyed by sprite name, one for each sprite. Whether the sprite exists is not known here,
// as the manifest is not passed in; CheckManifest tests it.
void ParseArt(const std::string& text, const std::string& file, ArtLibrary& art)
{
    for (const Line& row : Rows(text, file, false))
    {
        Need(row, 4, "art.tsv");
        ArtRow a;
        a.where = row.where;
        a.sprite = row.fields[0];
        // A "-" leaves the member at its default, so later code sees no source rather than the
        // dash.
        if (row.fields[1] != "-") a.source = row.fields[1];
        if (row.fields[2] != "-")
        {
            std::istringstream words(row.fields[2]);
            for (std::string w; words >> w;)
            {
                // The first '=' divides key from value, so "a=b=c" gives the key "a" and the value
                // "b=c". An empty value is accepted, an empty key is not. A key given twice is
                // kept twice, in the order written.
                size_t eq = w.find('=');
                if (eq == std::string::npos || eq == 0) Fail(row.where, "a parameter needs key=value: '" + w + "'");
                a.params.emplace_back(w.substr(0, eq), w.substr(eq + 1));
            }
        }
        // emplace leaves an existing entry untouched, which is why the message can still quote the
        // place of the first row.
        if (auto [at, fresh] = art.rows.emplace(a.sprite, a); !fresh)
            Fail(row.where, "duplicate art row of " + a.sprite + " (first at " + at->second.where + ")");
    }
}

void ParseGame(const std::string& text, const std::string& file, Manifest& m)
{
    for (const Line& row : Rows(text, file, false))
    {
        Need(row, 3, "game.tsv");
        if (row.fields[0] != "display_name") Fail(row.where, "unknown key '" + row.fields[0] + "'");
        if (row.fields[1].empty()) Fail(row.where, "the game needs a display name");
        m.displayName = row.fields[1];
    }
    // Catches a file without any data rows, for which the loop above never runs.
    if (m.displayName.empty()) throw ManifestError(file + ": the game needs a display name");
}

// Parses each table on its own and leaves the references between them to CheckManifest at the end,
// so the tables could be read in another order. The first fault found throws, and no partly filled
// manifest is returned.
Manifest LoadManifest(const std::string& folder)
{
    namespace fs = std::filesystem;
    fs::path dir(folder);
    Manifest m;
    ParseGame(ReadFile(dir / "game.tsv"), "game.tsv", m);
    ParseObjects(ReadFile(dir / "objects.tsv"), "objects.tsv", m);
    ParseSprites(ReadFile(dir / "sprites.tsv"), "sprites.tsv", m);
    ParseSounds(ReadFile(dir / "sounds.tsv"), "sounds.tsv", m);
    ParseFonts(ReadFile(dir / "fonts.tsv"), "fonts.tsv", m);
    ParsePaths(ReadFile(dir / "paths.tsv"), "paths.tsv", m);
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "rooms"))
        if (e.path().extension() == ".room") files.push_back(e.path());
    // directory_iterator gives files in no specified order. Sorting the paths makes it repeatable
    // which file is parsed first, and so which fault is reported when several files have one.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        m.rooms.push_back(ParseRoom(ReadFile(f), "rooms/" + f.filename().string()));
    m.art.folder = (dir / "art").string();
    // art.tsv may be absent, which leaves the art rows empty. The other tables must exist, as
    // ReadFile throws for a file it cannot open.
    if (fs::exists(dir / "art.tsv")) ParseArt(ReadFile(dir / "art.tsv"), "art.tsv", m.art);
    CheckManifest(m);
    return m;
}

// Takes the manifest by non-const reference because it also sorts the rooms by order, after which
// a room's position in the vector is its order.
void CheckManifest(Manifest& m)
{
    std::stable_sort(m.rooms.begin(), m.rooms.end(),
                     [](const RoomFile& a, const RoomFile& b) { return a.order < b.order; });
    for (size_t i = 0; i < m.rooms.size(); ++i)
    {
        // After the sort this one comparison finds both gaps and duplicates. Orders 0 and 2 fail
        // at the second room, where 1 is expected, and so do 0 and 0.
        if (m.rooms[i].order != int32_t(i))
            throw ManifestError(m.rooms[i].where + ": room orders must run 0, 1, 2, ... (expected " +
                                std::to_string(i) + ")");
        for (size_t j = 0; j < i; ++j)
            if (m.rooms[j].name == m.rooms[i].name)
                throw ManifestError(m.rooms[i].where + ": duplicate room name " + m.rooms[i].name);
    }
    for (const auto& o : m.objects)
    {
        // A gap in the index numbers is an empty slot, not a fault.
        if (!o) continue;
        if (!o->parent.empty() && m.FindObject(o->parent) < 0) Fail(o->where, "unknown parent " + o->parent);
        if (!o->sprite.empty() && m.FindSprite(o->sprite) < 0) Fail(o->where, "missing sprite " + o->sprite);
        if (!o->mask.empty() && m.FindSprite(o->mask) < 0) Fail(o->where, "missing mask sprite " + o->mask);
        // A walk up the parents longer than the table is a cycle.
        std::string at = o->parent;
        for (size_t steps = 0; !at.empty(); ++steps)
        {
            if (at == o->name || steps > m.objects.size()) Fail(o->where, "cyclic parents of " + o->name);
            at = m.objects[size_t(m.FindObject(at))]->parent;
        }
    }
    for (const auto& [sprite, row] : m.art.rows)
        if (m.FindSprite(sprite) < 0) Fail(row.where, "art of an unknown sprite " + sprite);
    for (const RoomFile& r : m.rooms)
    {
        for (const RoomInstance& i : r.instances)
            if (m.FindObject(i.object) < 0) Fail(i.where, "unknown object " + i.object);
        // A RoomView carries no place of its own, so the message is built from the room's file and
        // the view number.
        for (const RoomView& v : r.views)
            if (!v.follow.empty() && m.FindObject(v.follow) < 0)
                throw ManifestError(r.where + ": view " + std::to_string(v.view) + " follows unknown object " +
                                    v.follow);
    }
}

} // namespace manifest
