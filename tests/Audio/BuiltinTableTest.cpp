// The audio built-ins called by name, family by family, over the real start-up: each table row is a call and what
// the game can read back through another built-in (or, where no built-in reads it, the front end's state). The output
// is the null device mixing only on demand and streams are polled by the audio tick, so nothing moves between calls
// except what the test runs.
#include "Audio/Audio_Group.h"
#include "Audio/Audio_Main.h"
#include "Audio/Audio_Ogg.h"
#include "Audio/Audio_Records.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "Host/Audio/null/NullAudio.h"
#include "Platform/Console.h"
#include "Run/Run_TestDriver.h"
#include "lib/AudioAssets.h"
#include "lib/GameDataWriter.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The main console's lines while it lives.
class ConsoleText : public tagIConsole
{
  public:
    // Takes over the global console for the object's lifetime and remembers the one it replaced,
    // so nested or repeated use unwinds in order. The object must not outlive the scope whose
    // output it is meant to catch.
    ConsoleText() : m_previous(g_MainConsole) { g_MainConsole = this; }
    ~ConsoleText() override { g_MainConsole = m_previous; }
    // Copying is ruled out because a second destructor would write the saved pointer back to the
    // global console again.
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        // One call contributes at most 511 characters; vsnprintf cuts longer output and still
        // terminates it. The lines the tests compare are far shorter.
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        m_text += buffer;
    }
    // Hands over what was collected and leaves the text empty, so each comparison sees just the
    // output since the previous one.
    std::string Take() { return std::exchange(m_text, std::string()); }

  private:
    tagIConsole* m_previous;
    std::string m_text;
};

