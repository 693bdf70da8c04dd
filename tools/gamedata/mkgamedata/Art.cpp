// Placeholder art: a few filled primitives on RGBA images, one drawing per sprite shape, and FreeType glyphs.
#include "Art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <numbers>

namespace manifest
{

namespace
{

constexpr double kPi = std::numbers::pi;

uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | uint32_t(a & 255) << 24;
}

uint32_t Shade(uint32_t c, double f)
{
    auto ch = [&](int shift) { return std::clamp(int(std::lround(double((c >> shift) & 255) * f)), 0, 255); };
    return Rgba(ch(0), ch(8), ch(16), int(c >> 24));
}

// A stable colour per name (FNV-1a), bright enough to read on the dark sea.
uint32_t NameColour(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ uint8_t(c)) * 16777619u;
    return Rgba(90 + int(h & 127), 90 + int(h >> 8 & 127), 90 + int(h >> 16 & 127));
}

class Canvas
{
  public:
    explicit Canvas(Image& image) : m(image) {}

    void Plot(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < m.width && y < m.height) m.pixels[size_t(y) * size_t(m.width) + size_t(x)] = c;
    }
    void Rect(double x0, double y0, double x1, double y1, uint32_t c)
    {
        for (int y = std::max(0, int(std::floor(y0))); y < std::min(m.height, int(std::ceil(y1))); ++y)
            for (int x = std::max(0, int(std::floor(x0))); x < std::min(m.width, int(std::ceil(x1))); ++x)
                Plot(x, y, c);
    }
    void Frame(double x0, double y0, double x1, double y1, double t, uint32_t c)
    {
        Rect(x0, y0, x1, y0 + t, c);
        Rect(x0, y1 - t, x1, y1, c);
        Rect(x0, y0, x0 + t, y1, c);
        Rect(x1 - t, y0, x1, y1, c);
    }
    void Ellipse(double cx, double cy, double rx, double ry, uint32_t c)
    {
        if (rx <= 0 || ry <= 0) return;
        for (int y = std::max(0, int(cy - ry)); y <= std::min(m.height - 1, int(cy + ry)); ++y)
            for (int x = std::max(0, int(cx - rx)); x <= std::min(m.width - 1, int(cx + rx)); ++x)
            {
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1) Plot(x, y, c);
            }
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, uint32_t c)
    {
        int x0 = std::max(0, int(std::min({ax, bx, cx}))), x1 = std::min(m.width - 1, int(std::max({ax, bx, cx})));
        int y0 = std::max(0, int(std::min({ay, by, cy}))), y1 = std::min(m.height - 1, int(std::max({ay, by, cy})));
        auto edge = [](double px, double py, double qx, double qy, double x, double y)
        { return (qx - px) * (y - py) - (qy - py) * (x - px); };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                double px = x + 0.5, py = y + 0.5;
                double e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py),
                       e2 = edge(cx, cy, ax, ay, px, py);
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Plot(x, y, c);
            }
    }
    void Line(double x0, double y0, double x1, double y1, double thickness, uint32_t c)
    {
        double len = std::hypot(x1 - x0, y1 - y0);
        int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; ++i)
        {
            double t = double(i) / steps;
            Ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, thickness / 2, c);
        }
    }
    void Glyph(const manifest::Glyph& g, double x, double y, uint32_t c)
    {
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (uint8_t a = g.alpha[size_t(gy) * size_t(g.width) + size_t(gx)])
                    Plot(int(x) + g.xoffset + gx, int(y) + g.yoffset + gy, (c & 0xFFFFFF) | uint32_t(a) << 24);
    }
    int W() const { return m.width; }
    int H() const { return m.height; }

  private:
    Image& m;
};

const uint32_t kBone = Rgba(235, 230, 215), kDark = Rgba(25, 25, 35), kWhite = Rgba(250, 250, 250);

