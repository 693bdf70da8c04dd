// SDL2 audio: the output device pulls from the mixer in SDL's callback; capture devices deliver 16-bit mono.
#include "Host/Audio/sdl/SdlAudio.h"

#include <SDL.h>

#include <dlfcn.h>

namespace Host
{
namespace
{

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints lines of its own on standard error for every device look-up that fails (seven of them on a machine
// without a sound card), while the engine reports a device it cannot open in one line of its own. ALSA's error
// handler is therefore one that says nothing. SDL loads ALSA by name as well, and the dynamic loader hands both the
// same library, so the handler set here is the one SDL's calls meet; the library stays loaded for it.
void QuietAlsa()
{
    static const bool done = []
    {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&SayNothing);
        return true;
    }();
    (void)done;
}

// Keeps SDL's audio subsystem up while an output or capture device of ours is open (SDL counts the requests).
class AudioSubsystem
{
  public:
    AudioSubsystem() : m_ok((QuietAlsa(), SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)) {}
    ~AudioSubsystem()
    {
        if (m_ok) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool Ok() const { return m_ok; }

  private:
    bool m_ok;
};

// One SDL audio device of ours (`id` 0 while none is open), with the subsystem kept up around it: resumed, paused and
// closed for the output and the capture alike.
class SdlDevice
{
  public:
    SdlDevice() = default;
    ~SdlDevice() { Close(); }
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    bool SubsystemOk() const { return m_subsystem.Ok(); }
    void Close()
    {
        if (id) SDL_CloseAudioDevice(id);
        id = 0;
    }
    void Resume() { SDL_PauseAudioDevice(id, 0); }
    // Pausing waits for a callback in progress (SDL holds the device lock around it).
    void Pause()
    {
        SDL_PauseAudioDevice(id, 1);
        SDL_LockAudioDevice(id);
        SDL_UnlockAudioDevice(id);
    }

    SDL_AudioDeviceID id = 0;

  private:
    AudioSubsystem m_subsystem;
};

class SdlAudioOutput final : public AudioOutput
{
  public:
    SdlAudioOutput(AudioPullFn pull, void* user) : m_pull(pull), m_user(user) {}

    bool Open(const AudioOutputSpec& wanted, std::string& error)
    {
        if (!m_device.SubsystemOk())
        {
            error = SDL_GetError();
            return false;
        }
        // The mixer converts to float32 or s16 and handles 1, 2, 4, 6, 7 or 8 channels; SDL may pick the rate.
        for (int allowChannels = 1; allowChannels >= 0; --allowChannels)
        {
            SDL_AudioSpec want{}, have{};
            want.freq = wanted.frequency;
            want.format = wanted.format == AudioSampleFormat::S16 ? AUDIO_S16SYS : AUDIO_F32SYS;
            want.channels = Uint8(wanted.channels);
            want.samples = 1024;
            want.callback = &Callback;
            want.userdata = this;
            int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | (allowChannels ? SDL_AUDIO_ALLOW_CHANNELS_CHANGE : 0);
            m_device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
            if (!m_device.id)
            {
                error = SDL_GetError();
                return false;
            }
            int ch = have.channels;
            if (ch == 1 || ch == 2 || ch == 4 || ch == 6 || ch == 7 || ch == 8)
            {
                m_spec.frequency = have.freq;
                m_spec.channels = ch;
                m_spec.format = wanted.format;
                m_spec.blockFrames = have.samples;
                return true;
            }
            m_device.Close();
        }
        error = "the device offers no channel layout the mixer can fill";
        return false;
    }

    std::string_view Name() const override { return "sdl"; }
    const AudioOutputSpec& Spec() const override { return m_spec; }
    bool Start() override
    {
        m_device.Resume();
        return true;
    }
    void Stop() override { m_device.Pause(); }

  private:
    static void Callback(void* self, Uint8* stream, int bytes)
    {
        auto* out = static_cast<SdlAudioOutput*>(self);
        int frameBytes = out->m_spec.channels * (out->m_spec.format == AudioSampleFormat::S16 ? 2 : 4);
        out->m_pull(out->m_user, stream, bytes / frameBytes);
    }

    AudioPullFn m_pull;
    void* m_user;
    AudioOutputSpec m_spec;
    // Last, so that the device is closed (and its callback done) before the rest goes.
    SdlDevice m_device;
};

class SdlAudioCapture final : public AudioCapture
{
  public:
    SdlAudioCapture(AudioCaptureFn deliver, void* user) : m_deliver(deliver), m_user(user) {}

    bool Open(const std::string& name, int frequency, std::string& error)
    {
        if (!m_device.SubsystemOk())
        {
            error = SDL_GetError();
            return false;
        }
        // No change allowed: SDL converts (and clamps) whatever the device records to 16-bit mono at the rate.
        SDL_AudioSpec want{}, have{};
        want.freq = frequency;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &Callback;
        want.userdata = this;
        m_device.id = SDL_OpenAudioDevice(name.c_str(), 1, &want, &have, 0);
        if (!m_device.id) error = SDL_GetError();
        return m_device.id != 0;
    }

    bool Start() override
    {
        m_device.Resume();
        return true;
    }
    void Stop() override { m_device.Pause(); }

  private:
    static void Callback(void* self, Uint8* stream, int bytes)
    {
        auto* c = static_cast<SdlAudioCapture*>(self);
        c->m_deliver(c->m_user, reinterpret_cast<const int16_t*>(stream), bytes / 2);
    }

    AudioCaptureFn m_deliver;
    void* m_user;
    SdlDevice m_device;
};

} // namespace

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(const AudioOutputSpec& wanted, AudioPullFn pull, void* user,
                                                std::string& error)
{
    auto out = std::make_unique<SdlAudioOutput>(pull, user);
    if (!out->Open(wanted, error)) return nullptr;
    return out;
}

std::vector<std::string> SdlAudioCaptureDevices()
{
    std::vector<std::string> names;
    AudioSubsystem subsystem;
    if (!subsystem.Ok()) return names;
    int n = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    return names;
}

std::unique_ptr<AudioCapture> OpenSdlAudioCapture(const std::string& name, int frequency, AudioCaptureFn deliver,
                                                  void* user, std::string& error)
{
    auto c = std::make_unique<SdlAudioCapture>(deliver, user);
    if (!c->Open(name, frequency, error)) return nullptr;
    return c;
}

} // namespace Host
