// The texture and texture-group members of the "Resource.." family, answered by the texture table and its loader.
#include "Function/Function_Resource.h"
#include "Function/Function_ResourceArgs.h"

#include "Drawing/Draw_Overlay.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Graphics/GRTexture.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <vector>

namespace
{

using namespace resource_args;

// The kind is read only after n < argc holds, so a missing argument counts as not text. The
// functions that accept an id or a name then take their numeric branch, while load, unload and
// status stop with -1.
bool IsText(RValue* args, int argc, int n)
{
    const RValue* v = Builtin_ArgArray(args, argc, n) + n;
    return n < argc && ValueKind(v->kind) == ValueKind::String;
}

// The group a string argument names, or -1 with "<builtin>(): Texture group <name> not found" on the debug console.
int32_t GroupNamed(const char* builtin, RValue* args, int argc)
{
    // Argument 0 is read as text without a check here, so each caller tests IsText first. Some
    // callers pass the -1 straight to TextureGroup_Get and stop on the null group that comes back.
    const char* name = Text(args, argc, 0);
    int32_t index = -1;
    if (!TextureGroup_Find(name, &index))
    {
        g_DebugConsole->Output("%s(): Texture group %s not found\n", builtin, name);
        return -1;
    }
    return index;
}

// A texture with its device texture made, not lent from elsewhere.
bool IsReady(int32_t id)
{
    TextureSlot* s = Texture_Find(id);
    // The tests run left to right, so an absent slot or texture ends the chain before flags is
    // read.
    return s && !s->borrowed && s->texture && (s->texture->flags & GRTEX_HAS_DEVICE);
}

void PrefetchRecord(int32_t id)
{
    TextureSlot* s = Texture_Get(id, true, true, false, false);
    // Borrowed slots are passed over here and in FlushRecord, while IsReady counts them as not
    // ready. A group holding one gets its other textures prefetched, yet texture_is_ready still
    // answers 0 for that group.
    if (s && !s->borrowed && s->texture) GR_Texture_Prefetch(s->texture);
}

void FlushRecord(int32_t id)
{
    TextureSlot* s = Texture_Find(id);
    if (s && s->texture && !s->borrowed) GR_Texture_Flush(s->texture);
}

// One of a group's lists as an array (empty for a name that names no group).
void ListOf(const char* builtin, RValue& result, RValue* args, int argc, int which)
{
    result.SetReal(-1);
    if (argc != 1)
    {
        Error_Report("%s() - needs the name of the texture group", builtin);
        return;
    }
    int32_t index = -1;
    const TextureGroup* g = TextureGroup_Find(Text(args, argc, 0), &index);
    std::vector<int32_t> values;
    if (g)
    {
        // The row order must match the numbers the four texturegroup_get_ functions pass: 0
        // textures, 1 sprites, 2 fonts, 3 tilesets. Row 0 is null because textureIds is indexed
        // directly, while the others go through TextureGroup_ListItem. With which = 2 and
        // fontCount = 3, items 0, 1 and 2 of g->fonts are collected.
        const uint8_t* lists[4] = {nullptr, g->sprites, g->fonts, g->tilesets};
        const int32_t counts[4] = {g->textureCount, g->spriteCount, g->fontCount, g->tilesetCount};
        for (int32_t i = 0; i < counts[which]; ++i)
            values.push_back(which == 0 ? g->textureIds[i] : TextureGroup_ListItem(lists[which], i));
    }
    SetNumberArray(result, values.data(), int32_t(values.size()));
}

} // namespace

void F_TextureIsReady(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(0);
    if (!IsText(args, argc, 0))
    {
        result.SetReal(IsReady(Int(args, argc, 0)) ? 1 : 0);
        return;
    }
    const TextureGroup* g = TextureGroup_Get(GroupNamed("texture_is_ready", args, argc));
    if (!g) return;
    // A group with no textures counts as ready, because the loop never clears the flag. After the
    // first texture that is not ready, && skips the remaining IsReady calls.
    bool ready = true;
    for (int32_t i = 0; i < g->textureCount; ++i)
        ready = ready && IsReady(g->textureIds[i]);
    result.SetReal(ready ? 1 : 0);
}

void F_TexturePrefetch(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    if (!IsText(args, argc, 0))
    {
        int32_t id = Int(args, argc, 0);
        PrefetchRecord(id);
        // The lookup is repeated after the prefetch, so an id without a slot never reaches the
        // status update. This call takes a texture id; the group branch below updates by group
        // index, once, after its whole loop.
        if (Texture_Find(id)) Texture_UpdateGroupStatus(id);
        return;
    }
    int32_t index = GroupNamed("texture_prefetch", args, argc);
    const TextureGroup* g = TextureGroup_Get(index);
    if (!g) return;
    for (int32_t i = 0; i < g->textureCount; ++i)
        PrefetchRecord(g->textureIds[i]);
    TextureGroup_UpdateStatus(index);
}

