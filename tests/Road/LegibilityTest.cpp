// The game's texts as a player reads them: the game's own data file in the offscreen window on OpenGL, each screen
// reached through the player's input (clicks on the HUD's icons and cards, keys) from a slot a player could have, by
// day and by night. On one frame of each screen every text the draw_text family draws is watched: the target it is
// drawn on is read just before and just after the text is drawn (the pixels that changed are its strokes), and the
// text is followed to the window: each time the target it stands on is itself drawn on another (a surface drawn on
// the application surface, that one on the window) the text's place there is worked out from the quad and the
// matrices, the target it leaves is read once more (what was drawn over it there) and the one it reaches is read
// around it, and at the end of the frame the window is read. Each text must
//   - stand out from what lies under it: a contrast of at least 4.5 to 1 between its strokes and what lay under them
//     before it was drawn, or with the shadow or outline of another shade drawn with it while it still stands at 3 to
//     1 from what lay under it (a shadow alone does not make a light text read over the light sky);
//   - stay as drawn: nothing drawn after it, on its own target or on any it is carried to, covers or dims its strokes
//     (a lighting pass, a sprite or a pictogram in front);
//   - keep its label: nothing drawn after it covers the plain surface it stands on within a few pixels of its
//     strokes (a pictogram, a coin or another picture over the tag or plate the text is written on);
//   - lie inside its box: what lies under it and a pixel around it is one plain surface (no edge of a card, a
//     picture, another text or a creature of the scene);
//   - be whole: its strokes reach no edge of its target, of the part of it drawn on, or of the window;
//   - be drawn at full strength: each glyph reaches, at one pixel at least, half the strength of the text's own
//     colour over what lay there (thin stems that fall between pixels are drawn faint);
//   - not stand on a translucent panel: the quad drawn last under it, covering its box, is not see-through.
// A text that changes no pixel by more than a trace, though its glyphs lie on the target, is judged by every pixel it
// changed at all (drawn in about the colour under it, it reads at about 1 to 1). Texts that never reach the window
// are counted apart, and so are those with no glyph on their target (empty ones, or ones drawn wholly beside it). On
// the same frame no button of the screen (a card, an icon, a tab, a list row, a slot card's button) is drawn into
// another: two whose boxes overlap must be a button on the plate that holds it wholly; and no button draws a picture of
// its own across its plate's edge (each quad of the frame is tied to the instance that reserved its vertices, and a
// button's pictures are read as far as they are inked). And no piece of the scene that stands (a boat, the bank, the
// jetty, the sell hut, a buoy) inks its pixels into another's, but the pairs the game draws together on purpose; no
// landmark of the far horizon is drawn below the water line; and no fish is drawn on the boat's hull above the water
// line.
#include "Road/RealGame.h"

#include "Font/Text.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/VertexBuilder.h"
#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Views.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Resource/Sprite_Record.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawLayers.h"
#include "RoomRender/RoomRender_State.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Draw.h"
#include "VM/VM_EventContext.h"
#include "pwl/Scope.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace compat_test;

namespace legibility
{

using road_game::PushButton;
using road_game::PushKey;
using road_game::PushPointer;

// A part of a render target, RGBA rows from the top.
struct Area
{
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> rgba;

