// Host audio: the output device the mixer feeds through a pull callback, and capture devices by name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Host/Window/Window.h"

namespace Host
{

enum class AudioSampleFormat
{
    S16,     // signed 16-bit, native order
    Float32, // 32-bit float
};

// What the output actually plays: the device may change the rate and channel count it was asked for.
struct AudioOutputSpec
{
    int frequency = 48000;
    int channels = 2;
    AudioSampleFormat format = AudioSampleFormat::Float32;
    int blockFrames = 1600; // frames per callback, as far as the device keeps to it
};

// Fills `frames` frames of interleaved samples in the output's format at `destination`. Runs on the device's own
// thread; it must not block for long.
using AudioPullFn = void (*)(void* user, void* destination, int frames);

class AudioOutput
{
  public:
    virtual ~AudioOutput() = default;
    virtual std::string_view Name() const = 0; // "sdl" or "null"
    virtual const AudioOutputSpec& Spec() const = 0;
    // Starts pulling: the callback runs from now on until Stop. Both may be called again.
    virtual bool Start() = 0;
    // Stops pulling; when it returns the callback is not running and will not run again until Start.
    virtual void Stop() = 0;
};

// Opens the first output of `order` that works ("sdl", "null"), asking for `wanted` (float32 stereo 48 kHz);
// each one that fails is added to `failures` with its reason. "null" always works: it discards what it pulls, on
// a thread paced by the host clock.
std::unique_ptr<AudioOutput> OpenAudioOutput(std::span<const std::string_view> order, const AudioOutputSpec& wanted,
                                             AudioPullFn pull, void* user, std::vector<BackendFailure>& failures);
std::span<const std::string_view> DefaultAudioOrder();

// Receives `count` signed 16-bit mono samples at the capture rate. Runs on the device's own thread.
using AudioCaptureFn = void (*)(void* user, const int16_t* samples, int count);

class AudioCapture
{
  public:
    virtual ~AudioCapture() = default;
    virtual bool Start() = 0; // begins delivering samples
    virtual void Stop() = 0;  // no callback runs once it returns
};

// Names of the capture devices the system offers now (empty without an audio system).
std::vector<std::string> ListAudioCaptureDevices();
// Opens the capture device of exactly that name, delivering 16-bit mono at `frequency`; null with the reason in
// `error` when it cannot.
std::unique_ptr<AudioCapture> OpenAudioCapture(const std::string& name, int frequency, AudioCaptureFn deliver,
                                               void* user, std::string& error);

} // namespace Host