// Sound 0 "snd_tone" (0.5 s WAV, group 0), sound 1 "snd_song" (compressed Ogg, decoded while it plays, group 0),
// sound 2 "snd_tune" (WAV in group 1, whose data lies in "audiogroup1.dat"); a stream file "tone.ogg" beside the game.
class AudioByName : public ::testing::Test, public ReportCapture
{
  protected:
    // Has to run before Start, because the output order, the on-demand device and the polling mode
    // must be in place when the audio system comes up. Every test therefore calls Start itself,
    // with its own arguments.
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("pw-audio-byname-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The save folder lies inside the temporary one, so whatever the game saves under it goes
        // away with the rest in TearDown.
        setenv("XDG_DATA_HOME", (m_dir / "save").c_str(), 1);
        // Static storage keeps the array valid after SetUp returns, whether or not the callee
        // holds on to the pointer.
        static const char* const kNull[] = {"null"};
        AL_SetOutputOrder(kNull, 1);
        Host::SetNullAudioOnDemand(true);
        g_OggAudio.SetPollingMode(true);
    }
    void TearDown() override
    {
        // The game is shut down first, while the null output and polling are still switched on.
        // The global switches are then put back for other tests, and the folder goes last, when
        // the game no longer needs its files.
        m_driver.Finish();
        g_OggAudio.SetPollingMode(false);
        Host::SetNullAudioOnDemand(false);
        AL_SetOutputOrder(nullptr, 0);
        fs::remove_all(m_dir);
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(m_dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Builds the small game in memory, writes the two side files next to it and starts the driver
    // on that folder. It returns the outcome as well as reporting it, since gtest's ASSERT macros
    // cannot be used in a function that returns a value; callers wrap it in ASSERT_TRUE to end the
    // test on failure.
    bool Start(std::vector<std::string> args = {})
    {
        // Half a second at 48000 Hz in one channel gives 24000 samples, the source of the 0.5
        // lengths expected of sound 0 below.
        const std::vector<int16_t> tone = gamedata::SynthTone(440, 0.5, 1, 48000);
        gamedata::GameDataWriter w;
        w.header.gameName = "Audio By Name";
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc room;
        room.name = "rm_sea";
        w.AddRoom(room);
        w.header.roomOrder = {0};
        w.audioGroups = std::vector<std::string>{"audiogroup_default", "audiogroup_music"};
        w.audio.push_back(gamedata::MakeWav(tone, 1, 48000));
        w.audio.push_back(gamedata::EncodeOggVorbis(gamedata::SynthTone(440, 0.2, 2, 48000), 2, 48000));
        // The same description is filled and pushed for each sound; push_back copies it, so
        // changing it afterwards does not touch the earlier entries. The order of the pushes fixes
        // the sound ids 0, 1 and 2.
        gamedata::SoundDesc s;
        s.name = "snd_tone";
        s.audioIndex = 0;
        w.sounds.push_back(s);
        s.name = "snd_song";
        s.kind = gamedata::SOUND_COMPRESSED;
        s.audioIndex = 1;
        w.sounds.push_back(s);
        // Reset to the defaults, otherwise sound 2 would inherit the compressed kind set for sound
        // 1.
        s = gamedata::SoundDesc{};
        s.name = "snd_tune";
        s.group = 1;
        s.audioIndex = 0; // entry 0 of the group's file
        w.sounds.push_back(s);
        // The side files must exist before the driver starts or a test asks for them by name.
        WriteFile("audiogroup1.dat", gamedata::BuildAudioGroupFile(
                                         {gamedata::MakeWav(gamedata::SynthTone(440, 0.25, 1, 48000), 1, 48000)}));
        WriteFile("tone.ogg", gamedata::EncodeOggVorbis(gamedata::SynthTone(330, 0.2, 1, 48000), 1, 48000));
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        o.args = std::move(args);
        std::string error;
        const bool ok = m_driver.Start(w.Build(), o, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Calls a built-in and reads its result as a number. Use CallBuiltin directly where undefined
    // has to be told apart from a number.
    double Num(const char* name, std::vector<ScopedValue> args = {})
    {
        return CallBuiltin(name, std::move(args)).ToReal();
    }

    fs::path m_dir;
    RunTestDriver m_driver;
};

// Works through the emitter's life in order on a single id: fresh values, each setter with its
// getter, a voice played on it, then freeing and reuse. Later steps rely on values left by earlier
// ones, for instance the gain of 0.25 read after the free.
TEST_F(AudioByName, EmitterSettersAreReadBackByTheirGetters)
{
    ASSERT_TRUE(Start());
    const double e = Num("audio_emitter_create");
    ASSERT_GE(e, 0);
    EXPECT_EQ(Num("audio_emitter_exists", {e}), 1);
    // A fresh emitter: at the origin, still, gain and pitch 1, heard by listener 1.
    const struct
    {
        const char* getter;
        double fresh;
    } defaults[] = {
        {"audio_emitter_get_x", 0},    {"audio_emitter_get_y", 0},     {"audio_emitter_get_z", 0},
        {"audio_emitter_get_vx", 0},   {"audio_emitter_get_vy", 0},    {"audio_emitter_get_vz", 0},
        {"audio_emitter_get_gain", 1}, {"audio_emitter_get_pitch", 1}, {"audio_emitter_get_listener_mask", 1}};
    for (const auto& d : defaults)
        EXPECT_EQ(Num(d.getter, {e}), d.fresh) << d.getter;

    // A three-part setter appears once per axis with three different values, so swapped or dropped
    // components show up. The mask rows go through a double: 2147483648 is 2 to the power 31,
    // which a signed 32-bit value could not hold as a positive number.
    const struct
    {
        const char* setter;
        std::vector<double> args; // after the emitter
        const char* getter;
        double expected;
    } rows[] = {
        {"audio_emitter_position", {1.5, -2, 3}, "audio_emitter_get_x", 1.5},
        {"audio_emitter_position", {1.5, -2, 3}, "audio_emitter_get_y", -2},
        {"audio_emitter_position", {1.5, -2, 3}, "audio_emitter_get_z", 3},
        {"audio_emitter_velocity", {4, 5.25, -6}, "audio_emitter_get_vx", 4},
        {"audio_emitter_velocity", {4, 5.25, -6}, "audio_emitter_get_vy", 5.25},
        {"audio_emitter_velocity", {4, 5.25, -6}, "audio_emitter_get_vz", -6},
        {"audio_emitter_gain", {0.25}, "audio_emitter_get_gain", 0.25},
        {"audio_emitter_pitch", {1.5}, "audio_emitter_get_pitch", 1.5},
        // Masks are unsigned 32-bit: the top bit survives.
        {"audio_emitter_set_listener_mask", {6}, "audio_emitter_get_listener_mask", 6},
        {"audio_emitter_set_listener_mask", {2147483648.0}, "audio_emitter_get_listener_mask", 2147483648.0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.setter);
        // The emitter id goes first, then the row's own arguments, as each of these setters
        // expects.
        std::vector<ScopedValue> args{e};
        for (double a : r.args)
            args.emplace_back(a);
        // Setters answer undefined, which is checked on the value itself because Num would turn it
        // into a number.
        EXPECT_TRUE(CallBuiltin(r.setter, args).Is(ValueKind::Undefined));
        EXPECT_EQ(Num(r.getter, {e}), r.expected) << r.getter;
    }
    // The falloff has no getter: it is the emitter's record.
    CallBuiltin("audio_emitter_falloff", {e, 50, 400, 2});
    // Looked up again by id through the engine's own function, and asserted non-null before its
    // fields are read.
    const CEmitter* record = Audio_GetEmitter(int32_t(e));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->falloffRef, 50.0f);
    EXPECT_EQ(record->falloffMax, 400.0f);
    EXPECT_EQ(record->falloffFactor, 2.0f);

    // A sound played on the emitter takes its listener mask unless the call gives one.
    CallBuiltin("audio_emitter_set_listener_mask", {e, 5});
    // The four required arguments are emitter, sound, loop and priority. With no mask given, the
    // voice has to report the emitter's mask of 5.
    const double voice = Num("audio_play_sound_on", {e, 0, true, 1});
    ASSERT_GT(voice, 0);
    EXPECT_EQ(Num("audio_sound_get_listener_mask", {voice}), 5);
    // The optional arguments follow the required four by position: gain 0.5, one slot left
    // undefined, pitch 2, mask 9. The undefined slot keeps the later ones in their places, and the
    // explicit 9 wins over the emitter's 5.
    const double masked = Num("audio_play_sound_on", {e, 0, true, 1, 0.5, Undef(), 2, 9});
    EXPECT_FLOAT_EQ(float(Num("audio_sound_get_gain", {masked})), 0.5f);
    EXPECT_FLOAT_EQ(float(Num("audio_sound_get_pitch", {masked})), 2.0f);
    EXPECT_EQ(Num("audio_sound_get_listener_mask", {masked}), 9);
    CallBuiltin("audio_sound_set_listener_mask", {masked, 3});
    EXPECT_EQ(Num("audio_sound_get_listener_mask", {masked}), 3);

    // Freed: no longer in use and its voices stopped; the record keeps its values until the next create reuses it.
    CallBuiltin("audio_emitter_free", {e});
    EXPECT_EQ(Num("audio_emitter_exists", {e}), 0);
    EXPECT_EQ(Num("audio_is_playing", {voice}), 0);
    EXPECT_EQ(Num("audio_emitter_get_gain", {e}), 0.25);
    // The freed record is taken again, so the new emitter has the old id. The two reads after it
    // prove that create resets the record: gain goes from 0.25 back to 1 and x from 1.5 back to 0.
    EXPECT_EQ(Num("audio_emitter_create"), e);
    EXPECT_EQ(Num("audio_emitter_get_gain", {e}), 1);
    EXPECT_EQ(Num("audio_emitter_get_x", {e}), 0);
    // An id without a record: the getters' defaults.
    const struct
    {
        const char* getter;
        double value;
    } missing[] = {{"audio_emitter_get_gain", 0},
                   {"audio_emitter_get_pitch", 1},
                   {"audio_emitter_get_x", 0},
                   {"audio_emitter_get_vz", 0},
                   {"audio_emitter_get_listener_mask", 1}};
    for (const auto& m : missing)
        EXPECT_EQ(Num(m.getter, {12345}), m.value) << m.getter;
    EXPECT_EQ(Num("audio_emitter_exists", {12345}), 0);
}

// Checks listener state through the data map, since the position, velocity and orientation are
// read there and not by one getter each.
TEST_F(AudioByName, ListenerAndMasterSettersShowInTheListenersData)
{
    ASSERT_TRUE(Start());
    // The rows run in order and share one listener. The last three address index 1 and expect what
    // earlier rows left on listener 0: x is still 7, vz still -3 and lookat_x still 0. Reordering
    // or removing rows changes those expectations.
    const struct
    {
        const char* setter;
        std::vector<double> args;
        const char* key; // of the listener's data map
        double expected;
    } rows[] = {
        {"audio_listener_velocity", {1, 2, 3}, "vy", 2},
        {"audio_listener_set_position", {0, 7, 8, 9}, "z", 9},
        {"audio_listener_set_velocity", {0, -1, -2, -3}, "vx", -1},
        {"audio_listener_set_orientation", {0, 0, 1, 0, 0, 0, -1}, "lookat_y", 1},
        {"audio_listener_set_orientation", {0, 0, 1, 0, 0, 0, -1}, "up_z", -1},
        // Only listener 0 exists: another index changes nothing.
        {"audio_listener_set_position", {1, 70, 80, 90}, "x", 7},
        {"audio_listener_set_velocity", {1, 10, 20, 30}, "vz", -3},
        {"audio_listener_set_orientation", {1, 5, 5, 5, 5, 5, 5}, "lookat_x", 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::string(r.setter) + " " + r.key);
        std::vector<ScopedValue> args;
        for (double a : r.args)
            args.emplace_back(a);
        CallBuiltin(r.setter, args);
        // Each call hands out a map that the caller has to destroy, which the end of the loop body
        // does.
        const double map = Num("audio_listener_get_data", {0});
        ASSERT_GE(map, 0);
        EXPECT_EQ(Num("ds_map_find_value", {map, r.key}), r.expected);
        CallBuiltin("ds_map_destroy", {map});
    }

    EXPECT_EQ(Num("audio_get_listener_count"), 1);
    EXPECT_EQ(Num("audio_get_master_gain", {0}), 1);
    // The form without an index and the one with it act on the same gain: both are read back
    // through listener 0.
    CallBuiltin("audio_master_gain", {0.5});
    EXPECT_FLOAT_EQ(float(Num("audio_get_master_gain", {0})), 0.5f);
    CallBuiltin("audio_set_master_gain", {0, 0.25});
    EXPECT_FLOAT_EQ(float(Num("audio_get_master_gain", {0})), 0.25f);

    // The default listener mask: new plain plays take it.
    EXPECT_EQ(Num("audio_get_listener_mask"), 1);
    CallBuiltin("audio_set_listener_mask", {6});
    EXPECT_EQ(Num("audio_get_listener_mask"), 6);

    // The falloff model selects the device's distance model; an unknown one is refused with a line.
    CallBuiltin("audio_falloff_set_model", {3});
    // The engine keeps the game's own model number, while the device gets an OpenAL constant.
    // Those constants follow AL_DISTANCE_MODEL (0xD000), so model 3 becomes 0xD003,
    // AL_LINEAR_DISTANCE.
    EXPECT_EQ(g_Audio.falloffModel, 3);
    EXPECT_EQ(Audio_GetFalloffModel(), AL_DISTANCE_MODEL + 3);
    {
        ConsoleText console;
        // Model 0 is a case of its own: it maps to AL_NONE and not to AL_DISTANCE_MODEL + 0. It
        // also prints nothing, since the text taken below covers both calls and holds just the
        // line for model 9.
        CallBuiltin("audio_falloff_set_model", {0});
        EXPECT_EQ(Audio_GetFalloffModel(), AL_NONE);
        CallBuiltin("audio_falloff_set_model", {9});
        EXPECT_EQ(console.Take(), "Attempting to set audio falloff to unknown model\n");
    }
}

TEST_F(AudioByName, VoicesPauseResumeStopAndKeepTheirTrackPosition)
{
    ASSERT_TRUE(Start());
    // Played at a position: 9 arguments, optional gain after them.
    const double at = Num("audio_play_sound_at", {0, 10, 20, 30, 100, 300, 1, true, 5});
    ASSERT_GT(at, 0);
    const double loud = Num("audio_play_sound_at", {0, 10, 20, 30, 100, 300, 1, true, 5, 0.75});
    EXPECT_FLOAT_EQ(float(Num("audio_sound_get_gain", {loud})), 0.75f);
    // More than minimum + 4 arguments: none of the optional ones is taken.
    const double many = Num("audio_play_sound_at", {0, 0, 0, 0, 100, 300, 1, true, 5, 0.1, 0, 3, 1, 99});
    EXPECT_EQ(Num("audio_sound_get_gain", {many}), 1);
    // From the id the game holds to the voice, from the voice to its source name, and from that to
    // the source object in the context, where the values really used for mixing can be read.
    const ALsource* source = g_Audio.context->Source(Audio_VoiceSource(Audio_FindVoice(int32_t(at))));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->position[0], 10.0f);
    EXPECT_EQ(source->position[2], 30.0f);
    EXPECT_EQ(source->referenceDistance, 100.0f);
    EXPECT_EQ(source->maxDistance, 300.0f);

    // One voice is carried through the whole sequence, each row starting from the state the row
    // before left. Stopping all comes last because the voice cannot be resumed after it.
    const struct
    {
        const char* call;
        bool onVoice; // the call takes the voice (else no argument)
        double playing, paused;
    } rows[] = {
        // A paused voice still counts as playing.
        {"audio_pause_sound", true, 1, 1}, {"audio_resume_sound", true, 1, 0}, {"audio_pause_all", false, 1, 1},
        {"audio_resume_all", false, 1, 0}, {"audio_stop_all", false, 0, 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.call);
        if (r.onVoice)
            CallBuiltin(r.call, {at});
        else
            CallBuiltin(r.call, {});
        EXPECT_EQ(Num("audio_is_playing", {at}), r.playing);
        EXPECT_EQ(Num("audio_is_paused", {at}), r.paused);
    }

    // Types and lengths: of a sound, of a voice (its sound's length, no type), of nothing.
    const double voice = Num("audio_play_sound", {0, 1, true});
    // Both the WAV and the compressed sound answer type 0; a stream answers 1, as a later test
    // shows. Ids 99 and -1 name nothing and give -1 for type and length alike.
    const struct
    {
        double id;
        double type, length;
    } kinds[] = {{0, 0, 0.5}, {1, 0, 0.2}, {voice, -1, 0.5}, {99, -1, -1}, {-1, -1, -1}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.id);
        EXPECT_EQ(Num("audio_get_type", {k.id}), k.type);
        EXPECT_NEAR(Num("audio_sound_length", {k.id}), k.length, 1e-3);
    }

    // Track positions: on a sound the start of its later plays (only within its length, negatives become 0); on a
    // voice where it plays from now (the output mixes nothing in between).
    const struct
    {
        double id;
        double set, expected;
    } positions[] = {{0, 0.25, 0.25}, {0, 7, 0.25}, {0, -3, 0}, {voice, 0.125, 0.125}};
    for (const auto& p : positions)
    {
        SCOPED_TRACE(p.set);
        EXPECT_TRUE(CallBuiltin("audio_sound_set_track_position", {p.id, p.set}).Is(ValueKind::Undefined));
        EXPECT_NEAR(Num("audio_sound_get_track_position", {p.id}), p.expected, 1e-4);
    }
    CallBuiltin("audio_sound_set_track_position", {0, 0.3});
    // The start offset was set on the sound, not on a voice, and is picked up by the play that
    // follows it.
    const double late = Num("audio_play_sound", {0, 1, false});
    EXPECT_NEAR(Num("audio_sound_get_track_position", {late}), 0.3, 1e-3);

    // The channel count: rounded up to a multiple of 4 (at least 4); a change stops every voice.
    const struct
    {
        double asked;
        int32_t sources;
    } channels[] = {{1, 4}, {5, 6}, {7, 10}, {8, 8}, {8, 8}};
    for (const auto& c : channels)
    {
        CallBuiltin("audio_channel_num", {c.asked});
        EXPECT_EQ(int32_t(g_Audio.sources.size()), c.sources) << c.asked;
    }
    EXPECT_EQ(Num("audio_exists", {late}), 0);
}

// Each row is exactly one argument short, 3 of 4 and 8 of 9, so the limit itself is tested.
TEST_F(AudioByName, TooFewPlayArgumentsAreRuntimeErrors)
{
    ASSERT_TRUE(Start());
    const double e = Num("audio_emitter_create");
    const struct
    {
        const char* name;
        std::vector<ScopedValue> args;
        const char* error;
    } rows[] = {
        {"audio_play_sound_on", {e, 0, true}, "audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_at", {0, 1, 2, 3, 4, 5, 6, true}, "audio_play_sound_at requires at least 9 arguments"},
    };
    for (const auto& r : rows)
    {
        // The capture brackets just the one call, so the error taken afterwards belongs to this
        // row.
        StartCapture();
        EXPECT_TRUE(CallBuiltin(r.name, r.args).Is(ValueKind::Undefined)) << r.name;
        StopCapture();
        EXPECT_EQ(TakeError(), r.error);
    }
}

// The expected line is put together from the built-in's own name, which also proves that each name
// reaches its own function. The query is the one that still answers a number, 0.
TEST_F(AudioByName, TheOldMusicFunctionsOnlySaySo)
{
    ASSERT_TRUE(Start());
    const struct
    {
        const char* name;
        std::vector<ScopedValue> args;
    } rows[] = {{"audio_play_music", {0, true}}, {"audio_stop_music", {}},       {"audio_pause_music", {}},
                {"audio_resume_music", {}},      {"audio_music_gain", {0.5, 0}}, {"audio_music_is_playing", {}}};
    for (const auto& r : rows)
    {
        ConsoleText console;
        ScopedValue result = CallBuiltin(r.name, r.args);
        EXPECT_EQ(console.Take(), std::string(r.name) + " :: deprecated function\n");
        if (std::string(r.name) == "audio_music_is_playing")
            EXPECT_EQ(result.ToReal(), 0.0);
        else
            EXPECT_TRUE(result.Is(ValueKind::Undefined)) << r.name;
    }
}

// Takes group 1 from unloaded to loaded and back, using group 0, which is loaded from the start,
// as the control that must stay unaffected.
TEST_F(AudioByName, GroupsLoadFromTheirFilesAndSetTheirSoundsGain)
{
    ASSERT_TRUE(Start());
    const struct
    {
        double group;
        const char* name;
        double loaded, progress;
    } before[] = {{0, "audiogroup_default", 1, 100}, {1, "audiogroup_music", 0, 0}};
    for (const auto& b : before)
    {
        EXPECT_EQ(CallBuiltin("audio_group_name", {b.group}).Text(), b.name);
        EXPECT_EQ(Num("audio_group_is_loaded", {b.group}), b.loaded);
        EXPECT_EQ(Num("audio_group_load_progress", {b.group}), b.progress);
    }
    EXPECT_EQ(Num("audio_group_load", {1}), 1);
    // The file's sounds are read on the loading thread; the frame settles the state.
    AudioGroup* group = AudioGroup::Get(1);
    ASSERT_NE(group, nullptr);
    // Waiting for the thread makes the single frame below enough: the reading is done by then and
    // the frame just has to notice it. Without the join the result would depend on timing. The
    // checks cover a group that has no thread or has not started one.
    if (group->thread && group->threadStarted) group->thread->Join();
    m_driver.RunFrames(1);
    EXPECT_EQ(Num("audio_group_is_loaded", {1}), 1);
    EXPECT_EQ(Num("audio_group_load_progress", {1}), 100);
    EXPECT_EQ(Num("audio_group_load", {1}), 0); // already loaded
    // The sound's data comes from the group's file, so its 0.25 s length is checked once the group
    // is in.
    EXPECT_NEAR(Num("audio_sound_length", {2}), 0.25, 1e-3);

    // One voice from each group, so that stopping group 1 can be seen to end the first and spare
    // the second.
    const double tune = Num("audio_play_sound", {2, 1, true});
    const double tone = Num("audio_play_sound", {0, 1, true});
    ASSERT_GT(tune, 0);
    // The gain of every sound of the group, none of another's.
    CallBuiltin("audio_group_set_gain", {1, 0.5, 0});
    EXPECT_FLOAT_EQ(float(Num("audio_sound_get_gain", {2})), 0.5f);
    EXPECT_EQ(Num("audio_sound_get_gain", {0}), 1);
    CallBuiltin("audio_group_stop_all", {1});
    EXPECT_EQ(Num("audio_is_playing", {tune}), 0);
    EXPECT_EQ(Num("audio_is_playing", {tone}), 1);

    EXPECT_EQ(Num("audio_group_unload", {1}), 1);
    // Unloading is settled by the frames as well, so the state is read after several of them. A
    // second unload then has nothing to do and answers 0.
    m_driver.RunFrames(4);
    EXPECT_EQ(Num("audio_group_is_loaded", {1}), 0);
    EXPECT_EQ(Num("audio_group_unload", {1}), 0);
}

TEST_F(AudioByName, BufferSoundsAndQueuesComeFromBuffers)
{
    ASSERT_TRUE(Start());
    // 4800 bytes of signed 16-bit silence: 2400 samples, 0.05 s at 48 kHz.
    const double buffer = Num("buffer_create", {4800, 0, 1});
    // Left unwritten on purpose: it has 64 bytes of room but no data, and a row below expects it
    // to be refused.
    const double empty = Num("buffer_create", {64, 0, 1});
    // The fill is what makes the 4800 bytes count as written data; the rows below depend on it.
    CallBuiltin("buffer_fill", {buffer, 0, 4, 0, 4800});
    // A length of 0 takes everything from the offset on: the first row gets all 4800 bytes. An
    // offset of -5 is accepted together with the full length, so it counts as 0, whereas 100 +
    // 4800 = 4900 runs past the 4800 bytes and fails. Just the wrong format and the wrong channel
    // kind raise an error; the other refusals answer -1 quietly.
    const struct
    {
        std::vector<double> args; // buffer, sample type, rate, offset, length, channel kind
        bool made;
        const char* error; // runtime error, else none
    } rows[] = {
        {{buffer, 4, 48000, 0, 0, 0}, true, ""},
        {{buffer, 1, 24000, 800, 0, 1}, true, ""},
        {{buffer, 4, 48000, -5, 4800, 0}, true, ""},
        {{buffer, 2, 48000, 0, 0, 0},
         false,
         "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)"},
        {{buffer, 4, 48000, 0, 0, 3},
         false,
         "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d"},
        {{buffer, 4, 48000, 100, 4800, 0}, false, ""}, // not enough data
        {{999, 4, 48000, 0, 0, 0}, false, ""},         // no such buffer
        {{empty, 4, 48000, 0, 0, 0}, false, ""},       // nothing written
    };
    std::vector<double> made;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.args[1] + r.args[3]);
        std::vector<ScopedValue> args;
        for (double a : r.args)
            args.emplace_back(a);
        StartCapture();
        const double id = Num("audio_create_buffer_sound", args);
        StopCapture();
        EXPECT_EQ(TakeError(), r.error);
        if (!r.made)
        {
            EXPECT_EQ(id, -1);
            continue;
        }
        // Buffer sounds have ids from 100000 up to 199999, queues from 200000 and streams from
        // 300000, so the kind can be told from the id. Other tests use ids from a neighbouring
        // range to provoke a refusal.
        EXPECT_GE(id, 100000);
        EXPECT_LT(id, 200000);
        made.push_back(id);
    }
    // An assertion and not an expectation, because the three entries are indexed below.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NEAR(Num("audio_sound_length", {made[0]}), 0.05, 1e-4);
    const double voice = Num("audio_play_sound", {made[0], 1, true});
    EXPECT_EQ(Num("audio_is_playing", {voice}), 1);
    // Freeing a buffer sound also stops the voice playing it, although that voice loops. The
    // second free finds nothing and answers 0.
    EXPECT_EQ(Num("audio_free_buffer_sound", {made[0]}), 1);
    EXPECT_EQ(Num("audio_is_playing", {voice}), 0);
    EXPECT_EQ(Num("audio_free_buffer_sound", {made[0]}), 0);

    // A queue: buffers queued on it, then played as one sound.
    const double queue = Num("audio_create_play_queue", {4, 48000, 0});
    EXPECT_GE(queue, 200000);
    EXPECT_LT(queue, 300000);
    const double queued = Num("audio_queue_sound", {queue, buffer, 0, 2400});
    EXPECT_GT(queued, 0);
    // 150000 lies in the range of buffer sounds, so it is not a queue and the call is refused.
    EXPECT_EQ(Num("audio_queue_sound", {150000, buffer, 0, 2400}), -1);
    // Playing the queue starts its voice under a new voice id.
    const double played = Num("audio_play_sound", {queue, 1, false});
    EXPECT_EQ(played, queued + 1);
    EXPECT_EQ(Num("audio_is_playing", {played}), 1);
    EXPECT_EQ(Num("audio_free_play_queue", {queue}), 1);
    EXPECT_EQ(Num("audio_free_play_queue", {queue}), 0);
    // The buffer sounds still made from the buffer hold it; freeing them lets it go.
    StartCapture();
    CallBuiltin("buffer_delete", {buffer});
    StopCapture();
    EXPECT_EQ(TakeError(), "Cannot delete buffer, it's in use by 2 others");
    EXPECT_EQ(Num("audio_free_buffer_sound", {made[1]}), 1);
    EXPECT_EQ(Num("audio_free_buffer_sound", {made[2]}), 1);
    CallBuiltin("buffer_delete", {buffer});
    CallBuiltin("buffer_delete", {empty});
    EXPECT_EQ(Num("buffer_exists", {buffer}), 0);
}

