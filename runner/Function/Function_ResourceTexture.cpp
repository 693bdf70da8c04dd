// The texture and texture-group members of the "Resource.." family, answered by the texture table and its loader.
#include "Function/Function_Resource.h"
#include "Function/Function_ResourceArgs.h"

#include "Drawing/Draw_Overlay.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Table.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Value/RValue.h"

#include <vector>

namespace
{

using namespace resource_args;

bool IsText(RValue* args, int argc, int n)
{
    const RValue* v = Builtin_ArgArray(args, argc, n) + n;
    return n < argc && ValueKind(v->kind) == ValueKind::String;
}

// The group an argument names by its name; -1 (with nothing found) otherwise.
int32_t GroupOf(RValue* args, int argc, int n)
{
    int32_t index = -1;
    if (!IsText(args, argc, n) || !TextureGroup_Find(Text(args, argc, n), &index)) return -1;
    return index;
}

void FlushRecord(int32_t id)
{
    TextureSlot* s = Texture_Find(id);
    if (s && s->texture && !s->borrowed) GR_Texture_Flush(s->texture);
}

void ListOf(RValue& result, const TextureGroup* g, int which)
{
    std::vector<int32_t> values;
    if (g)
    {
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
    result.SetReal(0);
    if (IsText(args, argc, 0))
    {
        result.SetReal(TextureGroup_GetStatus(GroupOf(args, argc, 0)) >= 2 ? 1 : 0);
        return;
    }
    TextureSlot* s = Texture_Find(Int(args, argc, 0));
    result.SetReal(s && s->Resident() ? 1 : 0);
}

void F_TexturePrefetch(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    if (IsText(args, argc, 0))
    {
        int32_t g = GroupOf(args, argc, 0);
        if (g >= 0 && g_TextureLoadManager)
            g_TextureLoadManager->LoadGroup(g, true, g_TextureLoadManager->asynchronous);
        return;
    }
    int32_t id = Int(args, argc, 0);
    if (!Texture_Prepare(id, false, true, false, true)) return;
    TextureSlot* s = Texture_Find(id);
    if (s && s->Resident()) GR_Texture_Prefetch(s->texture);
    Texture_UpdateGroupStatus(id);
}

void F_TextureFlush(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    VertexBuilder_Flush();
    if (IsText(args, argc, 0))
    {
        int32_t g = GroupOf(args, argc, 0);
        const TextureGroup* group = TextureGroup_Get(g);
        if (!group) return;
        if (g_TextureLoadManager) g_TextureLoadManager->CancelGroup(g, true);
        for (int32_t i = 0; i < group->textureCount; ++i)
            FlushRecord(group->textureIds[i]);
        return;
    }
    int32_t id = Int(args, argc, 0);
    if (g_TextureLoadManager) g_TextureLoadManager->CancelTexture(id, false);
    FlushRecord(id);
}

void F_TexturegroupGetTextures(PW_BUILTIN_ARGS)
{
    ListOf(result, TextureGroup_Get(GroupOf(args, argc, 0)), 0);
}

void F_TexturegroupGetSprites(PW_BUILTIN_ARGS)
{
    ListOf(result, TextureGroup_Get(GroupOf(args, argc, 0)), 1);
}

void F_TexturegroupGetFonts(PW_BUILTIN_ARGS)
{
    ListOf(result, TextureGroup_Get(GroupOf(args, argc, 0)), 2);
}

void F_TexturegroupGetTilesets(PW_BUILTIN_ARGS)
{
    ListOf(result, TextureGroup_Get(GroupOf(args, argc, 0)), 3);
}

void F_TexturegroupLoad(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    TextureLoadManager* m = g_TextureLoadManager;
    if (!m) return;
    bool prefetch = argc < 2 || Bool(args, argc, 1);
    result.SetReal(m->LoadGroup(GroupOf(args, argc, 0), prefetch, m->asynchronous) ? 0 : -1);
}

void F_TexturegroupUnload(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    int32_t g = GroupOf(args, argc, 0);
    if (g_TextureLoadManager) result.SetReal(g_TextureLoadManager->UnloadGroup(g) ? 1 : 0);
}

void F_TexturegroupGetStatus(PW_BUILTIN_ARGS)
{
    result.SetReal(TextureGroup_GetStatus(GroupOf(args, argc, 0)));
}

void F_TexturegroupSetMode(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    TextureLoadManager* m = g_TextureLoadManager;
    if (!m) return;
    m->implicitLoading = !Bool(args, argc, 0);
    if (argc > 1)
    {
        m->debugMessages = Bool(args, argc, 1);
        // Debug mode shows the texture-group panel of the debug overlay, alone.
        g_DebugOverlay.flags = m->debugMessages ? OVERLAY_TEXTURE_GROUPS : 0;
    }
    if (argc > 2)
    {
        int32_t sprite = Int(args, argc, 2);
        if (sprite != -1 && !Sprite_Exists(sprite))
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
    result.SetReal(0);
    Texture_SetDebugMessages(Int(args, argc, 0));
}
