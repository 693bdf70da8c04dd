// The art: sprite SVG composed from the art folder and rasterised with librsvg and cairo, and FreeType glyphs.
#include "Art.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <librsvg/rsvg.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace manifest
{

namespace
{

// The text of art/<name>.svg.
std::string ReadArt(const std::string& folder, const std::string& name, const std::string& where)
{
    // Art names stay inside the art folder.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
        throw ManifestError(where + ": the art name '" + name + "' leaves the art folder");
    // Joining a folder with an absolute path drops the folder, so the check above turns away a
    // leading '/' before this line builds the path.
    const std::filesystem::path path = std::filesystem::path(folder) / (name + ".svg");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ManifestError(where + ": cannot read art/" + name + ".svg");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Six significant digits with trailing zeros dropped: 6.25 gives "6.25" and 100.0 gives "100".
// From a million up the text takes exponent form, "1e+06".
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The one key table of a sprite. ComposeSvg writes built-ins, defaults and row parameters into the
// same map, so the last writer of a key wins. Values stay text; Reckoner turns them into numbers
// when a sum names them.
struct Values
{
    std::map<std::string, std::string> keys;

    // The value of a key at a frame: a "|" list gives its frame's item.
    std::optional<std::string> Get(const std::string& key, int32_t frame) const
    {
        const auto at = keys.find(key);
        if (at == keys.end()) return std::nullopt;
        const std::string& v = at->second;
        size_t from = 0;
        // Steps over one '|' per frame and stops early when the list runs out. With "a|b|c", frame
        // 1 starts at "b", and frame 5 stays at "c". A value without a '|' is returned whole for
        // every frame.
        for (int32_t i = 0; i < frame; ++i)
        {
            size_t bar = v.find('|', from);
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        size_t to = v.find('|', from);
        return v.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
};

// Reckons "{{=expr}}": numbers, keys (their value at the frame, read as numbers), + - * / and parentheses, and
// min(a, b), max(a, b).
class Reckoner
{
  public:
    // Keeps references to the text, the values and the place, so they must outlive the object.
    // Substitute passes a temporary string, which lives until the end of the full expression that
    // also calls Run.
    Reckoner(const std::string& text, const Values& v, int32_t frame, const std::string& where)
        : text_(text), v_(v), frame_(frame), where_(where)
    {
    }

    // Sum stops at the first character it can't use, so the leftover test is what refuses trailing
    // text: "2 3" reads as 2 and then fails at the '3'.
    double Run()
    {
        const double value = Sum();
        Skip();
        if (at_ != text_.size()) Fail("an unexpected '" + text_.substr(at_, 1) + "'");
        return value;
    }

  private:
    [[noreturn]] void Fail(const std::string& why) const
    {
        throw ManifestError(where_ + ": the art's sum '" + text_ + "' has " + why);
    }
    // Blanks are spaces alone. A tab or line break inside a sum ends in an error.
    void Skip()
    {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }
    // Consumes `c` if it is the next character after blanks. On a mismatch just the blanks are
    // gone, so callers can try one operator after another.
    bool Take(char c)
    {
        Skip();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    // The lowest level of a recursive descent: Sum calls Product, Product calls Unary, and Unary
    // comes back to Sum for parentheses. So "2+3*4" gives 14. The loop adds from the left, so
    // "10-4-3" is 6 - 3 = 3.
    double Sum()
    {
        double value = Product();
        while (true)
            if (Take('+'))
                value += Product();
            else if (Take('-'))
                value -= Product();
            else
                return value;
    }
    double Product()
    {
        double value = Unary();
        while (true)
            if (Take('*'))
                value *= Unary();
            else if (Take('/'))
                value /= Unary();
            else
                return value;
    }
    // Reads one operand: a sign, a parenthesised sum, a number, min or max, or a key, tried in
    // that order. The sign calls Unary again, so "--3" is 3 and "-(1+2)" is -3.
    double Unary()
    {
        if (Take('-')) return -Unary();
        if (Take('('))
        {
            const double value = Sum();
            if (!Take(')')) Fail("an unclosed '('");
            return value;
        }
        Skip();
        const size_t from = at_;
        // Literals have no exponent form: "2e3" is read as 2, and Run then refuses the 'e'. A
        // key's value goes through strtod below and may have one.
        if (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.'))
        {
            while (at_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.'))
                ++at_;
            return std::stod(text_.substr(from, at_ - from));
        }
        // '-' ends a name, so "nose-eyeback" is a subtraction of two keys. A key with a '-' in its
        // name can stand in a plain {{key}} but not in a sum.
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            ++at_;
        const std::string name = text_.substr(from, at_ - from);
        if (name.empty()) Fail("a missing number");
        // These two names are taken before the key lookup, so a key called "min" or "max" can't be
        // reached from a sum.
        if (name == "min" || name == "max")
        {
            if (!Take('(')) Fail("no '(' after " + name);
            const double a = Sum();
            if (!Take(',')) Fail("no ',' in " + name);
            const double b = Sum();
            if (!Take(')')) Fail("an unclosed " + name);
            return name == "min" ? std::min(a, b) : std::max(a, b);
        }
        const std::optional<std::string> value = v_.Get(name, frame_);
        if (!value) throw ManifestError(where_ + ": the art's key '" + name + "' has no value");
        char* end = nullptr;
        const double number = std::strtod(value->c_str(), &end);
        // The whole value must be a number: for "12px" strtod stops at the 'p', and `*end` is not
        // the terminator. An empty value needs its own test, because there `end` points straight
        // at the terminator.
        if (value->empty() || *end) Fail("the key '" + name + "' = '" + *value + "', not a number");
        return number;
    }

    const std::string& text_;
    const Values& v_;
    int32_t frame_;
    const std::string& where_;
    size_t at_ = 0;
};

// Replaces every {{key}} of `text` with its value at `frame`, and every {{=sum}} with its reckoned value.
std::string Substitute(const std::string& text, const Values& v, int32_t frame, const std::string& where)
{
    std::string out;
    // `at` is the first character not yet copied. Each round copies the plain text up to the next
    // "{{", writes the value, and moves `at` past the "}}".
    size_t at = 0;
    while (true)
    {
        size_t open = text.find("{{", at);
        if (open == std::string::npos) break;
        size_t close = text.find("}}", open);
        if (close == std::string::npos) throw ManifestError(where + ": an unclosed {{ in the art");
        out.append(text, at, open - at);
        // The key is taken exactly as written, blanks included, so "{{ W }}" looks for a key " W "
        // and not for "W".
        const std::string key = text.substr(open + 2, close - open - 2);
        if (!key.empty() && key[0] == '=')
        {
            out += Number(Reckoner(key.substr(1), v, frame, where).Run());
            at = close + 2;
            continue;
        }
        std::optional<std::string> value = v.Get(key, frame);
        if (!value) throw ManifestError(where + ": the art's key '" + key + "' has no value");
        // The value goes straight to the output and is not scanned in this pass, so a "{{" inside
        // it is not expanded here.
        out += *value;
        at = close + 2;
    }
    out.append(text, at);
    return out;
}

// The faces the art's texts are drawn with and the one configuration librsvg's text layout reads: the writer's own,
// made before the first picture is drawn. It holds these files alone, with the rendering settings a stock fontconfig
// gives them (grey antialiasing, slight hinting, no hinting below 7.5 pixels, a synthetic bold for a face without
// one), and reads neither the machine's other fonts nor its configuration files: the same art gives the same pixels
// whatever else the machine holds.
constexpr const char* kArtFontSettings = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern"><edit name="antialias" mode="append"><bool>true</bool></edit></match>
  <match target="pattern"><edit name="hintstyle" mode="append"><const>hintslight</const></edit></match>
  <match target="pattern"><edit name="lcdfilter" mode="append"><const>lcddefault</const></edit></match>
  <match target="font">
    <test name="family"><string>DejaVu Sans</string></test>
    <test name="pixelsize" compare="less"><double>7.5</double></test>
    <edit name="hinting"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>
)";

// A failed setup is recorded in `problem` and not thrown, so the work is done once and
// RasteriseSvg can report it with the name of the row at hand. An empty `problem` means the fonts
// are in use.
struct ArtFonts
{
    std::vector<uint32_t> characters; // what some face holds, in order
    std::string problem;              // why the art's fonts could not be set up
};

// Made once, before librsvg first lays out a text (and so before pango first asks fontconfig for its fonts).
const ArtFonts& UseArtFonts()
{
    // A function-local static: the lambda runs on the first call, and later calls return the same
    // object.
    static const ArtFonts fonts = []
    {
        ArtFonts f;
        FcConfig* config = FcConfigCreate();
        // The settings list no font folder, so building the fonts adds none of the machine's. The
        // art's faces come in one by one below.
        if (!config ||
            !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kArtFontSettings), FcTrue) ||
            !FcConfigBuildFonts(config))
            f.problem = "fontconfig does not take the art's settings";
        FT_Library library = nullptr;
        if (f.problem.empty() && FT_Init_FreeType(&library)) f.problem = "FreeType does not start";
        for (const char* name : kArtFaces)
        {
            // Stops before FT_New_Face when an earlier step failed, as `library` or `config` may
            // then be null.
            if (!f.problem.empty()) break;
            const std::string file = std::string(kFontFolder) + "/" + name;
            FT_Face face = nullptr;
            // FreeType reports failure with a non-zero code and fontconfig with false, hence the
            // two opposite tests. If just the second fails, the face is already open and has to be
            // closed below.
            if (FT_New_Face(library, file.c_str(), 0, &face) ||
                !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())))
            {
                if (face) FT_Done_Face(face);
                f.problem = "cannot read the art's face " + file + " (scripts/setup installs it)";
                break;
            }
            FT_UInt index = 0;
            // FreeType sets `index` to 0 after the last character, which ends the loop. A
            // character held by both faces is listed twice, which does no harm to the binary
            // search.
            for (FT_ULong code = FT_Get_First_Char(face, &index); index; code = FT_Get_Next_Char(face, code, &index))
                f.characters.push_back(uint32_t(code));
            FT_Done_Face(face);
        }
        if (library) FT_Done_FreeType(library);
        if (f.problem.empty())
        {
            // An interval of 0 turns off fontconfig's timed check for changed fonts and settings,
            // which could otherwise reload the configuration in the middle of a run.
            FcConfigSetRescanInterval(config, 0);
            if (!FcConfigSetCurrent(config)) f.problem = "fontconfig does not take the art's faces";
        }
        if (config) FcConfigDestroy(config);
        // RasteriseSvg looks characters up with std::binary_search, which needs them sorted.
        std::sort(f.characters.begin(), f.characters.end());
        return f;
    }();
    return fonts;
}

// The characters of the SVG's texts: the content of each <text> element, its inner markup left out and its
// references read, white space skipped.
std::vector<uint32_t> TextCharacters(const std::string& svg)
{
    std::vector<uint32_t> out;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at))
    {
        const size_t open = svg.find('>', at);
        if (open == std::string::npos) break;
        at = open + 1;
        // A self-closing <text/> has no content, so the search for "</text>" must not start from
        // it and run into a later element.
        if (svg[open - 1] == '/') continue;
        // Without a closing tag, find gives npos and the minimum turns that into the end of the
        // SVG.
        const size_t end = std::min(svg.find("</text>", at), svg.size());
        while (at < end)
        {
            const unsigned char c = static_cast<unsigned char>(svg[at]);
            if (c == '<')
            {
                // Jumps over inner markup such as <tspan>, whose text is still read. If the tag
                // has no '>', `at` lands past `end` and the loop stops.
                at = std::min(svg.find('>', at), end);
                ++at;
                continue;
            }
            uint32_t code = c;
            size_t length = 1;
            if (c == '&')
            {
                // Reads the reference up to its ';'. "&#x41;" and "&#65;" both give 65, and "&lt;"
                // gives '<'. An '&' with no ';' after it leaves `ref` empty and counts as a plain
                // '&' of one byte.
                const size_t semi = svg.find(';', at);
                const std::string ref = svg.substr(at + 1, semi == std::string::npos ? 0 : semi - at - 1);
                const std::map<std::string, uint32_t> named{
                    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
                if (named.count(ref))
                    code = named.at(ref);
                else if (ref.size() > 1 && ref[0] == '#')
                    code =
                        uint32_t(std::strtoul(ref.c_str() + (ref[1] == 'x' ? 2 : 1), nullptr, ref[1] == 'x' ? 16 : 10));
                length = semi == std::string::npos ? 1 : semi - at + 1;
            }
            else if (c >= 0xC0)
            {
                // Decodes UTF-8: the lead byte gives the length, and the mask keeps its payload
                // bits, 0x1F for two bytes, 0x0F for three and 0x07 for four. For C3 A9 that is 3,
                // then 3 << 6 | 0x29 = 0xE9.
                length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                code = c & (0x3F >> (length - 1));
                for (size_t k = 1; k < length && at + k < end; ++k)
                    code = code << 6 | (static_cast<unsigned char>(svg[at + k]) & 0x3F);
            }
            if (code != ' ' && code != '\t' && code != '\n' && code != '\r') out.push_back(code);
            at += length;
        }
    }
    return out;
}

} // namespace

std::string ComposeSvg(const SpriteRow& row, const ArtLibrary& art, std::string* source)
{
    if (art.folder.empty()) throw ManifestError(row.where + ": no art folder for " + row.name);
    const auto artRow = art.rows.find(row.name);
    // The file is chosen in three steps: the source named by the art row, else the sprite's own
    // <name>.svg if it exists, else the template named by the row's shape.
    std::string name = artRow != art.rows.end() ? artRow->second.source : std::string();
    if (name.empty())
        name = std::filesystem::exists(std::filesystem::path(art.folder) / (row.name + ".svg")) ? row.name : row.shape;
    const std::string where = row.where + " (art/" + name + ".svg)";
    std::string text = ReadArt(art.folder, name, where);
    if (source) *source = "art/" + name + ".svg";

    Values v;
    // Built-ins, then the template's defaults, then the row's parameters.
    const double scale = std::min(row.width, row.height) / 100.0;
    // The outline is set in pixels by the short side and then divided by the scale into template
    // units. A 32 x 48 cell has scale 0.32, so cw is 100, ch is 150 and line is 1.5 / 0.32 =
    // 4.6875.
    const double linePixels = std::min(row.width, row.height) < 24   ? 1.0
                              : std::min(row.width, row.height) < 48 ? 1.5
                                                                     : 2.0;
    v.keys = {{"W", std::to_string(row.width)},
              {"H", std::to_string(row.height)},
              {"frames", std::to_string(row.frames)},
              {"strip", std::to_string(row.width * row.frames)},
              {"s", Number(scale)},
              {"cw", Number(row.width / scale)},
              {"ch", Number(row.height / scale)},
              {"line", Number(linePixels / scale)},
              {"name", row.name}};
    // One item per frame, for Values::Get to pick from. Three frames 32 wide give i = "0|1|2", x =
    // "0|32|64", last = "none|none|inline" and notlast = "inline|inline|none".
    std::string frameIndex, frameX, last, notLast;
    for (int32_t f = 0; f < row.frames; ++f)
    {
        const char* sep = f ? "|" : "";
        frameIndex += sep + std::to_string(f);
        frameX += sep + std::to_string(f * row.width);
        last += sep + std::string(f == row.frames - 1 ? "inline" : "none");
        notLast += sep + std::string(f == row.frames - 1 ? "none" : "inline");
    }
    v.keys["i"] = frameIndex, v.keys["x"] = frameX, v.keys["last"] = last, v.keys["notlast"] = notLast;
    // Reads the key=value words of the defaults comments in `t`, in text order. Words are split at
    // white space, so a value can't hold a blank. Assigning replaces what is there, so a default
    // may override a built-in or an earlier default.
    auto applyDefaults = [&](const std::string& t)
    {
        for (size_t at = t.find("<!--defaults"); at != std::string::npos; at = t.find("<!--defaults", at + 1))
        {
            size_t end = t.find("-->", at);
            std::istringstream words(t.substr(at + 12, end == std::string::npos ? 0 : end - at - 12));
            for (std::string w; words >> w;)
                if (size_t eq = w.find('='); eq != std::string::npos && eq > 0)
                    v.keys.insert_or_assign(w.substr(0, eq), w.substr(eq + 1));
        }
    };
    auto applyRow = [&]
    {
        if (artRow != art.rows.end())
            for (const auto& [key, value] : artRow->second.params)
                v.keys[key] = value;
    };
    // This first round is for the include names below, which may hold keys set by the template's
    // defaults or by the row.
    applyDefaults(text);
    applyRow();

    // Includes, their names substituted first.
    for (int depth = 0;; ++depth)
    {
        // The search starts again from the top after each replacement, so includes inside an
        // included file are expanded too. `depth` counts replacements, not nesting; it is also
        // what stops a file that includes itself.
        size_t at = text.find("<!--include ");
        if (at == std::string::npos) break;
        if (depth >= 64) throw ManifestError(where + ": the art includes too deeply");
        size_t end = text.find("-->", at);
        if (end == std::string::npos) throw ManifestError(where + ": an unclosed include in the art");
        std::string part = text.substr(at + 12, end - at - 12);
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        // Frame 0 is used here, so a list value gives its first item as the file name.
        part = Substitute(part, v, 0, where);
        std::string included = ReadArt(art.folder, part, where);
        text.replace(at, end + 3 - at, included);
    }
    // Defaults in text order (the template's, then its parts', which may refine them), the row's parameters last.
    applyDefaults(text);
    applyRow();
    // Frame blocks.
    for (size_t at; (at = text.find("{{#frames}}")) != std::string::npos;)
    {
        // A block ends at the first {{/frames}} after its start, so blocks don't nest. Both
        // markers are 11 characters long, which is the 11 in the arithmetic below.
        size_t end = text.find("{{/frames}}", at);
        if (end == std::string::npos) throw ManifestError(where + ": {{#frames}} without {{/frames}} in the art");
        const std::string body = text.substr(at + 11, end - at - 11);
        std::string out;
        for (int32_t f = 0; f < row.frames; ++f)
            out += Substitute(body, v, f, where);
        text.replace(at, end + 11 - at, out);
    }
    // Comes after the frame blocks, since Substitute would take "{{#frames}}" for a key without a
    // value. Outside the blocks a list gives its item for frame 0.
    return Substitute(text, v, 0, where);
}

std::vector<Image> RasteriseSvg(const std::string& svg, const SpriteRow& row, const std::string& source)
{
    const std::string where = row.where + " (" + source + ")";
    // Has to come before librsvg is used, so that its text layout finds this font configuration in
    // place.
    const ArtFonts& fonts = UseArtFonts();
    if (!fonts.problem.empty()) throw ManifestError(where + ": " + fonts.problem);
    for (const uint32_t code : TextCharacters(svg))
        if (!std::binary_search(fonts.characters.begin(), fonts.characters.end(), code))
        {
            char text[160];
            std::snprintf(text, sizeof text, ": a text holds U+%04X, a character no face of the art has (", code);
            std::string faces;
            for (const char* name : kArtFaces)
                faces += (faces.empty() ? "" : ", ") + std::string(name);
            throw ManifestError(where + text + faces + ")");
        }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle)
    {
        std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw ManifestError(where + ": the SVG does not parse: " + why);
    }
    const int32_t stripWidth = row.width * row.frames;
    gdouble w = 0, h = 0;
    // Frames are cut out at multiples of row.width, so a picture of another size would give
    // shifted or cropped frames. Three frames of 32 x 48 need 96 x 48; the 0.01 leaves room for
    // rounding in the unit conversion.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || std::abs(w - stripWidth) > 0.01 ||
        std::abs(h - row.height) > 0.01)
    {
        g_object_unref(handle);
        throw ManifestError(where + ": the picture is " + Number(w) + " x " + Number(h) + " pixels; " + row.name +
                            " needs " + std::to_string(stripWidth) + " x " + std::to_string(row.height) + ": its " +
                            std::to_string(row.frames) + (row.frames == 1 ? " frame" : " frames") + " of " +
                            std::to_string(row.width) + " x " + std::to_string(row.height) + " side by side");
    }
    // A new image surface is fully transparent, so places the SVG doesn't paint keep alpha 0. If
    // creation fails, cairo returns a surface in an error state instead of null, and the status
    // test after drawing catches it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, stripWidth, row.height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(stripWidth), double(row.height)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        // `error` is set by librsvg alone. It stays null when the drawing went through but the
        // surface is in an error state.
        std::string why = error ? error->message : "cairo failed";
        if (error) g_error_free(error);
        cairo_surface_destroy(surface);
        throw ManifestError(where + ": the SVG does not draw: " + why);
    }
    // Cairo asks for a flush before the pixel memory is read directly, so that pending drawing is
    // finished.
    cairo_surface_flush(surface);
    // Cairo's pixels are premultiplied 0xAARRGGBB words; the pages take straight R, G, B, A bytes.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<Image> frames;
    for (int32_t f = 0; f < row.frames; ++f)
    {
        Image image(row.width, row.height);
        for (int32_t y = 0; y < row.height; ++y)
        {
            // The stride is in bytes and may be wider than the pixels of a row, so the row is
            // found in bytes first. The step of f frame widths is then counted in pixels.
            const auto* line = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride)) + f * row.width;
            for (int32_t x = 0; x < row.width; ++x)
            {
                const uint32_t p = line[x], a = p >> 24;
                // The image starts as zeros, so a transparent pixel is already right, and skipping
                // it avoids a division by zero below.
                if (!a) continue;
                // Undoes the premultiplication, c * 255 / a, rounded to nearest by the added a /
                // 2. With a = 128 and c = 64 that is (16320 + 64) / 128 = 128. The cap keeps a
                // result above 255 from spilling into the next channel.
                auto straight = [&](int shift) { return std::min(255u, (((p >> shift) & 255) * 255 + a / 2) / a); };
                // Red moves from bit 16 to bit 0 and blue the other way: the opaque word
                // 0xFF112233 becomes 0xFF332211.
                image.pixels[size_t(y) * size_t(row.width) + size_t(x)] =
                    straight(16) | straight(8) << 8 | straight(0) << 16 | a << 24;
            }
        }
        frames.push_back(std::move(image));
    }
    cairo_surface_destroy(surface);
    return frames;
}