void F_TextureFlush(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    // Runs ahead of both branches, so batched vertices leave the builder before a texture they may
    // use is flushed.
    VertexBuilder_Flush();
    if (!IsText(args, argc, 0))
    {
        int32_t id = Int(args, argc, 0);
        // A request still pending for this texture is cancelled before the flush. Without a
        // manager only the flush takes place.
        if (g_TextureLoadManager) g_TextureLoadManager->CancelTexture(id, false);
        FlushRecord(id);
        return;
    }
    int32_t index = GroupNamed("texture_flush", args, argc);
    const TextureGroup* g = TextureGroup_Get(index);
    if (!g) return;
    // An unknown name has already returned on the null group, so the manager is never given index
    // -1.
    if (g_TextureLoadManager) g_TextureLoadManager->CancelGroup(index, true);
    for (int32_t i = 0; i < g->textureCount; ++i)
        FlushRecord(g->textureIds[i]);
}

void F_TexturegroupGetTextures(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    ListOf("texturegroup_get_textures", result, args, argc, 0);
}

void F_TexturegroupGetSprites(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    ListOf("texturegroup_get_sprites", result, args, argc, 1);
}

void F_TexturegroupGetFonts(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    ListOf("texturegroup_get_fonts", result, args, argc, 2);
}

void F_TexturegroupGetTilesets(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    ListOf("texturegroup_get_tilesets", result, args, argc, 3);
}

void F_TexturegroupLoad(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    TextureLoadManager* m = g_TextureLoadManager;
    if (!m || !IsText(args, argc, 0)) return;
    int32_t group = GroupNamed("texturegroup_load", args, argc);
    if (group < 0) return;
    // Leaving out the second argument means prefetch.
    bool prefetch = argc < 2 || Bool(args, argc, 1);
    // Queued: loaded now (a synchronous manager) or a request left pending.
    bool queued = m->LoadGroup(group, prefetch, m->asynchronous) || m->FindGroupRequest(group, prefetch) >= 0;
    // The request search runs only when LoadGroup returned false, and has to follow it to see a
    // request that call left. So 0 covers both loaded and pending, and -1 means neither.
    result.SetReal(queued ? 0 : -1);
}

void F_TexturegroupUnload(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    if (!g_TextureLoadManager || !IsText(args, argc, 0)) return;
    int32_t group = GroupNamed("texturegroup_unload", args, argc);
    if (group >= 0 && g_TextureLoadManager->UnloadGroup(group)) result.SetReal(0);
}

void F_TexturegroupGetStatus(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    if (!IsText(args, argc, 0)) return;
    int32_t group = GroupNamed("texturegroup_get_status", args, argc);
    if (group < 0) return;
    int32_t status = TextureGroup_GetStatus(group);
    // A script sees -1 for a non-text argument, an unknown group and an undetermined status alike.
    // The last two also print a message that tells them apart.
    if (status < 0)
    {
        g_DebugConsole->Output("texturegroup_get_status(): status of texture group %s cannot be determined\n",
                               Text(args, argc, 0));
        return;
    }
    result.SetReal(status);
}

void F_TexturegroupSetMode(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    TextureLoadManager* m = g_TextureLoadManager;
    if (!m) return;
    // The sense is inverted: passing true turns implicit loading off. Each setting changes only
    // when its argument is present, so a call with one argument keeps the debug switch and the
    // fallback sprite.
    if (argc > 0) m->implicitLoading = !Bool(args, argc, 0);
    if (argc > 1)
    {
        m->debugMessages = Bool(args, argc, 1);
        // The texture-group panel of the debug overlay follows the switch; the other panels stay as they were.
        if (m->debugMessages)
            g_DebugOverlay.flags |= OVERLAY_TEXTURE_GROUPS;
        else
            g_DebugOverlay.flags &= ~OVERLAY_TEXTURE_GROUPS;
    }
    if (argc > 2)
    {
        int32_t sprite = Int(args, argc, 2);
        if (!Sprite_Exists(sprite))
        {
            g_DebugConsole->Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                                   sprite);
            sprite = -1;
        }
        m->fallbackSprite = sprite;
    }
}

void F_TextureDebugMessages(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(-1);
    Texture_SetDebugMessages(Int(args, argc, 0));
}
