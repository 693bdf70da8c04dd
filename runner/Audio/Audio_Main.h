// The audio front end: start-up, the per-frame tick, the sound tables and every
// operation the audio built-ins run.
#pragma once

#include "Audio/Audio_Records.h"

#include <cstdint>

class DataImage;
struct DataChunk;
struct DataError;

// ---- Start-up and tick ----
// Opens the device and context (nothing under "-noaudio"), then, while the
// game's options enable audio, the listener, the 128 sources and the distance
// model.
void Audio_Init();
// The end of a run: every voice stopped, the Ogg and group threads joined,
// every record freed, the device's thread stopped and the device closed, so
// that a next run starts from nothing.
void Audio_Shutdown();
void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t count);
// The frame's audio work, in its fixed order (fades, groups, listener, Ogg,
// voices, emitters, recorders, queues).
void Audio_Tick();
// After each update phase: the Ogg layer's step when it runs without threads.
void Audio_PollOgg();
bool Audio_IsEnabled();
bool Audio_IsOff(); // "-noaudio"
// Reads and clears the device layer's error word, logging a non-zero one with
// the label; returns it.
int32_t Audio_CheckError(const char* label);

// ---- Chunk readers (second pass) ----
bool Audio_Load(const DataImage& image, const DataChunk& chunk,
                DataError& error); // "SOND"
bool Audio_ReadAudo(const DataImage& image, const DataChunk& chunk,
                    DataError& error); // "AUDO", group 0
bool AudioGroup_Load(const DataImage& image, const DataChunk& chunk,
                     DataError& error); // "AGRP"
// Attaches the AUDO entries of a file (the game data or a group file) to the
// assets of group g. False (with a console line) when the table or an entry
// lies outside the file.
bool Audio_WAVs(const uint8_t* file, size_t fileSize, uint64_t chunkPayload, uint64_t chunkLength, int32_t group);
// Empties the sound tables at the start of a second pass.
void Audio_ClearAssets();
// After the game is prepared: group lists, then the data of every asset of
// group 0.
void Audio_PrepareSounds();
// Prepares the data of every asset of group g (the group's loading thread),
// stepping its progress.
void Audio_LoadGroupSounds(int32_t group);
bool Audio_GroupHasNoVoices(int32_t group);

// ---- Sound lookup ----
cAudio_Sound* Audio_FindSound(int32_t id);
int32_t Audio_FindSoundByName(const char* name);
const char* Audio_GetSoundName(int32_t index);

// ---- Voices (play, stop, pause, queries, gain, pitch) ----
CNoise* Audio_ChooseVoice(int32_t soundId, float priority);
bool Audio_StartVoice(cAudio_Sound* sound, CNoise* voice);
void Audio_StopVoice(CNoise* voice, bool hard);
void Audio_ReleaseVoice(CNoise* voice);

// ---- Buffer sounds and play queues ----
// A sound read in place from a byte buffer (the buffer is pinned and counted
// as in use while the sound exists); sound id or -1.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t sampleType, int32_t rate, int32_t offset, int32_t length,
                                int32_t channelKind);
// Stops the sound's voices, takes it off any queue and releases its buffer; 1,
// or 0 for no such sound.
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t sampleType, int32_t rate, int32_t channelKind);
// Appends a new buffer sound to the queue's voice (reserved on the first
// call); the voice id or -1.
int32_t Audio_QueueSound(int32_t queueId, int32_t buffer, int32_t offset, int32_t length);
// Hands back every buffer still queued ("queue_shutdown" 1); 1, or 0 for no
// such queue.
int32_t Audio_FreePlayQueue(int32_t id);
// Hands back the finished buffers of a voice's source (buffer sounds of play
// queues), freeing their buffer sounds.
void Audio_UnqueueProcessed(CNoise* voice, int32_t id, bool shutdown);
// The queue pass of the tick: finished buffers of playing queues handed back.
void Audio_TickQueues();
// The voice a queue reserved (null when none or no such queue).
CNoise* Audio_QueueVoice(int32_t queueId);
bool Audio_IsQueueVoice(const CNoise* voice);
// Before the voices go (channel count change): every queue hands back its
// buffers and forgets its voice.
void Audio_ReleaseQueueVoices();
// Frees every buffer sound (releasing its buffer) and queue.
void Audio_ClearBufferSounds();

