// The debug overlay's audio views drawn on the recording null device (one text row per line of the view, told apart
// by the rows' y), and audio groups loaded from and unloaded to their "audiogroup%d.dat" files.
#include "AudioTestSupport.h"
#include "FrontEndFixture.h"

#include "Audio/Audio_Group.h"
#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Support/Async.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{

// The main console's lines while it lives.
class CapturedConsole : public tagIConsole
{
  public:
    CapturedConsole() : m_previous(g_MainConsole) { g_MainConsole = this; }
    ~CapturedConsole() override { g_MainConsole = m_previous; }
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        m_text += buffer;
    }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

  private:
    tagIConsole* m_previous;
    std::string m_text;
};

class AudioViews : public AudioFrontEnd
{
  protected:
    void SetUp() override
    {
        AudioFrontEnd::SetUp();
        GR_ResetForTests();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, GR_FLAG_VSYNC));
        GR_D3D_StartFrame();
        DebugOverlay_Init();
        VertexBuilder_Flush();
        gpu.ClearCalls();
    }
    void TearDown() override
    {
        GR_ResetForTests();
        AudioFrontEnd::TearDown();
    }

    // The text colours of each row of the view drawn by `draw` (rows counted in lines from y 100; the outline pass
    // is left out).
    std::map<int, std::vector<uint32_t>> Rows(void (*draw)())
    {
        DebugOverlay_BeginDraw();
        draw();
        DebugOverlay_EndDraw();
        VertexBuilder_Flush();
        std::map<int, std::vector<uint32_t>> rows;
        const float line = float(DebugOverlay_LineHeight());
        // Glyphs are textured triangle lists, six vertices each; a glyph's row is that of its top edge.
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op != Host::NullGpu::Op::Draw || c.a != int64_t(Host::GpuPrimitive::Triangles)) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            if (!b || size_t(c.c) + size_t(c.d) * sizeof(TexturedVertex) > b->bytes.size()) continue;
            for (int64_t i = 0; i + 5 < c.d; i += 6)
            {
                TexturedVertex v[6];
                std::memcpy(v, b->bytes.data() + c.c + i * int64_t(sizeof(TexturedVertex)), sizeof v);
                if (v[0].colour == 0x0FF00000u || v[0].colour == 0xFF000000u) continue; // outline
                float top = v[0].y;
                for (const TexturedVertex& k : v)
                    top = std::min(top, k.y);
                const int row = int(std::lround((top - 100.0f) / line));
                if (std::find(rows[row].begin(), rows[row].end(), v[0].colour) == rows[row].end())
                    rows[row].push_back(v[0].colour);
            }
        }
        gpu.ClearCalls();
        return rows;
    }

    Host::NullGpu gpu{{640, 480}, 60.0f};
};

TEST_F(AudioViews, TheAudioViewListsEverySourceThatLeftItsInitialStateInItsStateColour)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd_a", 0.5);
    AddWavSound(w, "snd_b", 0.5);
    Load(w);
    AudioPlayRequest a, b;
    a.InitPlain(0, 1, true);
    b.InitPlain(1, 1, true);
    const int32_t first = a.Play(), second = b.Play();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    Mix(480);
    Audio_PauseSound(second);
    const auto rows = Rows(&Audio_DebugDraw);
    // The title, "Active Sources", then one row per source in creation order.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at(0), (std::vector<uint32_t>{0xFFFFFFFFu}));
    EXPECT_EQ(rows.at(1), (std::vector<uint32_t>{0xFFFFFFFFu}));
    // Text in the state colour, the box names in red and the position marker in white.
    const std::vector<uint32_t>& playing = rows.at(2);
    const std::vector<uint32_t>& paused = rows.at(3);
    EXPECT_EQ(playing.front(), 0xFFFFFFFFu);
    EXPECT_EQ(paused.front(), 0xFF00FFFFu);
    EXPECT_NE(std::find(paused.begin(), paused.end(), 0xFF0000FFu), paused.end());

    // Stopped sources stay listed in their colour.
    alSourceStop(SourceOf(first)->name);
    EXPECT_EQ(Rows(&Audio_DebugDraw).at(2).front(), 0xFF0000FFu);
}

TEST_F(AudioViews, TheSyncGroupViewCountsTheSlotsAndShowsTheChosenGroup)
{
    gamedata::GameDataWriter w;
    AddOggSound(w, "snd_layer", gamedata::SOUND_COMPRESSED);
    Load(w);
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), k);
    // -1 draws nothing; a group that does not exist only the count; the chosen one its buffers and channels.
    const struct
    {
        int32_t debug;
        size_t rows;
    } cases[] = {{-1, 0}, {group + 3, 1}, {group, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.debug);
        g_OggAudio.SetDebugSyncGroup(c.debug);
        EXPECT_EQ(Rows(&Audio_SyncGroupDebugDraw).size(), c.rows);
    }
    Audio_DestroySyncGroup(group);
}

