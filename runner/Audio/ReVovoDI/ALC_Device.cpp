// Device layer: the output device over the host's audio output (a real device, else "null"), the capture device
// over a host capture device and its ring buffer, and the alc calls that open them.
#include "Audio/ReVovoDI/ALInternal.h"

#include "Host/Audio/Audio.h"
#include "Platform/Console.h"
#include "Platform/RingBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

std::vector<std::string> g_outputOrder; // empty: the host's default order

// Anything but Float32 is taken as 16-bit. Six channels of Float32, for example, give
// AL_FORMAT_51CHN32, and the same six in S16 give AL_FORMAT_51CHN16.
ALenum FormatFor(const Host::AudioOutputSpec& spec)
{
    const bool f = spec.format == Host::AudioSampleFormat::Float32;
    switch (spec.channels)
    {
    case 2:
        return f ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_STEREO16;
    case 4:
        return f ? AL_FORMAT_QUAD32 : AL_FORMAT_QUAD16;
    case 6:
        return f ? AL_FORMAT_51CHN32 : AL_FORMAT_51CHN16;
    case 7:
        return f ? AL_FORMAT_61CHN32 : AL_FORMAT_61CHN16;
    case 8:
        return f ? AL_FORMAT_71CHN32 : AL_FORMAT_71CHN16;
    default:
        return f ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_MONO16;
    }
}

// The output device: the host output pulls blocks, each mixed and then advanced.
struct ALCdevice_output final : ALCdevice_struct
{
    // The body of a destructor runs before the members are destroyed, so `out` is still there to
    // be stopped.
    ~ALCdevice_output() override { StopThread(); }

    // Opens the host output `name`; false when it cannot.
    bool Open(std::string_view name, std::string& reason)
    {
        // The request starts from the base class defaults: 1600 frames at 48000 Hz, a block of
        // about 33 ms.
        Host::AudioOutputSpec wanted;
        wanted.frequency = frequency;
        wanted.channels = 2;
        wanted.blockFrames = updateSize;
        // A real device gets float samples; the null output keeps the layer's 16-bit default.
        wanted.format = name == "null" ? Host::AudioSampleFormat::S16 : Host::AudioSampleFormat::Float32;
        std::vector<Host::BackendFailure> failures;
        const std::string_view order[] = {name};
        // One name per call keeps the fallback in alcOpenDevice, which logs each failure by name.
        // The host keeps `this` for Pull, so the device must stay at one address while the output
        // exists.
        out = Host::OpenAudioOutput(order, wanted, &Pull, this, failures);
        if (!out)
        {
            reason = failures.empty() ? "failed to open" : failures.front().reason;
            return false;
        }
        // The host may grant something other than was asked. The device takes over the granted
        // values because the mixer writes blocks in the device's format, straight into the host's
        // memory.
        const Host::AudioOutputSpec& got = out->Spec();
        frequency = got.frequency;
        format = FormatFor(got);
        outputChannels = got.channels;
        updateSize = got.blockFrames;
        return true;
    }
    void StartThread() override
    {
        if (out) out->Start();
    }
    void StopThread() override
    {
        if (out) out->Stop();
    }
    const char* OutputName() const override { return out ? out->Name().data() : ""; }

    // Static, so that it can be passed as a plain function pointer with the device as `self`.
    // Mixing comes first: advancing moves the sources past the block, so the reverse order would
    // skip its samples.
    static void Pull(void* self, void* destination, int frames)
    {
        auto* dev = static_cast<ALCdevice_output*>(self);
        aluMixData(dev, destination, frames);
        aluAdvanceSources(dev, frames);
    }

    std::unique_ptr<Host::AudioOutput> out;
};

// The capture device: the host delivers 16-bit mono at the capture rate into the ring buffer, zeros while not
// capturing; the ring buffer only ever holds whole samples.
struct ALCdevice_capture final : ALCdevice_struct
{
    ~ALCdevice_capture() override { CloseCapture(); }

    bool Open(const std::string& name, int32_t rate, int32_t bufferSamples)
    {
        // Two bytes per sample: 32000 samples take 64000 bytes, two seconds at 16000 Hz. The ring
        // must exist before the capture starts, since Deliver uses it without a null check.
        ring = std::make_unique<RingBuffer>(int64_t(bufferSamples) * 2);
        std::string error;
        capture = Host::OpenAudioCapture(name, rate, &Deliver, this, error);
        if (!capture)
        {
            g_MainConsole->Output("could not open capture device %s: %s\n", name.c_str(), error.c_str());
            return false;
        }
        frequency = rate;
        format = AL_FORMAT_MONO16;
        // The host stream runs from here until CloseCapture. StartCapture and StopCapture only
        // switch what Deliver writes, so zeros arrive until the first start.
        capture->Start();
        return true;
    }
    // May be called twice: alcCaptureCloseDevice calls it and the destructor does again, when
    // `capture` is already null.
    void CloseCapture() override
    {
        if (capture) capture->Stop();
        capture.reset();
    }
    void StartCapture() override { capturing.store(true); }
    void StopCapture() override { capturing.store(false); }
    void CaptureSamples(void* out, int32_t count) override
    {
        // Counts are in samples and the ring works in bytes, so 100 samples read 200 bytes.
        if (ring && count > 0) ring->Read(out, int64_t(count) * 2);
    }
    int32_t AvailableSamples() override { return ring ? int32_t(ring->Available() / 2) : 0; }