std::vector<Image> DrawSprite(const SpriteRow& row, const ArtLibrary& art)
{
    std::string source;
    // ComposeSvg fills `source` with the file it chose, so errors from rasterising name that file.
    const std::string svg = ComposeSvg(row, art, &source);
    return RasteriseSvg(svg, row, source);
}

namespace
{

std::string FaceFile(const FontRow& row, const std::string& folder)
{
    return folder + "/" + row.face + (row.bold ? "-Bold" : "") + ".ttf";
}

} // namespace

size_t Image::Opaque() const
{
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
}

// A linear search. The pointer refers into `glyphs`, so it holds while that vector is unchanged; a
// code outside the font gives null.
const Glyph* RasterFont::Find(uint32_t code) const
{
    for (const Glyph& g : glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

RasterFont RasteriseFont(const FontRow& row, const std::string& folder)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) throw ManifestError(row.where + ": FreeType does not start");
    FT_Face face = nullptr;
    std::string file = FaceFile(row, folder);
    // A width of 0 means the same as the height. If the size is refused, the face is already open,
    // but FT_Done_FreeType releases the library's faces too.
    if (FT_New_Face(library, file.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(row.size)))
    {
        FT_Done_FreeType(library);
        throw ManifestError(row.where + ": cannot read the face " + file);
    }
    RasterFont font;
    font.name = row.name;
    font.size = row.size;
    // FreeType's metrics are in 1/64 pixel, so >> 6 gives whole pixels: 960 becomes 15. The
    // descender is negative below the baseline, so subtracting it adds its depth: (960 + 256) >> 6
    // = 19.
    font.ascender = int32_t(face->size->metrics.ascender >> 6);
    font.lineHeight = int32_t((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    for (int32_t code = row.first; code <= row.last; ++code)
    {
        Glyph g;
        g.code = uint32_t(code);
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        // Hinted on both axes, so that a stem lands on whole pixels: a one-pixel stem that falls between two columns
        // would be drawn as two faint ones (a light "l" among dark letters).
        if (index && !FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL))
        {
            // The slot belongs to the face and is overwritten by the next load, so the bitmap is
            // copied out row by row below.
            const FT_GlyphSlot slot = face->glyph;
            g.width = int32_t(slot->bitmap.width);
            g.height = int32_t(slot->bitmap.rows);
            g.xoffset = slot->bitmap_left;
            // bitmap_top counts upwards from the baseline, while yoffset counts down from the top
            // of the line: with an ascender of 15 and a top of 11 the glyph starts 4 rows down.
            g.yoffset = font.ascender - slot->bitmap_top;
            g.advance = int32_t(slot->advance.x >> 6);
            g.alpha.resize(size_t(g.width) * size_t(g.height));
            // `pitch` is the distance in bytes between bitmap rows and may exceed the width; the
            // copy in `alpha` is packed without gaps. A space has an empty bitmap and keeps just
            // its advance.
            for (int32_t y = 0; y < g.height; ++y)
                std::copy_n(slot->bitmap.buffer + y * slot->bitmap.pitch, g.width, g.alpha.begin() + y * g.width);
        }
        else
            g.advance = std::max(1, row.size / 2);
        // Added whether or not the face has the character, so glyph i stands for character
        // row.first + i. A missing one has no pixels and an advance of half the size, 6 for size
        // 13.
        font.glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}

} // namespace manifest
