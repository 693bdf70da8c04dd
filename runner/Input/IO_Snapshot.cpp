// The snapshot file of -record and -playback.
#include "Input/IO_Snapshot.h"

#include "Base/LoadSave.h"
#include "Input/IO_Input.h"

#include <cstdio>
#include <cstring>

namespace
{

FILE* g_file = nullptr;
bool g_playing = false;
bool g_recording = false;

// Walks the record's fields in file order; Copy(field pointer, size) moves each one.
template <class State, class Copy> void ForEachField(State& s, Copy&& copy)
{
    copy(&s.lastChar, 4);
    copy(s.keyboardString, sizeof s.keyboardString);
    copy(&s.lastKey, 4);
    copy(&s.keyboardKey, 4);
    copy(s.keyDown, sizeof s.keyDown);
    copy(s.keyReleased, sizeof s.keyReleased);
    copy(s.keyPressed, sizeof s.keyPressed);
    copy(s.mouseLastButton, sizeof s.mouseLastButton);
    copy(s.mouseButton, sizeof s.mouseButton);
    copy(s.mouseDown, sizeof s.mouseDown);
    copy(s.mouseReleased, sizeof s.mouseReleased);
    copy(s.mousePressed, sizeof s.mousePressed);
    copy(s.wheelUp, sizeof s.wheelUp);
    copy(s.wheelDown, sizeof s.wheelDown);
    copy(&s.cursorX, 4);
    copy(&s.cursorY, 4);
    copy(&s.mouseX, 4);
    copy(&s.mouseY, 4);
}

} // namespace

void Snapshot_Encode(const InputState& state, uint8_t (&record)[SNAPSHOT_RECORD_SIZE])
{
    size_t at = 0;
    ForEachField(state,
                 [&](const void* field, size_t size)
                 {
                     std::memcpy(record + at, field, size);
                     at += size;
                 });
}

void Snapshot_Decode(const uint8_t (&record)[SNAPSHOT_RECORD_SIZE], InputState& state)
{
    size_t at = 0;
    ForEachField(state,
                 [&](void* field, size_t size)
                 {
                     std::memcpy(field, record + at, size);
                     at += size;
                 });
    // A record never holds more than the string's room: keep it terminated whatever the file says.
    state.keyboardString[IO_KEYBOARD_STRING_MAX] = 0;
}

void Snapshot_Open(const std::string& file, bool record, bool playback)
{
    Snapshot_Close();
    if (file.empty() || (!record && !playback)) return;
    g_file = LoadSave_FOpenUtf8(file.c_str(), playback ? "rb" : "w+b");
    if (!g_file) return;
    std::setvbuf(g_file, nullptr, _IONBF, 0);
    g_playing = playback;
    g_recording = !playback;
}

void Snapshot_Close()
{
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_playing = g_recording = false;
}

bool Snapshot_Playing()
{
    return g_playing;
}

bool Snapshot_Recording()
{
    return g_recording;
}

void Snapshot_Read(InputState& state)
{
    if (!g_file) return;
    uint8_t record[SNAPSHOT_RECORD_SIZE];
    // Only a whole record is applied: a file cut mid-record ends the playback where the last whole one left it.
    if (std::fread(record, 1, sizeof record, g_file) != sizeof record) return;
    Snapshot_Decode(record, state);
}

void Snapshot_Write(const InputState& state)
{
    if (!g_recording || !g_file) return;
    uint8_t record[SNAPSHOT_RECORD_SIZE];
    Snapshot_Encode(state, record);
    std::fwrite(record, 1, sizeof record, g_file);
    std::fflush(g_file);
}
