// Atlas texts: pages and regions, their texture coordinates.
#include "Skeleton/Skeleton_Kit.h"

#include <cerrno>
#include <cstdlib>

namespace Kit
{

namespace
{

// A cursor over the text, bounded by end, so the text needs no terminating zero. A last line
// without a line break still counts, and a break at the very end adds no empty line.
struct Lines
{
    const char* at;
    const char* end;

    // The next line without its end and surrounding blanks; false at the end of the text.
    bool Next(std::string& line, bool& indented)
    {
        if (at >= end) return false;
        const char* start = at;
        while (at < end && *at != '\n')
            ++at;
        const char* stop = at;
        if (at < end) ++at;
        // Taken before the blanks are trimmed, as the line no longer shows it afterwards.
        indented = start < stop && (*start == ' ' || *start == '\t');
        while (start < stop && (*start == ' ' || *start == '\t'))
            ++start;
        // The carriage return goes too, so texts with Windows line ends read the same.
        while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r'))
            --stop;
        line.assign(start, size_t(stop - start));
        return true;
    }
};

// "key: a, b, c": the key and up to four comma-separated values.
bool SplitEntry(const std::string& line, std::string& key, std::vector<std::string>& values)
{
    // Splits at the first colon, so later colons belong to the values. A line without one is no
    // entry, which is how the reader tells page and region names from their settings.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    values.clear();
    size_t at = colon + 1;
    // Running up to and including the line's size gives "key:" one empty value, and a trailing
    // comma an empty value after it. Values past the fourth are dropped.
    while (at <= line.size() && values.size() < 4)
    {
        size_t comma = line.find(',', at);
        if (comma == std::string::npos) comma = line.size();
        std::string v = line.substr(at, comma - at);
        size_t b = v.find_first_not_of(" \t");
        size_t e = v.find_last_not_of(" \t");
        values.push_back(b == std::string::npos ? std::string() : v.substr(b, e - b + 1));
        at = comma + 1;
    }
    return true;
}

// Takes a whole decimal number only: "12px" and an empty text are refused. The limit of a million
// either way leaves room for adding a place and a size in 32 bits.
bool ToInt(const std::string& text, int32_t& out)
{
    if (text.empty()) return false;
    char* stop = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &stop, 10);
    if (errno || *stop || v < -1000000 || v > 1000000) return false;
    out = int32_t(v);
    return true;
}

// Extra values are ignored. On failure the leading elements of out may already be written.
bool Ints(const std::vector<std::string>& values, size_t count, int32_t* out)
{
    if (values.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ToInt(values[i], out[i])) return false;
    return true;
}

} // namespace

// Maps a point of the upright image, 0 to 1 each way, into the packed page. For a turned region
// the image's top left at 0, 0 lands on u2, v, and its top right at 1, 0 on u2, v2.
void AtlasRegion::Uv(float s, float t, float& outU, float& outV) const
{
    if (rotate)
    {
        // Turned a quarter clockwise: the image's left edge is the packed top, its top the packed right.
        outU = u + (1 - t) * (u2 - u);
        outV = v + s * (v2 - v);
    }
    else
    {
        outU = u + s * (u2 - u);
        outV = v + t * (v2 - v);
    }
}

Atlas::~Atlas()
{
    if (disposePage)
        for (AtlasPage& page : pages)
            disposePage(page);
}

// The first region of that name wins. The pointer is into the regions vector and lasts only while
// that does not change.
const AtlasRegion* Atlas::FindRegion(const std::string& name) const
{
    for (const AtlasRegion& region : regions)
        if (region.name == name) return &region;
    return nullptr;
}

void Atlas::ComputeUvs(AtlasRegion& region) const
{
    const AtlasPage& page = pages[size_t(region.page)];
    // A page without a known size divides by 1, which leaves the coordinates in pixels.
    const float pw = page.width > 0 ? float(page.width) : 1.0f;
    const float ph = page.height > 0 ? float(page.height) : 1.0f;
    // Width and height are those of the upright image, so a turned region of 100 by 40 covers 40
    // by 100 on the page.
    const int32_t packedW = region.rotate ? region.height : region.width;
    const int32_t packedH = region.rotate ? region.width : region.height;
    region.u = float(region.x) / pw;
    region.v = float(region.y) / ph;
    region.u2 = float(region.x + packedW) / pw;
    region.v2 = float(region.y + packedH) / ph;
}

