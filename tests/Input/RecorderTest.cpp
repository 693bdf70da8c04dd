// Input recordings: the buffer recorder's round trip with the random sequence, its file as zlib data, recordings cut
// short, and the -record/-playback snapshot file.
#include "Input/InputTestFixture.h"

#include "Base/LoadSave.h"
#include "Input/IO_Snapshot.h"
#include "Base/GamePaths.h"
#include "Input/InputRecorder.h"
#include "Function/Function_Family.h"
#include "Input/IO_Builtins.h"
#include "support/Builtins.h"
#include "PostedEvents.h"
#include "Support/Support_Random.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

using input_test::Down;
using input_test::Up;
using input_test::WindowInput;

// The replay events posted and not yet delivered, as "key=value" texts of their maps.
std::vector<std::string> Posted()
{
    // An event whose map has no type still adds an empty text, so the size of the result counts
    // the posted events either way. Reading leaves the queue as it is, so an event shows up again
    // on the next call until the queue is dropped.
    return input_test::PostedEvents({"type"});
}

// Gives each test its own save folder and an idle recorder. The recorder and the async queue
// outlive a test, so both are cleared before and after it.
class Recorder : public input_test::WindowInput
{
  protected:
    void SetUp() override
    {
        WindowInput::SetUp();
        // The process id keeps test processes that run side by side out of each other's folders.
        m_dir = std::filesystem::temp_directory_path() / ("pw-input-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // Copied before setenv, which may invalidate the pointer getenv returned. An unset
        // variable is kept as an empty string, which TearDown turns back into an unset one.
        m_oldHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        std::string error;
        // A failure here skips the test's body, but TearDown still runs and puts the environment
        // back.
        ASSERT_TRUE(Run_SetupSaveArea("InputTest", error)) << error;
        Async_DropPending();
        Input_Recorder().Reset();
    }
    void TearDown() override
    {
        Input_Recorder().Reset();
        Async_DropPending();
        Run_ResetSaveArea();
        if (m_oldHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_oldHome.c_str(), 1);
        std::filesystem::remove_all(m_dir);
        WindowInput::TearDown();
    }

    // The uncompressed bytes of a recording, compressed as the recorder writes them, saved under `name`.
    std::string SaveBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // On entry to compress2 size is the room in packed, at its worst case; on return it is the
        // length written, to which packed is then trimmed.
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<uint8_t> packed(size);
        compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), 6);
        packed.resize(size);
        const std::string path = SavePath(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(size));
        return path;
    }
    std::string SavePath(const std::string& name) const;

    // Records three steps of keys and clicks with flags 7 and returns the uncompressed recording.
    std::vector<uint8_t> RecordThreeSteps(std::vector<std::vector<uint8_t>>& keysSeen)
    {
        // Leaves the recorder running: the caller must end it with Save or Reset before loading
        // anything.
        InputRecorder& r = Input_Recorder();
        r.StartRecording(RECORD_DEVICE0 | RECORD_ALL_DEVICES | RECORD_KEYBOARD);
        // A goes down, then A up and B down in one step, then B up. The second step's row in
        // keysSeen is therefore 0,0,1,1,1,0: A just released, B held and just pressed.
        const std::vector<std::vector<input_test::Act>> acts = {{Down('A')}, {Up('A'), Down('B')}, {Up('B')}};
        for (const auto& step : acts)
        {
            Play(step);
            Send(Mouse(Host::EventKind::MouseMove, 0, 40, 50));
            Send(Mouse(Host::EventKind::MouseDown, 1, 40, 50));
            IO_Update();
            keysSeen.push_back({IO_KeyDown('A'), IO_KeyPressed('A'), IO_KeyReleased('A'), IO_KeyDown('B'),
                                IO_KeyPressed('B'), IO_KeyReleased('B')});
        }
        return r.RecordBuffer();
    }

    std::filesystem::path m_dir;
    std::string m_oldHome;
};

std::string Recorder::SavePath(const std::string& name) const
{
    return LoadSave_SavePath(name.c_str());
}

