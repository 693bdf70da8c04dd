// The "Misc.." family: its registrar, event built-ins, debug output and debug_event, the collector, game speed.
#include "Function/Function_Misc.h"
#include "Function/Function_Game.h"
#include "Function/Function_Gif.h"

#include "Audio/Audio_Main.h"
#include "Buffer/Buffer_Handles.h"
#include "Collector/GC_Collect.h"
#include "Base/DebugEventLog.h"
#include "Base/ProfileMarkers.h"
#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_Surface.h"
#include "Font/Font_Table.h"
#include "Extension/Extension_Builtins.h"
#include "Function/Function_Date.h"
#include "Function/Function_OS.h"
#include "Support/Async.h"
#include "Instance/Instance.h"
#include "Motion/Motion_Grid.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Path/Path_Main.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Error.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_Main.h"
#include "Run/Run_Main.h"
#include "Base/Pacing.h"
#include "Run/TimeSource.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"
#include "TimeLine/TimeLine.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Exec.h"
#include "VM/VM_FunctionTable.h"

#include <cstring>
#include <string>

namespace
{

// Gives null both for a null object and for one that is not an instance, so callers need a single
// test before using instance members.
CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->Kind() == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

// The header of the loaded game: second-generation games get the GIF and collector built-ins.
bool SecondGeneration()
{
    return g_LoadedGame.firstPass.header.runtimeMajor > 1;
}

// ---- Events ----

void F_EventInherited(PW_BUILTIN_ARGS)
{
    Event_Inherited(self, other);
}

void F_EventPerform(PW_BUILTIN_ARGS)
{
    Event_Perform(self, other, QoGetInt32(args, 0), QoGetInt32(args, 1));
}

void F_EventUser(PW_BUILTIN_ARGS)
{
    // User events sit at subtype 10 and up of event type 7: event_user(3) performs subtype 13.
    // RunEventUser repeats this sum and must stay in step with it.
    Event_Perform(self, other, 7, QoGetInt32(args, 0) + 10);
}

void F_EventPerformObject(PW_BUILTIN_ARGS)
{
    const int32_t object = QoGetInt32(args, 0), type = QoGetInt32(args, 1), subtype = QoGetInt32(args, 2);
    // The object whose event runs is named by the script here, whereas Event_Perform goes by the
    // instance itself. An other that is not an instance is passed on as null.
    PerformEvent(self, AsInstance(other), object, type, subtype);
}

void F_EventPerformAsync(PW_BUILTIN_ARGS)
{
    // The script gives the event first and the map second; Async_PostEvent takes them the other
    // way round.
    const int32_t event = QoGetInt32(args, 0), map = QoGetInt32(args, 1);
    Async_PostEvent(map, event); // delivered (and the map freed) in the step's async phase
}

// ---- Window ----

void F_WindowHandle(PW_BUILTIN_ARGS)
{
    result.SetPtr(OS_WindowHandle());
}

void F_WindowDevice(PW_BUILTIN_ARGS)
{
    result.SetPtr(OS_GraphicsDevice());
}

// ---- Debug output ----

void F_ShowDebugMessage(PW_BUILTIN_ARGS)
{
    Debug_ShowMessage(*Builtin_ArgArray(args, argc, 0));
}

void F_ShowDebugOverlay(PW_BUILTIN_ARGS)
{
    // Only the time-bar bit is set or cleared, so other overlay flags keep their state.
    if (QoGetBool(args, 0))
        g_DebugOverlay.flags |= OVERLAY_TIMEBARS;
    else
        g_DebugOverlay.flags &= ~OVERLAY_TIMEBARS;
}

// The three counts of a handle table under their prefix ("list" gives listCount, listMaxIndex,
// listArrayAllocatedSize).
void SetCounts(QoObjectBase* record, const char* prefix, int32_t count, int32_t highest, int32_t allocated)
{
    const std::string p = prefix;
    record->SetMemberReal((p + "Count").c_str(), count, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal((p + "MaxIndex").c_str(), highest, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal((p + "ArrayAllocatedSize").c_str(), allocated, VALUE_FLAGS_NEW_VARIABLE);
}

int32_t CountGrids(int32_t* highest, int32_t* allocated)
{
    // Freed slots leave holes in the table, so all of it is scanned: with 4 slots and grids in 0
    // and 2, the count is 2, the highest index 2 and the allocated size 4. With no live grid the
    // highest index stays -1.
    int32_t slots = 0, live = 0;
    CDS_Grid** table = DS_GetGridTable(&slots);
    *highest = -1;
    for (int32_t i = 0; i < slots; ++i)
        if (table[i])
        {
            ++live;
            *highest = i;
        }
    *allocated = slots;
    return live;
}

// The record is filled in either case; quiet only suppresses the console listing.
void ResourceCounts(QoObjectBase* record, bool quiet)
{
    struct Table
    {
        const char* prefix;
        const char* line; // the console line, or null for a table not printed by itself
        int32_t count, highest, allocated;
    };
    // The row order matters: the counts below are stored by fixed index, and the first eight rows
    // are also printed in this order. A row inserted in the middle shifts both.
    Table tables[] = {{"list", "DS Lists: %d\n", 0, -1, 0},
                      {"map", "DS Maps: %d\n", 0, -1, 0},
                      {"queue", "DS Queues: %d\n", 0, -1, 0},
                      {"grid", "DS Grids: %d\n", 0, -1, 0},
                      {"priority", "DS Priority: %d\n", 0, -1, 0},
                      {"stack", "DS Stacks: %d\n", 0, -1, 0},
                      {"mpGrid", "MP Grids: %d\n", 0, -1, 0},
                      {"buffer", "Buffers: %d\n", 0, -1, 0},
                      {"audioEmitter", "Audio Emitters: %d\n", 0, -1, 0},
                      {"partSystem", "Particle Systems: %d\n", 0, -1, 0},
                      {"partType", "Particle Types: %d\n", 0, -1, 0}};
    tables[0].count = DS_CountLists(&tables[0].highest, &tables[0].allocated);
    tables[1].count = DS_CountMaps(&tables[1].highest, &tables[1].allocated);
    tables[2].count = DS_CountQueues(&tables[2].highest, &tables[2].allocated);
    tables[3].count = CountGrids(&tables[3].highest, &tables[3].allocated);
    tables[4].count = DS_CountPriorities(&tables[4].highest, &tables[4].allocated);
    tables[5].count = DS_CountStacks(&tables[5].highest, &tables[5].allocated);
    tables[6].count = MPGrid_GetCounts(&tables[6].highest, &tables[6].allocated);
    tables[7].count = Buffer_CountLive(&tables[7].highest, &tables[7].allocated);
    // The emitter counts come back through three references, the live count among them, instead of
    // through a return value.
    Audio_GetEmitterCounts(tables[8].count, tables[8].highest, tables[8].allocated);
    tables[9].count = ParticleSystem_CountLive(&tables[9].highest, &tables[9].allocated);
    tables[10].count = ParticleType_CountLive(&tables[10].highest, &tables[10].allocated);
    for (const Table& t : tables)
        SetCounts(record, t.prefix, t.count, t.highest, t.allocated);
    struct Single
    {
        const char* key;
        int32_t count;
    };
    // Outside a room there is no active list to walk. The record then has no instanceCount member
    // at all, which a script can tell apart from a room with 0 instances.
    const bool inRoom = Room_Current != nullptr;
    int32_t instances = 0;
    if (inRoom)
        for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
            ++instances;
    // Taken once and used for both the record and the console lines, so that the two agree.
    const int32_t surfaces = Surface_Count(), sprites = Sprite_Count(), fonts = Font_CountUsed();
    const Single singles[] = {{"surfaceCount", surfaces},
                              {"partEmitterCount", ParticleEmitter_CountInUse()},
                              {"timeSourceCount", TimeSource_Count()},
                              {"spriteCount", sprites},
                              {"pathCount", Path_Count()},
                              {"fontCount", fonts},
                              {"roomCount", Room_Count()},
                              {"timelineCount", TimeLine_Count()}};
    for (const Single& s : singles)
        record->SetMemberReal(s.key, s.count, VALUE_FLAGS_NEW_VARIABLE);
    if (inRoom) record->SetMemberReal("instanceCount", instances, VALUE_FLAGS_NEW_VARIABLE);
    if (quiet) return;
    g_DebugConsole->Output("Resource Counts\n");
    // Stops after the buffers because the surface line, which has no row in the table, is printed
    // between them and the audio emitters.
    for (int i = 0; i < 8; ++i)
        g_DebugConsole->Output(tables[i].line, tables[i].count);
    g_DebugConsole->Output("Surfaces: %d\n", surfaces);
    g_DebugConsole->Output("Audio Emitters: %d\n", tables[8].count);
    g_DebugConsole->Output("Particle Systems: %d\n", tables[9].count);
    g_DebugConsole->Output("Particle Emitters: %d\n", ParticleEmitter_CountInUse());
    g_DebugConsole->Output("Particle Types: %d\n", tables[10].count);
    g_DebugConsole->Output("Time Sources: %d\n", TimeSource_Count());
    g_DebugConsole->Output("Sprites: %d\n", sprites);
    g_DebugConsole->Output("Paths: %d\n", Path_Count());
    g_DebugConsole->Output("Fonts: %d\n", fonts);
    g_DebugConsole->Output("Rooms: %d\n", Room_Count());
    g_DebugConsole->Output("Timelines: %d\n", TimeLine_Count());
    if (inRoom) g_DebugConsole->Output("Instances: %d\n", instances);
}

// Compares the first n characters, with case, so text after the command is accepted. Where n is
// shorter than the command, a shorter start is enough: with 6, "DumpMe" already selects
// DumpMemory.
bool Begins(const char* text, const char* command, size_t n)
{
    return std::strncmp(text, command, n) == 0;
}

// Runs the first command in the chain that matches and returns a struct. Commands that only flip a
// switch, and unknown ones, return it empty.
void F_DebugEvent(PW_BUILTIN_ARGS)
{
    const char* command = QoGetString(args, 0);
    // The comparisons and the "%s" formats below need a real string, so null becomes an empty one,
    // which matches no command.
    if (!command) command = "";
    MemoryManager_LogEvent("%s", command);
    // The struct is made straight into the result before the command runs, so each branch can add
    // members through record without setting the result again.
    JS_NewObject(&result);
    QoObjectBase* record = result.pObj;
    // The count is tested first, because the second argument may not be there to read.
    const bool quiet = argc == 2 && QoGetBool(args, 1);
    if (Begins(command, "DumpMemory", 6))
    {
        // A local struct with a static function serves as a plain function pointer for the report;
        // the record travels through the untyped user pointer and is cast back in Add.
        struct Sink
        {
            static void Add(void* user, const char* key, int64_t value)
            {
                static_cast<QoObjectBase*>(user)->SetMemberInt64(key, value, VALUE_FLAGS_NEW_VARIABLE);
            }
        };
        MemoryManager_ReportUsage(&Sink::Add, record, quiet);
    }
    else if (Begins(command, "CrashNow", 8))
        OS_CrashNow(); // through the crash report; no save is touched
    else if (Begins(command, "gg_callback", 11))
    {
    }
    else if (Begins(command, "VMTraceOn", 9))
        g_VMTraceInstructions = true;
    else if (Begins(command, "VMTraceOff", 10))
        g_VMTraceInstructions = false;
    else if (Begins(command, "VMBadRefsIgnore", 15))
        g_VMIgnoreBadRefs = true;
    else if (Begins(command, "VMBadRefsCrash", 14))
        g_VMIgnoreBadRefs = false;
    else if (Begins(command, "MultithreadGCOn", 15))
        g_GCThreadedFreeing = true;
    else if (Begins(command, "MultithreadGCOff", 15))
        g_GCThreadedFreeing = false;
    else if (Begins(command, "OutputDebugOn", 13))
        Console_SetOutputDebugString(true);
    else if (Begins(command, "OutputDebugOff", 14))
        Console_SetOutputDebugString(false);
    else if (Begins(command, "BreakOnError", 12))
        g_BreakOnError = true;
    else if (Begins(command, "ResourceCounts", 14))
        ResourceCounts(record, quiet);
    else if (Begins(command, "GetUsedMem", 10))
    {
        // A negative size means that no figure is available. The script then gets the real number
        // -1 in place of a 64-bit integer.
        const int64_t used = OS_PrivateBytes();
        if (used >= 0)
            record->SetMemberInt64("usedMem", used, VALUE_FLAGS_NEW_VARIABLE);
        else
            record->SetMemberReal("usedMem", -1, VALUE_FLAGS_NEW_VARIABLE);
    }
    if (Debug_MessagesLogged()) Debug_AddEvent(DEBUG_EVENT_MESSAGES, "%s", command);
}

// ---- Collector ----

void F_GcCollect(PW_BUILTIN_ARGS)
{
    GC_RequestCollect();
}

void F_GcEnable(PW_BUILTIN_ARGS)
{
    g_GCCollectionEnabled = QoGetBool(args, 0);
}

void F_GcIsEnabled(PW_BUILTIN_ARGS)
{
    // Answers with the real number 1 or 0, not with a boolean value.
    result.SetReal(g_GCCollectionEnabled ? 1 : 0);
}

void F_GcGetStats(PW_BUILTIN_ARGS)
{
    // Zeroed first, so a field that GC_GetStats does not fill reads as 0.
    GCStats stats{};
    GC_GetStats(&stats);
    JS_NewObject(&result);
    QoObjectBase* record = result.pObj;
    record->SetMemberReal("objects_touched", stats.objectsTouched, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal("objects_collected", stats.objectsCollected, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal("traversal_time", double(stats.traversalTime), VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal("collection_time", stats.collectionTime, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal("gc_frame", stats.gcFrame, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal("generation_collected", stats.generationCollected, VALUE_FLAGS_NEW_VARIABLE);
    record->SetMemberReal("num_generations", stats.numGenerations, VALUE_FLAGS_NEW_VARIABLE);
    RValue counts;
    counts.v64 = 0;
    counts.pArray = Array_Create();
    counts.flags = 0;
    counts.kind = KindWord(ValueKind::Array);
    // The elements must exist before the loop writes to m_Array directly. The size, the loop's
    // bound and the number of generations read from the stats have to agree.
    counts.pArray->Resize(5);
    for (int32_t g = 0; g < 5; ++g)
        counts.pArray->m_Array[g] = RValue(double(stats.numObjectsInGeneration[g]));
    record->SetMemberValue("num_objects_in_generation", &counts, VALUE_FLAGS_NEW_VARIABLE);
    // Releases this function's own hold on the array once the member has been set.
    counts.Free();
}

void F_GcTargetFrameTime(PW_BUILTIN_ARGS)
{
    const int64_t target = QoGetInt64(args, 0);
    // A negative target is stored as 0, so the budget set here is never below zero.
    g_GCTimeBudget = target < 0 ? 0 : target;
}

void F_GcGetTargetFrameTime(PW_BUILTIN_ARGS)
{
    result.SetInt64(g_GCTimeBudget);
}

// ---- Game speed ----

void F_GameSetSpeed(PW_BUILTIN_ARGS)
{
    // Type 0 gives the speed in frames per second, type 1 in microseconds per frame: 20000 with
    // type 1 sets 50 frames per second. Another type with a positive value changes nothing.
    const double value = QoGetReal(args, 0);
    const int32_t type = QoGetInt32(args, 1);
    if (value < 0)
    {
        Error_Report("game_set_speed() - game time can't run backwards");
        return;
    }
    // Zero is handled ahead of the type, since it means a rate of 0 in both units and would
    // otherwise be a divisor for type 1.
    if (value == 0)
        g_FrameRateTimer.SetFPS(0);
    else if (type == 0)
        g_FrameRateTimer.SetFPS(value);
    else if (type == 1)
        g_FrameRateTimer.SetFPS(1000000.0 / value);
}

void F_GameGetSpeed(PW_BUILTIN_ARGS)
{
    // Written as a negated comparison so that a NaN rate is caught along with zero and negative
    // ones. It also keeps the division below from meeting a zero rate, and the answer is 0 in
    // either unit.
    if (!(g_FrameRateTimer.Rate() > 0))
    {
        result.SetReal(0);
        return;
    }
    const double fps = g_FrameRateTimer.GetFPS();
    // Any type other than 0 asks for microseconds per frame: 50 frames per second reads as 20000.
    result.SetReal(QoGetInt32(args, 0) != 0 ? 1000000.0 / fps : fps);
}

// ---- Alarms ----

void F_AlarmSet(PW_BUILTIN_ARGS)
{
    // Both arguments are converted before self is looked at, so a bad argument is met even when
    // self is not an instance and no alarm is set.
    const int32_t n = QoGetInt32(args, 0), steps = QoGetInt32(args, 1);
    if (CInstance* instance = AsInstance(self)) instance->SetAlarm(n, steps);
}

void F_AlarmGet(PW_BUILTIN_ARGS)
{
    const int32_t n = QoGetInt32(args, 0);
    CInstance* instance = AsInstance(self);
    // A self that is not an instance has no alarms and reads as -1.
    result.SetReal(instance ? instance->GetAlarm(n) : -1);
}

// The family's rows, in order; the optional groups are registered where they stand.
constexpr FamilyRow kEvents[] = {
    {"event_inherited", F_EventInherited, 0},          {"event_perform", F_EventPerform, 2},
    {"event_perform_async", F_EventPerformAsync, 2},   {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
};
// debug_event has -1 where the others have a count, because its second argument is optional.
constexpr FamilyRow kDebug[] = {
    {"window_handle", F_WindowHandle, 0},
    {"window_device", F_WindowDevice, 0},
    {"show_debug_message", F_ShowDebugMessage, 1},
    {"show_debug_overlay", F_ShowDebugOverlay, 1},
    {"debug_event", F_DebugEvent, -1},
};
constexpr FamilyRow kAlarms[] = {
    {"alarm_set", F_AlarmSet, 2},
    {"alarm_get", F_AlarmGet, 1},
};
// These rows are registered only for second-generation games, so older games do not find the gc_
// names in the table.
constexpr FamilyRow kCollector[] = {
    {"gc_collect", F_GcCollect, 0},
    {"gc_enable", F_GcEnable, 1},
    {"gc_is_enabled", F_GcIsEnabled, 0},
    {"gc_get_stats", F_GcGetStats, 0},
    {"gc_target_frame_time", F_GcTargetFrameTime, 1},
    {"gc_get_target_frame_time", F_GcGetTargetFrameTime, 1},
};
constexpr FamilyRow kSpeed[] = {
    {"game_set_speed", F_GameSetSpeed, 2},
    {"game_get_speed", F_GameGetSpeed, 2},
};

} // namespace

void Debug_ShowMessage(const RValue& value)
{
    // Declared outside the branch because text points into it until the last line of the function.
    std::string converted;
    const char* text = nullptr;
    // A string is shown from its own storage without a copy; other kinds are first written out as
    // text.
    if (value.kind == KindWord(ValueKind::String))
        text = value.GetString() ? value.GetString() : "";
    else
    {
        TextBuilder buffer(256);
        String_AppendValue(&buffer, value);
        // The text is copied out here since the builder ends with this block. A builder that never
        // allocated has a null pointer, for which an empty string stands in.
        converted.assign(buffer.m_bytes ? buffer.m_bytes : "", buffer.m_used);
        text = converted.c_str();
    }
    // The event log gets the whole text in one call, before the console loop moves the pointer
    // forward.
    if (Debug_MessagesLogged()) Debug_AddEvent(DEBUG_EVENT_MESSAGES, "%s", text);
    // The console formats into a line buffer of its own: long texts go out in pieces of 1023 bytes.
    size_t length = std::strlen(text);
    if (length > 1024)
    {
        // Subtracting 1 keeps the last piece from being empty: 2046 bytes make one piece here and
        // leave 1023, 2047 make two and leave 1. The rest goes out below with the only line break,
        // so the pieces read as one line.
        const size_t pieces = (length - 1) / 1023;
        for (size_t i = 0; i < pieces; ++i)
            g_MainConsole->Output("%.1023s", text + i * 1023);
        text += pieces * 1023;
    }
    g_MainConsole->Output("%s\n", text);
}

// Index of event_user in the built-in table, set by FunctionMisc_Register. Until then it is -1,
// which RunAsBuiltin refuses.
int32_t g_EventUserBuiltin = -1;

namespace
{

// Runs `run` as the built-in at `index` runs, once its entry is known to be `function`: the running built-in and the
// profiler's marker set around it. False, with nothing run, for an index whose entry is another.
template <class Run> bool RunAsBuiltin(int32_t index, decltype(BuiltinFunction::function) function, Run&& run)
{
    if (index < 0 || index >= Builtin_Count()) return false;
    BuiltinFunction* entry = Builtin_Entry(index);
    // The entry at the index may hold another function than the one the caller stands in for.
    // Nothing has been changed at this point, so on false the caller can still make the ordinary
    // call.
    if (entry->function != function) return false;
    // Kept and put back afterwards because these runs nest: a user event can itself call
    // built-ins, or another user event.
    BuiltinFunction* saved = g_pCurrentBuiltin;
    g_pCurrentBuiltin = entry;
    {
        // The inner block limits the marker to the run itself, and ends it before the previous
        // built-in is restored.
        ProfileMarker marker(PROFILE_BUILTIN, uint32_t(index));
        run();
    }
    g_pCurrentBuiltin = saved;
    return true;
}

// event_user's run as the built-in runs it: the number's reading (`number()`) and the user event, which an instance
// sends straight to its own dispatch.
template <class Number> bool RunEventUser(QoObjectBase* self, QoObjectBase* other, int32_t index, Number&& number)
{
    return RunAsBuiltin(index, F_EventUser,
                        [&]
                        {
                            // The number is read inside the run, so a conversion error arises
                            // while event_user is the current built-in, as it would in an ordinary
                            // call.
                            const int32_t subtype = number() + 10;
                            // An instance takes the same dispatch that Event_Perform would choose
                            // for it, one call sooner. The other branch leaves null and
                            // non-instances to Event_Perform.
                            if (CInstance* instance = AsInstance(self))
                                PerformEventForInstance(instance, AsInstance(other), 7, subtype);
                            else
                                Event_Perform(self, other, 7, subtype);
                        });
}

} // namespace

bool Event_User(QoObjectBase* self, QoObjectBase* other, int32_t index, const RValue& n)
{
    // The reader takes a mutable argument array, so the single value is passed as an array of one,
    // read at index 0.
    return RunEventUser(self, other, index, [&n] { return QoGetInt32(const_cast<RValue*>(&n), 0); });
}

// For a caller that already has the number as an integer; no value is converted.
bool Event_UserNumber(QoObjectBase* self, QoObjectBase* other, int32_t index, int32_t n)
{
    return RunEventUser(self, other, index, [n] { return n; });
}

// Index of instance_exists in the built-in table, kept under the same terms as g_EventUserBuiltin.
int32_t g_InstanceExistsBuiltin = -1;

// exists is written only when the function returns true; on false it keeps the caller's value,
// which must not be taken for an answer.
bool Instance_ExistsNumber(QoObjectBase* self, QoObjectBase* other, int32_t index, int32_t n, bool& exists)
{
    return RunAsBuiltin(index, F_InstanceExists, [&] { exists = Instance_Exists(self, other, n); });
}

// A null self is ignored without a report. An instance goes to its own dispatch, and another
// object goes on with object index -1 to be reported.
void Event_Perform(QoObjectBase* self, QoObjectBase* other, int32_t type, int32_t subtype)
{
    if (!self) return;
    if (CInstance* instance = AsInstance(self))
        PerformEventForInstance(instance, AsInstance(other), type, subtype);
    else
        PerformEvent(self, AsInstance(other), -1, type, subtype); // reports the non-instance
}

void FunctionMisc_Register()
{
    // Registration comes first because the lookup below searches the table for the function just
    // added.
    Family_Register(kEvents);
    g_EventUserBuiltin = Builtin_FindByFunction(F_EventUser, false);
    // The game family, which holds instance_exists, is registered before this one.
    g_InstanceExistsBuiltin = Builtin_FindByFunction(F_InstanceExists, false);
    // The optional groups are skipped whole when not wanted, so the indices of later built-ins
    // depend on the game loaded. That is why the two indices above are looked up and not fixed.
    if (Extension_ExternalBuiltinsWanted()) Family_Register(Extension_ExternalBuiltins());
    Family_Register(kDebug);
    if (SecondGeneration()) Family_Register(Gif_Builtins());
    Family_Register(kAlarms);
    Family_Register(Variable_Builtins());
    if (SecondGeneration()) Family_Register(kCollector);
    Family_Register(OS_ClipboardBuiltins());
    Family_Register(Date_Builtins());
    Family_Register(kSpeed);
    Family_Register(Extension_PackageBuiltins());
}
