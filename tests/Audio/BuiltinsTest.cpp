// The audio built-ins as the real start-up registers them, over a game whose
// sounds the start-up loaded, with frames run by the main loop on the null
// output.
#include "Audio/Audio_Main.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "Drawing/Draw_Overlay.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_FunctionTable.h"
#include "lib/AudioAssets.h"
#include "lib/GameDataWriter.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Runs the real start-up over a one-sound game and calls the built-ins through the function table,
// as a script would. SetUp prepares the data folder and the null output before Start launches the
// game. Call then fetches a function by name and hands it raw argument values. Sound effects are
// immediate for some queries, while others settle in frames that a test runs through m_driver.
class AudioBuiltins : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_dir = fs::temp_directory_path() / ("pw-audio-bi-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        // The array is static, so the pointer handed over stays valid after SetUp returns.
        static const char* const kNull[] = {"null"};
        AL_SetOutputOrder(kNull, 1);
    }
    void TearDown() override
    {
        // The game finishes before its output order is reset and its folder removed, since it may
        // still be using both.
        m_driver.Finish();
        AL_SetOutputOrder(nullptr, 0);
        fs::remove_all(m_dir);
    }

    // Builds and starts a game with one room and one sound, a half-second mono tone, so sound
    // index 0 is the one valid sound. The extra arguments reach the game as its command line. A
    // failed start is reported with its error text here, and the false result lets the caller's
    // ASSERT_TRUE end the test.
    bool Start(std::vector<std::string> args = {})
    {
        gamedata::GameDataWriter w;
        w.header.gameName = "Audio Test";
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc room;
        room.name = "rm_sea";
        w.AddRoom(room);
        w.header.roomOrder = {0};
        w.audio.push_back(gamedata::MakeWav(gamedata::SynthTone(440, 0.5, 1, 48000), 1, 48000));
        gamedata::SoundDesc s;
        s.name = "snd_plop";
        s.audioIndex = 0;
        w.sounds.push_back(s);
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        o.args = std::move(args);
        std::string error;
        bool ok = m_driver.Start(w.Build(), o, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    // Calls a built-in by name through the built-in table.
    ScopedValue Call(const char* name, std::vector<ScopedValue> args)
    {
        // If the name is not found, fn stays null and the default result is returned, so an
        // unknown built-in fails the expectation instead of crashing the run.
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        BuiltinFunctionPtr fn = nullptr;
        Builtin_GetEntry(id, nullptr, &fn, nullptr);
        ScopedValue result;
        if (fn) fn(result, nullptr, nullptr, int(args.size()), args.empty() ? nullptr : args.data());
        return result;
    }

    fs::path m_dir;
    RunTestDriver m_driver;
};

TEST_F(AudioBuiltins, TheStartUpRegistersTheFamilyInItsOrder)
{
    ASSERT_TRUE(Start());
    int32_t first = -1, last = -1, play = -1;
    ASSERT_TRUE(Builtin_Resolve("MCI_command", &first));
    ASSERT_TRUE(Builtin_Resolve("audio_debug", &last));
    ASSERT_TRUE(Builtin_Resolve("audio_play_sound", &play));
    // Ids are handed out in registration order, so the distances pin the table: 95 means 96
    // entries from the first name to the last, and 9 makes audio_play_sound the tenth. Adding,
    // removing or moving an entry in between breaks these numbers.
    EXPECT_EQ(last - first, 95);
    EXPECT_EQ(play - first, 9);
    EXPECT_EQ(Audio_FindSoundByName("snd_plop"), 0);
}

TEST_F(AudioBuiltins, PlayStopAndQueriesGoThroughTheFrameLoop)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Call("audio_system", {}).ToReal(), 1.0);
    ScopedValue voice = Call("audio_play_sound", {0, 10, false});
    ASSERT_TRUE(voice.Is(ValueKind::Real));
    EXPECT_EQ(voice.ToReal(), 400001.0);
    EXPECT_EQ(Call("audio_is_playing", {voice}).ToReal(), 1.0);
    EXPECT_EQ(Call("audio_get_name", {voice}).Text(), "snd_plop");
    // A fade time of 0 applies the gain at once, which is why the next query reads 0.5 without a
    // frame having run.
    Call("audio_sound_gain", {voice, 0.5, 0});
    EXPECT_FLOAT_EQ(float(Call("audio_sound_get_gain", {voice}).ToReal()), 0.5f);
    // The stop shows in audio_is_playing straight away, but the voice is only expected to be gone
    // for audio_exists after some frames have run.
    Call("audio_stop_sound", {voice});
    EXPECT_EQ(Call("audio_is_playing", {voice}).ToReal(), 0.0);
    m_driver.RunFrames(3);
    EXPECT_EQ(Call("audio_exists", {voice}).ToReal(), 0.0);
    // Optional arguments: taken with exactly 4 to 7 arguments, negatives become
    // 0, undefined keeps the default.
    ScopedValue quiet = Call("audio_play_sound", {0, 1, true, -2});
    EXPECT_EQ(Call("audio_sound_get_gain", {quiet}).ToReal(), 0.0);
    // The undefined gain stays at 1 while the sixth argument, the pitch, is still taken as 2.
    ScopedValue plain = Call("audio_play_sound", {0, 1, true, Undef(), Undef(), 2});
    EXPECT_EQ(Call("audio_sound_get_gain", {plain}).ToReal(), 1.0);
    EXPECT_FLOAT_EQ(float(Call("audio_sound_get_pitch", {plain}).ToReal()), 2.0f);
    // Eight arguments fall outside the accepted counts, so the 0.3 is ignored along with the rest
    // and the gain reads 1.
    ScopedValue many = Call("audio_play_sound", {0, 1, true, 0.3, 0, 2, 1, 99});
    EXPECT_EQ(Call("audio_sound_get_gain", {many}).ToReal(), 1.0);
}

