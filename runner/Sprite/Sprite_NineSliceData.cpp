// The nine-slice settings object: its script properties ("NineSlice" with left, top, right, bottom, enabled and
// tilemode), the proxy that keeps a sprite's settings alive for the collector, the attachment to a sprite, and the
// built-ins sprite_nineslice_create, sprite_get_nineslice and sprite_set_nineslice.
#include "Sprite/Sprite_NineSlice.h"

#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Value/Value_Builtin.h"
#include "Value/Value_NumberArray.h"
#include "Platform/Console.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"

#include <algorithm>

namespace
{

using Accessor = RValue* (*)(QoObjectBase*, QoObjectBase*, RValue*, int, RValue**);

// The cast is unchecked. It relies on these accessors being reached through kProperties, which the
// CNineSliceData constructor hands to SetupBuiltinClass.
CNineSliceData* Self(QoObjectBase* self)
{
    return static_cast<CNineSliceData*>(self);
}

// The array index of a read and of a write (ARRAY_INDEX_NONE: the property as a whole).
int64_t ReadIndex(int argc, RValue** args)
{
    // A read carries its index in args[0], taken raw from v64 without conversion. A missing
    // argument list or a null first argument means the whole property.
    return argc >= 1 && args && args[0] ? args[0]->v64 : ARRAY_INDEX_NONE;
}
// A write has the new value in args[0], so its index comes second, in args[1].
int64_t WriteIndex(RValue** args)
{
    return args && args[1] ? args[1]->v64 : ARRAY_INDEX_NONE;
}

// Guards the properties that hold a single value. With an index it reports the error and returns
// false, and the caller then leaves both the settings and the result as they were.
bool Whole(int64_t index)
{
    if (index == ARRAY_INDEX_NONE) return true;
    Error_Report("trying to index a property which is not an array");
    return false;
}

// One body serves all four borders: the member pointer is a template argument, so each
// instantiation has the plain Accessor signature that kProperties needs.
template <int32_t CNineSliceData::*Border>
RValue* GetBorder(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetReal(Self(s)->*Border);
    return r;
}
template <int32_t CNineSliceData::*Border>
RValue* SetBorder(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    if (!Whole(WriteIndex(args))) return r;
    Self(s)->*Border = args[0]->ToInt32();
    // The tiled layout is built from the borders, so without this mark the next tiled draw would
    // go on using positions cut at the old guides.
    Self(s)->cache.dirty = true;
    return r;
}

RValue* GetEnabled(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    if (Whole(ReadIndex(argc, args))) r->SetReal(Self(s)->enabled ? 1.0 : 0.0);
    return r;
}
RValue* SetEnabled(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    // The layout does not depend on the switch.
    if (Whole(WriteIndex(args))) Self(s)->enabled = args[0]->ToBool();
    return r;
}

// Accepts 0 to 4, the five areas. Callers must handle ARRAY_INDEX_NONE first, because here it
// would count as an ordinary index.
bool TileIndexOk(int64_t index)
{
    if (index >= 0 && index <= 4) return true;
    Error_Report("trying to access index %d from an array with %d elements", int32_t(index), 5);
    return false;
}

// Without an index the result is an array of all five modes; with one it is a single real. A bad
// index leaves the result untouched.
RValue* GetTileMode(QoObjectBase* s, QoObjectBase*, RValue* r, int argc, RValue** args)
{
    const int64_t index = ReadIndex(argc, args);
    CNineSliceData* n = Self(s);
    if (index == ARRAY_INDEX_NONE)
    {
        Value_SetNumberArray(*r, n->tileModes, 5);
        return r;
    }
    if (TileIndexOk(index)) r->SetReal(n->tileModes[index]);
    return r;
}

// Takes either one mode for an indexed area or an array for all five. The array is checked for
// kind, storage and length before the first write, so a rejected one leaves every mode as it was.
RValue* SetTileMode(QoObjectBase* s, QoObjectBase*, RValue* r, int, RValue** args)
{
    const int64_t index = WriteIndex(args);
    CNineSliceData* n = Self(s);
    if (index != ARRAY_INDEX_NONE)
    {
        if (!TileIndexOk(index)) return r;
        n->tileModes[index] = args[0]->ToInt32();
        n->cache.dirty = true;
        return r;
    }
    const RValue& value = *args[0];
    // A value that is not an array is ignored without a message when no index was given.
    if (!value.Is(ValueKind::Array) || !value.pArray) return r;
    const RefDynamicArrayOfRValue* array = value.pArray;
    if (array->m_length > 0 && !array->m_Array)
    {
        Error_Report("Invalid array passed to tilemode property");
        return r;
    }
    // At least five elements are needed; further ones are ignored. An array of 7 sets the modes
    // from its elements 0 to 4.
    if (array->m_length <= 4)
    {
        Error_Report("Array passed to tilemode property is too small - should have %d elements", 5);
        return r;
    }
    for (int k = 0; k < 5; ++k)
    {
        int32_t mode = array->m_Array[k].ToInt32();
        // The unsigned comparison catches both ends at once: -1 becomes 4294967295 and fails just
        // as 5 does. Such an element becomes 0 (stretch) and the loop goes on, so [1, 9, 2, 0, 4]
        // is stored as 1, 0, 2, 0, 4.
        if (uint32_t(mode) > 4)
        {
            g_DebugConsole->Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", mode);
            mode = 0;
        }
        n->tileModes[k] = mode;
        n->cache.dirty = true;
    }
    return r;
}

const BuiltinClassProperty kProperties[] = {
    {"left", &GetBorder<&CNineSliceData::left>, &SetBorder<&CNineSliceData::left>},
    {"top", &GetBorder<&CNineSliceData::top>, &SetBorder<&CNineSliceData::top>},
    {"right", &GetBorder<&CNineSliceData::right>, &SetBorder<&CNineSliceData::right>},
    {"bottom", &GetBorder<&CNineSliceData::bottom>, &SetBorder<&CNineSliceData::bottom>},
    {"enabled", &GetEnabled, &SetEnabled},
    {"tilemode", &GetTileMode, &SetTileMode},
};
// Shared by all settings objects: every constructor passes its address to SetupBuiltinClass.
QoObjectBase* g_prototype = nullptr;

// Keeps a sprite's settings object alive while the sprite holds it: held by the collector's current container, it
// marks the settings whenever it is marked itself.
class Sprite_GCProxy : public QoObjectBase
{
  public:
    // The proxy hangs on the current container, which is what keeps it reachable. SetNineSlice
    // makes one per sprite and reuses it when the settings change.
    explicit Sprite_GCProxy(CSprite* sprite) : m_sprite(sprite)
    {
        m_kind = ObjectKind::Container;
        Object_Register(this);
        GC_AddToCurrentContainer(this);
    }
    // Only a proxy still attached is deleted with its sprite's settings (every object released at once): the sprite
    // forgets both.
    ~Sprite_GCProxy() override
    {
        // After Detach m_sprite is null, so a proxy collected later skips this and does not touch
        // a sprite that may be gone by then.
        if (m_sprite && m_sprite->m_nineSliceProxy == this)
        {
            m_sprite->m_nineSliceProxy = nullptr;
            m_sprite->m_nineSlice = nullptr;
        }
    }
    // The settings are looked up through the sprite at mark time, so the proxy follows a
    // replacement without being told. They are queued only when the base class reports that this
    // object was marked now.
    bool Mark(uint32_t* bitmap, uint32_t bits) override
    {
        if (!QoObjectBase::Mark(bitmap, bits)) return false;
        if (m_sprite && m_sprite->m_nineSlice) GC_PushGray(m_sprite->m_nineSlice, false);
        return true;
    }
    // The proxy is not deleted here. Out of the container it no longer keeps anything alive, and
    // it is left to the collector.
    void Detach()
    {
        m_sprite = nullptr;
        GC_RemoveFromCurrentContainer(this);
    }