// The number of devices depends on the machine, so the ids are worked out from the count. With a
// count of 0, device 0 is reported as no longer attached and device 1 as not available.
TEST_F(AudioByName, RecordersAnswerForTheDevicesTheCountFound)
{
    ASSERT_TRUE(Start());
    // Asked first, as the title says: the other calls answer for the devices this one found.
    const double count = Num("audio_get_recorder_count");
    ASSERT_GE(count, 0);
    ConsoleText console;
    // One past the last device is "not available"/"no longer attached", two past out of range.
    EXPECT_EQ(Num("audio_get_recorder_info", {count}), -1);
    EXPECT_EQ(console.Take(),
              "audio_get_recorder_info: device " + std::to_string(int(count)) + " no longer attached\n");
    EXPECT_EQ(Num("audio_get_recorder_info", {count + 1}), -1);
    EXPECT_EQ(console.Take(), "audio_get_recorder_info: device " + std::to_string(int(count) + 1) + " not available\n");
    EXPECT_EQ(Num("audio_start_recording", {count}), -1);
    EXPECT_EQ(console.Take(), "audio_start_recording: device " + std::to_string(int(count)) + " not available\n");
    EXPECT_EQ(Num("audio_start_recording", {-1}), -1);
    EXPECT_EQ(console.Take(), "audio_start_recording: device -1 out of range\n");
    // Without a recording device there is no device 0 to describe, and the test ends here as
    // passed.
    if (count < 1) return;
    const double info = Num("audio_get_recorder_info", {0});
    ASSERT_GE(info, 0);
    EXPECT_EQ(Num("ds_map_find_value", {info, "sample_rate"}), 16000);
    EXPECT_EQ(Num("ds_map_find_value", {info, "data_format"}), 4);
}