// A fish facing right: the tail beats across the frames before the last, which is the bones.
void DrawFish(Canvas& c, int frame, int frames, uint32_t colour)
{
    double w = c.W(), h = c.H();
    if (frames > 1 && frame == frames - 1)
    {
        c.Line(0.15 * w, 0.5 * h, 0.8 * w, 0.5 * h, std::max(1.0, h / 16), kBone);
        for (int r = 0; r < 5; ++r)
        {
            double x = 0.25 * w + r * 0.1 * w;
            c.Line(x, 0.5 * h, x - 0.05 * w, 0.25 * h, std::max(1.0, h / 24), kBone);
            c.Line(x, 0.5 * h, x - 0.05 * w, 0.75 * h, std::max(1.0, h / 24), kBone);
        }
        c.Ellipse(0.82 * w, 0.5 * h, 0.1 * w, 0.22 * h, kBone);
        c.Ellipse(0.85 * w, 0.45 * h, 0.025 * w, 0.06 * h, kDark);
        c.Triangle(0.02 * w, 0.3 * h, 0.02 * w, 0.7 * h, 0.15 * w, 0.5 * h, kBone);
        return;
    }
    int beats = std::max(1, frames - 1);
    double swing = std::sin(2 * kPi * frame / beats) * 0.18 * h;
    c.Triangle(0.0, 0.15 * h + swing, 0.0, 0.85 * h + swing, 0.22 * w, 0.5 * h, Shade(colour, 0.75));
    c.Ellipse(0.55 * w, 0.5 * h, 0.4 * w, 0.36 * h, colour);
    c.Triangle(0.45 * w, 0.2 * h, 0.65 * w, 0.2 * h, 0.5 * w, 0.02 * h, Shade(colour, 0.8));
    c.Ellipse(0.8 * w, 0.42 * h, std::max(1.0, 0.04 * w), std::max(1.0, 0.07 * h), kDark);
}

void DrawRod(Canvas& c, int frame, int frames, uint32_t colour, double ox, double oy)
{
    double angle = (-75.0 + 60.0 * frame / std::max(1, frames - 1)) * kPi / 180;
    double len = std::hypot(c.W(), c.H()) * 0.7;
    c.Line(ox, oy, ox + std::cos(angle) * len, oy + std::sin(angle) * len, 3, Rgba(120, 80, 40));
    c.Ellipse(ox + 6, oy - 10, 5, 5, colour);
}

void DrawCat(Canvas& c, int frame, int frames, uint32_t colour, bool keeper)
{
    double w = c.W(), h = c.H();
    uint32_t fur = Rgba(230, 150, 60);
    if (keeper)
    {
        c.Ellipse(0.5 * w, 0.72 * h, 0.28 * w, 0.26 * h, fur);
        c.Ellipse(0.5 * w, 0.38 * h, 0.22 * w, 0.2 * h, fur);
        if (frame == 0)
        {
            c.Triangle(0.3 * w, 0.3 * h, 0.42 * w, 0.24 * h, 0.32 * w, 0.08 * h, fur);
            c.Triangle(0.7 * w, 0.3 * h, 0.58 * w, 0.24 * h, 0.68 * w, 0.08 * h, fur);
        }
        c.Ellipse(0.43 * w, 0.36 * h, 0.03 * w, 0.04 * h, kDark);
        c.Ellipse(0.57 * w, 0.36 * h, 0.03 * w, 0.04 * h, kDark);
        return;
    }
    // Swimming: body level, legs paddling through the frames.
    double phase = 2 * kPi * frame / std::max(1, frames);
    c.Ellipse(0.45 * w, 0.55 * h, 0.3 * w, 0.16 * h, fur);
    c.Ellipse(0.78 * w, 0.45 * h, 0.14 * w, 0.14 * h, fur);
    c.Triangle(0.7 * w, 0.36 * h, 0.76 * w, 0.33 * h, 0.71 * w, 0.22 * h, fur);
    for (int leg = 0; leg < 2; ++leg)
    {
        double x = (0.3 + 0.3 * leg) * w, sw = std::sin(phase + leg * kPi) * 0.12 * w;
        c.Line(x, 0.62 * h, x + sw, 0.85 * h, 4, Shade(fur, 0.8));
    }
    c.Line(0.16 * w, 0.55 * h, 0.02 * w, 0.45 * h + std::sin(phase) * 0.1 * h, 3, Shade(fur, 0.8));
    (void)colour;
}

void DrawIcon(Canvas& c, int frame, int frames, uint32_t colour)
{
    double w = c.W(), h = c.H();
    c.Frame(1, 1, w - 1, h - 1, std::max(2.0, w / 20), Shade(colour, 0.6));
    if (frames > 2 && frame == 0) return; // the empty slot
    int mark = frames > 2 ? frame : 1;
    c.Rect(0.15 * w, 0.15 * h, 0.85 * w, 0.85 * h, frames == 2 && frame == 1 ? Shade(colour, 1.25) : colour);
    // A pattern per frame: its number of dots, on a ring.
    for (int i = 0; i < mark; ++i)
    {
        double a = 2 * kPi * i / mark;
        c.Ellipse(0.5 * w + std::cos(a) * 0.22 * w, 0.5 * h + std::sin(a) * 0.22 * h, w / 16, h / 16, kDark);
    }
}

