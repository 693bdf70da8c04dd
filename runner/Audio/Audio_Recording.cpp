// Recording: the capture devices found by the last enumeration, the recorders opened on them, and the tick step that
// hands what they captured to the game as "Audio Recording" events with a byte buffer of signed 16-bit samples.
#include "Audio/Audio_Main.h"
#include "Audio/ReVovoDI/AL.h"
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Support/Async.h"
#include "Platform/Console.h"
#include "Support/DS_Map.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Keeps two lists joined by device name: what the last enumeration found, and the recorders opened
// on those devices. Audio_GetRecorderCount has to run first, because the info and start calls
// index its list. Starting opens a capture device and returns a recorder slot, the tick drains
// that device into event buffers, and stopping closes it and frees the slot. The last two
// functions stand apart from recording and describe the listener as a map.
constexpr int32_t kRecordRate = 16000;
constexpr int32_t kRecordFormat = AL_FORMAT_MONO16;
// Counted in samples, not bytes: at two bytes each this is 64000 bytes.
constexpr int32_t kCaptureSamples = 32000; // two seconds
constexpr int32_t kBufferFast = 3;
constexpr int32_t kBufferS16 = 4;

struct SRecordingDevice
{
    std::string name;
};

// A recorder remembers its device by name because a new enumeration may give the same device
// another index.
struct SRecordingInfo
{
    int32_t sampleRate = 0;
    int32_t format = 0;
    std::string deviceName;
    bool recording = false;
    ALCdevice* captureDevice = nullptr;
};

std::vector<std::unique_ptr<SRecordingDevice>> g_captureDevices;
// The position in this list is the recorder id, so a stopped recorder leaves a null entry; erasing
// it would shift the ids after it.
std::vector<std::unique_ptr<SRecordingInfo>> g_recorders;

// The index must already be checked against g_captureDevices; nothing is tested here.
SRecordingInfo* FindRecorderForDevice(int32_t device)
{
    const std::string& name = g_captureDevices[size_t(device)]->name;
    for (auto& r : g_recorders)
        if (r && r->deviceName == name) return r.get();
    return nullptr;
}

// Clearing the handle makes a second call harmless. The record itself stays, and the caller drops
// it.
void CloseRecorder(SRecordingInfo& r)
{
    if (!r.captureDevice) return;
    alcCaptureStop(r.captureDevice);
    alcCaptureCloseDevice(r.captureDevice);
    r.captureDevice = nullptr;
    r.recording = false;
}

} // namespace

// Rebuilds the list from nothing, so device indices from an earlier call may now mean other
// devices. Open recorders are not touched.
int32_t Audio_GetRecorderCount()
{
    g_captureDevices.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The names lie end to end, each closed by a zero, with an empty name as the end mark. "Mic",
    // "Line" and the end mark are walked in steps of 4 and 5 characters. A null list gives a count
    // of 0.
    for (const char* name = list; name && *name; name += std::char_traits<char>::length(name) + 1)
        g_captureDevices.push_back(std::make_unique<SRecordingDevice>(SRecordingDevice{name}));
    return int32_t(g_captureDevices.size());
}

int32_t Audio_GetRecorderInfo(int32_t device)
{
    const int32_t count = int32_t(g_captureDevices.size());
    if (device < 0 || device > count)
    {
        g_MainConsole->Output("audio_get_recorder_info: device %d not available\n", device);
        return -1;
    }
    // The index one past the end gets its own message: with two devices, 2 is reported here and 3
    // above. Both must be turned away before the list is indexed.
    if (device == count)
    {
        g_MainConsole->Output("audio_get_recorder_info: device %d no longer attached\n", device);
        return -1;
    }
    const int32_t map = DsMap_CreateMap();
    DsMap_AddString(map, "name", g_captureDevices[size_t(device)]->name.c_str());
    DsMap_AddNumber(map, "index", device);
    DsMap_AddNumber(map, "data_format", kBufferS16);
    DsMap_AddNumber(map, "sample_rate", kRecordRate);
    DsMap_AddNumber(map, "channels", 0);
    return map;
}

