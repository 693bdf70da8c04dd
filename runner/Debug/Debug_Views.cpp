// The debugger's data views: status, hello, state, instances, structs, arrays, data structures with their
// write-back, buffers, pixels and the debug-information file.
#include "Base/DebugEventLog.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Reply.h"

#include "Buffer/Buffer_Handles.h"
#include "Collector/QoObjectBase.h"
#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Graphics/GRTexture.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Debug/Debug_Lines.h"
#include "DataFile/LoadedGame.h"
#include "Script/Script_Main.h"
#include "Support/DS_Common.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Array.h"
#include "Value/RValue.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Debug.h"
#include "VM/VM_Exec.h"

#include <unordered_map>

namespace
{

// Answers the debugger's data commands by appending to a reply buffer. Debug_WriteCommand picks
// one writer by command, and the list writers start with the number of items asked for, then
// answer them in request order with a marker for those not found. Instances, watches, data
// structures and the paused or running state are handed on to the interpreter's side.
// Debug_WriteHello sends the tables of code, scripts, functions and rooms, and Debug_PickAt turns
// a window position into an instance id. Layouts are positional, so the order of the writes is the
// format.
bool NewerData()
{
    return g_LoadedGame.firstPass.header.Version2();
}

// A count written first as 0, filled in once its entries are written.
struct Count
{
    IBuffer* b;
    int32_t at;
    uint32_t n = 0;
    explicit Count(IBuffer* buffer) : b(buffer), at(buffer->UsedSize()) { Reply_U32(buffer, 0); }
    // The number is filled in when the scope closes, so each use stands in a block of its own.
    // Only a count is patched; nothing already written moves.
    ~Count() { Reply_PatchU32(b, at, n); }
};

void WriteMemory(IBuffer* b, int32_t replySize)
{
    int64_t inUse = 0, pool = 0;
    MemoryManager_GetUsage(&inUse, &pool, nullptr);
    // The debugger's own areas are not the game's.
    inUse -= 32768 + replySize;
    // The subtraction above can go below zero: 40000 in use with a 16384-byte reply gives -9152,
    // which is sent as 0 and not as a huge unsigned number.
    Reply_U32(b, uint32_t(inUse < 0 ? 0 : inUse));
    Reply_U64(b, uint64_t(pool < 0 ? 0 : pool));
}

void WriteStatus(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, DebugLink_Paused() ? 1 : 0);
    // Hands the request's own number back, so the debugger can match reply and request.
    Reply_U32(b, q.echo);
    DebugLink_WriteFrameSamples(b);
    WriteMemory(b, b->Capacity());
    if (NewerData())
    {
        std::vector<DebugEvent> events = Debug_TakeEvents();
        // The count is a 16-bit field, so at most 65535 events are sent and the loop is held to
        // the same number.
        const size_t n = events.size() < 0xFFFF ? events.size() : 0xFFFF;
        Reply_U16(b, uint16_t(n));
        for (size_t i = 0; i < n; ++i)
        {
            Reply_U16(b, events[i].category);
            Reply_Text(b, events[i].text.c_str());
        }
    }
    DebugLink_WriteOutputText(b);
    // The low bit switches the profiler on, while the next one switches the frame wait off: flags
    // 3 means profiling without waiting. The switch comes before the profiler writes its part, so
    // it already applies to this reply.
    g_Profiler.SetEnabled((q.flags & 1) != 0);
    DebugLink_SetFrameWait((q.flags & 2) == 0);
    g_Profiler.WriteToDebugger(b);
}

// The live object at an address with the wanted kind test, or null; nothing is read through an unknown address.
QoObjectBase* LiveObject(uint64_t address, bool array)
{
    if (address == 0) return nullptr;
    const ObjectSlotTable& t = g_ObjectSlotTable;
    for (int32_t i = 0; i < t.m_capacity; ++i)
    {
        QoObjectBase* o = t.m_entries[i];
        // The address from the request is only compared as a number. The object is touched through
        // the table's own pointer, and only after a match, so an outdated address cannot cause a
        // read of freed memory. The search goes through the whole table in the worst case.
        if (!o || uint64_t(reinterpret_cast<uintptr_t>(o)) != address) continue;
        const bool isArray = o->Kind() == ObjectKind::Array;
        // An object of the other sort counts as not found. WriteArrays relies on this for its
        // cast.
        return isArray == array ? o : nullptr;
    }
    return nullptr;
}