class AudioGroupFiles : public AudioFrontEnd
{
  protected:
    void SetUp() override
    {
        AudioFrontEnd::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("pw_audiogroups_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(m_dir);
        LoadSave_SetProgramDirectory(m_dir.string());
        Async_DropPending();
    }
    void TearDown() override
    {
        AudioFrontEnd::TearDown();
        Async_DropPending();
        LoadSave_SetProgramDirectory("");
        std::filesystem::remove_all(m_dir);
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(m_dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Group 0 holds sound 0 (in the game file); groups 1 to 4 sound g each, whose data lies in the group's file.
    void LoadGame()
    {
        gamedata::GameDataWriter w;
        w.audioGroups = std::vector<std::string>{"audiogroup_default", "audiogroup_music", "audiogroup_cut",
                                                 "audiogroup_hostile", "audiogroup_missing"};
        AddWavSound(w, "snd_near", 0.1);
        for (int32_t g = 1; g <= 4; ++g)
        {
            gamedata::SoundDesc s;
            s.name = "snd_group" + std::to_string(g);
            s.group = g;
            s.audioIndex = 0;
            w.sounds.push_back(s);
        }
        Load(w);
    }
    // Loads the group the way the frame does: the file read now, the sounds on the loading thread, the state
    // settled by the next update.
    bool LoadGroup(int32_t g)
    {
        if (!AudioGroup::Load(g)) return false;
        AudioGroup* group = AudioGroup::Get(g);
        if (group->thread && group->threadStarted) group->thread->Join();
        AudioGroup::Update();
        return true;
    }

    std::filesystem::path m_dir;
};

TEST_F(AudioGroupFiles, AGroupsSoundsPlayOnlyWhileItsFileIsLoaded)
{
    const std::vector<int16_t> samples = gamedata::SynthTone(440, 0.25, 1, 48000);
    WriteFile("audiogroup1.dat", gamedata::BuildAudioGroupFile({gamedata::MakeWav(samples, 1, 48000)}));
    LoadGame();
    EXPECT_TRUE(AudioGroup::IsLoaded(0));
    EXPECT_FALSE(AudioGroup::IsLoaded(1));
    EXPECT_EQ(AudioGroup::LoadProgress(1), 0);

    ASSERT_TRUE(LoadGroup(1));
    EXPECT_TRUE(AudioGroup::IsLoaded(1));
    EXPECT_EQ(AudioGroup::LoadProgress(1), 100);
    // The load is announced as an async event.
    int32_t map = -1, event = -1;
    ASSERT_TRUE(Async_PendingPosted(Async_PendingCount() - 1, map, event));
    EXPECT_EQ(event, ASYNC_EVENT_SAVE_LOAD);
    EXPECT_NEAR(Audio_SoundLength(1), 0.25, 1e-3);
    AudioPlayRequest r;
    r.InitPlain(1, 1, true);
    const int32_t voice = r.Play();
    ASSERT_GT(voice, 0);
    ALsource* source = SourceOf(voice);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->current, nullptr);
    EXPECT_EQ(source->current->frameCount, int32_t(samples.size()));
    // Loading a loaded group again is refused.
    EXPECT_FALSE(AudioGroup::Load(1));

    // Unloading stops the group's voices; the data goes with the next update.
    ASSERT_TRUE(AudioGroup::Unload(1));
    for (int i = 0; i < 4; ++i)
        Tick();
    AudioGroup::Update();
    EXPECT_FALSE(AudioGroup::IsLoaded(1));
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_LE(g_Audio.assets[1]->alBuffer, 0);
    EXPECT_EQ(g_Audio.assets[1]->data, nullptr);
    // And it loads again.
    ASSERT_TRUE(LoadGroup(1));
    EXPECT_TRUE(AudioGroup::IsLoaded(1));
}

TEST_F(AudioGroupFiles, MissingCutAndHostileGroupFilesAreRefusedWithALine)
{
    std::vector<uint8_t> cut = gamedata::BuildAudioGroupFile({gamedata::MakeWav(std::vector<int16_t>(100), 1, 48000)});
    cut.resize(cut.size() / 2);
    WriteFile("audiogroup2.dat", cut);
    std::vector<uint8_t> hostile =
        gamedata::BuildAudioGroupFile({gamedata::MakeWav(std::vector<int16_t>(100), 1, 48000)});
    // The entry offset points past the end of the file.
    const uint32_t far = uint32_t(hostile.size() + 64);
    std::memcpy(hostile.data() + 20, &far, 4);
    WriteFile("audiogroup3.dat", hostile);
    LoadGame();
    CapturedConsole console;
    EXPECT_FALSE(AudioGroup::Load(4)); // no file
    EXPECT_NE(console.Text().find("Failed to load audiogroup4.dat"), std::string::npos) << console.Text();
    EXPECT_FALSE(AudioGroup::IsLoaded(4));
    for (int32_t g : {2, 3})
    {
        SCOPED_TRACE(g);
        console.Clear();
        LoadGroup(g);
        EXPECT_FALSE(console.Text().empty());
        // Nothing of the file is played.
        EXPECT_LE(g_Audio.assets[size_t(g)]->alBuffer, 0);
        AudioPlayRequest r;
        r.InitPlain(g, 1, false);
        const int32_t voice = r.Play();
        if (voice > 0)
        {
            ALsource* source = SourceOf(voice);
            EXPECT_TRUE(!source || !source->current);
        }
    }
}

} // namespace