TEST_F(AudioBuiltins, TheListenerAnswersAsMapsForIndexZeroOnly)
{
    ASSERT_TRUE(Start());
    Call("audio_listener_position", {10, 20, 30});
    // The first three numbers are the look-at vector and the last three the up vector, hence
    // lookat_z 1 and up_y -1 below. No velocity is set, so vx reads its initial 0.
    Call("audio_listener_orientation", {0, 0, 1, 0, -1, 0});
    const int32_t data = int32_t(Call("audio_listener_get_data", {0}).ToReal());
    ASSERT_GE(data, 0);
    const std::pair<const char*, double> expected[] = {{"x", 10}, {"y", 20},       {"z", 30},
                                                       {"vx", 0}, {"lookat_z", 1}, {"up_y", -1}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Call("ds_map_find_value", {data, key}).ToReal(), value) << key;
    const int32_t info = int32_t(Call("audio_get_listener_info", {0}).ToReal());
    ASSERT_GE(info, 0);
    EXPECT_EQ(Call("ds_map_find_value", {info, "name"}).Text(), "default");
    EXPECT_EQ(Call("ds_map_find_value", {info, "mask"}).ToReal(), 1.0);
    // An index other than 0 yields -1 instead of a map id, so callers must test the answer before
    // using it as a map.
    EXPECT_EQ(Call("audio_listener_get_data", {1}).ToReal(), -1.0);
    EXPECT_EQ(Call("audio_get_listener_info", {1}).ToReal(), -1.0);
    // No recorder exists: stopping one reports and answers -1, with or without audio.
    EXPECT_EQ(Call("audio_stop_recording", {0}).ToReal(), -1.0);
}

TEST_F(AudioBuiltins, TooFewPlayArgumentsAreARuntimeError)
{
    ASSERT_TRUE(Start());
    StartCapture();
    // The argument count is checked before anything plays: the result stays undefined and the
    // message goes to the capture, which has to be running before the call.
    EXPECT_TRUE(Call("audio_play_sound", {0, 1}).Is(ValueKind::Undefined));
    StopCapture();
    EXPECT_EQ(TakeError(), "audio_play_sound requires at least 3 arguments");
}

TEST_F(AudioBuiltins, NoAudioLeavesResultsUndefinedButAnswersAvailability)
{
    ASSERT_TRUE(Start({"-noaudio"}));
    EXPECT_TRUE(Call("audio_play_sound", {0, 1, false}).Is(ValueKind::Undefined));
    // Only the kind is checked: the query still answers with a Bool when audio is off, where
    // audio_play_sound gives no value.
    EXPECT_TRUE(Call("audio_system_is_available", {}).Is(ValueKind::Bool));
    EXPECT_EQ(Call("audio_sound_is_playable", {0}).ToReal(), 0.0);
    EXPECT_EQ(Call("MCI_command", {"play cd"}).Text(), "");
    EXPECT_EQ(Call("audio_stop_recording", {0}).ToReal(), -1.0);
}

} // namespace

TEST_F(AudioBuiltins, TheDebugBuiltinsSwitchTheOverlaysAudioViews)
{
    ASSERT_TRUE(Start());
    // The looping voice keeps sounding, so the audio view has a source to list during the frames.
    ScopedValue voice = Call("audio_play_sound", {0, 10, true});
    ScopedValue group = Call("audio_create_sync_group", {true});
    // Each sets the overlay's flag word to exactly its own view; the frames draw it.
    const struct
    {
        const char* builtin;
        double argument;
        uint32_t flags;
    } cases[] = {
        {"audio_debug", 1, OVERLAY_AUDIO},
        {"audio_sync_group_debug", group.ToReal(), OVERLAY_AUDIO_SYNC},
        {"audio_sync_group_debug", -1, 0},
        {"audio_debug", 1, OVERLAY_AUDIO},
        {"audio_debug", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.builtin) + " " + std::to_string(c.argument));
        EXPECT_EQ(Call(c.builtin, {c.argument}).ToReal(), 0.0);
        EXPECT_EQ(g_DebugOverlay.flags, c.flags);
        m_driver.RunFrames(2);
    }
    // The group goes last, after the -1 case has deselected it, so no frame draws a destroyed
    // group.
    Call("audio_destroy_sync_group", {group});
}