void WriteStructs(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.addresses.size()));
    for (uint64_t address : q.addresses)
    {
        Reply_U64(b, address);
        QoObjectBase* o = LiveObject(address, false);
        if (!o)
        {
            // The address followed by 0 keeps the answer in step with the request when the object
            // is gone.
            Reply_U32(b, 0);
            continue;
        }
        Reply_U32(b, 1);
        Debug_WriteObjectMembers(b, o, true);
    }
}

void WriteArrays(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.addresses.size()));
    for (uint64_t address : q.addresses)
    {
        Reply_U64(b, address);
        auto* a = static_cast<RefDynamicArrayOfRValue*>(LiveObject(address, true));
        // There is no found marker here: an array that is gone is sent like an empty one.
        const int32_t n = a ? a->m_length : 0;
        // The length goes out twice with a 0 between: an array of 3 sends 3, 0, 3 and then its
        // values.
        Reply_U32(b, uint32_t(n));
        Reply_U32(b, 0);
        Reply_U32(b, uint32_t(n));
        for (int32_t i = 0; i < n; ++i)
            Debug_WriteValue(b, a->m_Array[i]);
    }
}

void WriteInstances(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.ids.size()));
    for (uint32_t id : q.ids)
    {
        Reply_U32(b, id);
        // A negative id is never looked up and is answered as not found.
        CInstance* i = int32_t(id) < 0 ? nullptr : Instance_Find(int32_t(id));
        if (!i)
        {
            Reply_U32(b, 0);
            continue;
        }
        Reply_U32(b, 1);
        Debug_WriteInstance(b, i);
    }
}

void WriteWatches(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.watches.size()));
    for (const DebugWatch& w : q.watches)
    {
        Reply_U32(b, w.id);
        RValue result;
        // This runs the expression while the reply is being built. It always yields a value, since
        // a failure becomes a text, so every watch gets exactly one.
        Debug_EvaluateWatch(w.expression, &result);
        Debug_WriteValue(b, result);
        // The result may hold a string or another counted value, so it is released once written.
        result.Free();
    }
}

void WriteState(IBuffer* b, const DebugRequest& q)
{
    const bool paused = DebugLink_Paused();
    // This word also tells the reader which of the two layouts follows. Memory figures are part of
    // the paused one only.
    Reply_U32(b, paused ? 1 : 0);
    if (paused)
    {
        WriteMemory(b, b->Capacity());
        Debug_WritePausedState(b, q.flags);
    }
    else
        Debug_WriteRunningState(b, q.flags);
}

void WriteDataStructures(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.structures.size()));
    for (const DebugDsRequest& d : q.structures)
    {
        Reply_U32(b, d.kind);
        Reply_U32(b, d.id);
        // The reply shows a negative start as 0, but the raw number is passed on below, because
        // for a grid a negative start asks for all columns.
        Reply_U32(b, uint32_t(d.start < 0 ? 0 : d.start));
        Debug_WriteDataStructure(b, int32_t(d.kind), int32_t(d.id), d.start);
    }
}

void WriteBuffers(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.buffers.size()));
    for (const auto& [id, page] : q.buffers)
    {
        Reply_U32(b, uint32_t(id));
        IBuffer* buffer = Buffer_Get(id);
        // The reply under construction may itself be found by id. It is answered as missing, since
        // appending a buffer's bytes to itself would read memory that the write may move.
        if (!buffer || buffer == b)
        {
            Reply_U32(b, 0xFFFFFFFFu);
            continue;
        }
        const int64_t size = buffer->Capacity();
        Reply_U32(b, uint32_t(size));
        Reply_U32(b, uint32_t(buffer->m_kind));
        Reply_U32(b, uint32_t(buffer->m_alignment));
        Reply_U32(b, uint32_t(buffer->Tell()));
        // Computed in 64 bits, because a large page number times 1024 does not fit in 32.
        int64_t offset = int64_t(page) * 1024;
        // A page past the end becomes the last one: for 2500 bytes and page 9 the offset 9216
        // turns into 2048, and 452 bytes follow. An empty buffer gives offset 0 and no bytes. The
        // offset actually used is sent, so the debugger sees which page it got.
        if (offset >= size) offset = size > 0 ? (size - 1) / 1024 * 1024 : 0;
        int64_t n = size - offset;
        n = n > 1024 ? 1024 : n < 0 ? 0 : n;
        Reply_U32(b, uint32_t(offset));
        Reply_U32(b, uint32_t(n));
        Reply_Bytes(b, buffer->Data() + offset, size_t(n));
    }
}