    bool Has(int32_t x, int32_t y) const { return x >= left && y >= top && x < left + width && y < top + height; }
    const uint8_t* At(int32_t x, int32_t y) const
    {
        return rgba.data() + (size_t(y - top) * size_t(width) + size_t(x - left)) * 4;
    }
};

// The whole current target as it is now (the pending batch drawn first).
Area ReadTarget()
{
    VertexBuilder_Flush();
    Area a;
    GR_CurrentTargetSize(a.width, a.height);
    if (!g_Graphics.device || a.width <= 0 || a.height <= 0) return {};
    a.rgba.resize(size_t(a.width) * size_t(a.height) * 4);
    if (!g_Graphics.device->ReadPixels({0, 0, a.width, a.height}, a.rgba.data())) return {};
    return a;
}

Area Crop(const Area& whole, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Area a;
    a.left = std::max(left, 0), a.top = std::max(top, 0);
    a.width = std::min(right, whole.width) - a.left, a.height = std::min(bottom, whole.height) - a.top;
    if (a.width <= 0 || a.height <= 0) return {};
    a.rgba.resize(size_t(a.width) * size_t(a.height) * 4);
    for (int32_t y = 0; y < a.height; ++y)
        std::copy_n(whole.At(a.left, a.top + y), size_t(a.width) * 4, a.rgba.data() + size_t(y) * size_t(a.width) * 4);
    return a;
}

int32_t Change(const uint8_t* a, const uint8_t* b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

double Luminance(const uint8_t* p)
{
    auto lin = [](uint8_t c)
    {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A pixel counts as a stroke of a text when the drawing changed it by more than this in a channel.
constexpr int32_t kStrokeChange = 10;
// Pixels read around a text's strokes.
constexpr int32_t kMargin = 8;
// How far around a text's strokes its label is read: a picture drawn over the label this near the text.
constexpr int32_t kLabelMargin = 4;
// The least contrast of a text with its backdrop.
constexpr double kLeastContrast = 4.5;
// The least contrast of a text with its backdrop where its shadow or outline gives it the rest: a light text over a
// light sky reads by its one-pixel shadow alone, as a row of dark marks, not as its words.
constexpr double kLeastContrastOverAShadow = 3.0;

// Where a text's pixels stand: the target (null for the window) and the map from the pixels of the target it was
// drawn on to that target's (X = sx * x + ox), with the target around it just after it came there.
struct Place
{
    GRTexture* target = nullptr;
    double sx = 1, ox = 0, sy = 1, oy = 0;
    Area placed;

    int32_t X(int32_t x) const { return int32_t(std::floor(sx * (x + 0.5) + ox)); }
    int32_t Y(int32_t y) const { return int32_t(std::floor(sy * (y + 0.5) + oy)); }
};

// One text drawn: its text, who drew it, the target it went to and that target around it before and after, and where
// it has been carried since.
struct Layer
{
    std::string text, object;
    float x = 0, y = 0;           // where it was drawn
    GRTexture* drawnOn = nullptr; // the target it was drawn on (null: the window)
    int64_t seq = 0;              // its place among the frame's quads
    Area before, after;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // the changed pixels' box (right and bottom exclusive)
    std::vector<uint8_t> stroke;                      // in the box: 1 changed, 2 a core stroke
    std::vector<uint8_t> lost;                        // in the box: 1 where a core stroke was covered after it
    Place place;
    bool cut = false;    // its strokes reach a side of a target or of the part of it drawn on, or an edge of the window
    bool cutEnd = false; // they reach the top or the foot of the target it stands on or of the part of it drawn on
    int32_t faint = 0;   // glyphs drawn at less than half strength
    bool faded = false;  // no pixel of it changed by more than kStrokeChange: its box is its glyphs'
    bool beside = false; // no glyph of it lies on its target (an empty text, or one drawn wholly beside it)
    double panelAlpha = 1; // the alpha of the quad under it that covers its box
    // The label it stands on, read in `after`: 2 for a pixel of the plain surface around its strokes (within
    // kLabelMargin of them, untouched by it, of the colour that lay under them), 1 once something drawn later
    // covered it.
    std::vector<uint8_t> plate;

    bool Core(int32_t x, int32_t y) const
    {
        return x >= left && y >= top && x < right && y < bottom &&
               stroke[size_t(y - top) * size_t(right - left) + size_t(x - left)] == 2;
    }
    bool Reached() const { return place.target == nullptr; }
};

// One quad of the frame drawn on a target: its box there and its vertex alpha, and who drew it: the instance drawing
// when its vertices were reserved (null outside a Draw event), whether it is a picture (textured) and whether a glyph.
struct Quad
{
    GRTexture* target = nullptr;
    int64_t seq = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    uint32_t alpha = 255;
    CInstance* who = nullptr;
    int32_t object = -1; // who's object
    bool picture = false, glyph = false;
    bool button = false; // who is a button (a card, an icon, a tab, a row): its box is its picture's inked part
    bool blank = false;  // a button's picture with nothing inked in it
};

// A reservation of the batch being built: where its vertices stand in it, the instance drawing and whether a text.
struct Reservation
{
    int32_t first = 0, count = 0;
    CInstance* who = nullptr;
    int32_t object = -1;
    bool text = false, button = false;
    int32_t view = 0;
    bool beforeTheRoom = false;
};

struct Watcher
{
    bool armed = false;
    Area whole; // the target just before the text being drawn
    std::string text, object;
    float x = 0, y = 0;
    GRTexture* target = nullptr;
    std::vector<Layer> layers;
    std::vector<Quad> quads;
    int64_t seq = 0;
    size_t quadsBefore = 0;             // the quads drawn before the text being drawn
    std::vector<Reservation> pending;   // the batch being built
    bool inText = false;                // between the two calls of a text's drawing
    std::vector<int32_t> buttonObjects; // the objects of the button family
};
Watcher g_watch;

// A reservation made: kept with the instance drawing, to tie the batch's quads to it once it is drawn. That is the
// instance the game's code runs as (in a `with` over a family, each one in turn), else the one the room is drawing
// (its Draw event, or its sprite when it has none), else the one whose Draw event runs.
void WatchReserve(int32_t first, int32_t count)
{
    if (!g_watch.armed) return;
    CInstance* self = pwl::current ? dynamic_cast<CInstance*>(pwl::current->self.object) : nullptr;
    if (!self) self = SpriteOwnerInstance;
    if (!self) self = CurrentDrawInstance;
    const int32_t object = self ? Get(self, "object_index").int32() : -1;
    const bool button =
        std::find(g_watch.buttonObjects.begin(), g_watch.buttonObjects.end(), object) != g_watch.buttonObjects.end();
    // What the Begin Draw draws lies under the room's own drawing (the boat draws its hull there, which the backdrop
    // then paints over): no piece of the scene.
    const bool under = g_CurrentEvent.type == EVENT_TYPE_DRAW && g_CurrentEvent.number == EVENT_DRAW_BEGIN;
    g_watch.pending.push_back({first, count, self, object, g_watch.inText, button, View_Current(), under});
}

// The current colour target as a text's place: null for the window.
GRTexture* CurrentTarget()
{
    GRTexture* target = GR_RenderTarget(GR_RenderTargetLevel(), 0);
    return target == nullptr || target == GR_ScreenTexture() ? nullptr : target;
}

// A point of the world drawn now to the current target's pixels (the world, view and projection matrices, the whole
// target as the viewport).
void ToTarget(double x, double y, double& px, double& py)
{
    float m[16];
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
    const double cx = x * m[0] + y * m[4] + m[12], cy = x * m[1] + y * m[5] + m[13], cw = x * m[3] + y * m[7] + m[15];
    int32_t w = 0, h = 0;
    GR_CurrentTargetSize(w, h);
    px = (cx / cw + 1) / 2 * w;
    py = (1 - cy / cw) / 2 * h;
}

// A glyph's strength at a pixel: how far the drawing moved the pixel towards the text's own colour from what lay
// there (1 where the text covers it wholly). A glyph (8-connected changed pixels as tall as half the text) counts as
// faint when it reaches no pixel at half strength: a thin stem that fell between two pixels is drawn as two faint
// halves. Pixels whose backdrop is as the text's colour tell nothing and are left out.
int32_t FaintGlyphs(const std::vector<int32_t>& change, const std::vector<int32_t>& full, int32_t w, int32_t h)
{
    std::vector<int32_t> seen(change.size(), 0);
    int32_t faint = 0;
    for (int32_t start = 0; start < w * h; ++start)
    {
        if (seen[size_t(start)] || change[size_t(start)] <= kStrokeChange) continue;
        std::vector<int32_t> todo{start};
        seen[size_t(start)] = 1;
        double peak = 0;
        bool told = false;
        int32_t t = h, b = -1;
        while (!todo.empty())
        {
            const int32_t k = todo.back();
            todo.pop_back();
            const int32_t x = k % w, y = k / w;
            if (full[size_t(k)] > kStrokeChange)
                told = true, peak = std::max(peak, double(change[size_t(k)]) / full[size_t(k)]);
            t = std::min(t, y), b = std::max(b, y);
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int32_t n = ny * w + nx;
                    if (seen[size_t(n)] || change[size_t(n)] <= kStrokeChange) continue;
                    seen[size_t(n)] = 1;
                    todo.push_back(n);
                }
        }
        if ((b - t + 1) * 2 >= h && told && peak < 0.5) ++faint;
    }
    return faint;
}

void Watch(const char* text, float x, float y, bool drawn)
{
    if (!g_watch.armed) return;
    if (!drawn)
    {
        g_watch.whole = ReadTarget();
        g_watch.text = text ? text : "";
        g_watch.x = x, g_watch.y = y;
        CInstance* self = CurrentDrawInstance;
        g_watch.object = self ? Object_GetName(Get(self, "object_index").int32()) : "?";
        g_watch.target = CurrentTarget();
        g_watch.quadsBefore = g_watch.quads.size();
        g_watch.inText = true;
        return;
    }
    const Area now = ReadTarget();
    g_watch.inText = false;
    const Area& was = g_watch.whole;
    if (now.width != was.width || now.height != was.height || now.rgba.empty()) return;
    int32_t l = now.width, t = now.height, r = -1, b = -1;
    for (int32_t y = 0; y < now.height; ++y)
        for (int32_t x = 0; x < now.width; ++x)
            if (Change(now.At(x, y), was.At(x, y)) > kStrokeChange)
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    Layer layer;
    // Where the text's own glyphs lie on the target (cut to it), and the strongest alpha they are drawn with.
    double gl = 1e9, gt = 1e9, gr = -1e9, gb = -1e9;
    uint32_t glyphAlpha = 0;
    for (size_t q = g_watch.quadsBefore; q < g_watch.quads.size(); ++q)
        if (const Quad& quad = g_watch.quads[q]; quad.glyph && quad.target == g_watch.target)
        {
            gl = std::min(gl, quad.left), gt = std::min(gt, quad.top), gr = std::max(gr, quad.right),
            gb = std::max(gb, quad.bottom), glyphAlpha = std::max(glyphAlpha, quad.alpha);
        }
    const int32_t glyphL = std::max(0, int32_t(std::floor(gl))), glyphT = std::max(0, int32_t(std::floor(gt))),
                  glyphR = std::min(now.width, int32_t(std::ceil(gr))) - 1,
                  glyphB = std::min(now.height, int32_t(std::ceil(gb))) - 1;
    // Strokes are the pixels the drawing changed by more than kStrokeChange; a text whose glyphs lie on the target,
    // drawn with some alpha, that changed none so is drawn in a shade that can hardly be told from what lay under it:
    // its box is its glyphs' and its strokes every pixel the drawing changed at all.
    int32_t threshold = kStrokeChange;
    layer.beside = glyphL > glyphR || glyphT > glyphB;
    if (r < 0 && glyphAlpha > 0 && !layer.beside)
    {
        threshold = 0, layer.faded = true;
        for (int32_t y = glyphT; y <= glyphB; ++y)
            for (int32_t x = glyphL; x <= glyphR; ++x)
                if (Change(now.At(x, y), was.At(x, y)) > 0)
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        if (r < 0) l = glyphL, t = glyphT, r = glyphR, b = glyphB;
    }
    if (r < 0) l = t = 0, r = b = -1; // nothing to be seen (transparent, or outside the target)
    layer.text = g_watch.text;
    layer.object = g_watch.object;
    layer.drawnOn = g_watch.target;
    layer.seq = ++g_watch.seq;
    layer.x = g_watch.x, layer.y = g_watch.y;
    layer.left = l, layer.top = t, layer.right = r + 1, layer.bottom = b + 1;
    layer.before = Crop(was, l - kMargin, t - kMargin, r + 1 + kMargin, b + 1 + kMargin);
    layer.after = Crop(now, l - kMargin, t - kMargin, r + 1 + kMargin, b + 1 + kMargin);
    const int32_t w = layer.right - l, h = layer.bottom - t;
    layer.stroke.assign(size_t(w) * size_t(h), 0);
    layer.lost.assign(size_t(w) * size_t(h), 0);
    std::vector<int32_t> change(size_t(w) * size_t(h), 0), full(size_t(w) * size_t(h), 0);
    int32_t most = 0, mostX = l, mostY = t;
    for (int32_t y = t; y <= b; ++y)
        for (int32_t x = l; x <= r; ++x)
        {
            const int32_t c = Change(now.At(x, y), was.At(x, y));
            change[size_t(y - t) * size_t(w) + size_t(x - l)] = c;
            if (c > most) most = c, mostX = x, mostY = y;
        }
    // The text's own colour: where the drawing changed the most, it covers the pixel wholly.
    if (r >= 0)
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
                full[size_t(y - t) * size_t(w) + size_t(x - l)] = Change(now.At(mostX, mostY), was.At(x, y));
    for (int32_t y = t; y <= b; ++y)
        for (int32_t x = l; x <= r; ++x)
        {
            const int32_t c = change[size_t(y - t) * size_t(w) + size_t(x - l)];
            if (c > threshold) layer.stroke[size_t(y - t) * size_t(w) + size_t(x - l)] = c * 10 >= most * 8 ? 2 : 1;
        }
    if (r >= 0)
    {
        // The colour that lay under the text (each channel's median over its box), and the plate around it.
        uint8_t ground[3] = {};
        for (int32_t c = 0; c < 3; ++c)
        {
            std::vector<double> v;
            for (int32_t y = t; y <= b; ++y)
                for (int32_t x = l; x <= r; ++x)
                    v.push_back(was.At(x, y)[c]);
            ground[c] = uint8_t(Median(v));
        }
        const Area& a = layer.after;
        layer.plate.assign(size_t(a.width) * size_t(a.height), 0);
        for (int32_t y = std::max(a.top, t - kLabelMargin); y < std::min(a.top + a.height, b + 1 + kLabelMargin); ++y)
            for (int32_t x = std::max(a.left, l - kLabelMargin); x < std::min(a.left + a.width, r + 1 + kLabelMargin);
                 ++x)
            {
                const bool inBox = x >= l && y >= t && x <= r && y <= b;
                if (inBox && layer.stroke[size_t(y - t) * size_t(w) + size_t(x - l)] != 0) continue;
                if (Change(now.At(x, y), was.At(x, y)) > kStrokeChange || Change(was.At(x, y), ground) > 12) continue;
                layer.plate[size_t(y - a.top) * size_t(a.width) + size_t(x - a.left)] = 2;
            }
        layer.cut = l == 0 || r == now.width - 1;
        layer.cutEnd = t == 0 || b == now.height - 1;
        layer.faint = FaintGlyphs(change, full, w, h);
    }
    // The quad under it that covers its box, the last drawn there before it.
    for (auto q = g_watch.quads.rend() - std::ptrdiff_t(g_watch.quadsBefore); q != g_watch.quads.rend(); ++q)
        if (q->target == layer.drawnOn && q->left <= l - 2 && q->top <= t - 2 && q->right >= r + 3 &&
            q->bottom >= b + 3)
        {
            layer.panelAlpha = q->alpha / 255.0;
            break;
        }
    layer.place.target = layer.drawnOn;
    layer.place.placed = layer.after;
    g_watch.layers.push_back(std::move(layer));
}

// The core strokes of a text where they stand now that `now` (the target it stands on, or a part of it) shows other
// pixels than it showed when the text came there: marked lost; so are the pixels of its label's plate that the text
// did not touch.
void MarkCovered(Layer& layer, const Area& now)
{
    const Area& a = layer.after;
    for (size_t k = 0; k < layer.plate.size(); ++k)
    {
        if (layer.plate[k] != 2) continue;
        const int32_t x = a.left + int32_t(k % size_t(a.width)), y = a.top + int32_t(k / size_t(a.width));
        const int32_t px = layer.place.X(x), py = layer.place.Y(y);
        if (!now.Has(px, py) || !layer.place.placed.Has(px, py)) continue;
        if (Change(now.At(px, py), layer.place.placed.At(px, py)) > 40) layer.plate[k] = 1;
    }
    for (int32_t y = layer.top; y < layer.bottom; ++y)
        for (int32_t x = layer.left; x < layer.right; ++x)
        {
            if (!layer.Core(x, y)) continue;
            const int32_t px = layer.place.X(x), py = layer.place.Y(y);
            if (!now.Has(px, py) || !layer.place.placed.Has(px, py)) continue;
            if (Change(now.At(px, py), layer.place.placed.At(px, py)) > 40)
                layer.lost[size_t(y - layer.top) * size_t(layer.right - layer.left) + size_t(x - layer.left)] = 1;
        }
}

// A button's picture as far as it is inked: the texels of its part of the texture that are not see-through (a
// sprite's frame is mostly clear around its drawing), carried to the target as the quad's corners map its texture
// points there (turned and scaled as drawn), and its box there; a quad whose texture points do not spread both ways
// keeps its whole box.
template <typename Point> void InkedPart(Quad& quad, GRTexture* texture, const Point* p, int32_t n)
{
    if (texture->width <= 0 || texture->height <= 0 || n < 3) return;
    double u0 = p[0].u, u1 = p[0].u, v0 = p[0].v, v1 = p[0].v;
    for (int32_t k = 1; k < n; ++k)
        u0 = std::min(u0, p[k].u), u1 = std::max(u1, p[k].u), v0 = std::min(v0, p[k].v), v1 = std::max(v1, p[k].v);
    if (u1 <= u0 || v1 <= v0) return;
    // The map from a texture point to the target, from the first three corners that span the texture both ways.
    const Point& o = p[0];
    int32_t e = 1, f = 2;
    double det = 0;
    for (int32_t a = 1; a < n && det == 0; ++a)
        for (int32_t b = a + 1; b < n && det == 0; ++b)
            if (const double d = (p[a].u - o.u) * (p[b].v - o.v) - (p[b].u - o.u) * (p[a].v - o.v); d != 0)
                e = a, f = b, det = d;
    if (det == 0) return;
    const double eu = p[e].u - o.u, ev = p[e].v - o.v, fu = p[f].u - o.u, fv = p[f].v - o.v;
    const auto at = [&](double u, double v, double Point::*c)
    {
        const double du = u - o.u, dv = v - o.v;
        const double s = (du * fv - dv * fu) / det, t = (eu * dv - ev * du) / det;
        return o.*c + s * (p[e].*c - o.*c) + t * (p[f].*c - o.*c);
    };
    const int32_t x0 = std::max(0, int32_t(std::floor(u0 * texture->width))),
                  x1 = std::min(texture->width, int32_t(std::ceil(u1 * texture->width))),
                  y0 = std::max(0, int32_t(std::floor(v0 * texture->height))),
                  y1 = std::min(texture->height, int32_t(std::ceil(v1 * texture->height)));
    if (x1 <= x0 || y1 <= y0) return;
    std::unique_ptr<uint8_t[]> texels(GR_Texture_ReadPixels(texture, x0, y0, x1 - x0, y1 - y0));
    if (!texels) return;
    // Each row's first and last inked texel, their corners carried to the target: a turned frame's inked part is
    // where its texels land, not where the corners of the rectangle around them land.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (int32_t y = y0; y < y1; ++y)
    {
        const uint8_t* row = &texels[size_t(y - y0) * size_t(x1 - x0) * 4];
        int32_t first = x1, last = x0 - 1;
        for (int32_t x = x0; x < x1; ++x)
            if (row[size_t(x - x0) * 4 + 3] > 32) first = std::min(first, x), last = x;
        if (last < first) continue;
        for (const int32_t u : {first, first + 1, last, last + 1})
            for (const int32_t v : {y, y + 1})
            {
                const double tu = double(u) / texture->width, tv = double(v) / texture->height;
                const double px = at(tu, tv, &Point::x), py = at(tu, tv, &Point::y);
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
            }
    }
    if (right < left)
        quad.blank = true;
    else
        quad.left = left, quad.top = top, quad.right = right, quad.bottom = bottom;
}

// Vertex of a drawn batch: where it lands on the target, its texture point and its colour.
struct BatchPoint
{
    double x, y, u, v;
    uint32_t colour;
};

// The room's water line, where the sky's band meets the sea.
constexpr double kWaterLine = 1294;

// The scene's pieces as the check tells them apart, by the object drawing (or an ancestor of it): the solid pieces
// that stand in the scene (a boat with its rear part, the bank with the rock under it, the jetty, the sell hut, the
// buoys), the landmarks of the far horizon, the water and the fish. The cat, its rod, line and lure, the hat, the
// lights and the lighting pass, the decor, the backdrop's sky and strips and the HUD are none of these: they are
// drawn over the pieces, or the pieces over them, as the scene's depth has it.
enum class Kind : uint8_t
{
    None,
    Solid,
    Far,
    Water,
    Fish
};
struct Group
{
    const char* object; // the object or the ancestor
    Kind kind;
    const char* piece; // the piece it draws (a fish is named by its own object)
    bool hull;         // the boat's own hull in front of the catch (not its rear part)
};
const Group kGroups[] = {
    {"Boat", Kind::Solid, "Boat", true},
    {"BoatBackground", Kind::Solid, "Boat", false},
    {"Cliff", Kind::Solid, "Cliff", false},
    {"CliffBottom", Kind::Solid, "Cliff", false},
    {"JettyFront", Kind::Solid, "JettyFront", false},
    {"SellHut", Kind::Solid, "SellHut", false},
    {"BuoyAbstract", Kind::Solid, "Buoy", false},
    {"LaunchPlatform", Kind::Far, "LaunchPlatform", false},
    {"Sea", Kind::Water, "Sea", false},
    {"Fish", Kind::Fish, nullptr, false},
};

// An object's place among the groups: its own or its nearest ancestor's (found once per object).
struct PieceOf
{
    Kind kind = Kind::None;
    std::string piece;
    bool hull = false;
};
const PieceOf& Classify(int32_t object)
{
    static std::map<int32_t, PieceOf> known;
    auto it = known.find(object);
    if (it != known.end()) return it->second;
    PieceOf& of = known[object];
    for (const Group& g : kGroups)
    {
        const int32_t o = Object_Find(g.object);
        if (o < 0 || (o != object && !(Builtin("object_is_ancestor", nullptr, {double(object), double(o)}).real() > 0)))
            continue;
        of.kind = g.kind, of.piece = g.piece ? g.piece : Object_GetName(object), of.hull = g.hull;
        break;
    }
    return of;
}

// The scene's ink on one target in one view: for each pixel the object of the solid piece that inked it last (its
// index + 1, 0 for none), and for each column the highest pixel the water inked (the water line there).
struct InkMap
{
    int32_t width = 0, height = 0;
    std::vector<int32_t> solid;
    std::vector<int32_t> waterTop;
};
// Two pieces met: the pixels where one inked the other's ink (or a landmark of the far horizon the water).
struct Meeting
{
    int32_t pixels = 0;
    int32_t l = 1 << 30, t = 1 << 30, r = -1, b = -1; // the box of those pixels on the target
    int32_t view = 0;
};
struct SceneInk
{
    std::map<std::pair<GRTexture*, int32_t>, InkMap> maps;
    std::map<GRTexture*, std::vector<uint8_t>> texels;
    // (the piece drawn into the other, the other, the kind of meeting): its pixels
    std::map<std::tuple<std::string, std::string, std::string>, Meeting> meetings;
};
SceneInk g_ink;

const std::vector<uint8_t>& Texels(GRTexture* texture)
{
    auto it = g_ink.texels.find(texture);
    if (it != g_ink.texels.end()) return it->second;
    std::vector<uint8_t>& t = g_ink.texels[texture];
    if (texture->width > 0 && texture->height > 0)
        if (std::unique_ptr<uint8_t[]> p{GR_Texture_ReadPixels(texture, 0, 0, texture->width, texture->height)})
            t.assign(p.get(), p.get() + size_t(texture->width) * size_t(texture->height) * 4);
    return t;
}

// A quad of a scene's piece drawn: each pixel of the target it inks (its texel's alpha times its colour's over a
// threshold, for an untextured quad its colour's alpha), laid over the ink of the pieces before it.
void InkScene(GRTexture* target, int32_t view, int32_t object, GRTexture* texture, const BatchPoint* p, int32_t n,
              int32_t primitive)
{
    const PieceOf& of = Classify(object);
    if (of.kind == Kind::None) return;
    InkMap& map = g_ink.maps[{target, view}];
    if (map.solid.empty())
    {
        GR_CurrentTargetSize(map.width, map.height);
        const size_t size = size_t(std::max(map.width, 0)) * size_t(std::max(map.height, 0));
        map.solid.assign(size, 0);
        map.waterTop.assign(size_t(std::max(map.width, 0)), map.height);
    }
    const std::vector<uint8_t>* texels = texture ? &Texels(texture) : nullptr;
    if (texels && texels->empty()) return;
    // The water line of the room as this view draws it: the far horizon's landmarks stand above it.
    double waterLine = 0, unused = 0;
    ToTarget(0, kWaterLine, unused, waterLine);
    const auto meet = [&](const std::string& front, const std::string& back, const char* kind, int32_t x, int32_t y)
    {
        Meeting& m = g_ink.meetings[{front, back, kind}];
        m.view = view;
        ++m.pixels;
        m.l = std::min(m.l, x), m.t = std::min(m.t, y), m.r = std::max(m.r, x), m.b = std::max(m.b, y);
    };
    const auto ink = [&](int32_t x, int32_t y)
    {
        const size_t at = size_t(y) * size_t(map.width) + size_t(x);
        switch (of.kind)
        {
        case Kind::Solid:
            if (const int32_t under = map.solid[at]; under != 0 && Classify(under - 1).piece != of.piece)
                meet(of.piece, Classify(under - 1).piece, "drawn into", x, y);
            map.solid[at] = object + 1;
            break;
        case Kind::Far:
            if (y + 0.5 > waterLine) meet(of.piece, "the water", "stands in", x, y);
            break;
        case Kind::Water:
            map.waterTop[size_t(x)] = std::min(map.waterTop[size_t(x)], y);
            break;
        case Kind::Fish:
            // Over the hull only under the water line (a pixel of slack for the waves' edge).
            if (const int32_t under = map.solid[at];
                under != 0 && Classify(under - 1).hull && y < map.waterTop[size_t(x)] - 1)
                meet(of.piece, Classify(under - 1).piece, "drawn on above the water line", x, y);
            break;
        case Kind::None:
            break;
        }
    };
    const auto triangle = [&](const BatchPoint& a, const BatchPoint& b, const BatchPoint& c)
    {
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-9) return;
        const int32_t l = std::max(0, int32_t(std::floor(std::min({a.x, b.x, c.x})))),
                      r = std::min(map.width, int32_t(std::ceil(std::max({a.x, b.x, c.x})))),
                      t = std::max(0, int32_t(std::floor(std::min({a.y, b.y, c.y})))),
                      bt = std::min(map.height, int32_t(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int32_t y = t; y < bt; ++y)
            for (int32_t x = l; x < r; ++x)
            {
                const double px = x + 0.5, py = y + 0.5;
                const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area,
                             wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area, wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                uint32_t alpha = a.colour >> 24;
                if (texels)
                {
                    const double u = wa * a.u + wb * b.u + wc * c.u, v = wa * a.v + wb * b.v + wc * c.v;
                    const int32_t tx = std::clamp(int32_t(u * texture->width), 0, texture->width - 1),
                                  ty = std::clamp(int32_t(v * texture->height), 0, texture->height - 1);
                    alpha = alpha * (*texels)[(size_t(ty) * size_t(texture->width) + size_t(tx)) * 4 + 3] / 255;
                }
                if (alpha > 32) ink(x, y);
            }
    };
    if (primitive == PR_TRIANGLELIST)
        for (int32_t k = 0; k + 2 < n; k += 3)
            triangle(p[k], p[k + 1], p[k + 2]);
    else if (primitive == PR_TRIANGLESTRIP)
        for (int32_t k = 0; k + 2 < n; ++k)
            triangle(p[k], p[k + 1], p[k + 2]);
    else if (primitive == PR_TRIANGLEFAN)
        for (int32_t k = 1; k + 1 < n; ++k)
            triangle(p[0], p[k], p[k + 1]);
}

// A batch drawn: its quads kept as the backdrops of the texts drawn after them; when its texture is a target that
// texts stand on, they are carried to where it is drawn.
void WatchBatch(GRTexture* texture, int32_t primitive, int32_t size, const void* vertices, int32_t count,
                int32_t firstReserved)
{
    std::vector<Reservation> reserved;
    reserved.swap(g_watch.pending);
    if (!g_watch.armed || count <= 0 || (size != 24 && size != 16)) return;
    GRTexture* target = CurrentTarget();
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    using Point = BatchPoint;
    std::vector<Point> points(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
    {
        const uint8_t* at = bytes + size_t(k) * size_t(size);
        float f[6] = {};
        std::memcpy(f, at, size_t(size));
        Point& p = points[size_t(k)];
        if (size == 24)
        {
            const TexturedVertex& t = *reinterpret_cast<const TexturedVertex*>(f);
            ToTarget(t.x, t.y, p.x, p.y);
            p.u = t.u, p.v = t.v, p.colour = t.colour;
        }
        else
        {
            const ColouredVertex& c = *reinterpret_cast<const ColouredVertex*>(f);
            ToTarget(c.x, c.y, p.x, p.y);
            p.u = p.v = 0, p.colour = c.colour;
        }
    }
    // The quads: six corners each in a list of triangles, the whole batch in a strip or a fan.
    const int32_t group = primitive == PR_TRIANGLELIST                                   ? 6
                          : primitive == PR_TRIANGLESTRIP || primitive == PR_TRIANGLEFAN ? count
                                                                                         : 0;
    for (int32_t first = 0; group > 0 && first + group <= count; first += group)
    {
        Quad quad;
        quad.target = target;
        quad.seq = ++g_watch.seq;
        quad.left = quad.top = 1e9, quad.right = quad.bottom = -1e9;
        for (int32_t k = first; k < first + group; ++k)
        {
            const Point& p = points[size_t(k)];
            quad.left = std::min(quad.left, p.x), quad.right = std::max(quad.right, p.x);
            quad.top = std::min(quad.top, p.y), quad.bottom = std::max(quad.bottom, p.y);
        }
        quad.alpha = points[size_t(first)].colour >> 24;
        int32_t view = 0;
        bool scene = false;
        for (const Reservation& r : reserved)
            if (first + firstReserved >= r.first && first + firstReserved < r.first + r.count)
            {
                quad.who = r.who, quad.object = r.object, quad.glyph = r.text, quad.button = r.button, view = r.view;
                scene = !r.text && !r.button && !r.beforeTheRoom;
                break;
            }
        quad.picture = size == 24 && texture != nullptr && texture != GR_WhiteTexture();
        if (quad.picture && quad.button && !quad.glyph) InkedPart(quad, texture, &points[size_t(first)], group);
        g_watch.quads.push_back(quad);
        if (quad.who && scene)
            InkScene(target, view, quad.object, quad.picture ? texture : nullptr, &points[size_t(first)], group,
                     primitive);
    }

    bool carries = false;
    for (const Layer& l : g_watch.layers)
        carries = carries || (texture && l.place.target == texture && !l.Reached());
    if (!carries || size != 24 || texture == target || texture->width <= 0 || texture->height <= 0) return;
    // The texture's pixel (u, v) lands at (ax * u + bx, ay * v + by) of the target: taken from the vertices that lie
    // furthest apart across and down; the part of it drawn is the box of the vertices' texture points.
    size_t a = 0, b = 0, c = 0, d = 0;
    double partL = 1e9, partR = -1e9, partT = 1e9, partB = -1e9;
    for (size_t k = 0; k < points.size(); ++k)
    {
        const Point& p = points[k];
        if (p.u < points[a].u) a = k;
        if (p.u > points[b].u) b = k;
        if (p.v < points[c].v) c = k;
        if (p.v > points[d].v) d = k;
        partL = std::min(partL, p.u * texture->width), partR = std::max(partR, p.u * texture->width);
        partT = std::min(partT, p.v * texture->height), partB = std::max(partB, p.v * texture->height);
    }
    if (points[b].u == points[a].u || points[d].v == points[c].v) return;
    const double ax = (points[b].x - points[a].x) / ((points[b].u - points[a].u) * texture->width),
                 bx = points[a].x - ax * points[a].u * texture->width;
    const double ay = (points[d].y - points[c].y) / ((points[d].v - points[c].v) * texture->height),
                 by = points[c].y - ay * points[c].v * texture->height;
    // What the texture shows as it is drawn, and the target once it is drawn there.
    Area source;
    source.width = texture->width, source.height = texture->height;
    std::unique_ptr<uint8_t[]> pixels(GR_Texture_ReadPixels(texture, 0, 0, source.width, source.height));
    if (!pixels) return;
    source.rgba.assign(pixels.get(), pixels.get() + size_t(source.width) * size_t(source.height) * 4);
    const Area drawn = ReadTarget();
    for (Layer& l : g_watch.layers)
    {
        if (l.place.target != texture || l.Reached() || l.right <= l.left) continue;
        Place& p = l.place;
        const double tl = p.sx * l.left + p.ox, tr = p.sx * l.right + p.ox, tt = p.sy * l.top + p.oy,
                     tb = p.sy * l.bottom + p.oy;
        const bool outside = tr <= partL || tl >= partR || tb <= partT || tt >= partB;
        if (outside) continue; // this draw shows another part of the texture
        MarkCovered(l, source);
        l.cut = l.cut || tl < partL || tr > partR;
        l.cutEnd = l.cutEnd || tt < partT || tb > partB;
        p.target = target;
        p.sx *= ax, p.ox = ax * p.ox + bx;
        p.sy *= ay, p.oy = ay * p.oy + by;
        const int32_t nl = int32_t(std::floor(std::min(ax * tl + bx, ax * tr + bx))),
                      nr = int32_t(std::ceil(std::max(ax * tl + bx, ax * tr + bx))),
                      nt = int32_t(std::floor(std::min(ay * tt + by, ay * tb + by))),
                      nb = int32_t(std::ceil(std::max(ay * tt + by, ay * tb + by)));
        p.placed = Crop(drawn, nl - kMargin, nt - kMargin, nr + kMargin, nb + kMargin);
        // A surface's texts that run out at its top or foot are a list scrolled inside it; the surface that is the
        // window's picture has the window's edges.
        if (l.Reached())
            l.cut = l.cut || l.cutEnd || nl <= 0 || nt <= 0 || nr >= drawn.width || nb >= drawn.height;
        else
            l.cut = l.cut || nl <= 0 || nr >= drawn.width, l.cutEnd = nt <= 0 || nb >= drawn.height;
    }
}

// A shadow or an outline: the same text by the same drawer, drawn just before, at most three pixels off.
bool SameText(const Layer& a, const Layer& b)
{
    return a.text == b.text && a.object == b.object && a.drawnOn == b.drawnOn && std::abs(a.x - b.x) <= 3 &&
           std::abs(a.y - b.y) <= 3;
}

std::vector<std::string> Judge(const std::vector<Layer>& layers)
{
    std::vector<std::string> faults;
    for (size_t k = 0; k < layers.size(); ++k)
    {
        if (k + 1 < layers.size() && SameText(layers[k], layers[k + 1])) continue; // a shadow of the next
        size_t first = k;
        while (first > 0 && SameText(layers[first - 1], layers[k]))
            --first;
        const Layer& top = layers[k];
        // The same text drawn again where it already stands (the icons draw their whole family, each of them): the
        // first drawing is the one read.
        bool again = false;
        for (size_t j = 0; j < first && !again; ++j)
            again = layers[j].text == top.text && layers[j].x == top.x && layers[j].y == top.y &&
                    layers[j].drawnOn == top.drawnOn;
        if (again) continue;
        // What lay at a pixel before the text and its shadow: the first layer of the group read there (a layer that
        // read nothing near a pixel left it as it was).
        auto under = [&](int32_t x, int32_t y) -> const uint8_t*
        {
            for (size_t j = first; j <= k; ++j)
                if (layers[j].before.Has(x, y)) return layers[j].before.At(x, y);
            return nullptr;
        };
        auto strokeOf = [&](size_t j, int32_t x, int32_t y) -> int32_t
        {
            const Layer& l = layers[j];
            if (x < l.left || y < l.top || x >= l.right || y >= l.bottom) return 0;
            return l.stroke[size_t(y - l.top) * size_t(l.right - l.left) + size_t(x - l.left)];
        };
        // The text's strokes as drawn; what lay under them before the text and its shadow were drawn; the shadow or
        // outline it leaves showing around them.
        std::vector<double> text, beneath;
        int32_t core = 0, covered = 0;
        for (int32_t y = top.top; y < top.bottom; ++y)
            for (int32_t x = top.left; x < top.right; ++x)
            {
                if (strokeOf(k, x, y) != 2) continue;
                ++core;
                text.push_back(Luminance(top.after.At(x, y)));
                if (const uint8_t* p = under(x, y)) beneath.push_back(Luminance(p));
                covered += top.lost[size_t(y - top.top) * size_t(top.right - top.left) + size_t(x - top.left)];
            }
        char line[512];
        const std::string who = "\"" + top.text + "\" (" + top.object + ")";
        if (core == 0)
        {
            // Drawn where it could be seen, but in the very colour that lay under it.
            if (top.faded)
            {
                std::snprintf(line, sizeof line, "%s: contrast 1.00 to 1 with what lies under it (no pixel changes)",
                              who.c_str());
                faults.push_back(line);
            }
            continue;
        }
        const double lum = Median(text);
        std::vector<double> halo;
        for (int32_t y = top.top - 3; y < top.bottom + 3; ++y)
            for (int32_t x = top.left - 3; x < top.right + 3; ++x)
            {
                if (strokeOf(k, x, y) != 0 || !top.after.Has(x, y)) continue;
                bool shadow = false;
                for (size_t j = first; j < k && !shadow; ++j)
                    shadow = strokeOf(j, x, y) == 2;
                // An outline of the text's own shade only thickens it; a shadow or outline that stands apart backs it.
                const double l = Luminance(top.after.At(x, y));
                if (shadow && Contrast(l, lum) >= 1.5) halo.push_back(l);
            }
        const double withUnder = beneath.empty() ? 1.0 : Contrast(lum, Median(beneath));
        const double withHalo = halo.size() * 10 >= size_t(core) ? Contrast(lum, Median(halo)) : 1.0;
        const double contrast = withUnder >= kLeastContrast || withUnder < kLeastContrastOverAShadow
                                    ? withUnder
                                    : std::max(withUnder, withHalo);
        if (contrast < kLeastContrast)
        {
            std::snprintf(line, sizeof line, "%s: contrast %.2f to 1 with what lies under it", who.c_str(), contrast);
            faults.push_back(line);
        }
        if (!top.Reached()) continue; // never on the window: nothing of it is read
        if (covered * 10 > core)
        {
            std::snprintf(line, sizeof line, "%s: %d of its %d stroke pixels covered or dimmed after it is drawn",
                          who.c_str(), covered, core);
            faults.push_back(line);
        }
        // The backdrop it was put on (before its shadow): one plain surface under it and a pixel around.
        int32_t pairs = 0, edges = 0;
        for (int32_t y = top.top - 1; y < top.bottom + 1; ++y)
            for (int32_t x = top.left - 1; x < top.right + 1; ++x)
            {
                const uint8_t* p = under(x, y);
                if (!p) continue;
                for (const uint8_t* q : {under(x + 1, y), under(x, y + 1)})
                    if (q) ++pairs, edges += Change(p, q) > 40;
            }
        if (pairs > 0 && edges * 50 > pairs)
        {
            std::snprintf(line, sizeof line, "%s: not on a plain box (%d of %d neighbours under it differ)",
                          who.c_str(), edges, pairs);
            faults.push_back(line);
        }
        if (top.cut)
        {
            std::snprintf(line, sizeof line, "%s: cut at an edge of the surface or the window it is drawn on",
                          who.c_str());
            faults.push_back(line);
        }
        if (top.faint > 0)
        {
            std::snprintf(line, sizeof line, "%s: %d glyphs drawn at less than half its strength", who.c_str(),
                          top.faint);
            faults.push_back(line);
        }
        const int32_t plateCovered = int32_t(std::count(top.plate.begin(), top.plate.end(), uint8_t(1)));
        if (plateCovered > 4)
        {
            std::snprintf(line, sizeof line, "%s: a picture drawn over its label (%d pixels of the label covered)",
                          who.c_str(), plateCovered);
            faults.push_back(line);
        }
        if (top.panelAlpha < 0.95)
        {
            std::snprintf(line, sizeof line, "%s: on a translucent panel (alpha %.2f)", who.c_str(), top.panelAlpha);
            faults.push_back(line);
        }
    }
    return faults;
}

// View 0's port; the window shows it at this size.
constexpr int32_t kScreenW = 1280, kScreenH = 720;
// A point of the sea, away from the HUD.
constexpr int32_t kSeaX = 700, kSeaY = 560;

// A slot a player could have: level 20 with every shop open, $40,000, the Good Rod owned and equipped, the first
// hat worn.
const std::string kSlotMain =
    "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"20.000000\"\n"
    "dollars=\"40000.000000\"\ngear=\"0.000000\"\n"
    "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
    "icon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nicon_Tools=\"1.000000\"\n"
    "rod0=\"1.000000\"\nrod1=\"0.000000\"\nrod2=\"0.000000\"\nrod3=\"-1.000000\"\n"
    "rod4=\"-1.000000\"\nrod5=\"-1.000000\"\n"
    "lure0=\"1.000000\"\nlure1=\"1.000000\"\nlure2=\"0.000000\"\nlure3=\"-1.000000\"\n"
    "lure4=\"-1.000000\"\nlure5=\"-1.000000\"\n";

// A catalogue section: of every three species one caught (best lives 0 to 3 in turn), one seen, one listed but not yet
// met.
std::string CatalogueSection()
{
    std::string section = "[Catalog]\n";
    const int32_t entries[] = {63, 66, 58, 17};
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t p = 0; p < entries[c]; ++p)
        {
            const int32_t count = p % 3 == 0 ? 1 + p % 5 : p % 3 == 1 ? 0 : -2, life = count > 0 ? p % 4 : -1;
            const std::string at = std::to_string(c) + std::to_string(p);
            section += "f" + at + "=\"" + std::to_string(count) + ".000000\"\nli" + at + "=\"" + std::to_string(life) +
                       ".000000\"\npop" + at + "=\"1000.000000\"\n";
        }
    return section;
}

// That slot with its catalogue.
std::string Slot()
{
    return kSlotMain + "[Hatalog]\nhat0=\"1.000000\"\n" + CatalogueSection();
}

// Faults the check finds that are known, each one text (its words, the object that draws it and the kind of fault)
// with the reason it stands so: printed when seen, failing nothing. Every other fault fails, and so does a fault of
// another kind on the same text. Those whose reason is the layout work are the layout and art that are being mended;
// each leaves this list when its mend lands.
struct KnownFault
{
    const char* text;
    const char* object;
    const char* kind;
    const char* reason;
};
// The worn hat's row of the hat catalogue: its texts on the row's blue bar.
constexpr const char* kWornHatBar =
    "the layout work: the worn hat's row is drawn on its blue bar, on which the row's dark texts read at about 4 to 1";
const std::vector<KnownFault> kKnownFaults{
    {"Ballcap", "Hatalog", "contrast", kWornHatBar},
    {"[Common]", "Hatalog", "contrast", kWornHatBar},
    {"Sell for", "Hatalog", "contrast", kWornHatBar},
    {"$1,200", "Hatalog", "contrast", kWornHatBar},
};
const KnownFault* Known(const std::string& fault)
{
    for (const KnownFault& k : kKnownFaults)
    {
        const std::string who = ": \"" + std::string(k.text) + "\" (" + k.object + "): ";
        const size_t at = fault.find(who);
        if (at != std::string::npos && fault.find(k.kind, at + who.size()) != std::string::npos) return &k;
    }
    return nullptr;
}

// The pieces of the scene drawn into one another on purpose: the piece drawn in front and the piece behind it, with
// the reason. Every other meeting of two solid pieces fails.
struct DrawnTogether
{
    const char* front;
    const char* back;
    const char* reason;
};
const DrawnTogether kDrawnTogether[] = {
    {"Boat", "JettyFront",
     "a boat at its mooring lies alongside the jetty on its near side: its hull hides the deck, and the posts stand "
     "in the water behind it"},
    {"JettyFront", "Cliff", "the jetty's posts stand on the rock under the water"},
    {"Cliff", "JettyFront", "the bank's grass runs over the jetty's first planks"},
};
// Meetings of the scene's pieces that the game's rules place so: the piece, the kind of meeting, the other piece and
// the reason. Printed when seen, failing nothing.
struct KnownMeeting
{
    const char* front;
    const char* kind;
    const char* back;
    const char* reason;
};
const KnownMeeting kKnownMeetings[] = {
    {"Boat", "drawn into", "Buoy",
     "the buoy floats at the farthest x the boat may sail to, with its lamp 120 px up its pole, and the boat stops "
     "with "
     "its cat at that x: at the range's end the buoy stands behind the deck"},
    {"Stormy", "drawn on above the water line", "Boat",
     "the storm fish holds the water line and leaps out of it beside the boat, and a fish's depth (twice its size less "
     "18) puts every swimming fish in front of the boat's (-2.5)"},
    {"Gallina", "drawn on above the water line", "Boat",
     "a swarm fish is pushed down only once it is above its minimum depth, the calm water line (y 1294), and above y "
     "1204 skips its swarm step, so a member of the school by the jetty's end may break the surface as the boat "
     "passes, and a fish's depth (twice its size less 18) puts every swimming fish in front of the boat's (-2.5)"},
    {"Cuddlefish", "drawn on above the water line", "Boat",
     "a school fish of the jetty is pushed down only once its point is above the calm water line (y 1294), so one "
     "swimming just under it by the jetty's end shows its back above a wave's trough beside the moored boat, and a "
     "fish's depth (twice its size less 18) puts every swimming fish in front of the boat's (-2.5)"},
    {"Bleaper", "drawn on above the water line", "Boat",
     "the Bleaper hunts at the water line, keeping under the lure at the rod as the boat moves, and a fish's depth "
     "(twice its size less 18) puts every swimming fish in front of the boat's (-2.5)"},
};

// The meetings of the frame's pieces that are faults: a solid piece drawn into another's ink (more than a few pixels,
// as two outlines may touch), a landmark of the far horizon drawn below the water line, a fish drawn on the boat's
// hull above the water line.
std::vector<std::string> PiecesDrawnIntoOneAnother()
{
    std::vector<std::string> faults;
    for (const auto& [who, m] : g_ink.meetings)
    {
        const auto& [front, back, kind] = who;
        if (m.pixels <= 4) continue;
        bool together = false;
        for (const DrawnTogether& d : kDrawnTogether)
            together = together || (kind == "drawn into" && front == d.front && back == d.back);
        if (together) continue;
        char line[512];
        std::snprintf(line, sizeof line, "%s %s %s: %d pixels (%d,%d to %d,%d of view %d's surface)", front.c_str(),
                      kind.c_str(), back.c_str(), m.pixels, m.l, m.t, m.r + 1, m.b + 1, m.view);
        const KnownMeeting* known = nullptr;
        for (const KnownMeeting& k : kKnownMeetings)
            if (front == k.front && kind == k.kind && back == k.back) known = &k;
        if (known)
            std::printf("known (%s): %s\n", known->reason, line);
        else
            faults.push_back(line);
    }
    return faults;
}

class Legibility : public road_game::RealGame, public ::testing::WithParamInterface<const char*>
{
  protected:
    void SetUp() override
    {
        RealGame::SetUp();
        // A text is followed to the window through the draws of the targets it stands on: a picture copied whole
        // from a surface to the window (which leaves the pixels the draw of it leaves) is drawn instead.
        m_deviceCopies = false;
        Text_SetDrawWatcher(Watch);
        VertexBuilder_SetBatchWatcher(WatchBatch);
        VertexBuilder_SetReserveWatcher(WatchReserve);
    }
    void TearDown() override
    {
        Text_SetDrawWatcher(nullptr);
        VertexBuilder_SetBatchWatcher(nullptr);
        VertexBuilder_SetReserveWatcher(nullptr);
        g_watch = {};
        RealGame::TearDown();
    }
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }

    // Starts the game, loads `slot` into the slot played and waits for the world, then `settle` frames more.
    bool EnterTheWorld(const std::string& slot = Slot(), int32_t settle = 90)
    {
        if (!StartGame()) return false;
        road_game::SaveTheSlot(slot);
        const int32_t world = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
        PushPointer(kSeaX, kSeaY);
        Wait(settle);
        return Run_CurrentRoomIndex() == world;
    }

    // The window point over a room point of view 0 (the window may letterbox the view: the pointer's room position
    // is read back and the point corrected).
    bool PointAtRoom(const std::function<double()>& rx, const std::function<double()>& ry, int32_t& x, int32_t& y)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        const auto tx = [&] { return rx() - vx; };
        const auto ty = [&] { return ry() - vy; };
        int32_t ww = kScreenW, wh = kScreenH;
        if (SDL_Window* w = SDL_GetWindowFromID(Window_Get() ? Window_Get()->Id() : 0)) SDL_GetWindowSize(w, &ww, &wh);
        double sx = double(ww) / kScreenW, sy = double(wh) / kScreenH;
        x = int32_t(std::lround(tx() * sx)), y = int32_t(std::lround(ty() * sy));
        for (int32_t k = 0; k < 4; ++k)
        {
            PushPointer(x, y);
            Wait(1);
            const double mx = Builtin("device_mouse_x", nullptr, {0}).real() - vx;
            const double my = Builtin("device_mouse_y", nullptr, {0}).real() - vy;
            if (std::abs(mx - tx()) < 2 && std::abs(my - ty()) < 2) return true;
            if (mx > 1) sx = x / mx;
            if (my > 1) sy = y / my;
            x = int32_t(std::lround(tx() * sx)), y = int32_t(std::lround(ty() * sy));
        }
        return true;
    }
    // The window point over the middle of an instance's box.
    bool PointAt(CInstance* i, int32_t& x, int32_t& y)
    {
        if (!i) return false;
        return PointAtRoom([&] { return (Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2; },
                           [&] { return (Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2; }, x, y);
    }
    bool Click(CInstance* i, int32_t settle = 60)
    {
        int32_t x = 0, y = 0;
        if (!PointAt(i, x, y)) return false;
        PushButton(true, x, y);
        Wait(2);
        PushButton(false, x, y);
        Wait(settle);
        return true;
    }
    // The n-th instance of the object (or a descendant) whose named number is `value`.
    static CInstance* Where(const char* object, const char* name, double value)
    {
        const int32_t index = Object_Find(object);
        for (int32_t n = 0;; ++n)
        {
            CInstance* i = Instance_FindNth(nullptr, nullptr, index, n);
            if (!i) return nullptr;
            const pwl::Value v = Get(i, name);
            if (!v.undefined() && v.real() == value) return i;
        }
    }
    void Press(int32_t key)
    {
        PushKey(true, key);
        Wait(2);
        PushKey(false, key);
        Wait(40);
    }

    // The screens' verdict: every fault not on the known list fails the test, and every text drawn must have been
    // followed to the window.
    void ReportFaults()
    {
        std::printf("%d texts drawn, %d of them reached the window\n", m_texts, m_reached);
        EXPECT_GT(m_texts, 0) << "the screens drew their texts";
        for (const std::string& f : m_faults)
            if (const KnownFault* k = Known(f))
                std::printf("known (%s): %s\n", k->reason, f.c_str());
            else
                ADD_FAILURE() << f;
        EXPECT_EQ(m_reached, m_texts) << "every text drawn is followed to the window";
    }

    // The buttons of the screen (cards, icons, tabs, list rows, the slot cards' buttons), as they stand in view 0:
    // two whose boxes overlap without one holding the other are drawn one into the other (a card dealt over its
    // neighbour, an icon through a card). One that holds the other wholly is its plate (a button on its card).
    static std::vector<std::string> ButtonsInsideOthers(size_t& read)
    {
        struct Box
        {
            std::string name;
            double l, t, r, b;
        };
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real(),
                     vy = Builtin("camera_get_view_y", nullptr, {camera}).real(),
                     vw = Builtin("camera_get_view_width", nullptr, {camera}).real(),
                     vh = Builtin("camera_get_view_height", nullptr, {camera}).real();
        std::vector<Box> boxes;
        const int32_t buttons = Object_Find("Buttons");
        for (int32_t n = 0;; ++n)
        {
            CInstance* i = Instance_FindNth(nullptr, nullptr, buttons, n);
            if (!i) break;
            if (!Get(i, "visible").real() || Get(i, "sprite_index").real() < 0) continue;
            Box box{Object_GetName(Get(i, "object_index").int32()), Get(i, "bbox_left").real(),
                    Get(i, "bbox_top").real(), Get(i, "bbox_right").real(), Get(i, "bbox_bottom").real()};
            if (box.r <= vx || box.l >= vx + vw || box.b <= vy || box.t >= vy + vh) continue; // not on the screen
            boxes.push_back(box);
        }
        read = boxes.size();
        std::vector<std::string> faults;
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b)
            {
                const Box &p = boxes[a], &q = boxes[b];
                const double across = std::min(p.r, q.r) - std::max(p.l, q.l),
                             down = std::min(p.b, q.b) - std::max(p.t, q.t);
                if (across <= 1 || down <= 1) continue;
                const auto holds = [](const Box& o, const Box& i)
                { return o.l <= i.l && o.t <= i.t && o.r >= i.r && o.b >= i.b; };
                if (holds(p, q) || holds(q, p)) continue;
                char line[256];
                std::snprintf(line, sizeof line, "%s at %.0f,%.0f drawn into %s at %.0f,%.0f (%.0f by %.0f pixels)",
                              q.name.c_str(), q.l - vx, q.t - vy, p.name.c_str(), p.l - vx, p.t - vy, across, down);
                faults.push_back(line);
            }
        return faults;
    }

    // The pictures each button draws of its own (its quads, tied to it by the reservations its Draw event made), on
    // each target: the largest is its plate, and every other picture lies on it wholly or beside it; one that lies
    // across the plate's edge (an icon hanging over a row's border, a pictogram over a card's corner) is drawn partly
    // into it and partly out.
    static std::vector<std::string> PicturesOverTheirPlatesEdge()
    {
        std::vector<std::string> faults;
        std::vector<const Quad*> own;
        for (size_t n = 0; n < g_watch.quads.size(); ++n)
        {
            const auto ownPicture = [](const Quad& q)
            { return q.who && q.button && q.picture && !q.glyph && !q.blank; };
            const Quad& first = g_watch.quads[n];
            if (!ownPicture(first)) continue;
            bool seen = false;
            for (size_t m = 0; m < n && !seen; ++m)
                seen = g_watch.quads[m].who == first.who && g_watch.quads[m].target == first.target &&
                       ownPicture(g_watch.quads[m]);
            if (seen) continue;
            own.clear();
            for (size_t m = n; m < g_watch.quads.size(); ++m)
            {
                const Quad& q = g_watch.quads[m];
                if (q.who == first.who && q.target == first.target && ownPicture(q)) own.push_back(&q);
            }
            if (std::getenv("PW_LEGIBILITY_SHOTS"))
                for (const Quad* q : own)
                    std::printf("  picture of %s: %.0f %.0f %.0f %.0f\n", Object_GetName(first.object), q->left, q->top,
                                q->right, q->bottom);
            const Quad* plate = own.front();
            for (const Quad* q : own)
                if ((q->right - q->left) * (q->bottom - q->top) >
                    (plate->right - plate->left) * (plate->bottom - plate->top))
                    plate = q;
            for (const Quad* q : own)
            {
                if (q == plate) continue;
                const double across = std::min(q->right, plate->right) - std::max(q->left, plate->left),
                             down = std::min(q->bottom, plate->bottom) - std::max(q->top, plate->top);
                if (across <= 1 || down <= 1) continue; // beside it
                const double out = std::max(
                    {plate->left - q->left, q->right - plate->right, plate->top - q->top, q->bottom - plate->bottom});
                if (out <= 1) continue; // on it
                char line[256];
                std::snprintf(line, sizeof line,
                              "%s: a picture of its own (%.0f by %.0f at %.0f,%.0f) drawn over the edge of its plate "
                              "(%.0f by %.0f at %.0f,%.0f), %.0f pixels out",
                              Object_GetName(first.object), q->right - q->left, q->bottom - q->top, q->left, q->top,
                              plate->right - plate->left, plate->bottom - plate->top, plate->left, plate->top, out);
                faults.push_back(line);
            }
        }
        return faults;
    }

    // The screen's buttons (icons, cards, tabs, rows) over the next frames, the pointer kept where it is (away from
    // them): each holds the frame of its sprite it shows, so none blinks between its plate and another picture.
    void FramesHeld(const std::string& screen, int32_t frames = 90)
    {
        std::map<double, std::pair<std::string, double>> shown; // by instance id: its object and its frame
        const auto read = [&](bool first)
        {
            const int32_t buttons = Object_Find("Buttons");
            for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, buttons, n); ++n)
            {
                if (!Get(i, "visible").real() || Get(i, "sprite_index").real() < 0) continue;
                const double id = Get(i, "id").real(), frame = std::floor(Get(i, "image_index").real());
                const auto at = shown.find(id);
                if (first)
                    shown[id] = {Object_GetName(Get(i, "object_index").int32()), frame};
                else if (at != shown.end() && at->second.second != frame)
                {
                    m_faults.push_back(screen + ": " + at->second.first + " changes from frame " +
                                       std::to_string(int32_t(at->second.second)) + " to " +
                                       std::to_string(int32_t(frame)) + " with the pointer away from it");
                    shown.erase(at); // told once
                }
            }
        };
        read(true);
        EXPECT_FALSE(shown.empty()) << screen << ": buttons on the screen";
        for (int32_t k = 0; k < frames; ++k)
        {
            Wait(1);
            read(false);
        }
    }