    static void Deliver(void* self, const int16_t* samples, int count)
    {
        auto* dev = static_cast<ALCdevice_capture*>(self);
        // Rounds down to whole samples. What doesn't fit is dropped from the end of the delivery:
        // with 300 bytes free and 480 samples delivered, the first 150 are kept.
        int64_t room = dev->ring->Free() / 2;
        int64_t n = std::min<int64_t>(room, count);
        if (n <= 0) return;
        if (dev->capturing.load())
            dev->ring->Write(samples, n * 2);
        else
        {
            // Silence goes out in pieces of at most 512 samples: 1200 are written as 512, 512 and
            // 176.
            static const int16_t kZeros[512] = {};
            for (int64_t done = 0; done < n;)
            {
                int64_t k = std::min<int64_t>(n - done, 512);
                dev->ring->Write(kZeros, k * 2);
                done += k;
            }
        }
    }

    std::unique_ptr<Host::AudioCapture> capture;
    // Declared after `capture` and therefore destroyed before it, so the destructor has to close
    // the capture first, or Deliver could write into a freed ring.
    std::unique_ptr<RingBuffer> ring;
    // Atomic because the caller's thread sets it while the host's delivery reads it.
    std::atomic<bool> capturing{false};
};

// Names stored back to back, each ended by a NUL, with an empty name closing the list.
// alcGetString fills it and alcCaptureOpenDevice searches it.
char g_captureList[1024];

} // namespace

void AL_SetOutputOrder(const char* const* names, int count)
{
    // Copies the strings, so the caller's array need not outlive the call. A count of 0 brings
    // back the host's default order.
    g_outputOrder.assign(names, names + count);
}

ALCdevice* alcOpenDevice()
{
    std::vector<std::string> order = g_outputOrder;
    if (order.empty())
        for (std::string_view n : Host::DefaultAudioOrder())
            order.emplace_back(n);
    bool triedReal = false;
    for (const std::string& name : order)
    {
        // "null" ends the search, so names listed after it are not tried.
        if (name == "null") break;
        // Keeps the fallback message below for a real failure; an order that begins with "null"
        // stays quiet.
        triedReal = true;
        auto dev = std::make_unique<ALCdevice_output>();
        std::string reason;
        if (!dev->Open(name, reason))
        {
            g_DebugConsole->Output("Audio output \"%s\": %s\n", name.c_str(), reason.c_str());
            continue;
        }
        // Open has settled the format by now, and the panning table must be ready before
        // StartThread lets the host pull the first block.
        InitPanning(dev.get());
        dev->StartClient();
        dev->StartThread();
        return dev.release();
    }
    if (triedReal)
        g_MainConsole->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    auto dev = std::make_unique<ALCdevice_output>();
    std::string reason;
    dev->Open("null", reason);
    InitPanning(dev.get());
    dev->StartClient();
    dev->StartThread();
    return dev.release();
}

const char* alcGetString(ALCdevice* device, ALenum property)
{
    if (property == ALC_CAPTURE_DEVICE_SPECIFIER)
    {
        if (device)
        {
            g_MainConsole->Output("ReVovoDi alcGetString currently does not support getting the name of a device\n");
            return nullptr;
        }
        // Clearing the whole array also supplies the closing empty name. The returned pointer is
        // to this shared array, so the next listing overwrites it.
        std::memset(g_captureList, 0, sizeof g_captureList);
        size_t used = 0;
        std::vector<std::string> names = Host::ListAudioCaptureDevices();
        for (size_t i = 0; i < names.size(); ++i)
        {
            // Room for the name, its NUL and the list's closing empty name.
            if (used + names[i].size() + 2 > sizeof g_captureList)
            {
                g_MainConsole->Output("out of space for device string %d\n", int32_t(i));
                break;
            }
            // Names of 10 characters take 11 bytes each. With 1012 bytes used, one more just fits
            // (1012 + 10 + 2 = 1024) and leaves the last byte as the closing NUL.
            std::memcpy(g_captureList + used, names[i].c_str(), names[i].size() + 1);
            used += names[i].size() + 1;
        }
        return g_captureList;
    }
    if (property == ALC_DEVICE_SPECIFIER) return device ? "ReVovoDI Device" : nullptr;
    g_MainConsole->Output("ReVovoDi alcGetString does not support property %d\n", property);
    return nullptr;
}

// The rate, format and size arguments are ignored: capture is 16-bit mono at 16000 Hz. The name
// must be in the list from an earlier alcGetString call with a null device; before that the list
// is empty and no name is found.
ALCdevice* alcCaptureOpenDevice(const char* name, ALuint, ALenum, ALsizei)
{
    if (!name) return nullptr;
    bool found = false;
    // Each step jumps over a name and its NUL; the empty name stops the loop.
    for (const char* p = g_captureList; *p; p += std::strlen(p) + 1)
        if (std::strcmp(p, name) == 0) found = true;
    if (!found)
    {
        g_MainConsole->Output("could not find device %s\n", name);
        return nullptr;
    }
    auto dev = std::make_unique<ALCdevice_capture>();
    if (!dev->Open(name, 16000, 32000)) return nullptr;
    return dev.release();
}

void alcCaptureStart(ALCdevice* device)
{
    if (device) device->StartCapture();
}

void alcCaptureStop(ALCdevice* device)
{
    if (device) device->StopCapture();
}

void alcCaptureSamples(ALCdevice* device, void* out, ALsizei count)
{
    if (device && out) device->CaptureSamples(out, count);
}

bool alcCaptureCloseDevice(ALCdevice* device)
{
    if (!device) return false;
    device->StopCapture();
    device->CloseCapture();
    // Nothing refers to a closed capture device any more: it goes with its ring buffer.
    delete device;
    return true;
}