// Recording: the capture devices (enumerated again by the count), the recorders on them, and the tick step that posts
// what they captured as "Audio Recording" events (73) with a byte buffer of signed 16-bit mono samples.
int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t device); // a ds_map or -1
int32_t Audio_StartRecording(int32_t device);  // recorder index or -1
int32_t Audio_StopRecording(int32_t recorder); // 0 or -1
void Audio_TickRecorders();
void Audio_ClearRecorders();
// Listener 0 as a ds_map of its position, velocity and orientation, and its description; -1 for other indices.
int32_t Audio_ListenerGetData(int32_t listener);
int32_t Audio_GetListenerInfo(int32_t index);
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool hard);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseVoice(CNoise* voice);
void Audio_ResumeVoice(CNoise* voice);
void Audio_PauseAll();
void Audio_ResumeAll();
void Audio_GroupStopAll(int32_t group);
void Audio_GroupSetGain(int32_t group, float gain, int32_t milliseconds);
CNoise* Audio_FindVoice(int32_t voiceId);
CNoise* Audio_FindVoiceForSound(int32_t soundId);
bool Audio_IsVoicePlaying(const CNoise* voice);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_Exists(int32_t id);
int32_t Audio_GetType(int32_t id);
const char* Audio_GetName(int32_t id);
void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds);
float Audio_GetGain(int32_t id);
void Audio_SoundPitch(int32_t id, float pitch);
float Audio_GetPitch(int32_t id);
uint32_t Audio_SoundGetListenerMask(int32_t voiceId);
void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask);
// The voice pass of the tick: soft-stop countdowns, gain fades, effective gains
// to the sources.
void Audio_TickVoices();
// Source name of a voice (0 when it has none).
ALuint Audio_VoiceSource(const CNoise* voice);
// Source state of a voice's source (AL_INITIAL when none).
ALint Audio_VoiceSourceState(const CNoise* voice);

// ---- Emitters, listener, falloff ----
int32_t Audio_EmitterCreate();
bool Audio_EmitterExists(int32_t id);
void Audio_EmitterFree(int32_t id);
void Audio_EmitterPosition(int32_t id, float x, float y, float z);
void Audio_EmitterVelocity(int32_t id, float x, float y, float z);
void Audio_EmitterFalloff(int32_t id, float ref, float max, float factor);
void Audio_EmitterGain(int32_t id, float gain);
void Audio_EmitterPitch(int32_t id, float pitch);
void Audio_EmitterSetListenerMask(int32_t id, uint32_t mask);
float Audio_EmitterGetGain(int32_t id);
float Audio_EmitterGetPitch(int32_t id);
void Audio_EmitterGetPosition(int32_t id, float out[3]);
void Audio_EmitterGetVelocity(int32_t id, float out[3]);
uint32_t Audio_EmitterGetListenerMask(int32_t id);
void Audio_GetEmitterCounts(int32_t& used, int32_t& highest, int32_t& length);
CEmitter* Audio_GetEmitter(int32_t id);
// The emitter pass of the tick: finished voices leave their emitters, the
// others get the emitter's position.
void Audio_TickEmitters();

void Audio_ListenerSetPosition(int32_t listener, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t listener, float x, float y, float z);
void Audio_ListenerSetOrientation(int32_t listener, float ax, float ay, float az, float ux, float uy, float uz);
void Audio_SetMasterGain(int32_t listener, float gain);
float Audio_GetMasterGain(int32_t listener);
int32_t Audio_GetListenerCount();
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetFalloffModel();

// ---- Length, track position, streams, sync groups ----
float Audio_SoundLength(int32_t id);
void Audio_SetTrackPos(int32_t id, float seconds);
float Audio_GetTrackPos(int32_t id);
int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_DestroyStream(int32_t id);
int32_t Audio_CreateSyncGroup(bool loop);
void Audio_DestroySyncGroup(int32_t group);
void Audio_StartSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
float Audio_SyncGroupGetTrackPos(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);

// The audio family of built-ins ("Sound..").
void Audio_RegisterBuiltins();
// The debug overlay's audio views (drawn inside its set-up): every source of the
// current context with its buffers, and the sync group audio_sync_group_debug
// chose.
void Audio_DebugDraw();
void Audio_SyncGroupDebugDraw();

// Sequences' audio tracks (Audio_SequenceTracks.cpp): a sound started on an emitter at full priority (the voice or
// -1), and the filling of the sequences' audio interface with the engine's functions (start-up).
int32_t Audio_PlayOnEmitter(int32_t emitter, int32_t sound, bool loop);
void Audio_RegisterSequenceTracks();