    // One watched frame of the screen that shows now: its texts' faults, under the screen's name.
    void Look(const std::string& screen)
    {
        g_watch.layers.clear();
        g_watch.quads.clear();
        g_watch.pending.clear();
        g_ink = {};
        if (g_watch.buttonObjects.empty())
        {
            const int32_t buttons = Object_Find("Buttons");
            for (int32_t o = 0; o < 2000; ++o)
                if (o == buttons || Builtin("object_is_ancestor", nullptr, {double(o), double(buttons)}).real() > 0)
                    g_watch.buttonObjects.push_back(o);
        }
        g_watch.armed = true;
        Frame();
        g_watch.armed = false;
        size_t buttons = 0;
        for (const std::string& f : ButtonsInsideOthers(buttons))
            m_faults.push_back(screen + ": " + f);
        for (const std::string& f : PicturesOverTheirPlatesEdge())
            m_faults.push_back(screen + ": " + f);
        for (const std::string& f : PiecesDrawnIntoOneAnother())
            m_faults.push_back(screen + ": " + f);
        // The window as the frame left it: what was drawn over each text that reached it.
        Area finished;
        if (GRTexture* s = GR_ScreenTexture())
        {
            finished.width = s->width, finished.height = s->height;
            std::unique_ptr<uint8_t[]> pixels(GR_ReadScreenPixels(0, 0, s->width, s->height));
            if (pixels) finished.rgba.assign(pixels.get(), pixels.get() + size_t(s->width) * size_t(s->height) * 4);
        }
        // Texts with no glyph on their target (empty ones, or ones drawn wholly beside it) put nothing on a screen.
        int32_t unseen = 0, beside = 0;
        for (Layer& l : g_watch.layers)
            if (l.beside)
                ++beside;
            else if (l.Reached() && !finished.rgba.empty())
                MarkCovered(l, finished);
            else
                unseen += !l.Reached();
        const std::vector<std::string> faults = Judge(g_watch.layers);
        const int32_t drawn = int32_t(g_watch.layers.size()) - beside;
        std::printf("%s: %d texts drawn (%d more beside their targets), %d never reach the window, %zu faults; %zu "
                    "buttons on the screen\n",
                    screen.c_str(), drawn, beside, unseen, faults.size(), buttons);
        m_reached += drawn - unseen;
        if (std::getenv("PW_LEGIBILITY_SHOTS"))
            for (const Layer& l : g_watch.layers)
                std::printf("  %s %s at %g %g box %d %d %d %d on %dx%d, %s at %.3g x + %.4g, %.3g y + %.4g\n",
                            l.object.c_str(), l.text.c_str(), l.x, l.y, l.left, l.top, l.right, l.bottom,
                            l.drawnOn ? l.drawnOn->width : 0, l.drawnOn ? l.drawnOn->height : 0,
                            l.Reached() ? "on the window" : "not on the window", l.place.sx, l.place.ox, l.place.sy,
                            l.place.oy);
        m_texts += drawn;
        for (const std::string& f : faults)
            m_faults.push_back(screen + ": " + f);
        if (road_game::WritingGoldens() || std::getenv("PW_LEGIBILITY_SHOTS"))
        {
            const std::string name = "legibility-" + std::string(GetParam()) + "-" + screen + ".png";
            Builtin("screen_save", nullptr, {name.c_str()});
            if (const char* keep = std::getenv("PW_LEGIBILITY_SHOTS"))
                std::filesystem::copy_file(Run_GetSavePrePend() + name, std::string(keep) + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }

    int32_t m_texts = 0, m_reached = 0;
    std::vector<std::string> m_faults;
};

// Every screen a player reads, reached by clicks and keys, at noon and at night.
TEST_P(Legibility, EveryTextOfTheHudShopsMenusAndCataloguesReads)
{
    const bool night = std::string(GetParam()) == "night";
    // From level 16 the light follows the clock: minute 55 of an hour is night, minute 20 is day.
    SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
    ASSERT_TRUE(EnterTheWorld());
    EXPECT_EQ(Get(First("Keeper"), "night").real() > 0.5, night) << "the slot plays at the clock's hour";
    Look("hud");
    FramesHeld("hud");

    ASSERT_TRUE(Click(First("icon_Rods")));
    Look("rods");
    // The equipped rod's card leads to its upgrade slots; an empty slot to the upgrades on sale.
    ASSERT_TRUE(Click(Where("RodCard", "item_id", Get(First("Rod"), "rod_id").real())));
    Look("upgrade-slots");
    const double slot = Get(First("UpgradeSlot"), "slot_id").real();
    ASSERT_TRUE(Click(First("UpgradeSlot")));
    Look("upgrades");
    // An upgrade bought into that slot; a click on the filled slot asks whether to remove it.
    ASSERT_TRUE(Click(First("UpgradeCard")));
    ASSERT_TRUE(Click(Where("UpgradeSlot", "slot_id", slot)));
    ASSERT_TRUE(static_cast<bool>(Get(Where("UpgradeSlot", "slot_id", slot), "confirmDestroy")))
        << "the removal is asked";
    Look("slot-warning");
    Press(8);
    Wait(30);

    for (const char* shop : {"icon_Lures", "icon_Boats", "icon_Tools"})
    {
        ASSERT_TRUE(Click(First(shop)));
        Look(std::string(shop).substr(5));
        Press(8);
        Wait(30);
    }

    ASSERT_TRUE(Click(First("icon_Catalog")));
    for (const char* tab : {"Small", "Medium", "Large", "Huge"})
    {
        CInstance* it = nullptr;
        for (int32_t n = 0; (it = Instance_FindNth(nullptr, nullptr, Object_Find("CatalogTab"), n)); ++n)
            if (std::string(Get(it, "label").text()) == tab) break;
        ASSERT_TRUE(Click(it)) << tab;
        Look(std::string("catalogue-") + tab);
    }
    Press(8);
    Wait(30);

    // The worn hat's menu, from the hat icon.
    ASSERT_TRUE(Click(First("icon_Hats")));
    ASSERT_TRUE(First("GearCard")) << "the worn hat's card is dealt";
    Look("hat");
    {
        // The worn hat alone: its plate is the title's banner with the card's column under its left end, and no
        // empty plate lies beside the card (the plate's slate is 0x20, 0x34, 0x47).
        GRTexture* s = GR_ScreenTexture();
        ASSERT_NE(s, nullptr);
        std::unique_ptr<uint8_t[]> pixels(GR_ReadScreenPixels(0, 0, s->width, s->height));
        ASSERT_TRUE(pixels);
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        const double vw = Builtin("camera_get_view_width", nullptr, {camera}).real();
        const double vh = Builtin("camera_get_view_height", nullptr, {camera}).real();
        const auto plate = [&](double rx, double ry)
        {
            const int32_t x = int32_t((rx - vx) * s->width / vw), y = int32_t((ry - vy) * s->height / vh);
            if (x < 0 || y < 0 || x >= s->width || y >= s->height) return false;
            const uint8_t* p = &pixels[(size_t(y) * size_t(s->width) + size_t(x)) * 4];
            return std::abs(p[0] - 0x20) < 4 && std::abs(p[1] - 0x34) < 4 && std::abs(p[2] - 0x47) < 4;
        };
        CInstance* card = First("GearCard");
        const double left = Get(card, "x").real(), right = left + Get(card, "width").real();
        const double low = Get(card, "y").real() + 140;
        EXPECT_TRUE(plate(left - 8, low)) << "the worn hat's card stands on the plate";
        EXPECT_FALSE(plate(right + 60, low)) << "no empty plate beside the worn hat's card";
        // The title is centred on the menu's anchor; the banner under it reaches as far to either side of it (read
        // along a row between the title's note and the banner's foot).
        CInstance* menu = First("GearMenu");
        const double ax = Get(menu, "spawn_base_x").real(), row = Get(menu, "spawn_base_y").real() - 152;
        ASSERT_TRUE(plate(ax, row)) << "the banner lies under the title";
        double from = ax, to = ax;
        while (plate(from - 1, row))
            --from;
        while (plate(to + 1, row))
            ++to;
        EXPECT_NEAR((from + to) / 2, ax, 2)
            << "the banner (" << from - ax << " to " << to - ax << " from the title's centre) is centred on the title";
    }
    Press(8);
    Wait(30);

    Press(27);
    Look("save-menu");
    ASSERT_TRUE(Click(First("icon_Controls")));
    Look("controls");

    ReportFaults();
}

// The equipped rod's upgrade icons at the foot of the view: the pointer on an empty slot's icon shows the slot's text
// (legible; the screen's other texts are read by the test above), and a press there leaves the rod at rest; the same
// press over the sea swings the rod back.
TEST_P(Legibility, TheRodsUpgradeIconsTellTheirSlotAndAPressOnThemIsNoCast)
{
    SetCalendar(
        Run_ParseUtcInstant(std::string(GetParam()) == "night" ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z")
            .value_or(0));
    ASSERT_TRUE(EnterTheWorld());
    // The first slot's icon: 10 pixels in from the left of view 0, 35 up from its foot, 32 pixels square.
    const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
    const auto left = [&] { return Builtin("camera_get_view_x", nullptr, {camera}).real() + 10 + 16; };
    const auto top = [&]
    {
        return Builtin("camera_get_view_y", nullptr, {camera}).real() +
               Builtin("camera_get_view_height", nullptr, {camera}).real() - 35 + 16;
    };
    int32_t x = 0, y = 0;
    ASSERT_TRUE(PointAtRoom(left, top, x, y));
    Wait(2);
    Look("upgrade-icon");
    bool told = false;
    for (const Layer& l : g_watch.layers)
        told = told || l.text.find("[Empty Upgrade Slot]") != std::string::npos;
    EXPECT_TRUE(told) << "the pointer on an empty slot's icon shows the empty slot's text";
    for (const std::string& f : m_faults)
        if (f.find("[Empty Upgrade Slot]") != std::string::npos)
        {
            if (const KnownFault* k = Known(f))
                std::printf("known (%s): %s\n", k->reason, f.c_str());
            else
                ADD_FAILURE() << f;
        }

    PushButton(true, x, y);
    Wait(20);
    EXPECT_EQ(Get(First("Rod"), "state").real(), 0) << "a press on the upgrade icons is no cast";
    PushButton(false, x, y);
    Wait(20);
    EXPECT_EQ(Get(First("Rod"), "state").real(), 0);
    EXPECT_EQ(Get(First("Lure"), "state").real(), 0) << "the lure stays on the rod";

    PushPointer(kSeaX, kSeaY);
    Wait(2);
    PushButton(true, kSeaX, kSeaY);
    Wait(20);
    EXPECT_NE(Get(First("Rod"), "state").real(), 0) << "the same press over the sea swings the rod back";
    PushButton(false, kSeaX, kSeaY);
    Wait(5);
}

// The screens at sea, from a slot of level 40 saved out over a school with the sixth boat, the Master Rod with the
// Sinker and the sonar and minimap bought: the boat at rest, the sonar's panel while the lure sinks, the cat swimming
// (Q) at the surface and in the deep (the down arrow held).
TEST_P(Legibility, EveryTextAtSeaReadsOnTheBoatTheSonarAndSwimming)
{
    const bool night = std::string(GetParam()) == "night";
    SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
    ASSERT_TRUE(EnterTheWorld(
        "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"40.000000\"\nnightfall=\"1.000000\"\n"
        "dollars=\"40000.000000\"\nxPos=\"3380.000000\"\nboat=\"6.000000\"\nactiverod=\"5.000000\"\n"
        "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
        "icon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nicon_Tools=\"1.000000\"\nrod0=\"1.000000\"\n"
        "rod5=\"1.000000\"\nlure0=\"1.000000\"\nboat6=\"1.000000\"\ntool0=\"1.000000\"\ntool1=\"1.000000\"\n"
        "[Upgrades]\nupg50=16\n"))
        << "the game did not start in the world";
    ASSERT_EQ(Builtin("instance_number", nullptr, {Object_Find("Boat")}).real(), 1) << "the slot's boat";
    EXPECT_EQ(Get(First("Keeper"), "night").real() > 0.5, night) << "the slot plays at the clock's hour";
    Look("boat");

    // A cast: the sonar's panel shows the water about the sinking lure. A fish of the school that takes the bait on
    // the way down is reeled in, and the player casts again once its message has gone.
    const auto reelIn = [&]
    {
        PushButton(true, kSeaX, kSeaY);
        RunUntil([&] { return Get(First("Rod"), "state").real() == 0 && Get(First("Lure"), "state").real() == 0; },
                 1500);
        PushButton(false, kSeaX, kSeaY);
    };
    bool sonar = false;
    for (int32_t cast = 0; cast < 4 && !sonar; ++cast)
    {
        PushButton(true, kSeaX, kSeaY);
        RunUntil([&] { return Get(First("Rod"), "state").real() == 2 && Get(First("Lure"), "hspeed").real() > 1.5; },
                 200);
        PushButton(false, kSeaX, kSeaY);
        RunUntil([&] { return Get(First("Lure"), "y").real() > 1800; }, 600);
        sonar = Builtin("view_get_visible", nullptr, {3}).real() > 0.5;
        if (!sonar)
        {
            reelIn();
            Wait(240);
        }
    }
    ASSERT_TRUE(sonar) << "the sonar's view shows";
    Look("sonar");
    reelIn();
    Wait(30);

    // Swimming: Q from the boat; at the surface, then deep down.
    Press(SDLK_q);
    ASSERT_EQ(Builtin("instance_number", nullptr, {Object_Find("CatSwim")}).real(), 1) << "the cat swims";
    Wait(30);
    Look("swim");
    PushKey(true, SDLK_DOWN);
    RunUntil([&] { return Get(First("CatSwim"), "y").real() > 2600; }, 600);
    PushKey(false, SDLK_DOWN);
    Wait(10);
    Look("swim-deep");

    ReportFaults();
}

// A slot of level 50 with the fourth boat and the first four rods and lures, the sonar and the minimap; `at` is a
// line of its [Main] section (the boat's place at sea) or empty (at its mooring beside the jetty).
std::string SlotOfLevel50(const std::string& at)
{
    return "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"50.000000\"\nnightfall=\"1.000000\"\n"
           "dollars=\"40000.000000\"\nboat=\"4.000000\"\nactiverod=\"3.000000\"\ngear=\"0.000000\"\n" +
           at +
           "[Unlocks]\nicon_NewQuest=\"1.000000\"\nicon_Rods=\"1.000000\"\nicon_Catalog=\"1.000000\"\n"
           "icon_Lures=\"1.000000\"\nicon_Boats=\"1.000000\"\nicon_Tools=\"1.000000\"\nrod0=\"1.000000\"\n"
           "rod1=\"1.000000\"\nrod2=\"1.000000\"\nrod3=\"1.000000\"\nlure0=\"1.000000\"\nlure1=\"1.000000\"\n"
           "lure2=\"1.000000\"\nlure3=\"1.000000\"\nboat1=\"1.000000\"\nboat2=\"1.000000\"\nboat3=\"1.000000\"\n"
           "boat4=\"1.000000\"\ntool0=\"1.000000\"\ntool1=\"1.000000\"\n[Hatalog]\nhat0=\"1.000000\"\n";
}

// Along a boat's range, from a slot of level 50 with the fourth boat at home beside the jetty: the boat at its
// mooring, drawn in to the sell hut, stopped at the buoy at the range's end, and the cat swimming there under the
// far horizon's launch platform, at the surface and deep down (D held to sail, Q to swim, the down arrow to dive).
TEST_P(Legibility, EveryTextReadsAlongTheBoatsRangeFromItsMooringToTheBuoy)
{
    const bool night = std::string(GetParam()) == "night";
    SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
    ASSERT_TRUE(EnterTheWorld(SlotOfLevel50(""))) << "the game did not start in the world";
    ASSERT_EQ(Builtin("instance_number", nullptr, {Object_Find("Boat4")}).real(), 1) << "the slot's boat";
    EXPECT_EQ(Get(First("Keeper"), "night").real() > 0.5, night) << "the slot plays at the clock's hour";
    const auto keeperX = [] { return Get(First("Keeper"), "x").real(); };
    EXPECT_LE(keeperX(), Get(First("Keeper"), "ORIGIN_X").real() + 1) << "the boat is at its mooring";
    Look("mooring");
    FramesHeld("mooring");

    // Out to the sell hut: the boat, let go beside it, is drawn in until its cat sits at the hut.
    const double hut = Get(First("SellHut"), "x").real();
    PushKey(true, SDLK_d);
    RunUntil([&] { return keeperX() > hut - 60; }, 1200);
    PushKey(false, SDLK_d);
    RunUntil([&] { return std::abs(keeperX() - hut) < 1; }, 600);
    ASSERT_LT(std::abs(keeperX() - hut), 1) << "the boat is drawn in to the hut";
    Wait(30);
    Look("sell-hut");
    FramesHeld("sell-hut");

    // On to the range's end, where the buoy floats.
    const double end = Get(First("Boat"), "MAX_X").real();
    PushKey(true, SDLK_d);
    RunUntil([&] { return keeperX() >= end; }, 4000);
    PushKey(false, SDLK_d);
    ASSERT_GE(keeperX(), end) << "the boat reaches the end of its range";
    Wait(60);
    Look("buoy");

    // The cat swims there, at the surface and deep down.
    Press(SDLK_q);
    ASSERT_EQ(Builtin("instance_number", nullptr, {Object_Find("CatSwim")}).real(), 1) << "the cat swims";
    Wait(30);
    Look("swim-at-the-buoy");
    PushKey(true, SDLK_DOWN);
    RunUntil([&] { return Get(First("CatSwim"), "y").real() > 1900; }, 600);
    PushKey(false, SDLK_DOWN);
    Wait(10);
    Look("dive-at-the-buoy");

    ReportFaults();
}

// The texts over the open scenery, from the slot of level 50: the quests' list at its place over the horizon's haze
// once two quests are taken at the mooring and while the view follows a cast lure up into the sky, and the list while
// the boat sails out to the sell hut and there.
TEST_P(Legibility, EveryTextReadsOverTheSkyTheHazeAndTheSceneryAtTheShoreAndAtTheHut)
{
    const bool night = std::string(GetParam()) == "night";
    SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
    ASSERT_TRUE(EnterTheWorld(SlotOfLevel50(""))) << "the game did not start in the world";
    EXPECT_EQ(Get(First("Keeper"), "night").real() > 0.5, night) << "the slot plays at the clock's hour";
    // Two quests taken from the button, one after the other.
    for (int32_t quest = 0; quest < 2; ++quest)
        ASSERT_TRUE(Click(First("icon_NewQuest"))) << "quest " << quest;
    ASSERT_GE(Builtin("instance_number", nullptr, {Object_Find("Quest")}).real(), 1) << "a quest is taken";
    PushPointer(kSeaX, kSeaY);
    Wait(2);
    Look("quests");

    // A cast: the view follows the lure up; read as it stands highest.
    const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
    const auto viewY = [&] { return Builtin("camera_get_view_y", nullptr, {camera}).real(); };
    const double resting = viewY();
    PushButton(true, kSeaX, kSeaY);
    RunUntil([&] { return Get(First("Rod"), "state").real() == 2 && Get(First("Lure"), "hspeed").real() > 1.5; }, 200);
    PushButton(false, kSeaX, kSeaY);
    double highest = resting;
    RunUntil(
        [&]
        {
            const double y = viewY();
            if (y > highest + 4) return true; // on its way down again
            highest = std::min(highest, y);
            return false;
        },
        600);
    ASSERT_LT(highest, resting - 100) << "the view follows the lure up";
    // Once more, to the frame where the view stands highest.
    PushButton(true, kSeaX, kSeaY);
    RunUntil([&] { return Get(First("Rod"), "state").real() == 0 && Get(First("Lure"), "state").real() == 0; }, 1500);
    PushButton(false, kSeaX, kSeaY);
    Wait(60);
    PushButton(true, kSeaX, kSeaY);
    RunUntil([&] { return Get(First("Rod"), "state").real() == 2 && Get(First("Lure"), "hspeed").real() > 1.5; }, 200);
    PushButton(false, kSeaX, kSeaY);
    RunUntil([&] { return viewY() <= highest + 2; }, 600);
    Look("lure-up");
    PushButton(true, kSeaX, kSeaY);
    RunUntil([&] { return Get(First("Rod"), "state").real() == 0 && Get(First("Lure"), "state").real() == 0; }, 1500);
    PushButton(false, kSeaX, kSeaY);

    // Out to the sell hut (once the start's messages have gone), read every half second on the way until the bow
    // reaches the hut, while the hut passes under the list; let go there, the boat glides on past the hut and is drawn
    // in to it.
    RunUntil([] { return Builtin("instance_number", nullptr, {Object_Find("Message")}).real() == 0; }, 1800);
    const double hut = Get(First("SellHut"), "x").real();
    const auto keeperX = [] { return Get(First("Keeper"), "x").real(); };
    const auto clear = []
    { return Get(First("Boat"), "bbox_right").real() < Get(First("SellHut"), "bbox_left").real(); };
    PushKey(true, SDLK_d);
    for (int32_t k = 0; k < 40 && clear(); ++k)
    {
        Wait(30);
        if (clear()) Look("sailing-" + std::to_string(k));
    }
    RunUntil([&] { return keeperX() > hut - 60; }, 600);
    PushKey(false, SDLK_d);
    RunUntil([&] { return std::abs(keeperX() - hut) < 1; }, 600);
    Wait(30);
    Look("quests-at-the-hut");

    ReportFaults();
}

// The same slot saved out at the sell hut: each of the start's messages as it comes to rest there, over the hut, and
// a fish's label (its name and worth) once one is reeled in there.
TEST_P(Legibility, EveryTextReadsOverTheSellHut)
{
    const bool night = std::string(GetParam()) == "night";
    SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
    double hut = 0, unused = 0;
    ASSERT_TRUE(road_game::WorldPlacement("SellHut", hut, unused));
    ASSERT_TRUE(EnterTheWorld(SlotOfLevel50("xPos=\"" + std::to_string(hut) + "\"\n"), 0))
        << "the game did not start in the world";
    RunUntil([&] { return std::abs(Get(First("Keeper"), "x").real() - hut) < 1; }, 120);
    ASSERT_LT(std::abs(Get(First("Keeper"), "x").real() - hut), 1) << "the boat starts at the hut";
    // Each message of the start as it rests at the middle of the view.
    std::vector<double> seen;
    for (int32_t k = 0; k < 600 && seen.size() < 3; ++k)
    {
        Wait(1);
        const int32_t messages = Object_Find("Message");
        for (int32_t n = 0; CInstance* m = Instance_FindNth(nullptr, nullptr, messages, n); ++n)
            if (Get(m, "visible").real() > 0.5 && !Get(m, "headingIn").real() && !Get(m, "headingOut").real() &&
                std::find(seen.begin(), seen.end(), Get(m, "id").real()) == seen.end())
            {
                seen.push_back(Get(m, "id").real());
                Look("message-" + std::to_string(seen.size()) + "-at-the-hut");
                break;
            }
    }
    EXPECT_GE(seen.size(), 2u) << "the start's messages come to rest at the hut";
    RunUntil([] { return Builtin("instance_number", nullptr, {Object_Find("Message")}).real() == 0; }, 1800);

    // Casts until a fish is hooked; it is reeled in to the rod, where its label shows.
    bool landed = false;
    for (int32_t cast = 0; cast < 8 && !landed; ++cast)
    {
        PushButton(true, kSeaX, kSeaY);
        RunUntil([&] { return Get(First("Rod"), "state").real() == 2 && Get(First("Lure"), "hspeed").real() > 1.5; },
                 200);
        PushButton(false, kSeaX, kSeaY);
        RunUntil([&] { return Get(First("Lure"), "fish").real() > 0; }, 900);
        PushButton(true, kSeaX, kSeaY);
        RunUntil([&] { return Get(First("Rod"), "state").real() == 0 && Get(First("Lure"), "state").real() == 0; },
                 1500);
        PushButton(false, kSeaX, kSeaY);
        RunUntil([] { return Builtin("instance_number", nullptr, {Object_Find("Message")}).real() == 0; }, 600);
        Wait(2);
        landed = Get(First("Lure"), "fish").real() > 0;
    }
    // By night most fish keep to the deep chasm.
    EXPECT_TRUE(landed || night) << "a fish is reeled in at the hut";
    if (landed) Look("catch-at-the-hut");
    ReportFaults();
}

// Each menu a player opens from the HUD at the start of a game from the slot of level 50 with a catalogue, while the
// messages of the start come one after another: each message rests in front of the menu as of everything, drawn clear
// of the menu's text (a card's picture, name, description and value; the catalogue's tabs, entries and scroll bar) and
// reading on its tag, with every text of the menu around it.
TEST_P(Legibility, EveryMenuReadsUnderTheMessagesOfTheStart)
{
    const bool night = std::string(GetParam()) == "night";
    struct Menu
    {
        const char* name;
        std::vector<const char*> path; // the icons clicked in turn ("rod": the equipped rod's card) or Escape pressed
        const char* shown;             // a piece of the open menu
        bool dealt;                    // its cards slide in to their places first
    };
    const std::vector<Menu> menus{
        {"hats", {"icon_Hats"}, "GearCard", true},
        {"rods", {"icon_Rods"}, "RodCard", true},
        {"upgrades", {"icon_Rods", "rod", "UpgradeSlot"}, "UpgradeCard", true},
        {"lures", {"icon_Lures"}, "LureCard", true},
        {"boats", {"icon_Boats"}, "BoatCard", true},
        {"tools", {"icon_Tools"}, "ToolCard", true},
        {"catalogue", {"icon_Catalog", "CatalogDown"}, "Fishalog", false},
        {"hat-catalogue", {"icon_HatsNew"}, "Hatalog", false},
        {"save", {"Escape"}, "SaveCard", true},
        {"controls", {"Escape", "icon_Controls"}, "Controls", false},
    };
    for (const Menu& menu : menus)
    {
        SCOPED_TRACE(menu.name);
        if (Driver().Running()) Driver().Finish();
        SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
        ASSERT_TRUE(EnterTheWorld(SlotOfLevel50("") + CatalogueSection(), 0)) << "the game did not start in the world";
        // The HUD's icons shown: the first one clicked, or the rods' for the save menu.
        const char* icon = std::string(menu.path[0]) == "Escape" ? "icon_Rods" : menu.path[0];
        RunUntil([&] { return First(icon) && Get(First(icon), "visible").real() > 0.5; }, 300);
        for (const std::string step : menu.path)
            if (step == "Escape")
                Press(27);
            else
                ASSERT_TRUE(Click(step == "rod" ? Where("RodCard", "item_id", Get(First("Rod"), "rod_id").real())
                                                : First(step.c_str()),
                                  20));
        ASSERT_TRUE(First(menu.shown)) << "the menu opens";
        PushPointer(kSeaX, kSeaY);
        std::vector<double> seen;
        for (int32_t k = 0; k < 900 && seen.size() < 2; ++k)
        {
            Wait(1);
            CInstance* piece = First(menu.shown);
            ASSERT_TRUE(piece) << "the menu stays open";
            if (menu.dealt && Get(piece, "x").real() != Get(piece, "target_x").real()) continue;
            const int32_t messages = Object_Find("Message");
            for (int32_t n = 0; CInstance* m = Instance_FindNth(nullptr, nullptr, messages, n); ++n)
                if (Get(m, "visible").real() > 0.5 && !Get(m, "headingIn").real() && !Get(m, "headingOut").real() &&
                    std::find(seen.begin(), seen.end(), Get(m, "id").real()) == seen.end())
                {
                    seen.push_back(Get(m, "id").real());
                    Look(std::string(menu.name) + "-under-message-" + std::to_string(seen.size()));
                    break;
                }
        }
        EXPECT_EQ(seen.size(), 2u) << "messages of the start come to rest over the open menu";
    }
    ReportFaults();
}

// A game saved with a fish hanging at the resting rod, from the slot of level 50: its label (name and worth) over the
// view, then each shop opened over it (the rods' cards with their hint, the equipped rod's upgrade slots and the
// upgrades on sale, the lures, the boats, the tools): no menu is drawn over the label, nor the label over a menu.
TEST_P(Legibility, TheLabelOfAFishAtTheRodLeavesTheShopsClear)
{
    const bool night = std::string(GetParam()) == "night";
    SetCalendar(Run_ParseUtcInstant(night ? "2026-03-10T22:55:00Z" : "2026-03-10T12:20:00Z").value_or(0));
    ASSERT_TRUE(EnterTheWorld(SlotOfLevel50("") + "[LF]\nf=\"-1.000000\"\nf0_spec=\"Swooper\"\nf0_tsx=\"-1.000000\"\n"
                                                  "f0_tsy=\"-1.000000\"\nfl=\"3.000000\"\n"))
        << "the game did not start in the world";
    RunUntil([] { return Builtin("instance_number", nullptr, {Object_Find("Message")}).real() == 0; }, 1800);
    Wait(2);
    ASSERT_GT(Get(First("Lure"), "fish").real(), 0) << "the saved fish hangs at the rod";
    const auto labelled = [&]
    {
        for (const Layer& l : g_watch.layers)
            if (l.object == "CatalogData" && l.text.rfind("Worth ", 0) == 0) return true;
        return false;
    };
    Look("catch-at-the-rod");
    EXPECT_TRUE(labelled()) << "the fish's label shows while no menu is open";

    ASSERT_TRUE(Click(First("icon_Rods")));
    Look("rods-over-the-catch");
    ASSERT_TRUE(Click(Where("RodCard", "item_id", Get(First("Rod"), "rod_id").real())));
    ASSERT_TRUE(Click(First("UpgradeSlot")));
    ASSERT_TRUE(First("UpgradeCard")) << "the upgrades on sale are dealt";
    // The pointer off the list, where no upgrade's tip opens over its neighbours.
    PushPointer(kSeaX, kSeaY);
    Wait(2);
    Look("upgrades-over-the-catch");
    Press(8);
    Wait(30);
    for (const char* shop : {"icon_Lures", "icon_Boats", "icon_Tools"})
    {
        ASSERT_TRUE(Click(First(shop)));
        Look(std::string(shop).substr(5) + "-over-the-catch");
        Press(8);
        Wait(30);
    }
    Look("catch-after-the-shops");
    EXPECT_TRUE(labelled()) << "the label is back once the menus are closed";
    ReportFaults();
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, Legibility, ::testing::Values("day", "night"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace legibility
