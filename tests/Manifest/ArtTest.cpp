// The art: every sprite of the game's manifest rasterises from its SVG at its size and frame count with no empty
// frame, animated sprites change from frame to frame, the fish's last frame is its bones; templates fill their
// parameters, frame lists, defaults and includes; a broken or wrongly sized SVG is refused naming its file; every font
// rasterises its characters from fonts-dejavu-core, and all frames pack onto texture pages.
#include "Atlas.h"
#include "BlankFrames.h"
#include "GameBuild.h"

#include "Run/StartupRunFixture.h"
#include "catalog/CatalogData.h"
#include "environment/RockBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace manifest;

namespace
{

const Manifest& Game()
{
    static const Manifest m = LoadManifest(PW_MANIFEST_DIR);
    return m;
}

const SpriteFrames& GameArt()
{
    static const SpriteFrames art = DrawSpriteFrames(Game());
    return art;
}

// A scratch art folder of a few files.
struct ArtFolder
{
    startup_test::TempDir dir;
    ArtLibrary art;

    ArtFolder()
    {
        std::filesystem::create_directories(dir.Path() / "parts");
        art.folder = dir.Path().string();
    }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir.File(name)) << text; }
};

SpriteRow Row(const std::string& name, const std::string& shape, int32_t w, int32_t h, int32_t frames)
{
    SpriteRow r;
    r.where = "sprites.tsv:9";
    r.name = name;
    r.shape = shape;
    r.width = w, r.height = h, r.frames = frames;
    r.collision = "rect";
    return r;
}

uint32_t At(const Image& im, int32_t x, int32_t y)
{
    return im.pixels[size_t(y) * size_t(im.width) + size_t(x)];
}

} // namespace

TEST(Art, EverySpriteDrawsReadableFramesOfItsSize)
{
    const Manifest& m = Game();
    for (size_t s = 0; s < m.sprites.size(); ++s)
    {
        const auto& row = m.sprites[s];
        if (!row) continue;
        SCOPED_TRACE(row->name);
        const std::vector<Image>& frames = GameArt().sprites[s];
        if (GameArt().piecesOf[s] >= 0)
        {
            // Cut from another sprite's frames; its pieces are read back with the data file's page entries.
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), size_t(row->frames));
        for (size_t k = 0; k < frames.size(); ++k)
        {
            const Image& f = frames[k];
            EXPECT_EQ(f.width, row->width);
            EXPECT_EQ(f.height, row->height);
            if (BlankByDesign(row->name, k))
                EXPECT_EQ(f.Opaque(), 0u) << "an icon label image, left empty";
            else
                EXPECT_GT(f.Opaque(), size_t(f.width * f.height / 50)) << "a frame with next to nothing drawn";
        }
        bool animated = row->shape == "fish" || row->shape == "rod" || row->shape == "cat" || row->shape == "icon" ||
                        row->shape == "digits" || row->shape == "backdrop" || row->shape == "hat" ||
                        row->shape == "glyph";
        for (size_t i = 1; animated && i < frames.size(); ++i)
            if (!BlankByDesign(row->name, i))
            {
                EXPECT_NE(frames[i].pixels, frames[i - 1].pixels) << "frame " << i << " repeats the one before";
            }
        if (row->shape == "fish" && frames.size() > 1)
        {
            EXPECT_LT(frames.back().Opaque(), frames[0].Opaque()) << "the last frame is the bones";
        }
    }
    // Neighbouring species of one size class do not share a colour.
    for (const char* pair : {"spr_Swooper spr_Kingfish", "spr_Kingfish spr_Roundfin", "spr_Roundfin spr_Gallina",
                             "spr_Gallina spr_Red_Skitter", "spr_Red_Skitter spr_Tangfin"})
    {
        std::string a(pair, std::strchr(pair, ' ')), b(std::strchr(pair, ' ') + 1);
        const Image& fa = GameArt().sprites[size_t(m.FindSprite(a))][0];
        const Image& fb = GameArt().sprites[size_t(m.FindSprite(b))][0];
        EXPECT_NE(At(fa, 24, 10), At(fb, 24, 10)) << a << " and " << b << " share their body colour";
    }
}

TEST(Art, TheSameRowDrawsTheSamePixels)
{
    const SpriteRow& rod = *Game().sprites[size_t(Game().FindSprite("spr_Rod"))];
    EXPECT_EQ(rod.frames, 6);
    std::vector<Image> a = DrawSprite(rod, Game().art), b = DrawSprite(rod, Game().art);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].pixels, b[i].pixels);
    EXPECT_EQ(a[0].pixels, GameArt().sprites[size_t(Game().FindSprite("spr_Rod"))][0].pixels);
}

