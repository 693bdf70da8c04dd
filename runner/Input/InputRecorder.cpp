// The buffer input recorder.
#include "Input/InputRecorder.h"

#include "Base/LoadSave.h"
#include "Input/IO_Input.h"
#include "Input/Input_Async.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Random.h"

#include <zlib.h>

#include <cstring>

namespace
{

// Writes the low byte first whatever the host's byte order: 258 becomes the bytes 2, 1, 0, 0.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out.insert(out.end(), b, b + 4);
}

// Keyboard-only flags (4) give 0 devices, and flags 3 give all of them because that bit is tested
// first.
int32_t DeviceCount(int32_t flags)
{
    return (flags & RECORD_ALL_DEVICES) ? IO_DEVICE_COUNT : (flags & RECORD_DEVICE0) ? 1 : 0;
}

// Counts the 32-bit values RecordStep writes for one device: two coordinates, two button values,
// three states per button and two wheel values. These two constants, RecordStep and PlaybackStep
// must change together, or the replay reads frames at the wrong offsets.
constexpr int32_t kValuesPerDevice = 4 + IO_BUTTON_COUNT * 3 + 2;
constexpr int32_t kValuesOfKeyboard = 2 + IO_KEY_COUNT * 3 + 3;

// The bundle is searched before the save area. A missing file and an empty one both give an empty
// vector; the loaded buffer is freed here after copying.
std::vector<uint8_t> ReadWhole(const char* file)
{
    int32_t size = 0;
    char* data = LoadSave_ReadBundleFile(file, &size);
    if (!data) data = LoadSave_ReadSaveFile(file, &size);
    std::vector<uint8_t> bytes;
    if (!data) return bytes;
    if (size > 0) bytes.assign(data, data + size);
    MemoryManager_Free(data);
    return bytes;
}

} // namespace

InputRecorder& Input_Recorder()
{
    static InputRecorder recorder;
    return recorder;
}

// Unpacks in pieces of 16384 bytes, so the result's size need not be known beforehand. After a
// failure `out` may still hold the part unpacked so far.
bool Recorder_Inflate(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK)
    {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - z.avail_out;
        // Tested before the append, so `out` never grows past the limit even when a small file
        // expands enormously.
        if (out.size() + produced > limit)
        {
            inflateEnd(&z);
            return false;
        }
        out.insert(out.end(), chunk, chunk + produced);
        // A stream cut short stops with no progress possible: keep what it held.
        if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_STREAM_END;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

int32_t InputRecorder::FrameSize() const
{
    return (DeviceCount(m_flags) * kValuesPerDevice + ((m_flags & RECORD_KEYBOARD) ? kValuesOfKeyboard : 0)) * 4;
}

// Refuses to start while an earlier recording is still unsaved, then writes the header: magic,
// random state, a spare word, frame count, flags and a zero-terminated text. LoadBytes reads the
// fields in this same order.
void InputRecorder::StartRecording(int32_t flags)
{
    if (m_playing) return void(g_DebugConsole->Output("Input already playing back, can't record\n"));
    if (m_recording) return void(g_DebugConsole->Output("Input already recording, can't record\n"));
    if (m_hasRecord) return void(g_DebugConsole->Output("Record buffer already set, can't record\n"));
    m_record.clear();
    m_record.reserve(1024);
    m_hasRecord = true;
    m_recording = true;
    m_flags = flags;
    // The generator's state is stored so that a replay starts from the same random sequence as the
    // recording.
    RandomState random;
    Random_GetState(&random);
    Put32(m_record, uint32_t(RECORDER_MAGIC));
    Put32(m_record, uint32_t(random.seed));
    Put32(m_record, random.index);
    for (uint32_t word : random.words)
        Put32(m_record, word);
    Put32(m_record, 0);
    // The number of frames is unknown until the end, so the place of this zero is remembered and
    // Save fills it in.
    m_frameCountAt = m_record.size();
    Put32(m_record, 0);
    Put32(m_record, uint32_t(flags));
    m_record.insert(m_record.end(), m_text.begin(), m_text.end());
    // LoadBytes finds the end of the text, and with it the first frame, by this zero byte.
    m_record.push_back(0);
    m_frameCount = 0;
    m_frameIndex = 0;
}

// Appends one frame of exactly FrameSize() bytes. Even single flags take four bytes, and released
// comes before pressed; PlaybackStep relies on both.
void InputRecorder::RecordStep()
{
    if (!m_hasRecord) return void(g_DebugConsole->Output("Unable to find RecordBuffer, can't record frame\n"));
    if (!m_recording) return void(g_DebugConsole->Output("Not recording, can't record frame\n"));
    ++m_frameCount;
    const InputState& s = g_InputState;
    for (int32_t d = 0; d < DeviceCount(m_flags); ++d)
    {
        Put32(m_record, uint32_t(s.deviceX[d]));
        Put32(m_record, uint32_t(s.deviceY[d]));
        Put32(m_record, s.mouseLastButton[d]);
        Put32(m_record, s.mouseButton[d]);
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b)
        {
            Put32(m_record, s.mouseDown[d][b]);
            Put32(m_record, s.mouseReleased[d][b]);
            Put32(m_record, s.mousePressed[d][b]);
        }
        Put32(m_record, s.wheelUp[d]);
        Put32(m_record, s.wheelDown[d]);
    }
    if (!(m_flags & RECORD_KEYBOARD)) return;
    Put32(m_record, uint32_t(s.lastKey));
    Put32(m_record, s.keyboardKey);
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
    {
        Put32(m_record, s.keyDown[k]);
        Put32(m_record, s.keyReleased[k]);
        Put32(m_record, s.keyPressed[k]);
    }
    Put32(m_record, s.anyKeyPressed);
    Put32(m_record, s.anyKeyReleased);
    Put32(m_record, s.anyKeyDown);
}

