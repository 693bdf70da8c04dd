// The audio built-ins ("Sound.." family): argument reading and results over the
// front end's operations.
#include "Drawing/Draw_Overlay.h"
#include "Audio/Audio_Group.h"
#include "Audio/Audio_Main.h"
#include "Audio/Audio_Ogg.h"
#include "Value/Value_Builtin.h"
#include "Platform/Console.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Error.h"

#include <cmath>

namespace
{

// Adapts script calls to the audio front end: handlers read their arguments, call an operation and
// write the answer into result. Handlers of the same shape are stamped out from templates over the
// operation, and the rest are written by hand. The three play handlers share Optional, which fills
// the trailing fields of an AudioPlayRequest after its Init call and before Play. One table pairs
// the handlers with their script names and argument counts. Audio_RegisterBuiltins passes that
// table to the function registry, so a new handler does nothing for scripts until it has an entry
// there.
#define AUDIO_FN(name)                                                                                                 \
    void name([[maybe_unused]] RValue& result, QoObjectBase*, QoObjectBase*, [[maybe_unused]] int argc,                \
              [[maybe_unused]] RValue* args)

// Argument n, read as undefined when the caller passed fewer.
constexpr auto& Int = ArgInt;
// The call sites narrow Real results to float themselves, while Float results are handed on
// without a cast.
constexpr auto& Real = ArgReal;
constexpr auto& Float = ArgFloat;
constexpr auto& Mask = ArgUint;

// Leaves the handler with result untouched, so the script sees whatever the caller had put there.
// It expands to a bare if without its own semicolon, so it must stand as a statement of its own,
// ahead of the first argument read.
#define OFF_RETURN                                                                                                     \
    if (Audio_IsOff()) return

// The built-ins that take one handle and hand it to an operation: its result as a number, as 1 or 0, as text, none,
// or none with 0 as the call's result.
template <auto Op> AUDIO_FN(F_RealOfHandle)
{
    // Op is a compile-time argument, so each operation gets its own plain function that fits the
    // handler pointer in the table, with no lookup at run time.
    OFF_RETURN;
    result.SetReal(Op(Int(args, argc, 0)));
}
template <auto Op> AUDIO_FN(F_FlagOfHandle)
{
    OFF_RETURN;
    // The conditional accepts an Op that returns a bool or an integer; every non-zero answer
    // becomes 1.
    result.SetReal(Op(Int(args, argc, 0)) ? 1 : 0);
}
template <auto Op> AUDIO_FN(F_TextOfHandle)
{
    OFF_RETURN;
    result.SetString(Op(Int(args, argc, 0)));
}
template <auto Op> AUDIO_FN(F_OnHandle)
{
    OFF_RETURN;
    // Whatever Op might return is dropped and result is not written, so this suits operations
    // whose outcome the script cannot ask for.
    Op(Int(args, argc, 0));
}
template <auto Op> AUDIO_FN(F_OnHandleZero)
{
    OFF_RETURN;
    Op(Int(args, argc, 0));
    // This write is the only difference from F_OnHandle. The sync-group operations that use it
    // give the script a number even though they report nothing themselves.
    result.SetReal(0);
}

// The optional gain, offset, pitch and listener mask after `min` arguments:
// taken only when the call has exactly min + 1 to min + 4 arguments; undefined
// ones keep their defaults; negatives become 0.
void Optional(AudioPlayRequest& r, int argc, RValue* args, int min)
{
    // For audio_play_sound min is 3, so a call with 5 arguments gives extra = 2: gain comes from
    // args[3], the offset from args[4], and pitch and mask keep what the Init call left.
    const int extra = argc - min;
    // Too many arguments drop the whole optional set, not just the surplus: 8 arguments to
    // audio_play_sound give extra = 5 and none of the four is read.
    if (extra < 1 || extra > 4) return;
    // The count is tested first, so args[min + i] is never touched beyond the end of the call's
    // arguments. An undefined in the middle lets a script skip one value and still give a later
    // one.
    auto given = [&](int i) { return extra > i && !args[min + i].Is(ValueKind::Undefined); };
    // With 0.0f as the first operand, std::max also turns a NaN into 0, because the comparison 0 <
    // NaN is false and the first operand is kept.
    if (given(0)) r.gain = std::max(0.0f, float(QoGetReal(args, min)));
    if (given(1)) r.startOffset = std::max(0.0f, float(QoGetReal(args, min + 1)));
    if (given(2)) r.pitch = std::max(0.0f, float(QoGetReal(args, min + 2)));
    // The mask is a bit set, so unlike the three numbers before it there is no clamping.
    if (given(3)) r.listenerMask = QoGetUint32(args, min + 3);
}

AUDIO_FN(F_MCI_command)
{
    // The command goes in as an argument for %s and not as the format, so percent signs in it
    // print as they are. There is no OFF_RETURN, so the message appears with audio off as well.
    g_MainConsole->Output("MCI_command: the media control interface does not exist here (\"%s\")\n",
                          QoGetString(Builtin_ArgArray(args, argc, 0), 0));
    // The script gets an empty string here, so code that treats the answer as text keeps working.
    result.SetString("");
}

AUDIO_FN(F_ListenerPosition)
{
    OFF_RETURN;
    // This older form has no listener argument and addresses listener 0, the only index the front
    // end accepts.
    Audio_ListenerSetPosition(0, float(Real(args, argc, 0)), float(Real(args, argc, 1)), float(Real(args, argc, 2)));
}
AUDIO_FN(F_ListenerVelocity)
{
    OFF_RETURN;
    Audio_ListenerSetVelocity(0, float(Real(args, argc, 0)), float(Real(args, argc, 1)), float(Real(args, argc, 2)));
}
AUDIO_FN(F_ListenerOrientation)
{
    OFF_RETURN;
    // OpenAL takes an orientation as the facing vector followed by the up vector, and the six
    // arguments are passed on in that order.
    Audio_ListenerSetOrientation(0, float(Real(args, argc, 0)), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                                 float(Real(args, argc, 3)), float(Real(args, argc, 4)), float(Real(args, argc, 5)));
}
AUDIO_FN(F_EmitterPosition)
{
    OFF_RETURN;
    // The position is only stored on the emitter. The sources of its voices follow when
    // Audio_TickEmitters next runs.
    Audio_EmitterPosition(Int(args, argc, 0), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                          float(Real(args, argc, 3)));
}
AUDIO_FN(F_EmitterVelocity)
{
    OFF_RETURN;
    // Stored on the emitter like the position, and sent to the sources by the same tick.
    Audio_EmitterVelocity(Int(args, argc, 0), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                          float(Real(args, argc, 3)));
}
AUDIO_FN(F_System)
{
    OFF_RETURN;
    // When OFF_RETURN leaves first, the script does not get this 0 but the untouched result.
    result.SetReal(Audio_IsEnabled() ? 1 : 0);
}
AUDIO_FN(F_EmitterCreate)
{
    OFF_RETURN;
    // A full emitter table is grown, so -1 comes back only when audio is not enabled.
    result.SetReal(Audio_EmitterCreate());
}

AUDIO_FN(F_PlaySound)
{
    OFF_RETURN;
    // The play functions are registered with -1 as their argument count, so the handler checks the
    // minimum itself. It has to come before the QoGet calls below, which index args without
    // knowing argc.
    if (argc < 3)
    {
        Error_Report("audio_play_sound requires at least 3 arguments");
        return;
    }
    AudioPlayRequest r;
    r.InitPlain(QoGetInt32(args, 0), float(QoGetReal(args, 1)), QoGetBool(args, 2));
    // Must follow the Init call, which sets up the request whose defaults Optional then overrides.
    Optional(r, argc, args, 3);
    result.SetReal(r.Play());
}
AUDIO_FN(F_PlaySoundOn)
{
    OFF_RETURN;
    if (argc < 4)
    {
        Error_Report("audio_play_sound_on requires at least 4 arguments");
        return;
    }
    AudioPlayRequest r;
    // The script's order and the parameter order differ: argument 3, the number, is passed before
    // argument 2, the flag. Both convert to each other silently, so a swap here would still
    // compile.
    r.InitOnEmitter(QoGetInt32(args, 0), QoGetInt32(args, 1), float(QoGetReal(args, 3)), QoGetBool(args, 2));
    // Four arguments are required here, so the optional ones start at args[4].
    Optional(r, argc, args, 4);
    result.SetReal(r.Play());
}
AUDIO_FN(F_PlaySoundAt)
{
    OFF_RETURN;
    // Nine is one more than the highest index read below, args[8].
    if (argc < 9)
    {
        Error_Report("audio_play_sound_at requires at least 9 arguments");
        return;
    }
    AudioPlayRequest r;
    // Arguments 1 to 6 go through in script order, but the last two are exchanged: the number in
    // args[8] comes before the flag in args[7].
    r.InitAt(QoGetInt32(args, 0), float(QoGetReal(args, 1)), float(QoGetReal(args, 2)), float(QoGetReal(args, 3)),
             float(QoGetReal(args, 4)), float(QoGetReal(args, 5)), float(QoGetReal(args, 6)), float(QoGetReal(args, 8)),
             QoGetBool(args, 7));
    // The optional values start at args[9], so a full call has 13 arguments.
    Optional(r, argc, args, 9);
    result.SetReal(r.Play());
}
AUDIO_FN(F_PauseAll)
{
    OFF_RETURN;
    Audio_PauseAll();
}
AUDIO_FN(F_ResumeAll)
{
    OFF_RETURN;
    Audio_ResumeAll();
}
AUDIO_FN(F_SystemIsAvailable)
{
    // Has no OFF_RETURN, so a script gets true even while audio is off.
    result.SetBool(true);
}
AUDIO_FN(F_SoundIsPlayable)
{
    // Uses the same test as audio_exists, but without OFF_RETURN: here the script gets a definite
    // 1 or 0 with audio off, where audio_exists leaves result untouched.
    result.SetReal(Audio_Exists(Int(args, argc, 0)) ? 1 : 0);
}
AUDIO_FN(F_MasterGain)
{
    OFF_RETURN;
    // Sets listener 0; audio_set_master_gain is the form that names the listener.
    Audio_SetMasterGain(0, float(Real(args, argc, 0)));
}
AUDIO_FN(F_EmitterGain)
{
    OFF_RETURN;
    Audio_EmitterGain(Int(args, argc, 0), float(Real(args, argc, 1)));
}
AUDIO_FN(F_EmitterPitch)
{
    OFF_RETURN;
    Audio_EmitterPitch(Int(args, argc, 0), float(Real(args, argc, 1)));
}
AUDIO_FN(F_EmitterFalloff)
{
    OFF_RETURN;
    Audio_EmitterFalloff(Int(args, argc, 0), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                         float(Real(args, argc, 3)));
}

// The music functions of an older audio system: each says so and does nothing
// else.
#define DEPRECATED_MUSIC(fn, text)                                                                                     \
    AUDIO_FN(fn)                                                                                                       \
    {                                                                                                                  \
        OFF_RETURN;                                                                                                    \
        g_MainConsole->Output(text " :: deprecated function\n");                                                       \
    }
// The text must be a string literal, because the macro joins it to the rest of the message at
// compile time. These handlers read no arguments and leave result alone.
DEPRECATED_MUSIC(F_PlayMusic, "audio_play_music")
DEPRECATED_MUSIC(F_StopMusic, "audio_stop_music")
DEPRECATED_MUSIC(F_PauseMusic, "audio_pause_music")
DEPRECATED_MUSIC(F_ResumeMusic, "audio_resume_music")
DEPRECATED_MUSIC(F_MusicGain, "audio_music_gain")
AUDIO_FN(F_MusicIsPlaying)
{
    OFF_RETURN;
    g_MainConsole->Output("audio_music_is_playing :: deprecated function\n");
    // This one is a question, so unlike the other music functions it gives an answer: nothing is
    // playing.
    result.SetReal(0);
}

AUDIO_FN(F_SoundGain)
{
    OFF_RETURN;
    Audio_SoundGain(Int(args, argc, 0), Float(args, argc, 1), Int(args, argc, 2));
}
AUDIO_FN(F_SoundPitch)
{
    OFF_RETURN;
    Audio_SoundPitch(Int(args, argc, 0), Float(args, argc, 1));
}
AUDIO_FN(F_StopAll)
{
    OFF_RETURN;
    Audio_StopAll(false);
}

// Both choices are made at compile time, so six table entries share this body. For example
// audio_emitter_get_vy is <1, true>, which fetches the velocity and returns v[1].
template <int Axis, bool Velocity> AUDIO_FN(F_EmitterGetVector)
{
    OFF_RETURN;
    // Needs no initial value, since both getters write all three elements, with zeros for an
    // unknown emitter.
    float v[3];
    if (Velocity)
        Audio_EmitterGetVelocity(Int(args, argc, 0), v);
    else
        Audio_EmitterGetPosition(Int(args, argc, 0), v);
    result.SetReal(v[Axis]);
}

AUDIO_FN(F_ListenerSetPosition)
{
    OFF_RETURN;
    // Only listener 0 exists; for any other index the front end ignores the call without a
    // message.
    Audio_ListenerSetPosition(Int(args, argc, 0), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                              float(Real(args, argc, 3)));
}
AUDIO_FN(F_ListenerSetVelocity)
{
    OFF_RETURN;
    Audio_ListenerSetVelocity(Int(args, argc, 0), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                              float(Real(args, argc, 3)));
}
AUDIO_FN(F_ListenerSetOrientation)
{
    OFF_RETURN;
    // Argument 0 is the listener, so the facing vector is in arguments 1 to 3 and the up vector in
    // 4 to 6.
    Audio_ListenerSetOrientation(Int(args, argc, 0), float(Real(args, argc, 1)), float(Real(args, argc, 2)),
                                 float(Real(args, argc, 3)), float(Real(args, argc, 4)), float(Real(args, argc, 5)),
                                 float(Real(args, argc, 6)));
}

AUDIO_FN(F_CreateBufferSound)
{
    OFF_RETURN;
    result.SetReal(Audio_CreateBufferSound(Int(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2),
                                           Int(args, argc, 3), Int(args, argc, 4), Int(args, argc, 5)));
}
AUDIO_FN(F_FreeBufferSound)
{
    OFF_RETURN;
    result.SetReal(Audio_FreeBufferSound(Int(args, argc, 0)));
}
AUDIO_FN(F_CreatePlayQueue)
{
    OFF_RETURN;
    result.SetReal(Audio_CreatePlayQueue(Int(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2)));
}
AUDIO_FN(F_FreePlayQueue)
{
    OFF_RETURN;
    result.SetReal(Audio_FreePlayQueue(Int(args, argc, 0)));
}
AUDIO_FN(F_QueueSound)
{
    OFF_RETURN;
    result.SetReal(Audio_QueueSound(Int(args, argc, 0), Int(args, argc, 1), Int(args, argc, 2), Int(args, argc, 3)));
}

AUDIO_FN(F_SetMasterGain)
{
    OFF_RETURN;
    // A listener other than 0 is ignored, and the front end raises a negative gain to 0.
    Audio_SetMasterGain(Int(args, argc, 0), float(Real(args, argc, 1)));
}
AUDIO_FN(F_SetTrackPosition)
{
    OFF_RETURN;
    Audio_SetTrackPos(Int(args, argc, 0), Float(args, argc, 1));
}
AUDIO_FN(F_GroupSetGain)
{
    OFF_RETURN;
    Audio_GroupSetGain(Int(args, argc, 0), Float(args, argc, 1), Int(args, argc, 2));
}
AUDIO_FN(F_StopRecording)
{
    // Runs under "-noaudio" too, where no recorder exists.
    result.SetReal(Audio_StopRecording(Int(args, argc, 0)));
}
AUDIO_FN(F_GetRecorderCount)
{
    OFF_RETURN;
    result.SetReal(Audio_GetRecorderCount());
}
AUDIO_FN(F_SoundSetListenerMask)
{
    OFF_RETURN;
    // The mask is read as an unsigned value, so its top bit is a mask bit like the others and not
    // a sign.
    Audio_SoundSetListenerMask(Int(args, argc, 0), Mask(args, argc, 1));
}
AUDIO_FN(F_EmitterSetListenerMask)
{
    OFF_RETURN;
    Audio_EmitterSetListenerMask(Int(args, argc, 0), Mask(args, argc, 1));
}
AUDIO_FN(F_GetListenerMask)
{
    OFF_RETURN;
    result.SetReal(Audio_GetListenerMask());
}
AUDIO_FN(F_SetListenerMask)
{
    OFF_RETURN;
    Audio_SetListenerMask(Mask(args, argc, 0));
}
AUDIO_FN(F_GetListenerCount)
{
    OFF_RETURN;
    result.SetReal(Audio_GetListenerCount());
}
AUDIO_FN(F_CreateSyncGroup)
{
    OFF_RETURN;
    // Any positive number means true; 0 and negative numbers mean false.
    result.SetReal(Audio_CreateSyncGroup(Int(args, argc, 0) > 0));
}
AUDIO_FN(F_PlayInSyncGroup)
{
    OFF_RETURN;
    result.SetReal(Audio_PlayInSyncGroup(Int(args, argc, 0), Int(args, argc, 1)));
}
AUDIO_FN(F_SyncGroupDebug)
{
    OFF_RETURN;
    const int32_t group = Int(args, argc, 0);
    // Group -1 switches the view off. The assignment replaces all overlay flags, so this view and
    // the one from audio_debug are never on together through these two functions, and the later
    // call wins.
    g_DebugOverlay.flags = group == -1 ? 0 : OVERLAY_AUDIO_SYNC;
    // The Ogg layer is told about -1 too, so its selected group changes along with the flag.
    g_OggAudio.SetDebugSyncGroup(group);
    result.SetReal(0);
}
AUDIO_FN(F_CreateStream)
{
    OFF_RETURN;
    result.SetReal(Audio_CreateStream(QoGetString(Builtin_ArgArray(args, argc, 0), 0)));
}
AUDIO_FN(F_Debug)
{
    OFF_RETURN;
    // Zero or a negative number clears every overlay flag, including the sync-group view set by
    // F_SyncGroupDebug.
    g_DebugOverlay.flags = Int(args, argc, 0) > 0 ? OVERLAY_AUDIO : 0;
    result.SetReal(0);
}

// One row of the registration table. Adding or removing a row also means changing the count in the
// static_assert below the table, or the build stops.
struct Entry
{
    // The name scripts call. It points at a string literal, so it stays valid for the whole run.
    const char* name;
    BuiltinFunctionPtr function;
    // The argument count given to the registry. The rows with -1 are those whose handlers check
    // argc themselves.
    int32_t args;
};

// clang-format off
const Entry kAudioBuiltins[] = {
    {"MCI_command", &F_MCI_command, 1},
    {"audio_listener_position", &F_ListenerPosition, 3},
    {"audio_listener_velocity", &F_ListenerVelocity, 3},
    {"audio_listener_orientation", &F_ListenerOrientation, 6},
    {"audio_emitter_position", &F_EmitterPosition, 4},
    {"audio_emitter_velocity", &F_EmitterVelocity, 4},
    {"audio_system", &F_System, 0},
    {"audio_emitter_create", &F_EmitterCreate, 0},
    {"audio_emitter_free", &F_OnHandle<Audio_EmitterFree>, 1},
    {"audio_play_sound", &F_PlaySound, -1},
    {"audio_play_sound_on", &F_PlaySoundOn, -1},
    {"audio_play_sound_at", &F_PlaySoundAt, -1},
    {"audio_falloff_set_model", &F_OnHandle<Audio_SetFalloffModel>, 1},
    {"audio_stop_sound", &F_OnHandle<Audio_StopSound>, 1},
    {"audio_pause_sound", &F_OnHandle<Audio_PauseSound>, 1},
    {"audio_resume_sound", &F_OnHandle<Audio_ResumeSound>, 1},
    {"audio_pause_all", &F_PauseAll, 0},
    {"audio_resume_all", &F_ResumeAll, 0},
    {"audio_is_playing", &F_FlagOfHandle<Audio_IsPlaying>, 1},
    {"audio_is_paused", &F_FlagOfHandle<Audio_IsPaused>, 1},
    {"audio_exists", &F_FlagOfHandle<Audio_Exists>, 1},
    {"audio_system_is_available", &F_SystemIsAvailable, 0},
    {"audio_sound_is_playable", &F_SoundIsPlayable, 1},
    {"audio_master_gain", &F_MasterGain, 1},
    {"audio_emitter_exists", &F_FlagOfHandle<Audio_EmitterExists>, 1},
    {"audio_get_type", &F_RealOfHandle<Audio_GetType>, 1},
    {"audio_emitter_gain", &F_EmitterGain, 2},
    {"audio_emitter_pitch", &F_EmitterPitch, 2},
    {"audio_emitter_falloff", &F_EmitterFalloff, 4},
    {"audio_channel_num", &F_OnHandle<Audio_SetChannelCount>, 1},
    {"audio_play_music", &F_PlayMusic, 2},
    {"audio_stop_music", &F_StopMusic, 0},
    {"audio_pause_music", &F_PauseMusic, 0},
    {"audio_resume_music", &F_ResumeMusic, 0},
    {"audio_music_is_playing", &F_MusicIsPlaying, 0},
    {"audio_music_gain", &F_MusicGain, 2},
    {"audio_sound_gain", &F_SoundGain, 3},
    {"audio_sound_pitch", &F_SoundPitch, 2},
    {"audio_stop_all", &F_StopAll, 0},
    {"audio_sound_length", &F_RealOfHandle<Audio_SoundLength>, 1},
    {"audio_emitter_get_gain", &F_RealOfHandle<Audio_EmitterGetGain>, 1},
    {"audio_emitter_get_pitch", &F_RealOfHandle<Audio_EmitterGetPitch>, 1},
    {"audio_emitter_get_x", &F_EmitterGetVector<0, false>, 1},
    {"audio_emitter_get_y", &F_EmitterGetVector<1, false>, 1},
    {"audio_emitter_get_z", &F_EmitterGetVector<2, false>, 1},
    {"audio_emitter_get_vx", &F_EmitterGetVector<0, true>, 1},
    {"audio_emitter_get_vy", &F_EmitterGetVector<1, true>, 1},
    {"audio_emitter_get_vz", &F_EmitterGetVector<2, true>, 1},
    {"audio_listener_set_position", &F_ListenerSetPosition, 4},
    {"audio_listener_set_velocity", &F_ListenerSetVelocity, 4},
    {"audio_listener_set_orientation", &F_ListenerSetOrientation, 7},
    {"audio_listener_get_data", &F_RealOfHandle<Audio_ListenerGetData>, 1},
    {"audio_set_master_gain", &F_SetMasterGain, 2},
    {"audio_get_master_gain", &F_RealOfHandle<Audio_GetMasterGain>, 1},
    {"audio_sound_get_gain", &F_RealOfHandle<Audio_GetGain>, 1},
    {"audio_sound_get_pitch", &F_RealOfHandle<Audio_GetPitch>, 1},
    {"audio_get_name", &F_TextOfHandle<Audio_GetName>, 1},
    {"audio_sound_set_track_position", &F_SetTrackPosition, 2},
    {"audio_sound_get_track_position", &F_RealOfHandle<Audio_GetTrackPos>, 1},
    {"audio_group_load", &F_FlagOfHandle<AudioGroup::Load>, 1},
    {"audio_group_unload", &F_FlagOfHandle<AudioGroup::Unload>, 1},
    {"audio_group_is_loaded", &F_FlagOfHandle<AudioGroup::IsLoaded>, 1},
    {"audio_group_load_progress", &F_RealOfHandle<AudioGroup::LoadProgress>, 1},
    {"audio_group_name", &F_TextOfHandle<AudioGroup::GetName>, 1},
    {"audio_group_stop_all", &F_OnHandle<Audio_GroupStopAll>, 1},
    {"audio_group_set_gain", &F_GroupSetGain, 3},
    {"audio_create_buffer_sound", &F_CreateBufferSound, 6},
    {"audio_free_buffer_sound", &F_FreeBufferSound, 1},
    {"audio_create_play_queue", &F_CreatePlayQueue, 3},
    {"audio_free_play_queue", &F_FreePlayQueue, 1},
    {"audio_queue_sound", &F_QueueSound, 4},
    {"audio_start_recording", &F_RealOfHandle<Audio_StartRecording>, 1},
    {"audio_stop_recording", &F_StopRecording, 1},
    {"audio_get_recorder_count", &F_GetRecorderCount, 0},
    {"audio_get_recorder_info", &F_RealOfHandle<Audio_GetRecorderInfo>, 1},
    {"audio_sound_get_listener_mask", &F_RealOfHandle<Audio_SoundGetListenerMask>, 1},
    {"audio_sound_set_listener_mask", &F_SoundSetListenerMask, 2},
    {"audio_emitter_get_listener_mask", &F_RealOfHandle<Audio_EmitterGetListenerMask>, 1},
    {"audio_emitter_set_listener_mask", &F_EmitterSetListenerMask, 2},
    {"audio_get_listener_mask", &F_GetListenerMask, 0},
    {"audio_set_listener_mask", &F_SetListenerMask, 1},
    {"audio_get_listener_info", &F_RealOfHandle<Audio_GetListenerInfo>, 1},
    {"audio_get_listener_count", &F_GetListenerCount, 0},
    {"audio_create_sync_group", &F_CreateSyncGroup, 1},
    {"audio_destroy_sync_group", &F_OnHandleZero<Audio_DestroySyncGroup>, 1},
    {"audio_play_in_sync_group", &F_PlayInSyncGroup, 4},
    {"audio_start_sync_group", &F_OnHandleZero<Audio_StartSyncGroup>, 1},
    {"audio_pause_sync_group", &F_OnHandleZero<Audio_PauseSyncGroup>, 1},
    {"audio_resume_sync_group", &F_OnHandleZero<Audio_ResumeSyncGroup>, 1},
    {"audio_stop_sync_group", &F_OnHandleZero<Audio_StopSyncGroup>, 1},
    {"audio_sync_group_get_track_pos", &F_RealOfHandle<Audio_SyncGroupGetTrackPos>, 1},
    {"audio_sync_group_debug", &F_SyncGroupDebug, 1},
    {"audio_sync_group_is_playing", &F_FlagOfHandle<Audio_SyncGroupIsPlaying>, 1},
    {"audio_create_stream", &F_CreateStream, 1},
    {"audio_destroy_stream", &F_RealOfHandle<Audio_DestroyStream>, 1},
    {"audio_debug", &F_Debug, 1},
};
// clang-format on
static_assert(sizeof kAudioBuiltins / sizeof kAudioBuiltins[0] == 96, "the audio family has 96 members");

} // namespace

// Makes the whole family known to the script function registry, in table order. The table is
// constant and has static storage, so its names and handlers outlive this call.
void Audio_RegisterBuiltins()
{
    for (const Entry& e : kAudioBuiltins)
        Builtin_Register(e.name, e.function, e.args);
}