TEST(Art, TemplatesFillFramesDefaultsRowParametersAndIncludes)
{
    ArtFolder f;
    f.Write("plate.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{{strip}}\" height=\"{{H}}\">\n"
                         "<!--defaults colour=#ff0000 top=#00ff00|#0000ff-->\n"
                         "{{#frames}}<rect x=\"{{x}}\" width=\"{{W}}\" height=\"5\" fill=\"{{top}}\"/>"
                         "<rect x=\"{{x}}\" y=\"5\" width=\"{{W}}\" height=\"5\" fill=\"{{colour}}\"/>"
                         "<g display=\"{{last}}\"><!--include parts/{{part}}--></g>{{/frames}}</svg>");
    f.Write("parts/dot.svg", "<!--defaults part=dot--><rect x=\"{{x}}\" y=\"10\" width=\"4\" height=\"4\" "
                             "fill=\"#ffffff\"/>");
    ArtRow params{"art.tsv:2", "spr_plate", "", {{"colour", "#808080"}, {"part", "dot"}}};
    f.art.rows.emplace("spr_plate", params);
    std::vector<Image> frames = DrawSprite(Row("spr_plate", "plate", 8, 16, 3), f.art);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(At(frames[0], 3, 2), 0xFF00FF00u);  // the list's first item
    EXPECT_EQ(At(frames[1], 3, 2), 0xFFFF0000u);  // its second
    EXPECT_EQ(At(frames[2], 3, 2), 0xFFFF0000u);  // the last item repeats
    EXPECT_EQ(At(frames[1], 3, 7), 0xFF808080u);  // the row's parameter over the template's default
    EXPECT_EQ(At(frames[2], 1, 11), 0xFFFFFFFFu); // the included part, on the last frame only
    EXPECT_EQ(At(frames[1], 1, 11), 0u);
    // A sprite's own file wins over its family template.
    f.Write("spr_plate.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\"/>");
    f.art.rows.clear();
    std::string source;
    ComposeSvg(Row("spr_plate", "plate", 8, 16, 3), f.art, &source);
    EXPECT_EQ(source, "art/spr_plate.svg");
}

