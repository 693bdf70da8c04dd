// The sprite members of the "Resource.." family. The queries answer from the sprite records instances read; the
// built-ins that load, change, save or upload sprites and the nine-slice ones live with the sprite table.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Instance/Instance.h"
#include "Room/Room_Main.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include <cmath>

using namespace resource_args;

namespace
{

// A field of sprite argument 0 read from its record, or -1 when the sprite is missing.
template <class F> void Query(RValue& result, RValue* args, int argc, F field)
{
    const CSprite* s = Sprite_Get(Int(args, argc, 0));
    result.SetReal(s ? double(field(*s)) : -1.0);
}

// A box side read back truncated toward zero.
double TruncatedSide(float side)
{
    return std::trunc(double(side));
}

} // namespace

void F_SpriteExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(Sprite_Exists(Int(args, argc, 0)) ? 1.0 : 0.0);
}

void F_SpriteGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetString(Sprite_GetName(Int(args, argc, 0)));
}

void F_SpriteGetNumber(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return s.m_frameCount; });
}

void F_SpriteGetWidth(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return s.m_width; });
}

void F_SpriteGetHeight(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return s.m_height; });
}

void F_SpriteGetXOffset(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return s.m_xOrigin; });
}

void F_SpriteGetYOffset(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return s.m_yOrigin; });
}

void F_SpriteGetBBoxMode(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return s.m_bboxMode; });
}

void F_SpriteGetBBoxLeft(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return TruncatedSide(s.m_bboxLeft); });
}

void F_SpriteGetBBoxRight(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return TruncatedSide(s.m_bboxRight); });
}

void F_SpriteGetBBoxTop(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return TruncatedSide(s.m_bboxTop); });
}

void F_SpriteGetBBoxBottom(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Query(result, args, argc, [](const CSprite& s) { return TruncatedSide(s.m_bboxBottom); });
}

void F_SpriteSetCacheSize(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(0);
}

void F_SpriteSetCacheSizeExt(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(0);
}

void F_SpriteGetTpe(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(0);
}
