// Video playback: one local video file at a time, its states 0 to 9, its sound
// on a streaming source of the audio device layer, and the video built-ins.
#pragma once

#include <cstdint>

enum class VideoState : int32_t
{
    Created = 0,
    Opening = 1,
    Playing = 2,
    Stopped = 4,
    Paused = 5,
    CloseRequested = 6,
    Closing = 7,
    Closed = 8,
    Finished = 9,
};

// Opens a video (the name goes through the program side of the sandbox first).
// Refused while another plays.
void Video_Open(const char* name);
// Per step (the main loop): volume, close requests, the end of playback.
void Video_Update();
// Closes any player (end of run).
void Video_Shutdown();
VideoState Video_State(); // Finished when there is no player
// Copies the newest frame (width x height RGBA); false without one.
bool Video_CopyFrame(void* destination, int32_t width, int32_t height);
int32_t Video_Width();
int32_t Video_Height();

// The video_* members of the platform-service family.
void Video_RegisterBuiltins();