  private:
    CSprite* m_sprite;
};

// Whatever the value held is released before its fields are overwritten, otherwise the old
// contents would be lost without being freed.
void StructValue(RValue& out, QoObjectBase* object)
{
    out.Free();
    out.v64 = 0;
    out.pObj = object;
    out.flags = 0;
    out.kind = KindWord(ValueKind::Object);
}

} // namespace

CNineSliceData::CNineSliceData() : QoObjectBase(0, MEMBER_KIND_UNSET)
{
    Object_Register(this);
    // sprite_set_nineslice compares this kind before it casts a script's object to CNineSliceData,
    // so it must differ from that of any other object kind.
    m_kind = static_cast<ObjectKind>(kNineSliceObjectKind);
    SetupBuiltinClass(&g_prototype, "NineSlice", "NineSlicePrototype", kProperties,
                      int(sizeof kProperties / sizeof kProperties[0]));
}

// The cached layout itself is not copied, only marked for building, since it belongs to the other
// object's draws.
void CNineSliceData::CopySettings(const CNineSliceData& from)
{
    left = from.left;
    top = from.top;
    right = from.right;
    bottom = from.bottom;
    enabled = from.enabled;
    std::copy(from.tileModes, from.tileModes + 5, tileModes);
    cache.dirty = true;
}

