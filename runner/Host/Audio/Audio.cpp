// Choosing the audio output: the first of an ordered list that opens, "null" as the last resort; capture by name.
#include "Host/Audio/Audio.h"

#include "Host/Audio/null/NullAudio.h"
#include "Host/Audio/sdl/SdlAudio.h"

namespace Host
{

std::unique_ptr<AudioOutput> OpenAudioOutput(std::span<const std::string_view> order, const AudioOutputSpec& wanted,
                                             AudioPullFn pull, void* user, std::vector<BackendFailure>& failures)
{
    for (std::string_view name : order)
    {
        std::string error;
        if (name == "sdl")
        {
            if (std::unique_ptr<AudioOutput> out = OpenSdlAudioOutput(wanted, pull, user, error)) return out;
        }
        else if (name == "null")
            return OpenNullAudioOutput(wanted, pull, user);
        else
            error = "no audio output of that name in this build";
        failures.push_back({std::string(name), error.empty() ? "failed to open" : error});
    }
    return nullptr;
}

std::span<const std::string_view> DefaultAudioOrder()
{
    static constexpr std::string_view kOrder[] = {"sdl", "null"};
    return kOrder;
}

std::vector<std::string> ListAudioCaptureDevices()
{
    return SdlAudioCaptureDevices();
}

std::unique_ptr<AudioCapture> OpenAudioCapture(const std::string& name, int frequency, AudioCaptureFn deliver,
                                               void* user, std::string& error)
{
    return OpenSdlAudioCapture(name, frequency, deliver, user, error);
}

} // namespace Host