TEST_F(AudioByName, SyncGroupsPlayTheirCompressedSoundsTogether)
{
    ASSERT_TRUE(Start());
    const double group = Num("audio_create_sync_group", {true});
    ASSERT_GE(group, 0);
    {
        ConsoleText console;
        // Sound 0 is the WAV and is refused for its kind; 77 is refused because no such sound
        // exists. The compressed sound 1 is the one that gets in.
        EXPECT_EQ(Num("audio_play_in_sync_group", {group, 0}), -1);
        EXPECT_EQ(console.Take(), "Error: cannot play uncompressed sounds in a sync group\n");
        EXPECT_EQ(Num("audio_play_in_sync_group", {group, 77}), -1);
        EXPECT_EQ(console.Take(), "Error: no sound exists for soundid 77\n");
    }
    EXPECT_GE(Num("audio_play_in_sync_group", {group, 1}), 0);
    // Adding a sound does not start the group; it is silent until the start call in the first row.
    EXPECT_EQ(Num("audio_sync_group_is_playing", {group}), 0);
    const struct
    {
        const char* call;
        double playing;
    } rows[] = {{"audio_start_sync_group", 1},
                {"audio_pause_sync_group", 1}, // paused, its sounds still count as playing
                {"audio_resume_sync_group", 1},
                {"audio_stop_sync_group", 0}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.call);
        EXPECT_EQ(CallBuiltin(r.call, {group}).ToReal(), 0.0); // these answer 0
        // A frame after each call lets the audio tick carry out the change before the state is
        // read. The rows form one sequence and cannot be reordered.
        m_driver.RunFrames(1);
        EXPECT_EQ(Num("audio_sync_group_is_playing", {group}), r.playing);
        EXPECT_GE(Num("audio_sync_group_get_track_pos", {group}), 0);
    }
    EXPECT_EQ(CallBuiltin("audio_destroy_sync_group", {group}).ToReal(), 0.0);
}