// The whole texture of a texture id, or of a surface id's surface, read back: ids, size and the pixels as the
// texture stores them; -1 when there is no such texture or it cannot be read (no graphics device).
void WritePixels(IBuffer* b, const DebugRequest& q)
{
    Reply_U32(b, uint32_t(q.pixels.size()));
    for (const auto& [id, isTexture] : q.pixels)
    {
        const int32_t n = int32_t(id);
        GRTexture* t = nullptr;
        int32_t textureId = -1;
        if (isTexture)
        {
            TextureSlot* slot = n >= 0 ? Texture_Get(n, true, true, true, false) : nullptr;
            t = slot ? slot->texture : nullptr;
            textureId = n;
        }
        else if (n >= 0 && Surface_Exists(n))
        {
            t = Surface_GetRecord(n);
            textureId = Surface_GetTexture(n);
        }
        // Null covers a missing texture, an empty size and a failed read alike. The item is then a
        // single -1, without the id that was asked for.
        uint8_t* pixels =
            t && t->width > 0 && t->height > 0 ? GR_Texture_ReadPixels(t, 0, 0, t->width, t->height) : nullptr;
        if (!pixels)
        {
            Reply_S32(b, -1);
            continue;
        }
        // Four bytes per pixel: 64 by 32 gives 8192 bytes.
        const size_t bytes = size_t(t->width) * size_t(t->height) * 4;
        Reply_S32(b, textureId);
        // The surface id, or -1 when a texture was asked for directly.
        Reply_S32(b, isTexture ? -1 : n);
        Reply_U32(b, uint32_t(t->width));
        Reply_U32(b, uint32_t(t->height));
        Reply_U32(b, uint32_t(bytes));
        Reply_Bytes(b, pixels, bytes);
        // The pixel array belongs to this function once it is read back, and the reply has its
        // bytes by now.
        delete[] pixels;
    }
}

} // namespace

// A command without a case here adds nothing to the reply.
void Debug_WriteCommand(IBuffer* reply, const DebugRequest& q)
{
    switch (q.command)
    {
    case DEBUG_STATUS:
        WriteStatus(reply, q);
        break;
    case DEBUG_INSTANCES:
        WriteInstances(reply, q);
        break;
    case DEBUG_STRUCTS:
        WriteStructs(reply, q);
        break;
    case DEBUG_WATCHES:
        WriteWatches(reply, q);
        break;
    case DEBUG_STATE:
        WriteState(reply, q);
        break;
    case DEBUG_ARRAYS:
        WriteArrays(reply, q);
        break;
    case DEBUG_DATA_STRUCTURES:
        WriteDataStructures(reply, q);
        break;
    case DEBUG_BUFFERS:
        WriteBuffers(reply, q);
        break;
    case DEBUG_SET_ELEMENT:
    {
        const DebugSetElement& e = q.element;
        RValue value;
        // Kind 1 carries a text, any other kind the number.
        if (e.valueKind == 1)
            value.InitString(e.text.c_str());
        else
            value = RValue(e.number);
        const bool set =
            Debug_SetDataStructureElement(int32_t(e.kind), int32_t(e.id), int32_t(e.index), int32_t(e.y), value);
        // The local value is released whether or not the element was set, so the structure must
        // hold its own copy.
        value.Free();
        Reply_U32(reply, set ? 1 : 0);
        break;
    }
    case DEBUG_PIXELS:
        WritePixels(reply, q);
        break;
    case DEBUG_PICKED:
        Reply_U32(reply, uint32_t(DebugLink_PickedInstance()));
        break;
    default:
        break;
    }
}

