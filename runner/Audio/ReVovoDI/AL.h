// ReVovoDI: the engine's audio device layer (one output device, one context, sources and buffers by integer name,
// one listener, distance models, a read-and-clear error word, capture). Every call below except alGetError,
// alSetPlayMask and the alc device and capture calls holds the context's "ALC" lock for its whole body.
#pragma once

#include <cstddef>
#include <cstdint>

using ALuint = uint32_t;
using ALint = int32_t;
using ALenum = int32_t;
using ALfloat = float;
using ALsizei = int32_t;
using ALboolean = bool;

struct ALCcontext;
struct ALCdevice_struct;
using ALCdevice = ALCdevice_struct;

// clang-format off
inline constexpr ALenum AL_NONE = 0;
inline constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
inline constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001, AL_CONE_OUTER_ANGLE = 0x1002;
inline constexpr ALenum AL_PITCH = 0x1003;
inline constexpr ALenum AL_POSITION = 0x1004, AL_DIRECTION = 0x1005, AL_VELOCITY = 0x1006;
inline constexpr ALenum AL_LOOPING = 0x1007;
inline constexpr ALenum AL_BUFFER = 0x1009;
inline constexpr ALenum AL_GAIN = 0x100A;
inline constexpr ALenum AL_MIN_GAIN = 0x100D, AL_MAX_GAIN = 0x100E;
inline constexpr ALenum AL_ORIENTATION = 0x100F;
inline constexpr ALenum AL_SOURCE_STATE = 0x1010;
inline constexpr ALenum AL_INITIAL = 0x1011, AL_PLAYING = 0x1012, AL_PAUSED = 0x1013, AL_STOPPED = 0x1014;
inline constexpr ALenum AL_BUFFERS_QUEUED = 0x1015, AL_BUFFERS_PROCESSED = 0x1016;
inline constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020, AL_ROLLOFF_FACTOR = 0x1021, AL_CONE_OUTER_GAIN = 0x1022,
                        AL_MAX_DISTANCE = 0x1023;
inline constexpr ALenum AL_SEC_OFFSET = 0x1024, AL_SAMPLE_OFFSET = 0x1025, AL_BYTE_OFFSET = 0x1026;
inline constexpr ALenum AL_SOURCE_TYPE = 0x1027, AL_UNDETERMINED = 0x1030;
inline constexpr ALenum AL_FREQUENCY = 0x2001, AL_BITS = 0x2002, AL_CHANNELS = 0x2003, AL_SIZE = 0x2004;
inline constexpr ALenum AL_NO_ERROR = 0;
inline constexpr ALenum AL_INVALID_NAME = 0xA001, AL_INVALID_ENUM = 0xA002, AL_INVALID_VALUE = 0xA003;
inline constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;   // per source, 0 to 1
inline constexpr ALenum AL_DISTANCE_MODEL = 0xD000;   // per source
inline constexpr ALenum AL_INVERSE_DISTANCE = 0xD001, AL_INVERSE_DISTANCE_CLAMPED = 0xD002,
                        AL_LINEAR_DISTANCE = 0xD003, AL_LINEAR_DISTANCE_CLAMPED = 0xD004,
                        AL_EXPONENT_DISTANCE = 0xD005, AL_EXPONENT_DISTANCE_CLAMPED = 0xD006,
                        AL_INVERSE_DISTANCE_SCALED = 0xD007, AL_EXPONENT_DISTANCE_SCALED = 0xD008;
inline constexpr ALenum AL_NON_POSITIONAL = 0xE000; // per source, 0 or 1
inline constexpr ALenum ALC_DEVICE_SPECIFIER = 0x1005;
inline constexpr ALenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310, ALC_CAPTURE_SAMPLES = 0x312;

inline constexpr ALenum AL_FORMAT_MONO8 = 0x1100, AL_FORMAT_MONO16 = 0x1101, AL_FORMAT_STEREO8 = 0x1102,
                        AL_FORMAT_STEREO16 = 0x1103;