TEST(Art, TemplateSumsReckonFromKeysPerFrame)
{
    ArtFolder f;
    f.Write("bar.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{{strip}}\" height=\"{{H}}\">\n"
                       "<!--defaults left=2 grow=1|3-->\n"
                       "{{#frames}}<rect x=\"{{=x+left}}\" width=\"{{=max(grow*2,3)-(1)}}\" height=\"{{=H/2}}\" "
                       "fill=\"#ffffff\"/>{{/frames}}</svg>");
    std::vector<Image> frames = DrawSprite(Row("spr_bar", "bar", 10, 4, 2), f.art);
    ASSERT_EQ(frames.size(), 2u);
    // Frame 0: x 2, width max(2, 3) - 1 = 2, height 2; frame 1: width 6 - 1 = 5.
    EXPECT_EQ(At(frames[0], 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(frames[0], 3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(frames[0], 4, 1), 0u);
    EXPECT_EQ(At(frames[0], 2, 2), 0u);
    EXPECT_EQ(At(frames[1], 6, 1), 0xFFFFFFFFu);
    EXPECT_EQ(At(frames[1], 7, 1), 0u);
    // A key that is not a number, or a sum that does not parse, is refused naming the row.
    for (const char* params : {"left=wide", "left=(2"})
    {
        ArtFolder g;
        g.Write("bar.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{{strip}}\" height=\"{{H}}\">"
                           "<rect x=\"{{=left+1}}\" width=\"1\" height=\"1\"/></svg>");
        const std::string text(params);
        g.art.rows.emplace("spr_bar", ArtRow{"art.tsv:3", "spr_bar", "", {{"left", text.substr(5)}}});
        try
        {
            ComposeSvg(Row("spr_bar", "bar", 10, 4, 1), g.art);
            ADD_FAILURE() << params << " was taken";
        }
        catch (const ManifestError& e)
        {
            EXPECT_NE(std::string(e.what()).find("sprites.tsv:9"), std::string::npos) << e.what();
        }
    }
}

// Each species of the catalogue shows, while uncaught, its first frame as a flat silhouette at the size the catalogue
// draws it (its own, narrowed to the row's 200 pixels): no two of them may cover nearly the same pixels.
TEST(Art, EveryCatalogueSpeciesHasASilhouetteOfItsOwn)
{
    const Manifest& m = Game();
    struct Mask
    {
        std::string species;
        int32_t width = 0, height = 0;
        std::vector<uint64_t> on; // one bit a pixel
    };
    std::vector<Mask> masks;
    for (const game::catalog::RosterClass& c : game::catalog::kRoster)
        for (int32_t e = 0; e < c.count; ++e)
        {
            const auto& object = m.objects.at(size_t(c.entries[e].object));
            ASSERT_TRUE(object) << c.entries[e].name;
            if (object->sprite.empty()) continue;
            const Image& frame = GameArt().sprites[size_t(m.FindSprite(object->sprite))][0];
            const double scale = std::min(1.0, 200.0 / frame.width);
            Mask mask{c.entries[e].name,
                      int32_t(std::lround(frame.width * scale)),
                      int32_t(std::lround(frame.height * scale)),
                      {}};
            mask.on.assign(size_t(mask.width * mask.height + 63) / 64, 0);
            for (int32_t y = 0; y < mask.height; ++y)
                for (int32_t x = 0; x < mask.width; ++x)
                {
                    const uint32_t p = At(frame, std::min(frame.width - 1, int32_t((x + 0.5) / scale)),
                                          std::min(frame.height - 1, int32_t((y + 0.5) / scale)));
                    const size_t bit = size_t(y * mask.width + x);
                    if ((p >> 24) >= 128) mask.on[bit / 64] |= uint64_t(1) << (bit % 64);
                }
            masks.push_back(std::move(mask));
        }
    ASSERT_GT(masks.size(), 150u);
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b)
        {
            if (masks[a].width != masks[b].width || masks[a].height != masks[b].height) continue;
            size_t both = 0, either = 0;
            for (size_t i = 0; i < masks[a].on.size(); ++i)
            {
                both += size_t(std::popcount(masks[a].on[i] & masks[b].on[i]));
                either += size_t(std::popcount(masks[a].on[i] | masks[b].on[i]));
            }
            // Silhouettes apart by under a tenth of the pixels they cover are the same shape to the eye.
            EXPECT_GE(double(either - both), 0.1 * double(either))
                << masks[a].species << " and " << masks[b].species << " have nearly the same silhouette";
        }
}

// Each species' picture in the catalogue, as its row draws it (its first frame at its own size, narrowed to 200 x the
// row's height less 20), is the size of its tab's fish (its longest side within the tab's band, so that a tab shows its
// fish in proportion with one another) and is not cut by its own frame (no edge of the frame runs through the art for
// more than 10 pixels as drawn: a fin's tip may touch it, a body may not); the row fits the frame into its picture
// column, so a picture whole in its frame is whole in its row.
TEST(Art, EveryCataloguePictureIsSizedForItsTabAndUncutByItsFrame)
{
    const Manifest& m = Game();
    struct Band
    {
        double shortest, longest;
    };
    const Band bands[game::catalog::kSizeClasses] = {{24, 52}, {56, 92}, {100, 140}, {150, 200}};
    constexpr double kMaxWidth = 200;
    const auto& rowSprite = m.sprites.at(size_t(m.FindSprite("spr_catalog_row")));
    ASSERT_TRUE(rowSprite);
    const double rowHeight = rowSprite->height;
    int32_t pictured = 0;
    for (int32_t c = 0; c < game::catalog::kSizeClasses; ++c)
        for (int32_t e = 0; e < game::catalog::kRoster[c].count; ++e)
        {
            const game::catalog::RosterEntry& entry = game::catalog::kRoster[c].entries[e];
            const auto& object = m.objects.at(size_t(entry.object));
            ASSERT_TRUE(object) << entry.name;
            if (object->sprite.empty()) continue;
            ++pictured;
            SCOPED_TRACE(std::string(entry.name) + " (" + object->sprite + ")");
            const Image& f = GameArt().sprites[size_t(m.FindSprite(object->sprite))][0];
            int32_t l = f.width, t = f.height, r = -1, b = -1;
            for (int32_t y = 0; y < f.height; ++y)
                for (int32_t x = 0; x < f.width; ++x)
                    if ((At(f, x, y) >> 24) >= 128)
                        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            ASSERT_GE(r, 0) << "nothing drawn";
            double scale = 1;
            if (f.width > kMaxWidth) scale = kMaxWidth / f.width;
            if (f.height > rowHeight - 20 && scale > (rowHeight - 20) / f.height) scale = (rowHeight - 20) / f.height;
            const double wide = (r + 1 - l) * scale, high = (b + 1 - t) * scale;
            EXPECT_TRUE(std::max(wide, high) >= bands[c].shortest && std::max(wide, high) <= bands[c].longest)
                << "drawn " << std::lround(wide) << " x " << std::lround(high) << ", its tab's fish are "
                << bands[c].shortest << " to " << bands[c].longest << " long";
            const auto run = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t n)
            {
                int32_t best = 0, now = 0;
                for (int32_t k = 0; k < n; ++k, x += dx, y += dy)
                    best = std::max(best, now = (At(f, x, y) >> 24) >= 128 ? now + 1 : 0);
                return best;
            };
            constexpr double kTouch = 10;
            EXPECT_LE(run(0, 0, 1, 0, f.width) * scale, kTouch) << "cut by its frame's top";
            EXPECT_LE(run(0, f.height - 1, 1, 0, f.width) * scale, kTouch) << "cut by its frame's bottom";
            EXPECT_LE(run(0, 0, 0, 1, f.height) * scale, kTouch) << "cut by its frame's left";
            EXPECT_LE(run(f.width - 1, 0, 0, 1, f.height) * scale, kTouch) << "cut by its frame's right";
            // No frame holds a scrap of its neighbour: a piece (opaque pixels joined side by side or corner to corner)
            // that touches the frame's edge is a part of the fish drawn in it (a tail, a fin, a beak reaching the
            // edge), not a few pixels of the next frame's beak or tail.
            const std::vector<Image>& frames = GameArt().sprites[size_t(m.FindSprite(object->sprite))];
            for (size_t k = 0; k < frames.size(); ++k)
            {
                const Image& g = frames[k];
                std::vector<int32_t> piece(g.pixels.size(), -1);
                std::vector<int32_t> sizes;
                std::vector<bool> atEdge;
                for (int32_t y0 = 0; y0 < g.height; ++y0)
                    for (int32_t x0 = 0; x0 < g.width; ++x0)
                    {
                        const size_t at0 = size_t(y0) * size_t(g.width) + size_t(x0);
                        if (piece[at0] >= 0 || (g.pixels[at0] >> 24) < 128) continue;
                        const int32_t id = int32_t(sizes.size());
                        sizes.push_back(0), atEdge.push_back(false);
                        std::vector<std::pair<int32_t, int32_t>> todo{{x0, y0}};
                        piece[at0] = id;
                        while (!todo.empty())
                        {
                            const auto [x, y] = todo.back();
                            todo.pop_back();
                            ++sizes[size_t(id)];
                            if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1) atEdge[size_t(id)] = true;
                            for (int32_t dy = -1; dy <= 1; ++dy)
                                for (int32_t dx = -1; dx <= 1; ++dx)
                                {
                                    const int32_t nx = x + dx, ny = y + dy;
                                    if (nx < 0 || ny < 0 || nx >= g.width || ny >= g.height) continue;
                                    const size_t at = size_t(ny) * size_t(g.width) + size_t(nx);
                                    if (piece[at] >= 0 || (g.pixels[at] >> 24) < 128) continue;
                                    piece[at] = id;
                                    todo.emplace_back(nx, ny);
                                }
                        }
                    }
                const int32_t largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
                for (size_t p = 0; p < sizes.size(); ++p)
                    EXPECT_FALSE(atEdge[p] && sizes[p] * 4 < largest)
                        << "frame " << k << " holds a scrap of " << sizes[p]
                        << " pixels at its edge, apart from its fish";
            }
        }
    EXPECT_GT(pictured, 150);
}