// Stops the recording even when there is nothing to save.
void InputRecorder::Save(const char* file)
{
    m_recording = false;
    if (!m_hasRecord) return void(g_DebugConsole->Output("Unable to find RecordBuffer, can't save recording\n"));
    const uint32_t count = uint32_t(m_frameCount);
    std::memcpy(m_record.data() + m_frameCountAt, &count, 4);
    // compressBound gives the worst case for the buffer. compress2 then lowers `size` to the bytes
    // really used, and only those are written.
    uLongf size = compressBound(uLong(m_record.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, m_record.data(), uLong(m_record.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return void(g_DebugConsole->Output("Unable to Compress buffer\n"));
    LoadSave_WriteSaveFile(file ? file : "", packed.data(), size);
    // Dropping the buffer lets StartRecording accept a new recording. After a failed compression
    // this point is not reached, and the data stays for another Save.
    m_record.clear();
    m_record.shrink_to_fit();
    m_hasRecord = false;
}

// m_readAt never passes the end of the buffer, so the unsigned subtraction cannot wrap. A failed
// read leaves the position and `out` unchanged.
bool InputRecorder::Read32(int32_t& out)
{
    if (m_playback.size() - m_readAt < 4) return false;
    std::memcpy(&out, m_playback.data() + m_readAt, 4);
    m_readAt += 4;
    return true;
}

bool InputRecorder::Load(const char* file)
{
    std::vector<uint8_t> packed = ReadWhole(file ? file : "");
    if (packed.empty())
    {
        g_DebugConsole->Output("Unable to load file unable to playback input %s\n", file ? file : "");
        return false;
    }
    std::vector<uint8_t> bytes;
    // The packed size is checked first, which also keeps it well within the 32-bit length that
    // zlib takes.
    if (packed.size() > RECORDER_MAX_FILE ||
        !Recorder_Inflate(packed.data(), packed.size(), RECORDER_MAX_INFLATED, bytes))
    {
        g_DebugConsole->Output("Unable to load file unable to playback input %s\n", file ? file : "");
        return false;
    }
    return LoadBytes(std::move(bytes));
}

bool InputRecorder::LoadBytes(std::vector<uint8_t> bytes)
{
    // Everything is read and checked before the generator or the playback changes.
    struct Reader
    {
        const std::vector<uint8_t>& b;
        size_t at = 0;
        bool Get(uint32_t& v)
        {
            if (b.size() - at < 4) return false;
            std::memcpy(&v, b.data() + at, 4);
            at += 4;
            return true;
        }
    } r{bytes};
    uint32_t magic = 0;
    if (!r.Get(magic)) return false;
    if (int32_t(magic) != RECORDER_MAGIC)
    {
        g_DebugConsole->Output("Version mismatch in input playback %d to %d \n", int32_t(magic), RECORDER_MAGIC);
        return false;
    }
    RandomState random{};
    uint32_t seed = 0, spare = 0, frames = 0, flags = 0;
    // Once a read fails, `ok` stays false and the later reads are skipped, so a single test after
    // the chain covers the whole header.
    bool ok = r.Get(seed) && r.Get(random.index);
    for (uint32_t& word : random.words)
        ok = ok && r.Get(word);
    ok = ok && r.Get(spare) && r.Get(frames) && r.Get(flags);
    // The search runs only over the bytes after the fixed header. A text without its zero byte is
    // treated like a header cut short.
    const uint8_t* textEnd =
        ok ? static_cast<const uint8_t*>(std::memchr(bytes.data() + r.at, 0, bytes.size() - r.at)) : nullptr;
    if (!textEnd)
    {
        g_DebugConsole->Output("Unable to load file unable to playback input %s\n", "(header cut short)");
        return false;
    }
    random.seed = int32_t(seed);
    // Forces the index into 0 to 15 whatever the file says: 17 becomes 1.
    random.index &= 15;
    m_text.assign(reinterpret_cast<const char*>(bytes.data() + r.at), size_t(textEnd - (bytes.data() + r.at)));
    // The first frame starts right after the text's zero byte. The offset is taken before `bytes`
    // is moved away, while textEnd still refers to it.
    m_readAt = size_t(textEnd - bytes.data()) + 1;
    Random_SetState(&random);
    // This count is only reported; the end of a replay is decided by the bytes left in the buffer.
    m_frameCount = int32_t(frames);
    m_flags = int32_t(flags);
    m_frameIndex = 0;
    m_playback = std::move(bytes);
    m_hasPlayback = true;
    g_DebugConsole->Output("Found input playback of %d frames \n", m_frameCount);
    return true;
}

// Only switches the mode. The frames themselves are read from the next Step on, and the reading
// position stays where LoadBytes or an earlier playback left it.
void InputRecorder::StartPlayback()
{
    if (m_playing) return void(g_DebugConsole->Output("Input already playing back\n"));
    if (m_recording) return void(g_DebugConsole->Output("Input already recording, can't playback\n"));
    m_playing = true;
}

void InputRecorder::PlaybackStep()
{
    if (m_recording) return void(g_DebugConsole->Output("Recording, can't playback frame\n"));
    if (!m_hasPlayback) return void(g_DebugConsole->Output("Unable to find PlayBuffer, can't playback frame\n"));
    const size_t size = m_playback.size();
    // A frame is read only when all of its bytes are there: a recording cut short ends at its last whole frame.
    if (m_readAt + 16 >= size || size - m_readAt < size_t(FrameSize()))
    {
        g_DebugConsole->Output("Ending playback as we have reached the end of the buffer %d\n", int32_t(size));
        m_playing = false;
        // Tells the program through a system event that the replay is over. With `text` set, the
        // entry's number is not used.
        const AsyncMapEntry entry{"type", 0, "ReplayPlaybackStopped"};
        Input_PostEvent(ASYNC_EVENT_SYSTEM, &entry, 1);
        return;
    }
    ++m_frameIndex;
    InputState& s = g_InputState;
    int32_t v = 0;
    auto num = [&]() -> int32_t { return Read32(v) ? v : 0; };
    // Any value other than zero becomes 1, so the state arrays hold only 0 or 1 whatever the file
    // contains.
    auto flag = [&]() -> uint8_t { return Read32(v) && v != 0 ? 1 : 0; };
    for (int32_t d = 0; d < DeviceCount(m_flags); ++d)
    {
        s.deviceX[d] = num();
        s.deviceY[d] = num();
        s.mouseLastButton[d] = uint32_t(num());
        s.mouseButton[d] = uint32_t(num());
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b)
        {
            s.mouseDown[d][b] = flag();
            s.mouseReleased[d][b] = flag();
            s.mousePressed[d][b] = flag();
        }
        s.wheelUp[d] = flag();
        s.wheelDown[d] = flag();
    }
    // Without the keyboard flag the frame ends here, and the live keys of this step stay as they
    // are.
    if (!(m_flags & RECORD_KEYBOARD)) return;
    s.lastKey = num();
    s.keyboardKey = uint32_t(num());
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
    {
        s.keyDown[k] = flag();
        s.keyReleased[k] = flag();
        s.keyPressed[k] = flag();
    }
    s.anyKeyPressed = flag();
    s.anyKeyReleased = flag();
    s.anyKeyDown = flag();
}

// The two modes exclude each other, since each start function refuses while the other mode is on.
// When idle this does nothing.
void InputRecorder::Step()
{
    if (m_recording)
        RecordStep();
    else if (m_playing)
        PlaybackStep();
}

// Assigning a fresh object drops both buffers, the text and the modes, so a recording not yet
// saved is lost.
void InputRecorder::Reset()
{
    *this = InputRecorder();
}