// A streamed voice is moved and stopped by its stream thread: a seek shows in its track position, a stop ends it.
TEST_F(AudioByName, AStreamedVoiceSeeksAndStopsThroughItsStreamThread)
{
    ASSERT_TRUE(Start());
    const double stream = Num("audio_create_stream", {"tone.ogg"});
    const double voice = Num("audio_play_sound", {stream, 1, true});
    ASSERT_GT(voice, 0);
    m_driver.RunFrames(1);
    ASSERT_EQ(Num("audio_is_playing", {voice}), 1);
    CallBuiltin("audio_sound_set_track_position", {voice, 0.15});
    // The seek is a request that the polled stream carries out during the frame. The target of
    // 0.15 s lies within the 0.2 s file, and the tolerance of 0.03 is wider than the one used for
    // sounds held in memory.
    m_driver.RunFrames(1);
    EXPECT_NEAR(Num("audio_sound_get_track_position", {voice}), 0.15, 0.03);
    CallBuiltin("audio_stop_sound", {voice});
    m_driver.RunFrames(1);
    EXPECT_EQ(Num("audio_is_playing", {voice}), 0);
}

TEST_F(AudioByName, StreamsAreMadeFromFilesAndDestroyed)
{
    ASSERT_TRUE(Start());
    const double stream = Num("audio_create_stream", {"tone.ogg"});
    // The first stream of a fresh game gets the first id of the stream range.
    EXPECT_EQ(stream, 300000);
    EXPECT_EQ(Num("audio_get_type", {stream}), 1);
    EXPECT_NEAR(Num("audio_sound_length", {stream}), 0.2, 2e-3);
    const double voice = Num("audio_play_sound", {stream, 1, true});
    ASSERT_GT(voice, 0);
    m_driver.RunFrames(1);
    EXPECT_EQ(Num("audio_is_playing", {voice}), 1);
    EXPECT_EQ(Num("audio_destroy_stream", {stream}), 1);
    // No frame runs between the destroy and this check, so the stream's voices must be gone when
    // the call returns. A plain stop of a streamed voice is given a frame in the test above.
    EXPECT_EQ(Num("audio_is_playing", {voice}), 0);
    EXPECT_EQ(Num("audio_get_type", {stream}), -1); // no longer a sound

    // Installed after the successful part, so the text compared below comes from the two failing
    // calls alone. 250000 falls in the range of queues and cannot be a stream.
    ConsoleText console;
    const struct
    {
        const char* name;
        ScopedValue arg;
        const char* line;
    } errors[] = {
        {"audio_create_stream", ScopedValue("missing.ogg"),
         "audio_create_stream : could not file file 'missing.ogg'\n"},
        {"audio_destroy_stream", ScopedValue(250000), "audio_destroy_stream : Invalid stream id: 250000\n"},
    };
    for (const auto& e : errors)
    {
        EXPECT_EQ(Num(e.name, {e.arg}), -1) << e.name;
        EXPECT_EQ(console.Take(), e.line);
    }
}

// Undefined is more than a failure answer here: with audio on, failing calls give numbers such as
// -1 or 0, and either would fail this check.
TEST_F(AudioByName, UnderNoAudioTheFamilyLeavesResultsUndefined)
{
    ASSERT_TRUE(Start({"-noaudio"}));
    const char* const names[] = {"audio_emitter_create",    "audio_get_type",           "audio_sound_length",
                                 "audio_create_stream",     "audio_get_recorder_count", "audio_group_is_loaded",
                                 "audio_create_sync_group", "audio_get_listener_mask",  "audio_create_play_queue"};
    for (const char* n : names)
        EXPECT_TRUE(CallBuiltin(n, {0, 0, 0}).Is(ValueKind::Undefined)) << n;
}

} // namespace
