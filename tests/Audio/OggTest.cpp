// Ogg Vorbis sounds: whole decoding against the reference decoder, refused
// garbage, and streamed playback on a voice.
#include "Audio/Audio_Ogg.h"
#include "FrontEndFixture.h"
#include "support/Files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& p)
{
    return test_files::ReadBytes(p);
}

// Whole decoding of one sound record (its compressed bytes), returning the
// 16-bit samples of the buffer made.
class OggDecode : public AudioFrontEnd
{
  protected:
    std::vector<uint8_t> Decode(const std::vector<uint8_t>& ogg, int32_t* channels = nullptr)
    {
        cAudio_Sound s;
        s.name = "decoded";
        s.compressedData = ogg.data();
        s.compressedSize = uint32_t(ogg.size());
        ALuint b = DecompressOgg(&s);
        if (b == 0) return {};
        ALbuffer* buf = g_Audio.context->Buffer(b);
        std::vector<uint8_t> out(buf->data, buf->data + buf->size);
        alBufferOwnData(b);
        if (channels) *channels = s.channels;
        alDeleteBuffers(1, &b);
        return out;
    }
    void SetUp() override
    {
        AudioFrontEnd::SetUp();
        gamedata::GameDataWriter w;
        AddWavSound(w, "snd", 0.01);
        Load(w);
    }
};

TEST_F(OggDecode, WholeDecodingEqualsTheReferenceDecoderByteForByte)
{
    if (std::system("command -v oggdec >/dev/null 2>&1") != 0) GTEST_SKIP() << "oggdec (vorbis-tools) is not installed";
    const fs::path dir = fs::temp_directory_path() / ("pw-ogg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int channels : {1, 2})
    {
        std::vector<int16_t> pcm = gamedata::SynthTone(523.25, 0.75, channels, 44100, 0.6);
        std::vector<uint8_t> ogg = gamedata::EncodeOggVorbis(pcm, channels, 44100);
        const fs::path in = dir / "in.ogg", out = dir / "out.raw";
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
        const std::string cmd = "oggdec -Q -R -b 16 -e 0 -s 1 -o '" + out.string() + "' '" + in.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        int32_t got = 0;
        EXPECT_EQ(Decode(ogg, &got), ReadAll(out)) << channels << " channels";
        EXPECT_EQ(got, channels);
    }
    fs::remove_all(dir);
}

TEST_F(OggDecode, TruncatedAndGarbageStreamsAreRefused)
{
    std::vector<uint8_t> ogg = gamedata::EncodeOggVorbis(gamedata::SynthTone(440, 3.0, 1, 22050), 1, 22050);
    const std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40),
        std::vector<uint8_t>(4096, 0x4F),
        [&]
        {
            std::vector<uint8_t> g = ogg;
            for (size_t i = 200; i < g.size(); i += 7)
                g[i] ^= 0x5A;
            return g;
        }(),
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Decode(c).size() % 2 == 0); // refused (empty) or whatever whole samples survived: never a crash
    EXPECT_TRUE(Decode(cases[0]).empty());
    EXPECT_TRUE(Decode(cases[1]).empty());
    EXPECT_TRUE(Decode(cases[2]).empty());
    // A stream cut short gives at most what it holds.
    std::vector<uint8_t> half(ogg.begin(), ogg.begin() + ptrdiff_t(ogg.size() / 2));
    EXPECT_LT(Decode(half).size(), Decode(ogg).size());
}

TEST_F(AudioFrontEnd, CompressedSoundsStreamOnTheirVoiceAndFinish)
{
    // The stream is stepped by the tick on the test's clock, not by a thread of its own.
    struct Polling
    {
        Polling() { g_OggAudio.SetPollingMode(true); }
        ~Polling() { g_OggAudio.SetPollingMode(false); }
    } polling;
    gamedata::GameDataWriter w;
    AddOggSound(w, "snd_ogg", gamedata::SOUND_COMPRESSED);
    AddOggSound(w, "snd_decoded", gamedata::SOUND_DECOMPRESSED);
    Load(w);
    EXPECT_GT(g_Audio.assets[1]->alBuffer, 0);
    EXPECT_NEAR(Audio_SoundLength(1), 0.2, 1e-3);
    EXPECT_NEAR(Audio_SoundLength(0), 0.2, 1e-3);

    AudioPlayRequest r;
    r.InitPlain(0, 1, false);
    const int32_t id = r.Play();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Audio_IsPlaying(id));
    // The tick queues the first halves; mix until the stream has ended and the voice is released (0.2 s of sound
    // is under ten blocks of 1024 frames).
    for (int i = 0; i < 40 && g_Audio.voices[0]->active; ++i)
    {
        Tick(1024 * 1000000 / 48000);
        Mix(1024);
    }
    EXPECT_FALSE(g_Audio.voices[0]->active);
}

} // namespace