TEST_F(Recorder, ARecordingReplaysTheSameInputAndRandomSequence)
{
    Random_SetSeed(1234);
    std::vector<std::vector<uint8_t>> recorded;
    RecordThreeSteps(recorded);
    std::vector<uint32_t> draws;
    // Drawn after the three recorded steps, yet compared with the first draws after StartPlayback.
    // They match only if the steps themselves draw no random numbers.
    for (int i = 0; i < 5; ++i)
        draws.push_back(Random_Next());
    Input_Recorder().Save("rec.bin");
    ASSERT_FALSE(Input_Recorder().Recording());

    // The file is zlib data of the layout: magic, seed, index, 16 words, spare, frame count, flags, text, frames.
    const std::string command = "python3 -c \"import zlib,sys,struct; d=zlib.decompress(open(sys.argv[1],'rb')"
                                ".read()); print(struct.unpack_from('<i',d,0)[0], struct.unpack_from('<i',d,80)[0], "
                                "len(d))\" " +
                                SavePath("rec.bin");
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    // 210 + 2 + 768 + 3 = 983 words of four bytes, so 3932 bytes a frame.
    const size_t frame = (10 * 21 + 2 + 256 * 3 + 3) * 4;
    // The frame count is read at byte 80, after 20 words. The header is 22 words and one byte of
    // text, 89 bytes, so the whole is 89 + 3 * 3932 = 11885 bytes.
    EXPECT_EQ(std::string(line), "20817 3 " + std::to_string(4 * 22 + 1 + 3 * frame) + "\n");

    // Live input is replaced by the recording, and the generator starts where the recording started.
    Random_SetSeed(99);
    IO_Reset();
    ASSERT_TRUE(Input_Recorder().Load("rec.bin"));
    Input_Recorder().StartPlayback();
    for (uint32_t expected : draws)
        EXPECT_EQ(Random_Next(), expected);
    for (size_t s = 0; s < recorded.size(); ++s)
    {
        // Z is never released, so it must stay hidden during playback and still be down once live
        // input returns.
        Send(Key(true, 'Z'));
        IO_Update();
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<uint8_t>{IO_KeyDown('A'), IO_KeyPressed('A'), IO_KeyReleased('A'), IO_KeyDown('B'),
                                        IO_KeyPressed('B'), IO_KeyReleased('B')}),
                  recorded[s])
            << "step " << s;
        EXPECT_EQ(IO_KeyDown('Z'), 0) << "the recorded keyboard wins";
        EXPECT_EQ(Device_GetRawX(0), 40);
    }
    EXPECT_TRUE(Posted().empty());
    // The third update played the last frame without an event; the end is noticed by this fourth
    // one, which finds no frame left.
    IO_Update();
    EXPECT_EQ(Posted(), (std::vector<std::string>{"type=ReplayPlaybackStopped"}));
    IO_Update();
    EXPECT_EQ(Posted().size(), 1u) << "one end event";
    EXPECT_EQ(IO_KeyDown('Z'), 1) << "live input again";
}

// The three recorder built-ins by name: record with the flags given, save under the name, then load and play it.
TEST_F(Recorder, TheRecorderBuiltinsRecordSaveAndPlayByName)
{
    Builtin_Clear();
    Family_Register(Input_RecorderBuiltins());
    EXPECT_TRUE(CallBuiltin("tqv_record_input_playback", {RECORD_DEVICE0 | RECORD_KEYBOARD}).Is(ValueKind::Undefined));
    EXPECT_TRUE(Input_Recorder().Recording());
    Play({Down('K')});
    IO_Update();
    Play({Up('K')});
    IO_Update();
    // The name holds a folder that SetUp did not make, so saving has to create it.
    CallBuiltin("tqv_save_input_playback", {"byname/rec.bin"});
    EXPECT_FALSE(Input_Recorder().Recording());
    ASSERT_TRUE(std::filesystem::exists(SavePath("byname/rec.bin")));

    IO_Reset();
    CallBuiltin("tqv_input_playback", {"byname/rec.bin"});
    EXPECT_TRUE(Input_Recorder().Playing());
    IO_Update();
    EXPECT_EQ(IO_KeyPressed('K'), 1) << "the recorded press, replayed";
    Builtin_Clear();
}