int32_t Audio_StartRecording(int32_t device)
{
    const int32_t count = int32_t(g_captureDevices.size());
    if (device < 0 || device > count)
    {
        g_MainConsole->Output("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    if (device == count)
    {
        g_MainConsole->Output("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    // The search goes by name, so a device that is already recording is recognised even after a
    // new enumeration.
    SRecordingInfo* recorder = FindRecorderForDevice(device);
    if (!recorder)
    {
        // The first empty slot is used again: with slots 0 and 2 taken, the new recorder becomes
        // 1. The slot is filled only once the device has opened, so a failed open leaves a null
        // entry that the other loops skip.
        auto slot = std::find(g_recorders.begin(), g_recorders.end(), nullptr);
        if (slot == g_recorders.end()) slot = g_recorders.insert(g_recorders.end(), nullptr);
        const std::string& name = g_captureDevices[size_t(device)]->name;
        ALCdevice* capture = alcCaptureOpenDevice(name.c_str(), kRecordRate, kRecordFormat, kCaptureSamples);
        Audio_CheckError("alcCaptureOpenDevice");
        if (!capture)
        {
            g_MainConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        *slot = std::make_unique<SRecordingInfo>();
        recorder = slot->get();
        recorder->sampleRate = kRecordRate;
        recorder->format = kRecordFormat;
        recorder->deviceName = name;
        recorder->captureDevice = capture;
    }
    else if (recorder->recording)
    {
        g_MainConsole->Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    alcCaptureStart(recorder->captureDevice);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = true;
    // The search above yields a pointer, so the id to return is found by comparing addresses.
    for (size_t i = 0; i < g_recorders.size(); ++i)
        if (g_recorders[i].get() == recorder) return int32_t(i);
    g_MainConsole->Output("audio_start_recording: error finding recording device\n");
    return -1;
}

// Returns 0 when stopped and -1 otherwise. Samples captured since the last tick are not delivered.
int32_t Audio_StopRecording(int32_t recorder)
{
    if (recorder >= 0 && size_t(recorder) < g_recorders.size() && g_recorders[size_t(recorder)] &&
        g_recorders[size_t(recorder)]->recording)
    {
        CloseRecorder(*g_recorders[size_t(recorder)]);
        g_recorders[size_t(recorder)].reset();
        return 0;
    }
    g_MainConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", recorder);
    return -1;
}

void Audio_TickRecorders()
{
    for (size_t i = 0; i < g_recorders.size(); ++i)
    {
        SRecordingInfo* r = g_recorders[i].get();
        if (!r || !r->recording) continue;
        // Starting from -1 means that a query which writes nothing is skipped like an empty
        // device.
        ALint samples = -1;
        alcGetIntegerv(r->captureDevice, ALC_CAPTURE_SAMPLES, 1, &samples);
        // Short captures stay in the device for a later tick: at 16000 Hz, 1600 samples are
        // exactly 0.1 s and wait, while 1601 are sent.
        if (samples <= 0 || !(float(samples) / float(r->sampleRate) > 0.1f)) continue;
        // More than the capture buffer cannot be waiting; a larger answer would overflow the byte count.
        samples = std::min<ALint>(samples, kCaptureSamples);
        // Two bytes per sample, so 1601 samples need 3202 bytes.
        const int32_t handle = Buffer_Create(2 * samples, kBufferFast, 0);
        IBuffer* buffer = Buffer_Get(handle);
        // Leaving before the samples are fetched keeps them in the device for the next tick.
        if (!buffer) continue;
        alcCaptureSamples(r->captureDevice, buffer->m_data, samples);
        buffer->m_usedSize = std::min(2 * samples, buffer->Capacity());
        const int32_t map = DsMap_CreateMap();
        DsMap_AddNumber(map, "buffer_id", handle);
        // The same number that Audio_StartRecording returned for this recorder.
        DsMap_AddNumber(map, "channel_index", double(i));
        DsMap_AddNumber(map, "data_len", 2.0 * samples);
        Async_PostEventWithBuffer(map, handle, ASYNC_EVENT_AUDIO_RECORDING);
    }
}

void Audio_ClearRecorders()
{
    // The records have no destructor that closes their device, so clearing the list alone would
    // leave the devices open.
    for (auto& r : g_recorders)
        if (r) CloseRecorder(*r);
    g_recorders.clear();
    g_captureDevices.clear();
}

// Gives -1 for an index other than 0 or while no listener exists.
int32_t Audio_ListenerGetData(int32_t listener)
{
    if (listener != 0 || !g_Audio.listener) return -1;
    const AudioListener& l = *g_Audio.listener;
    // Names and values are paired by position, so both arrays must keep the same order: the first
    // three orientation numbers are the look-at vector, the last three the up vector.
    static const char* const kKeys[12] = {"x",        "y",        "z",        "vx",   "vy",   "vz",
                                          "lookat_x", "lookat_y", "lookat_z", "up_x", "up_y", "up_z"};
    const float values[12] = {l.position[0],    l.position[1],    l.position[2],    l.velocity[0],
                              l.velocity[1],    l.velocity[2],    l.orientation[0], l.orientation[1],
                              l.orientation[2], l.orientation[3], l.orientation[4], l.orientation[5]};
    const int32_t map = DsMap_CreateMap();
    for (int k = 0; k < 12; ++k)
        DsMap_AddNumber(map, kKeys[k], values[k]);
    return map;
}

// The answer is fixed and does not depend on the listener having been created.
int32_t Audio_GetListenerInfo(int32_t index)
{
    if (index != 0) return -1;
    const int32_t map = DsMap_CreateMap();
    DsMap_AddString(map, "name", "default");
    DsMap_AddNumber(map, "mask", 1);
    DsMap_AddNumber(map, "index", 0);
    return map;
}
