// Host video: one local video file decoded on its own thread, its pictures kept
// as RGBA frames and its sound handed over as 16-bit stereo at 48 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Host
{

// What the decoding thread tells the owner (from that thread).
class VideoSink
{
  public:
    virtual ~VideoSink() = default;
    // Interleaved 16-bit stereo samples at 48 kHz, in play order.
    virtual void OnAudio(const int16_t* samples, int frames) = 0;
    // The first picture is there.
    virtual void OnStarted() = 0;
    // The file played to its end (without looping) or could not be decoded
    // further.
    virtual void OnEnded() = 0;
    // Playback went back to the start of a looping file.
    virtual void OnLooped() {}
};

class VideoPlayback
{
  public:
    virtual ~VideoPlayback() = default; // stops and joins the decoding thread

    virtual int Width() const = 0; // of the newest frame (the stream's size until one is decoded)
    virtual int Height() const = 0;
    virtual int64_t DurationMs() const = 0;
    virtual bool HasAudio() const = 0;

    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Seek(int64_t milliseconds) = 0;
    virtual void SetLoop(bool loop) = 0;
    // Milliseconds of the playback clock.
    virtual int64_t PositionMs() = 0;
    // Copies the newest frame (Width() x Height() RGBA pixels, rows top down)
    // into at most `bytes` bytes; false before the first frame.
    virtual bool CopyFrame(void* destination, size_t bytes) = 0;
};

// Opens a local file (only the "file" protocol is allowed) and starts decoding
// it at once; null with the reason in `error` when it cannot be opened or has
// no video stream.
std::unique_ptr<VideoPlayback> OpenVideoFile(const std::string& path, VideoSink* sink, std::string& error);

} // namespace Host