void DrawDigit(Canvas& c, int digit, const RasterFont* font)
{
    const Glyph* g = font ? font->Find(uint32_t('0' + digit % 10)) : nullptr;
    c.Ellipse(c.W() / 2.0, c.H() / 2.0, c.W() / 2.0, c.H() / 2.0, Rgba(40, 40, 50, 200));
    if (g)
    {
        c.Glyph(*g, (c.W() - g->advance) / 2.0, (c.H() - font->lineHeight) / 2.0, kWhite);
        return;
    }
    // Seven segments, for a missing font.
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    double l = 0.3 * c.W(), r = 0.7 * c.W(), t = 0.2 * c.H(), m = 0.5 * c.H(), b = 0.8 * c.H(), s = 2;
    const double seg[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                              {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
    for (int i = 0; i < 7; ++i)
        if (kSegments[digit % 10] >> i & 1) c.Line(seg[i][0], seg[i][1], seg[i][2], seg[i][3], s, kWhite);
}

void DrawRock(Canvas& c, int frame, int frames, uint32_t colour, const std::string& name)
{
    double w = c.W(), h = c.H();
    uint32_t seed = 2166136261u;
    for (char ch : name)
        seed = (seed ^ uint8_t(ch)) * 16777619u;
    uint32_t rock = Shade(Rgba(110, 105, 100), 0.8 + (seed & 63) / 160.0);
    c.Ellipse(0.5 * w, 0.55 * h, 0.48 * w, 0.43 * h, rock);
    for (int i = 0; i < 5; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        double x = (0.2 + 0.6 * ((seed >> 8) & 255) / 255.0) * w, y = (0.3 + 0.4 * ((seed >> 16) & 255) / 255.0) * h;
        c.Ellipse(x, y, 0.22 * w, 0.2 * h, Shade(rock, 0.9 + 0.05 * i));
    }
    if (frames >= 3 && frame >= 2)
    {
        c.Line(0.3 * w, 0.2 * h, 0.5 * w, 0.55 * h, 3, kDark);
        c.Line(0.5 * w, 0.55 * h, 0.45 * w, 0.9 * h, 3, kDark);
        c.Line(0.5 * w, 0.55 * h, 0.75 * w, 0.7 * h, 3, kDark);
    }
    else if (frame == 1)
        c.Line(0.35 * w, 0.3 * h, 0.5 * w, 0.5 * h, 2, kDark);
    (void)colour;
}

void DrawBackdrop(Canvas& c, int frame, int frames, bool night)
{
    double w = c.W(), h = c.H();
    uint32_t base = night ? Rgba(30, 35, 70) : Rgba(90, 140, 190);
    uint32_t colour = Shade(base, 1.0 - 0.12 * frame);
    double top = h * (0.25 + 0.12 * frame);
    double freq = 2 + frame;
    for (int x = 0; x < c.W(); ++x)
    {
        double y = top + std::sin(x / w * 2 * kPi * freq + frame) * 0.06 * h;
        c.Rect(x, y, x + 1, h, colour);
    }
    (void)frames;
}

void DrawGeneric(Canvas& c, const SpriteRow& row, int frame, uint32_t colour)
{
    double w = c.W(), h = c.H();
    const std::string& s = row.shape;
    if (s == "boat")
    {
        // Frame 0 the hull, frame 1 the boat's background (cabin).
        if (frame == 0)
        {
            c.Triangle(0, 0.4 * h, w, 0.4 * h, 0.15 * w, h, Rgba(150, 90, 50));
            c.Triangle(w, 0.4 * h, 0.85 * w, h, 0.15 * w, h, Rgba(150, 90, 50));
        }
        else
            c.Rect(0.3 * w, 0.05 * h, 0.7 * w, 0.45 * h, Shade(colour, 0.9));
        c.Rect(0, 0.38 * h, w, 0.44 * h, colour);
    }
    else if (s == "hat")
    {
        uint32_t hat = frame == 0 ? colour : Shade(colour, 0.7);
        c.Rect(0.05 * w, 0.7 * h, 0.95 * w, 0.85 * h, hat);
        c.Rect(0.25 * w, 0.2 * h + frame * 0.1 * h, 0.75 * w, 0.72 * h, hat);
        c.Rect(0.25 * w, 0.55 * h, 0.75 * w, 0.63 * h, kDark);
    }
    else if (s == "wall")
        c.Rect(0, 0, w, h, Rgba(100, 95, 90));
    else if (s == "blip" || s == "sonar")
        c.Ellipse(w / 2, h / 2, w / 2 * (frame + 1) / std::max(1, row.frames),
                  h / 2 * (frame + 1) / std::max(1, row.frames), Rgba(90, 255, 140));
    else if (s == "bar")
        c.Frame(0, 0, w, h, 2, kWhite);
    else if (s == "lure")
    {
        c.Ellipse(w / 2, h / 3, w / 3, h / 3, Rgba(220, 40, 40));
        c.Line(w / 2, h / 2, w / 2, h - 1, 2, kBone);
    }
    else if (s == "bird")
    {
        double flap = std::sin(2 * kPi * frame / std::max(1, row.frames)) * 0.3 * h;
        c.Ellipse(w / 2, h / 2, 0.3 * w, 0.15 * h, Rgba(200, 30, 30));
        c.Triangle(0.4 * w, 0.5 * h, 0.6 * w, 0.5 * h, 0.5 * w, 0.5 * h - 0.2 * h - flap, Rgba(160, 20, 20));
        c.Triangle(0.78 * w, 0.45 * h, 0.95 * w, 0.5 * h, 0.78 * w, 0.55 * h, Rgba(240, 180, 40));
    }
    else if (s == "glyph")
    {
        c.Ellipse(w / 2, h / 2, w / 2, h / 2, Shade(colour, 0.6));
        for (int i = 0; i <= frame % 8; ++i)
        {
            double a = 2 * kPi * i / 8;
            c.Ellipse(w / 2 + std::cos(a) * w / 3, h / 2 + std::sin(a) * h / 3, w / 12, h / 12, kWhite);
        }
    }
    else // card, panel, overlay, button, shape: a framed plate, a band marking the frame
    {
        c.Rect(0, 0, w, h, Shade(colour, s == "overlay" ? 0.5 : 0.35));
        c.Frame(0, 0, w, h, std::max(2.0, std::min(w, h) / 16), colour);
        if (row.frames > 1)
        {
            double band = h / row.frames;
            c.Rect(0.1 * w, band * frame, 0.9 * w, band * (frame + 1), Shade(colour, 1.3));
        }
    }
}

std::string FaceFile(const FontRow& row, const std::string& folder)
{
    return folder + "/" + row.face + (row.bold ? "-Bold" : "") + ".ttf";
}

} // namespace

size_t Image::Opaque() const
{
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
}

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
    if (FT_New_Face(library, file.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(row.size)))
    {
        FT_Done_FreeType(library);
        throw ManifestError(row.where + ": cannot read the face " + file);
    }
    RasterFont font;
    font.name = row.name;
    font.size = row.size;
    font.ascender = int32_t(face->size->metrics.ascender >> 6);
    font.lineHeight = int32_t((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    for (int32_t code = row.first; code <= row.last; ++code)
    {
        Glyph g;
        g.code = uint32_t(code);
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        if (index && !FT_Load_Glyph(face, index, FT_LOAD_RENDER))
        {
            const FT_GlyphSlot slot = face->glyph;
            g.width = int32_t(slot->bitmap.width);
            g.height = int32_t(slot->bitmap.rows);
            g.xoffset = slot->bitmap_left;
            g.yoffset = font.ascender - slot->bitmap_top;
            g.advance = int32_t(slot->advance.x >> 6);
            g.alpha.resize(size_t(g.width) * size_t(g.height));
            for (int32_t y = 0; y < g.height; ++y)
                std::copy_n(slot->bitmap.buffer + y * slot->bitmap.pitch, g.width, g.alpha.begin() + y * g.width);
        }
        else
            g.advance = std::max(1, row.size / 2);
        font.glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}

std::vector<Image> DrawSprite(const SpriteRow& row, const RasterFont* font)
{
    static const char* const kShapes[] = {"backdrop", "bar",    "bird", "blip",  "boat",  "button", "card",
                                          "cat",      "digits", "fish", "glyph", "hat",   "icon",   "lure",
                                          "overlay",  "panel",  "rock", "rod",   "shape", "sonar",  "wall"};
    if (std::find_if(std::begin(kShapes), std::end(kShapes), [&](const char* s) { return row.shape == s; }) ==
        std::end(kShapes))
        throw ManifestError(row.where + ": unknown sprite shape '" + row.shape + "'");
    uint32_t colour = NameColour(row.name);
    std::vector<Image> frames;
    for (int32_t f = 0; f < row.frames; ++f)
    {
        Image image(row.width, row.height);
        Canvas c(image);
        if (row.shape == "fish")
            DrawFish(c, f, row.frames, colour);
        else if (row.shape == "rod")
            DrawRod(c, f, row.frames, colour, row.xorigin, row.yorigin);
        else if (row.shape == "cat")
            DrawCat(c, f, row.frames, colour, row.frames <= 2);
        else if (row.shape == "icon")
            DrawIcon(c, f, row.frames, colour);
        else if (row.shape == "digits")
            DrawDigit(c, f, font);
        else if (row.shape == "rock")
            DrawRock(c, f, row.frames, colour, row.name);
        else if (row.shape == "backdrop")
            DrawBackdrop(c, f, row.frames, row.name.find("night") != std::string::npos);
        else
            DrawGeneric(c, row, f, colour);
        frames.push_back(std::move(image));
    }
    return frames;
}

} // namespace manifest