// Describes the loaded game in sections, each opened by a fixed mark and written even when it has
// no entries, so the reader always finds the next one.
void Debug_WriteHello(IBuffer* b)
{
    Reply_U32(b, 0x5645525Fu);
    Reply_U32(b, 17);
    Reply_U32(b, 6); // the operating-system type of this runner
    Reply_U32(b, 0x434F4445u);
    {
        Count codes(b);
        for (CCode* c = g_pFirstCode; c; c = c->m_pNext, ++codes.n)
        {
            Reply_U32(b, uint32_t(c->m_index));
            Reply_Text(b, c->m_name);
        }
        g_DebugConsole->Output("%d code buffers added (%d)\n", int(codes.n), b->UsedSize());
    }
    Reply_U32(b, 0x4F424A5Fu);
    Reply_U32(b, 0); // objects: none listed
    Reply_U32(b, 0x53435254u);
    {
        Count scripts(b);
        // Every index gets an entry, even without a script or code, so an entry's position is the
        // script's index.
        for (int32_t i = 0; i < Script_Count(); ++i, ++scripts.n)
        {
            CScript* s = Script_Get(i);
            CCode* code = s ? s->GetCode() : nullptr;
            if (!code || !code->m_pVM)
                Reply_U32(b, 0xFFFFFFFFu);
            else
            {
                // Clearing the top bit keeps a real index from ever equalling the all-ones word
                // that means "no code". Only entries with code carry the address pair.
                Reply_U32(b, uint32_t(code->m_index) & 0x7FFFFFFFu);
                const uintptr_t start = reinterpret_cast<uintptr_t>(code->m_pVM->m_code);
                Reply_U64(b, start);
                // The end is exclusive and the size is in bytes: a block at 0x1000 of size 0x40
                // ends at 0x1040.
                Reply_U64(b, start + uint32_t(code->m_pVM->m_size));
            }
            Reply_Text(b, s ? s->name : nullptr);
        }
    }
    Reply_U32(b, 0x46554E43u);
    Reply_U32(b, uint32_t(Builtin_Count()));
    for (int32_t i = 0; i < Builtin_Count(); ++i)
    {
        const char* name = nullptr;
        Builtin_GetEntry(i, &name, nullptr, nullptr);
        Reply_Text(b, name);
    }
    {
        Count named(b);
        for (int32_t i = 0; i < Script_Count(); ++i)
        {
            CScript* s = Script_Get(i);
            if (!s || !s->name) continue;
            // Nameless scripts are skipped here, so position no longer gives the index and each
            // entry carries its number: script 3 is sent as 100003. For the same reason the count
            // goes up only after a name is written.
            Reply_S32(b, i + 100000);
            Reply_Text(b, s->name);
            ++named.n;
        }
    }
    Reply_U32(b, 0x43434F44u);
    {
        Count rooms(b);
        for (int32_t i = 0; i < Room_Count(); ++i, ++rooms.n)
        {
            CRoom* r = Room_Get(i);
            Reply_Text(b, r && !r->name.empty() ? r->name.c_str() : nullptr);
            CCode* code = r ? r->creationCode : nullptr;
            // The address follows only when there is creation code. A room without it ends with
            // the all-ones word.
            if (code && code->m_pVM)
            {
                Reply_U32(b, uint32_t(code->m_index));
                Reply_U64(b, reinterpret_cast<uintptr_t>(code->m_pVM->m_code));
            }
            else
                Reply_U32(b, 0xFFFFFFFFu);
        }
    }
    Reply_U32(b, 0); // room instances with creation code: none listed
    Reply_U32(b, 0x544D4C4Eu);
    Reply_U32(b, 0); // timelines: none listed
}

// A zero word comes first, then the raw image with no length in front, or a second zero word when
// no image is loaded.
void Debug_WriteQoDebug(IBuffer* b)
{
    Reply_U32(b, 0);
    if (g_DebugInfoImage.empty())
        Reply_U32(b, 0);
    else
        Reply_Bytes(b, g_DebugInfoImage.data(), g_DebugInfoImage.size());
}

int32_t Debug_PickAt(int32_t windowX, int32_t windowY)
{
    if (!Room_Current) return -1;
    int32_t x = 0, y = 0;
    // The list below is tested in room coordinates, so the window position is converted through
    // the views first.
    View_WindowToRoom(windowX, windowY, x, y);
    for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
    {
        // An instance that is going away is passed over, so its id is not handed out. The first
        // hit in list order wins, whatever the drawing depth, and -1 means no hit or no room.
        if (!i->IsLive() || i->HasFlag(INSTANCE_FLAG_DESTROYING)) continue;
        if (i->CollisionPoint(float(x), float(y), true)) return i->m_id;
    }
    return -1;
}
