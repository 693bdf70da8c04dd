// The null audio output: the mixer keeps running in real time with nothing to play on, so sources start, advance and
// stop as they would on hardware.
#include "Host/Audio/null/NullAudio.h"

#include "Host/Clock/Clock.h"
#include "Host/Threads/Threads.h"

#include <atomic>
#include <vector>

namespace Host
{
namespace
{

std::atomic<bool> g_onDemand{false};

class NullAudioOutput final : public AudioOutput
{
  public:
    NullAudioOutput(const AudioOutputSpec& spec, AudioPullFn pull, void* user)
        : m_spec(spec), m_pull(pull), m_user(user)
    {
        if (m_spec.blockFrames <= 0) m_spec.blockFrames = 1600;
        size_t bytes =
            size_t(m_spec.blockFrames) * size_t(m_spec.channels) * (m_spec.format == AudioSampleFormat::S16 ? 2 : 4);
        m_block.resize(bytes);
    }
    ~NullAudioOutput() override { Stop(); }

    std::string_view Name() const override { return "null"; }
    const AudioOutputSpec& Spec() const override { return m_spec; }

    bool Start() override
    {
        if (m_thread.Joinable() || g_onDemand.load()) return true;
        m_stop.store(false);
        return m_thread.Start(&Run, this, "ALCdevice_null thread", ThreadPriority::Normal, nullptr);
    }
    void Stop() override
    {
        m_stop.store(true);
        m_thread.Join();
    }

  private:
    static void Run(void* arg) { static_cast<NullAudioOutput*>(arg)->Loop(); }

    // Mixes every block that is due since the start; sleeps a millisecond while none is.
    void Loop()
    {
        const int64_t block = m_spec.blockFrames;
        const int64_t rate = m_spec.frequency;
        int64_t start = NowMicroseconds();
        while (!m_stop.load())
        {
            int64_t due = (NowMicroseconds() - start) * rate / 1000000;
            if (due < block)
            {
                SleepMicroseconds(1000);
                continue;
            }
            while (due >= block && !m_stop.load())
            {
                m_pull(m_user, m_block.data(), int(block));
                start += block * 1000000 / rate;
                due -= block;
            }
        }
    }

    AudioOutputSpec m_spec;
    AudioPullFn m_pull;
    void* m_user;
    std::vector<unsigned char> m_block;
    std::atomic<bool> m_stop{false};
    Thread m_thread;
};

} // namespace

void SetNullAudioOnDemand(bool on)
{
    g_onDemand.store(on);
}

std::unique_ptr<AudioOutput> OpenNullAudioOutput(const AudioOutputSpec& wanted, AudioPullFn pull, void* user)
{
    return std::make_unique<NullAudioOutput>(wanted, pull, user);
}

} // namespace Host