inline constexpr ALenum AL_FORMAT_QUAD8 = 0x1204, AL_FORMAT_QUAD16 = 0x1205, AL_FORMAT_QUAD32 = 0x1206;
inline constexpr ALenum AL_FORMAT_51CHN8 = 0x120A, AL_FORMAT_51CHN16 = 0x120B, AL_FORMAT_51CHN32 = 0x120C;
inline constexpr ALenum AL_FORMAT_61CHN8 = 0x120D, AL_FORMAT_61CHN16 = 0x120E, AL_FORMAT_61CHN32 = 0x120F;
inline constexpr ALenum AL_FORMAT_71CHN8 = 0x1210, AL_FORMAT_71CHN16 = 0x1211, AL_FORMAT_71CHN32 = 0x1212;
inline constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004, AL_FORMAT_QUAD16_LOKI = 0x10005;
inline constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010, AL_FORMAT_STEREO_FLOAT32 = 0x10011;
inline constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012, AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;
// clang-format on

// Channels and bytes per sample of a format; 0 for anything unknown.
int32_t AL_FormatChannels(ALenum format);
int32_t AL_FormatBytes(ALenum format);

// ---- Sources ----
void alGenSources(ALsizei n, ALuint* names);
void alDeleteSources(ALsizei n, const ALuint* names);
void alSourcePlay(ALuint name);
void alSourcePause(ALuint name);
void alSourceStop(ALuint name);
void alSourceQueueBuffers(ALuint name, ALsizei n, const ALuint* buffers);
void alSourceUnqueueBuffers(ALuint name, ALsizei n, ALuint* buffers);
void alSourcef(ALuint name, ALenum property, ALfloat value);
void alSource3f(ALuint name, ALenum property, ALfloat x, ALfloat y, ALfloat z);
void alSourcei(ALuint name, ALenum property, ALint value);
void alGetSourcef(ALuint name, ALenum property, ALfloat* out);
void alGetSourcei(ALuint name, ALenum property, ALint* out);
void alSourceMask(ALuint name, ALint mask);

// ---- Buffers ----
void alGenBuffers(ALsizei n, ALuint* names);
void alDeleteBuffers(ALsizei n, const ALuint* names);
ALboolean alIsBuffer(ALuint name);
// The data is referenced, not copied: it must outlive every play of the buffer (or be owned, alBufferOwnData).
void alBufferData(ALuint name, ALenum format, const void* data, ALsizei size, ALsizei frequency);
void alGetBufferi(ALuint name, ALenum property, ALint* out);
void alBufferName(ALuint name, const char* text);
// The buffer frees its data (through the memory manager) when it is deleted.
void alBufferOwnData(ALuint name);
// A new buffer over PCM data of 1 or 2 channels and 8 or 16 bits; 0 when an error is pending or the shape is not
// one of those.
ALuint alCreateBufferFromPCM(const void* data, ALsizei size, int channels, int bits, double frequency);
// A new buffer over the data chunk of a RIFF WAVE image (integer PCM only); 0 when the image is not one.
ALuint alCreateBufferFromWav(const void* image, size_t size);

// ---- Listener and context ----
void alListenerf(ALenum property, ALfloat value);
void alListener3f(ALenum property, ALfloat x, ALfloat y, ALfloat z);
void alListenerfv(ALenum property, const ALfloat* values);
void alDistanceModel(ALenum model);
ALenum alGetError();
void alSetPlayMask(ALint mask);

ALCcontext* alcCreateContext(ALCdevice* device);
void alcDestroyContext(ALCcontext* context);
bool alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext();
ALCdevice* alcOpenDevice();
bool alcCloseDevice(ALCdevice* device);
void alcGetIntegerv(ALCdevice* device, ALenum property, ALsizei size, ALint* out);
const char* alcGetString(ALCdevice* device, ALenum property);
ALCdevice* alcCaptureOpenDevice(const char* name, ALuint frequency, ALenum format, ALsizei bufferSize);
void alcCaptureStart(ALCdevice* device);
void alcCaptureStop(ALCdevice* device);
void alcCaptureSamples(ALCdevice* device, void* out, ALsizei count);
// Stops and closes a capture device and frees it.
bool alcCaptureCloseDevice(ALCdevice* device);

// ---- Engine settings of the layer ----
// The audio tick time (microseconds) stamped on sources when they start; the front end sets it once per tick.
void AL_SetTickTime(int64_t microseconds);
int64_t AL_TickTime();
// The host outputs alcOpenDevice tries, in order (default: a real device, then "null"). Tests ask for "null".
void AL_SetOutputOrder(const char* const* names, int count);
// Configuration lookups: no configuration source is read, so both give the caller's default.
const char* AL_ConfigText(const char* key, const char* fallback);
bool AL_ConfigFlag(const char* key, bool fallback);
