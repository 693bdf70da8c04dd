// The sprite scaffold's defaults.
#include "Scaffold/Scaffold_Sprites.h"

#include "Instance/Instance.h"
#include "Scaffold/Scaffold.h"
#include "Sprite/Sprite_Record.h"
#include "Sprite/Sprite_Table.h"

// Sprite drawing passes through replaceable hooks whose defaults look the sprite up with
// Sprite_Get and forward to its own draw members. The nine-slice built-ins share a single hook
// that reports them as not available. SpritesScaffold_Install restores cleared hooks from a
// default-constructed table.
SpritesScaffold g_SpritesScaffold;

namespace
{
constexpr const char* kSprites = "Sprites";
}

void SpritesScaffold_NotAvailable(const char* name, PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args, (void)result;
    Scaffold_NotAvailable(kSprites, name);
}

void SpritesScaffold_DrawInstance(CInstance* instance, bool untransformed)
{
    // A null instance and an unknown sprite index both end as a null sprite, so the one test below
    // covers them.
    CSprite* sprite = instance ? Sprite_Get(instance->m_spriteIndex) : nullptr;
    if (!sprite) return;
    if (untransformed)
        sprite->DrawInstanceUntransformed(instance);
    else
        sprite->DrawInstance(instance);
}

void SpritesScaffold_Draw(int32_t sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha)
{
    // The cast only changes the type the draw member expects; a 0xBBGGRR colour fits in 24 bits
    // and keeps its value.
    if (CSprite* s = Sprite_Get(sprite)) s->Draw(frame, x, y, xscale, yscale, angle, int32_t(colour), alpha);
}

void SpritesScaffold_DrawPart(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x,
                              float y, float xscale, float yscale, uint32_t colour, float alpha)
{
    if (CSprite* s = Sprite_Get(sprite))
        s->DrawPart(frame, left, top, width, height, x, y, xscale, yscale, int32_t(colour), alpha);
}

void SpritesScaffold_DrawTiled(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, bool htiled,
                               bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                               uint32_t colour, float alpha)
{
    CSprite* s = Sprite_Get(sprite);
    if (!s) return;
    // A background tiles from the layer's corner: the sprite's origin does not apply.
    const int32_t ox = s->m_xOrigin, oy = s->m_yOrigin;
    // The origin is changed in the shared sprite record, not in a copy, so nothing else may use
    // this sprite until the draw is done.
    s->m_xOrigin = s->m_yOrigin = 0;
    s->DrawTiled(frame, x, y, xscale, yscale, htiled, vtiled, viewLeft, viewTop, viewWidth, viewHeight, int32_t(colour),
                 alpha);
    // Without this, later draws of the sprite would keep the zero origin: one of (16, 8) is held
    // in ox and oy, is (0, 0) during the tiling and becomes (16, 8) again here.
    s->m_xOrigin = ox;
    s->m_yOrigin = oy;
}

void SpritesScaffold_Install()
{
    // The member initialisers supply the defaults, so this function does not name them a second
    // time.
    SpritesScaffold d;
    if (!g_SpritesScaffold.builtin) g_SpritesScaffold.builtin = d.builtin;
    if (!g_SpritesScaffold.drawInstance) g_SpritesScaffold.drawInstance = d.drawInstance;
    if (!g_SpritesScaffold.draw) g_SpritesScaffold.draw = d.draw;
    if (!g_SpritesScaffold.drawPart) g_SpritesScaffold.drawPart = d.drawPart;
    if (!g_SpritesScaffold.drawTiled) g_SpritesScaffold.drawTiled = d.drawTiled;
}
