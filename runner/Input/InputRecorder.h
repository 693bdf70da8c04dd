// The buffer input recorder: selected devices and the keyboard recorded step by step with the random generator's
// state, saved as one zlib-compressed file, and replayed over live input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t RECORDER_MAGIC = 20817;
// Recording flags.
inline constexpr int32_t RECORD_DEVICE0 = 1;
inline constexpr int32_t RECORD_ALL_DEVICES = 2; // devices 0-9 (wins over RECORD_DEVICE0)
inline constexpr int32_t RECORD_KEYBOARD = 4;
// Limits of a recording file and of what it inflates to.
inline constexpr size_t RECORDER_MAX_FILE = 64u << 20;
inline constexpr size_t RECORDER_MAX_INFLATED = 512u << 20;

class InputRecorder
{
  public:
    void StartRecording(int32_t flags);
    // One frame of the step's input (IO_Update while recording).
    void RecordStep();
    // Ends the recording and writes it to the save area.
    void Save(const char* file);
    // Reads a recording from the program's folder or the save area; true when it can be played. The random generator
    // takes the recorded state.
    bool Load(const char* file);
    // Installs an inflated recording (Load's second half); false, with nothing changed, when it is not one.
    bool LoadBytes(std::vector<uint8_t> bytes);
    void StartPlayback();
    // Overwrites the step's input with the next frame, or ends the playback with its event.
    void PlaybackStep();
    // The step of IO_Update: record or replay.
    void Step();

    bool Recording() const { return m_recording; }
    bool Playing() const { return m_playing; }
    int32_t FrameCount() const { return m_frameCount; }
    int32_t FrameIndex() const { return m_frameIndex; }
    const std::string& Text() const { return m_text; }
    // The uncompressed recording being written (tests).
    const std::vector<uint8_t>& RecordBuffer() const { return m_record; }
    // Back to idle with no buffers (tests, shutdown).
    void Reset();

  private:
    int32_t FrameSize() const;
    bool Read32(int32_t& out);

    std::string m_text;
    std::vector<uint8_t> m_record;
    bool m_hasRecord = false;
    std::vector<uint8_t> m_playback;
    bool m_hasPlayback = false;
    size_t m_readAt = 0;
    size_t m_frameCountAt = 0;
    int32_t m_frameCount = 0;
    int32_t m_flags = 0;
    int32_t m_frameIndex = 0;
    bool m_playing = false;
    bool m_recording = false;
};

InputRecorder& Input_Recorder();

// Inflates a zlib stream up to `limit` bytes; a stream cut short gives what it held. False for damaged data or a
// result over the limit.
bool Recorder_Inflate(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out);