// A species whose name or catalogue text names its colour wears it: the body's fill (the commonest opaque colour of
// its first frame but the outline's ink) lies in that colour's range. Words of the text count where they are lower case
// (a capitalised one mid-sentence names another species, as "the nearest Red Skitter"); words of the name count, and so
// do names that start with a colour ("Mustardfish").
TEST(Art, EverySpeciesWearsTheColourItsNameAndTextGiveIt)
{
    struct Hsv
    {
        double h, s, v;
    };
    struct Colour
    {
        const char* word;
        bool (*fits)(Hsv);
    };
    const auto yellow = [](Hsv c) { return c.h >= 38 && c.h < 70 && c.s > 0.35 && c.v > 0.55; };
    const Colour colours[] = {
        {"red", [](Hsv c) { return (c.h < 15 || c.h >= 345) && c.s > 0.45; }},
        {"pink", [](Hsv c) { return (c.h >= 300 || c.h < 15) && c.s > 0.2 && c.s < 0.7 && c.v > 0.75; }},
        {"orange", [](Hsv c) { return c.h >= 15 && c.h < 40 && c.s > 0.5 && c.v > 0.6; }},
        {"yellow", yellow},
        {"mustard", yellow},
        {"lemon", yellow},
        {"gold", yellow},
        {"golden", yellow},
        {"green", [](Hsv c) { return c.h >= 75 && c.h < 165 && c.s > 0.3; }},
        {"cyan", [](Hsv c) { return c.h >= 165 && c.h < 195 && c.s > 0.3; }},
        {"blue", [](Hsv c) { return c.h >= 195 && c.h < 255 && c.s > 0.35; }},
        {"purple", [](Hsv c) { return c.h >= 255 && c.h < 300 && c.s > 0.3; }},
        {"violet", [](Hsv c) { return c.h >= 255 && c.h < 300 && c.s > 0.3; }},
        {"brown", [](Hsv c) { return c.h >= 15 && c.h < 45 && c.s > 0.3 && c.v < 0.6; }},
        {"muddy", [](Hsv c) { return c.h >= 15 && c.h < 45 && c.s > 0.3 && c.v < 0.6; }},
        {"pale", [](Hsv c) { return c.s < 0.35 && c.v > 0.8; }},
        {"grey", [](Hsv c) { return c.s < 0.2; }},
        {"white", [](Hsv c) { return c.s < 0.15 && c.v > 0.85; }},
        {"black", [](Hsv c) { return c.v < 0.25; }},
    };
    // Colours a text names that are not the body's: the Phase shows as two images, tinted red and cyan as it is drawn.
    const std::pair<std::string, std::string> notTheBody[] = {{"Phase", "red"}, {"Phase", "cyan"}};

    const auto body = [](const Image& frame)
    {
        std::map<uint32_t, int32_t> count;
        for (const uint32_t p : frame.pixels)
            if ((p >> 24) == 255 && p != 0xFF33221Bu) ++count[p]; // not the outline's ink (#1b2233)
        const uint32_t p =
            std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        const double r = (p & 255) / 255.0, g = ((p >> 8) & 255) / 255.0, b = ((p >> 16) & 255) / 255.0;
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
        double h = 0;
        if (d > 0) h = hi == r ? std::fmod((g - b) / d + 6, 6) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
        return Hsv{h * 60, hi > 0 ? d / hi : 0, hi};
    };
    const Manifest& m = Game();
    int32_t named = 0;
    for (int32_t c = 0; c < game::catalog::kSizeClasses; ++c)
        for (int32_t e = 0; e < game::catalog::kRoster[c].count; ++e)
        {
            const game::catalog::RosterEntry& entry = game::catalog::kRoster[c].entries[e];
            const auto& object = m.objects.at(size_t(entry.object));
            if (!object || object->sprite.empty()) continue;
            // The words that give the species a colour: (word, where it stands).
            std::vector<std::pair<std::string, std::string>> words;
            std::string token;
            const auto lower = [](std::string w)
            {
                for (char& ch : w)
                    ch = char(std::tolower(static_cast<unsigned char>(ch)));
                return w;
            };
            for (const char* n = entry.name;; ++n)
                if (std::isalpha(static_cast<unsigned char>(*n)))
                    token += *n;
                else
                {
                    for (const Colour& colour : colours)
                        if (lower(token).starts_with(colour.word)) words.emplace_back(colour.word, "its name");
                    token.clear();
                    if (!*n) break;
                }
            const char* text = game::catalog::kTexts[c][e].normal;
            bool sentenceStart = true;
            for (const char* t = text;; ++t)
                if (std::isalpha(static_cast<unsigned char>(*t)))
                    token += *t;
                else
                {
                    const bool capital = !token.empty() && std::isupper(static_cast<unsigned char>(token[0]));
                    if (!token.empty() && (!capital || sentenceStart))
                        for (const Colour& colour : colours)
                            if (lower(token) == colour.word) words.emplace_back(colour.word, "its text");
                    if (!token.empty()) sentenceStart = false;
                    if (*t == '.' || *t == ':' || *t == '!' || *t == '?') sentenceStart = true;
                    token.clear();
                    if (!*t) break;
                }
            const Hsv hsv = body(GameArt().sprites[size_t(m.FindSprite(object->sprite))][0]);
            for (const auto& [word, where] : words)
            {
                if (std::find(std::begin(notTheBody), std::end(notTheBody), std::pair{std::string(entry.name), word}) !=
                    std::end(notTheBody))
                    continue;
                ++named;
                const Colour& colour = *std::find_if(std::begin(colours), std::end(colours),
                                                     [&said = word](const Colour& k) { return said == k.word; });
                EXPECT_TRUE(colour.fits(hsv))
                    << entry.name << ": " << where << " says \"" << word << "\", its body (" << object->sprite
                    << ") is hue " << std::lround(hsv.h) << ", saturation " << hsv.s << ", value " << hsv.v;
            }
        }
    // The names and texts of today give a dozen species their colours; none found means the words went unread.
    EXPECT_GT(named, 5);
}