// Reads line by line: a name opens a page, its entries follow, then region names with their own
// entries, and an empty line closes the page. A line that cannot be read ends the call with null
// and the line's number in error.
std::unique_ptr<Atlas> Atlas_Read(const char* text, size_t length, const std::string& directory,
                                  CreatePageFn createPage, void* context, std::string& error)
{
    auto atlas = std::make_unique<Atlas>();
    Lines lines{text, text + length};
    std::string line, key;
    std::vector<std::string> values;
    bool indented = false;
    bool inPage = false;   // reading a page's own lines
    bool havePage = false; // a page is open for regions
    size_t lineNumber = 0;
    AtlasRegion* region = nullptr;
    auto fail = [&](const std::string& what)
    {
        error = "atlas line " + std::to_string(lineNumber) + ": " + what;
        return nullptr;
    };
    // Hands the page to createPage once its own lines are read, so its size is known by then. It
    // is called at the first region, at an empty line and at the end of the text; inPage keeps it
    // to one time for each page.
    auto finishPage = [&]()
    {
        if (!inPage) return;
        inPage = false;
        AtlasPage& page = atlas->pages.back();
        if (createPage) createPage(context, page, directory + page.name);
    };
    while (lines.Next(line, indented))
    {
        ++lineNumber;
        if (line.empty())
        {
            finishPage();
            havePage = false;
            region = nullptr;
            continue;
        }
        const bool entry = SplitEntry(line, key, values);
        if (!havePage)
        {
            if (entry) return fail("a page name was expected");
            atlas->pages.push_back(AtlasPage{line, 0, 0, -1});
            havePage = inPage = true;
            continue;
        }
        if (!entry)
        {
            finishPage();
            atlas->regions.push_back(AtlasRegion{});
            // Taken anew for each region, since growing the vector may move the earlier ones.
            region = &atlas->regions.back();
            region->name = line;
            region->page = int32_t(atlas->pages.size() - 1);
            continue;
        }
        int32_t n[4] = {};
        if (inPage)
        {
            if (key == "size")
            {
                if (!Ints(values, 2, n) || n[0] < 0 || n[1] < 0) return fail("bad page size");
                atlas->pages.back().width = n[0];
                atlas->pages.back().height = n[1];
            }
            // Other page settings are skipped. Past this point a region is open, because only a
            // region's name ends the page's lines without closing the page.
            continue;
        }
        if (key == "xy")
        {
            if (!Ints(values, 2, n)) return fail("bad region place");
            region->x = n[0], region->y = n[1];
        }
        else if (key == "size")
        {
            if (!Ints(values, 2, n) || n[0] < 0 || n[1] < 0) return fail("bad region size");
            region->width = n[0], region->height = n[1];
        }
        else if (key == "bounds")
        {
            if (!Ints(values, 4, n) || n[2] < 0 || n[3] < 0) return fail("bad region bounds");
            region->x = n[0], region->y = n[1], region->width = n[2], region->height = n[3];
        }
        else if (key == "orig")
        {
            if (!Ints(values, 2, n) || n[0] < 0 || n[1] < 0) return fail("bad region original size");
            region->originalWidth = n[0], region->originalHeight = n[1];
        }
        else if (key == "offset")
        {
            if (!Ints(values, 2, n)) return fail("bad region offset");
            region->offsetX = float(n[0]), region->offsetY = float(n[1]);
        }
        else if (key == "offsets")
        {
            if (!Ints(values, 4, n) || n[2] < 0 || n[3] < 0) return fail("bad region offsets");
            region->offsetX = float(n[0]), region->offsetY = float(n[1]);
            region->originalWidth = n[2], region->originalHeight = n[3];
        }
        else if (key == "rotate")
        {
            const std::string& v = values.empty() ? std::string() : values[0];
            // Only upright and a quarter turn can be expressed by the flag, so another angle such
            // as 180 fails and is not drawn wrongly.
            if (v == "true" || v == "90")
                region->rotate = true;
            else if (v == "false" || v == "0")
                region->rotate = false;
            else
                return fail("region " + region->name + ": unsupported rotation " + v);
        }
        (void)indented;
    }
    // Covers a text whose last page has no regions and no empty line after it.
    finishPage();
    for (AtlasRegion& r : atlas->regions)
    {
        // Without an original size the region counts as untrimmed. Both steps wait for the end
        // because a region's entries may come in any order, and the coordinates need its place,
        // size and rotation together.
        if (!r.originalWidth && !r.originalHeight) r.originalWidth = r.width, r.originalHeight = r.height;
        atlas->ComputeUvs(r);
    }
    return atlas;
}

} // namespace Kit
