// Test helper: the audio front end started on the null output mixing on demand (no thread of its own) with a clock
// only the test moves, sounds loaded through the chunk readers from a writer-built file, and blocks mixed by the
// test.
#pragma once

#include "Audio/Audio_Main.h"
#include "Audio/Audio_Ogg.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "DataFile/DataFile.h"
#include "Host/Audio/null/NullAudio.h"
#include "Host/Clock/Clock.h"
#include "Host/Threads/Threads.h"
#include "Platform/Timing.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Options.h"
#include "lib/AudioAssets.h"
#include "lib/GameDataWriter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// A clock that only the test moves; sleeps of other threads are real and do not
// move it.
class StillClock final : public Host::Clock
{
  public:
    int64_t NowMicroseconds() override { return m_now.load(); }
    void SleepMicroseconds(int64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
    void Advance(int64_t us) { m_now += us; }

  private:
    std::atomic<int64_t> m_now{1000000};
};

class AudioFrontEnd : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Host::SetClock(&m_clock);
        Host::SetNullAudioOnDemand(true);
        Timing_Init();
        static const char* const kNull[] = {"null"};
        AL_SetOutputOrder(kNull, 1);
        g_CommandLine = CommandLineOptions{};
        g_GameOptions.Set(GameOptionBit::Audio, true);
    }
    void TearDown() override
    {
        Audio_Shutdown();
        AL_SetOutputOrder(nullptr, 0);
        Host::SetNullAudioOnDemand(false);
        Host::SetClock(nullptr);
    }

    // Loads the writer's sounds through the SOND, AGRP and AUDO readers, then
    // starts audio and prepares group 0.
    void Load(gamedata::GameDataWriter& w, bool start = true)
    {
        m_file = w.Build();
        DataImage image(m_file.data(), m_file.size());
        DataContainer container;
        DataError error;
        ASSERT_TRUE(DataFile_ReadContainer(image, container, error)) << error.Text();
        for (const DataChunk& c : container.chunks)
        {
            bool ok = true;
            if (c.tag == DataTag("SOND")) ok = Audio_Load(image, c, error);
            if (c.tag == DataTag("AGRP")) ok = AudioGroup_Load(image, c, error);
            if (c.tag == DataTag("AUDO")) ok = Audio_ReadAudo(image, c, error);
            ASSERT_TRUE(ok) << error.Text();
        }
        if (!start) return;
        Audio_Init();
        Audio_PrepareSounds();
    }

    // A game with one 16-bit mono WAV sound per entry of `seconds` (a 440 Hz tone
    // at 48 kHz).
    static void AddWavSound(gamedata::GameDataWriter& w, const std::string& name, double seconds, int rate = 48000)
    {
        w.audio.push_back(gamedata::MakeWav(gamedata::SynthTone(440, seconds, 1, rate), 1, rate));
        gamedata::SoundDesc s;
        s.name = name;
        s.fileName = name + ".wav";
        s.audioIndex = int32_t(w.audio.size() - 1);
        w.sounds.push_back(s);
    }

    // A game sound (compressed: decoded while it plays; decompressed: decoded whole when its group loads) of a 0.2 s
    // stereo 440 Hz tone encoded as Ogg into a new "AUDO" entry.
    static void AddOggSound(gamedata::GameDataWriter& w, const std::string& name, int32_t kind)
    {
        w.audio.push_back(gamedata::EncodeOggVorbis(gamedata::SynthTone(440, 0.2, 2, 48000), 2, 48000));
        gamedata::SoundDesc s;
        s.name = name;
        s.kind = kind;
        s.audioIndex = int32_t(w.audio.size() - 1);
        w.sounds.push_back(s);
    }

    // One audio tick at the next frame's time.
    void Tick(int64_t us = 16667)
    {
        m_clock.Advance(us);
        Audio_Tick();
    }
    // Mixes and advances one block of the output device.
    void Mix(int32_t frames)
    {
        std::vector<uint8_t> out(size_t(frames) * 8);
        aluMixData(g_Audio.device, out.data(), frames);
        aluAdvanceSources(g_Audio.device, frames);
    }
    ALsource* SourceOf(int32_t voiceId)
    {
        CNoise* v = Audio_FindVoice(voiceId);
        return v ? g_Audio.context->Source(Audio_VoiceSource(v)) : nullptr;
    }

    StillClock m_clock;
    std::vector<uint8_t> m_file;
};