// The boat shop's seven cards (spr_card_446 to 452, the Basic Boat to the Tech Boat) each show their boat whole on
// the water: above the water (the rows it fills from edge to edge) the boat stands clear of the frame's top and sides,
// and no two boats stand out of the water in nearly the same shape (a hull and a cabin of its own, not one hull in
// seven colours).
TEST(Art, EveryBoatCardShowsItsOwnBoatWholeAboveTheWater)
{
    const Manifest& m = Game();
    struct Boat
    {
        std::string sprite;
        int32_t width = 0, height = 0;
        std::vector<bool> on; // the boat's pixels above the water
    };
    std::vector<Boat> boats;
    for (int32_t index = 446; index <= 452; ++index)
    {
        const std::string name = "spr_card_" + std::to_string(index);
        SCOPED_TRACE(name);
        const int32_t at = m.FindSprite(name);
        ASSERT_GE(at, 0);
        const Image& f = GameArt().sprites[size_t(at)][0];
        const auto opaque = [&](int32_t x, int32_t y) { return (At(f, x, y) >> 24) >= 128; };
        // The water's top where it meets the frame's sides, less its waves' height: what stands above is the boat.
        int32_t water = f.height;
        for (int32_t x : {0, f.width - 1})
        {
            int32_t y = f.height - 1;
            while (y >= 0 && opaque(x, y))
                --y;
            water = std::min(water, y + 1 - 3);
        }
        ASSERT_GT(water, 0);
        ASSERT_LT(water, f.height - 3) << "no water under the boat";
        Boat boat{name, f.width, water, std::vector<bool>(size_t(f.width * water))};
        int32_t l = f.width, r = -1, run = 0, top = 0;
        for (int32_t y = 0; y < water; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                if (opaque(x, y))
                {
                    boat.on[size_t(y * f.width + x)] = true;
                    l = std::min(l, x), r = std::max(r, x);
                    if (y == 0) top = std::max(top, ++run);
                }
                else if (y == 0)
                    run = 0;
        ASSERT_GE(r, 0) << "no boat above the water";
        // Whole: the frame's sides cut neither its bow nor its stern, its top no cabin or mast (a wisp may touch
        // it); and it is a boat, not a chip of one.
        EXPECT_GE(l, 2) << "cut by the frame's left";
        EXPECT_LE(r, f.width - 3) << "cut by the frame's right";
        EXPECT_LE(top, 6) << "cut by the frame's top";
        EXPECT_GE(r + 1 - l, f.width / 3) << "the boat is " << r + 1 - l << " pixels long";
        boats.push_back(std::move(boat));
    }
    for (size_t a = 0; a < boats.size(); ++a)
        for (size_t b = a + 1; b < boats.size(); ++b)
        {
            size_t both = 0, either = 0;
            for (int32_t y = 0; y < std::max(boats[a].height, boats[b].height); ++y)
                for (int32_t x = 0; x < boats[a].width; ++x)
                {
                    const bool p = y < boats[a].height && boats[a].on[size_t(y * boats[a].width + x)];
                    const bool q = y < boats[b].height && boats[b].on[size_t(y * boats[b].width + x)];
                    both += p && q, either += p || q;
                }
            EXPECT_GE(double(either - both), 0.15 * double(either))
                << boats[a].sprite << " and " << boats[b].sprite << " show nearly the same boat";
        }
}

TEST(Art, ABrokenOrWronglySizedSvgIsRefusedNamingItsFile)
{
    struct Case
    {
        const char* what;
        std::string svg;
        const char* message;
    };
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    const Case cases[] = {
        {"unclosed element", head + "width=\"20\" height=\"10\"><rect width=\"5\" height=\"5\"></svg>",
         "the SVG does not parse"},
        {"not XML", "fish", "the SVG does not parse"},
        {"a frame too narrow", head + "width=\"18\" height=\"10\"/>",
         "needs 20 x 10: its 2 frames of 10 x 10 side by side"},
        {"a frame too tall", head + "width=\"20\" height=\"12\"/>", "needs 20 x 10: its 2 frames"},
        {"no size", head + "/>", "needs 20 x 10"},
        {"a key without a value", head + "width=\"{{strip}}\" height=\"{{size}}\"/>", "'size' has no value"},
        // A character the art's faces lack would be drawn as a box of hex digits, or from whatever other font the
        // machine holds.
        {"a character the faces lack", head + "width=\"20\" height=\"10\"><text>a<tspan>\u231A</tspan></text></svg>",
         "a text holds U+231A, a character no face of the art has (DejaVuSans.ttf, DejaVuSans-Bold.ttf)"},
        {"the same as a reference", head + "width=\"20\" height=\"10\"><text>&lt;&#x2618;&#8986;</text></svg>",
         "a text holds U+231A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ArtFolder f;
        f.Write("spr_bad.svg", c.svg);
        try
        {
            DrawSprite(Row("spr_bad", "fish", 10, 10, 2), f.art);
            ADD_FAILURE() << "accepted";
        }
        catch (const ManifestError& e)
        {
            EXPECT_NE(std::string(e.what()).find("sprites.tsv:9"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("art/spr_bad.svg"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A missing file, and a name that leaves the art folder.
    ArtFolder f;
    EXPECT_THROW(DrawSprite(Row("spr_none", "teapot", 10, 10, 1), f.art), ManifestError);
    f.Write("parts/box.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    EXPECT_NO_THROW(DrawSprite(Row("spr_none", "parts/box", 10, 10, 1), f.art));
    EXPECT_THROW(DrawSprite(Row("spr_none", "parts/../parts/box", 10, 10, 1), f.art), ManifestError);
}

TEST(Art, MkgamedataRefusesABrokenSvgWithItsMessageAndAFailingExit)
{
    struct Case
    {
        const char* svg;
        const char* message;
    };
    const Case cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><g></svg>", "the SVG does not parse"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"17\"/>",
         "the picture is 16 x 17 pixels; spr_Lure needs 16 x 16: its 1 frame of 16 x 16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        startup_test::TempDir dir;
        std::filesystem::copy(PW_MANIFEST_DIR, dir.Path() / "data", std::filesystem::copy_options::recursive);
        std::ofstream(dir.Path() / "data" / "art" / "spr_Lure.svg") << c.svg;
        startup_test::ChildRun run = startup_test::RunRunner(
            PW_MKGAMEDATA_PATH, {dir.File("data"), dir.File("out.win")}, dir.Path().string(), dir.File("out.txt"));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("mkgamedata: sprites.tsv:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("(art/spr_Lure.svg): " + std::string(c.message)), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.win"))) << "no data file from a refused manifest";
    }
}

TEST(Art, FontsRasteriseEveryCharacter)
{
    for (const auto& row : Game().fonts)
    {
        if (!row) continue;
        SCOPED_TRACE(row->name);
        RasterFont f = RasteriseFont(*row);
        ASSERT_EQ(f.glyphs.size(), size_t(row->last - row->first + 1));
        EXPECT_GT(f.lineHeight, row->size / 2);
        const Glyph* a = f.Find('A');
        ASSERT_NE(a, nullptr);
        EXPECT_GT(a->width * a->height, 0);
        EXPECT_GT(a->advance, 0);
        EXPECT_GT(f.Find(' ')->advance, 0);
        EXPECT_EQ(f.Find(' ')->width, 0);
    }
    FontRow missing = *Game().fonts[0];
    missing.face = "NoSuchFace";
    EXPECT_THROW(RasteriseFont(missing), ManifestError);
}

// Every font's thin upright letters have a stem of full strength across their middle: a stem that falls between two
// pixel columns comes out as two faint ones, and the letter reads grey among the others.
TEST(Art, ThinStemsAreDrawnAtFullStrength)
{
    for (const auto& row : Game().fonts)
    {
        if (!row) continue;
        const RasterFont f = RasteriseFont(*row);
        for (char c : std::string("lIi|!1dhkT"))
        {
            SCOPED_TRACE(row->name + " '" + c + "'");
            const Glyph* g = f.Find(uint32_t(c));
            ASSERT_NE(g, nullptr);
            ASSERT_GT(g->width * g->height, 0);
            // The strongest pixel of the glyph's middle row (a crossbar-free row of every letter above).
            const int32_t y = c == 'T' ? g->height * 2 / 3 : g->height / 2;
            const auto line = g->alpha.begin() + ptrdiff_t(y) * g->width;
            EXPECT_GE(int(*std::max_element(line, line + g->width)), 240);
        }
    }
}

// The shore's rock at full strength is drawn in rectangles, its body with blending off: the body must be opaque in both
// pictures with a texel round it (a blend would have let a clear or translucent texel show what lies under it), and
// body and rim together must cover every texel of the frame once (no texel drawn twice, none left out).
TEST(Art, TheRockBodyIsOpaqueInBothPicturesAndTheRockIsCoveredOnce)
{
    using game::environment::TexelRect;
    const std::vector<Image>& frames = GameArt().sprites[size_t(Game().FindSprite("spr_CliffBottom"))];
    ASSERT_EQ(frames.size(), 2u);
    const int32_t w = frames[0].width, h = frames[0].height;
    std::vector<int32_t> cover(size_t(w) * size_t(h), 0);
    auto mark = [&](const TexelRect& r)
    {
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 && r.left + r.width <= w &&
                    r.top + r.height <= h);
        for (int32_t y = r.top; y < r.top + r.height; ++y)
            for (int32_t x = r.left; x < r.left + r.width; ++x)
                ++cover[size_t(y) * size_t(w) + size_t(x)];
    };
    for (const TexelRect& r : game::environment::kRockBody)
    {
        mark(r);
        for (size_t k = 0; k < frames.size(); ++k)
            for (int32_t y = std::max(r.top - 1, 0); y < std::min(r.top + r.height + 1, h); ++y)
                for (int32_t x = std::max(r.left - 1, 0); x < std::min(r.left + r.width + 1, w); ++x)
                    ASSERT_EQ(At(frames[k], x, y) >> 24, 255u) << "frame " << k << " at " << x << ", " << y;
    }
    for (const TexelRect& r : game::environment::kRockRim)
        mark(r);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(cover[size_t(y) * size_t(w) + size_t(x)], 1) << "texel " << x << ", " << y;
}

TEST(Art, EveryFrameOfTheGamePacksOntoTexturePagesWithoutOverlap)
{
    std::vector<const Image*> images;
    for (const auto& frames : GameArt().sprites)
        for (const Image& f : frames)
            images.push_back(&f);
    Atlas atlas = PackAtlas(images);
    ASSERT_EQ(atlas.placements.size(), images.size());
    // The game's art fits thirteen pages of 2048 x 2048 (the shore's jetty drawn apart from its bank took the eleventh,
    // the night chasm's walls and floor with the seabed's bed the twelfth, the chasm wall's collision outline with the
    // catalogue's fish drawn at their tabs' sizes the thirteenth).
    EXPECT_LE(atlas.pages.size(), 13u);
    std::vector<std::vector<uint8_t>> taken(atlas.pages.size(), std::vector<uint8_t>(2048 * 2048, 0));
    for (size_t i = 0; i < images.size(); ++i)
    {
        const AtlasPlacement& p = atlas.placements[i];
        const Image& im = *images[i];
        ASSERT_GE(p.page, 0);
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + im.width <= 2048 && p.y + im.height <= 2048) << i;
        for (int32_t y = 0; y < im.height; ++y)
        {
            size_t at = size_t(p.y + y) * 2048 + size_t(p.x);
            uint8_t* row = taken[size_t(p.page)].data() + at;
            ASSERT_TRUE(std::all_of(row, row + im.width, [](uint8_t t) { return t == 0; })) << i << " overlaps";
            std::fill(row, row + im.width, uint8_t(1));
            ASSERT_TRUE(std::equal(im.pixels.begin() + y * im.width, im.pixels.begin() + (y + 1) * im.width,
                                   atlas.pages[size_t(p.page)].pixels.begin() + at));
        }
    }
    Image huge(4096, 8);
    EXPECT_THROW(PackAtlas({&huge}), ManifestError);
}