TEST_F(Recorder, RecordingsCutShortEndCleanlyWithOneEvent)
{
    std::vector<std::vector<uint8_t>> recorded;
    const std::vector<uint8_t> whole = RecordThreeSteps(recorded);
    Input_Recorder().Reset();
    // Taken from the recording's own length: 89 bytes of header and three equal frames.
    const size_t header = 4 * 22 + 1, frame = (whole.size() - header) / 3;
    struct Cut
    {
        const char* where;
        size_t size;
        bool loads;
        int frames; // whole frames played before the end
    };
    // With frames of 3932 bytes the sizes are 30, short of the 89-byte header; 5987, one frame and
    // a half; and 11880, two frames and most of the third.
    const Cut cuts[] = {
        {"in the header", 30, false, 0},
        {"mid-frame", header + frame + frame / 2, true, 1},
        {"in the last frame", whole.size() - 5, true, 2},
    };
    for (const Cut& c : cuts)
    {
        SCOPED_TRACE(c.where);
        Async_DropPending();
        IO_Reset();
        Input_Recorder().Reset();
        // The bytes are cut before they are compressed, so the zlib data is whole and just the
        // recording inside it ends early.
        SaveBytes("cut.bin", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.size)));
        ASSERT_EQ(Input_Recorder().Load("cut.bin"), c.loads);
        if (c.loads) Input_Recorder().StartPlayback();
        EXPECT_EQ(Input_Recorder().Playing(), c.loads) << "a failed load starts no playback";
        // Five updates outlast the three frames, leaving room for a second end event to show if
        // one were posted.
        for (int s = 0; s < 5; ++s)
            IO_Update();
        EXPECT_EQ(Input_Recorder().FrameIndex(), c.frames);
        EXPECT_EQ(int(Posted().size()), c.loads ? 1 : 0);
    }

    // A compressed file cut short plays what it holds; damaged data is refused.
    const std::string path = SaveBytes("whole.bin", whole);
    // These four bytes are the checksum that ends zlib data. The compressed frames are all still
    // there, but the stream never reports its proper end.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4);
    EXPECT_TRUE(Input_Recorder().Load("whole.bin"));
    std::ofstream(SavePath("junk.bin"), std::ios::binary) << "not zlib at all";
    EXPECT_FALSE(Input_Recorder().Load("junk.bin"));
}

TEST_F(Recorder, RefusalsAreLoggedAndChangeNothing)
{
    InputRecorder& r = Input_Recorder();
    r.Save("none.bin"); // nothing recorded
    EXPECT_FALSE(std::filesystem::exists(SavePath("none.bin")));
    r.StartRecording(0);
    // Refused because a recording is already running. The flags stay 0, which the playback below
    // proves: with device frames it would not end at its first update.
    r.StartRecording(1);
    EXPECT_TRUE(r.Recording());
    IO_Update();
    IO_Update();
    EXPECT_EQ(r.FrameCount(), 2);
    r.Save("empty.bin");
    ASSERT_TRUE(r.Load("empty.bin"));
    r.StartPlayback();
    IO_Update();
    EXPECT_FALSE(r.Playing()) << "frames of no devices end at once";

    // 100 bytes are more than the 89-byte header, so the load must fail on the first word, which
    // reads 1, and not on the length. Its generator words are zero and would show in words[0] if
    // they were applied.
    std::vector<uint8_t> wrong(100, 0);
    wrong[0] = 1;
    SaveBytes("wrong.bin", wrong);
    Random_SetSeed(5);
    const uint32_t next = RandomState{g_RandomState}.words[0];
    EXPECT_FALSE(r.Load("wrong.bin"));
    EXPECT_EQ(g_RandomState.words[0], next) << "a version mismatch leaves the generator alone";
}

// Uses the plain window fixture, since the snapshot is opened by a full path and needs no save
// area.
TEST_F(WindowInput, TheSnapshotFileReplaysWholeRecordsAndFreezesAtItsEnd)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pw-snap-" + std::to_string(::getpid()))).string();
    Snapshot_Open(path, true, false);
    ASSERT_TRUE(Snapshot_Recording());
    Play({Down('A')});
    IO_Update();
    Play({Up('A')});
    IO_Update();
    Snapshot_Close();
    EXPECT_EQ(std::filesystem::file_size(path), 2u * SNAPSHOT_RECORD_SIZE);
    // Leaves the first record whole and the second, which holds A's release, ten bytes short.
    std::filesystem::resize_file(path, 2u * SNAPSHOT_RECORD_SIZE - 10);

    IO_Reset();
    Snapshot_Open(path, false, true);
    ASSERT_TRUE(Snapshot_Playing());
    Send(Key(true, 'Z'));
    IO_Update();
    EXPECT_EQ(IO_KeyPressed('A'), 1);
    EXPECT_EQ(IO_KeyDown('Z'), 0) << "no live input in playback";
    IO_Update();
    EXPECT_EQ(IO_KeyDown('A'), 1) << "the cut record is not applied: the last whole one holds";
    EXPECT_EQ(IO_KeyPressed('A'), 0) << "and gives no new edges";
    Snapshot_Close();
    std::filesystem::remove(path);
}

} // namespace