// Having settings is not enough: sprite_get_nineslice attaches a switched-off object to a sprite
// that had none.
bool CSprite::NineSliceOn() const
{
    return m_nineSlice && m_nineSlice->enabled;
}

// Attaches the object itself, not a copy, so with the collector on two sprites given the same
// settings share later changes. Null takes the settings away. Passing the object already attached
// does not delete it.
void CSprite::SetNineSlice(CNineSliceData* settings)
{
    // With the collector off nothing else can hold the old settings; with it on they are left to it.
    if (!g_GCEnabled && m_nineSlice && m_nineSlice != settings) delete m_nineSlice;
    m_nineSlice = settings;
    if (!g_GCEnabled) return;
    auto* proxy = static_cast<Sprite_GCProxy*>(m_nineSliceProxy);
    if (settings)
    {
        if (!proxy) m_nineSliceProxy = proxy = new Sprite_GCProxy(this);
        // The proxy can be older than the settings it now leads to, so the collector has to be
        // told of the new reference or it could miss it in a partial collection.
        GC_WriteBarrier(proxy, settings);
    }
    else if (proxy)
    {
        proxy->Detach();
        m_nineSliceProxy = nullptr;
    }
}

// ---- built-ins ----

void F_SpriteNinesliceCreate(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    StructValue(result, new CNineSliceData());
}

void F_SpriteGetNineslice(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    if (argc != 1)
    {
        Error_Report("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    const int32_t index = ArgInt(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s)
    {
        g_DebugConsole->Output("Sprite id %d not found\n", index);
        result.SetReal(-1);
        return;
    }
    // Settings are made on the first request. The script gets the sprite's live object, so writing
    // to its properties changes the sprite without a call to sprite_set_nineslice.
    if (!s->m_nineSlice) s->SetNineSlice(new CNineSliceData());
    StructValue(result, s->m_nineSlice);
}

void F_SpriteSetNineslice(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // The result is -1 on every path, success included, so a script cannot tell from it whether
    // the settings were attached.
    result.SetReal(-1);
    if (argc != 2)
    {
        Error_Report("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
        return;
    }
    const int32_t index = ArgInt(args, argc, 0);
    CSprite* s = Sprite_Get(index);
    if (!s)
    {
        g_DebugConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    const RValue& value = args[1];
    // The kind is tested before the cast. Besides a settings object only a value converting to -1
    // is accepted, which removes the settings; anything else leaves the sprite unchanged and
    // prints a message.
    if (value.Is(ValueKind::Object) && value.pObj && value.pObj->KindIndex() == kNineSliceObjectKind)
        s->SetNineSlice(static_cast<CNineSliceData*>(value.pObj));
    else if (!value.Is(ValueKind::Object) && value.ToInt32() == -1)
        s->SetNineSlice(nullptr);
    else
        g_DebugConsole->Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice "
                               "object\n");
}
