// FFmpeg video playback: demuxing and decoding on one thread, pictures paced by
// the host clock and converted to RGBA (libswscale) under the frame lock, sound
// resampled to 16-bit stereo 48 kHz (libswresample) for the owner.
#include "Host/Video/Video.h"

#include "Host/Clock/Clock.h"
#include "Host/Threads/Threads.h"

// Plays a media file by running the whole chain of reading, decoding, pacing and conversion on one
// thread. Open prepares the decoders and starts that thread; Loop then reads packets, and Drain
// passes the decoded frames on to the picture or the sound path. Pictures wait for the playback
// clock and land in a shared RGBA buffer, while sound goes to the sink as soon as it is decoded.
// The owner steers from outside through atomic requests and the clock, and fetches pictures with
// CopyFrame. The sink's calls come on the decoding thread.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace Host
{
namespace
{

// Once Open has started the thread, the FFmpeg objects belong to the decoding thread until the
// destructor has joined it. Other threads reach the playback through the atomics, the clock under
// m_clockLock and the picture under m_frameLock; the two locks are not held together.
class FfmpegPlayback final : public VideoPlayback
{
  public:
    explicit FfmpegPlayback(VideoSink* sink) : m_sink(sink) {}
    ~FfmpegPlayback() override
    {
        // The stop request must come before the join, as Loop and WaitUntil end on it, and the
        // join before the frees, as the thread uses those objects. After a failed Open the thread
        // was not started and the pointers still null are accepted by the free functions.
        m_stop.store(true);
        m_thread.Join();
        sws_freeContext(m_sws);
        swr_free(&m_swr);
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_audio);
        avformat_close_input(&m_format);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
    }

    bool Open(const std::string& path, std::string& error)
    {
        AVDictionary* options = nullptr;
        // Restricts FFmpeg to local files, also for further addresses that a container or playlist
        // may name.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        int r = avformat_open_input(&m_format, path.c_str(), nullptr, &options);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&options);
        if (r < 0) return Fail(error, "cannot open", r);
        if ((r = avformat_find_stream_info(m_format, nullptr)) < 0) return Fail(error, "no stream information", r);
        m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_videoIndex < 0) return Fail(error, "no video stream", m_videoIndex);
        if (!OpenCodec(m_videoIndex, m_video)) return Fail(error, "no decoder for the video", 0);
        m_audioIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
        // Sound is optional: when its decoder or the resampler cannot be set up, the index goes
        // back to -1, HasAudio says false and the picture plays alone.
        if (m_audioIndex >= 0 && !OpenCodec(m_audioIndex, m_audio)) m_audioIndex = -1;
        if (m_audio)
        {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&m_swr, &stereo, AV_SAMPLE_FMT_S16, 48000, &m_audio->ch_layout, m_audio->sample_fmt,
                                    m_audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(m_swr) < 0)
            {
                swr_free(&m_swr);
                m_audioIndex = -1;
            }
        }
        m_width = m_video->width;
        m_height = m_video->height;
        // FFmpeg gives the duration in microseconds: 12500000 becomes 12500 ms. An unknown
        // duration becomes 0.
        m_duration = m_format->duration > 0 ? m_format->duration / 1000 : 0;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        // The clock starts here, and the thread last of all, because Loop uses the fields set
        // above without a lock.
        m_base = NowMicroseconds();
        if (!m_thread.Start(&Run, this, "Video decode", ThreadPriority::Normal, nullptr))
            return Fail(error, "cannot start the decoding thread", 0);
        return true;
    }

    int Width() const override { return m_width.load(); }
    int Height() const override { return m_height.load(); }
    int64_t DurationMs() const override { return m_duration; }
    bool HasAudio() const override { return m_audioIndex >= 0; }

    void Pause() override
    {
        std::lock_guard<std::mutex> lock(m_clockLock);
        if (m_paused) return;
        m_paused = true;
        m_pausedAt = NowMicroseconds();
    }
    void Resume() override
    {
        std::lock_guard<std::mutex> lock(m_clockLock);
        if (!m_paused) return;
        m_paused = false;
        // Moves the start forward by the length of the pause, so the position goes on where it
        // stood: start 1000, paused at 5000, resumed at 8000 gives start 4000 and position 4000
        // again. The early returns keep a repeated Pause or Resume from shifting the clock.
        m_base += NowMicroseconds() - m_pausedAt;
    }
    // Only posts the request; Loop carries it out, so PositionMs shows the old position until
    // then. Negative times become 0 because -1 stands for "no request". A newer request replaces
    // one not yet taken.
    void Seek(int64_t ms) override { m_seekTo.store(ms < 0 ? 0 : ms); }
    void SetLoop(bool loop) override { m_loop.store(loop); }
    int64_t PositionMs() override { return ClockUs() / 1000; }

    // Gives the newest picture as packed rows of width * 4 bytes, cut to `bytes` when the
    // destination is smaller. False until the first picture has been converted.
    bool CopyFrame(void* destination, size_t bytes) override
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        if (m_rgba.empty()) return false;
        std::memcpy(destination, m_rgba.data(), std::min(bytes, m_rgba.size()));
        return true;
    }

  private:
    // Builds the message and returns false, so that Open can fail in one statement. Only negative
    // codes are FFmpeg errors with a text of their own; 0 leaves just `what`.
    static bool Fail(std::string& error, const char* what, int code)
    {
        char text[128] = {};
        if (code < 0) av_strerror(code, text, sizeof text);
        error = std::string(what) + (text[0] ? std::string(": ") + text : "");
        return false;
    }

    bool OpenCodec(int index, AVCodecContext*& ctx)
    {
        const AVCodecParameters* par = m_format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return false;
        ctx = avcodec_alloc_context3(codec);
        return ctx && avcodec_parameters_to_context(ctx, par) >= 0 && avcodec_open2(ctx, codec, nullptr) >= 0;
    }

    // Microseconds of the playback clock: time since the start, less the pauses,
    // moved by seeks.
    int64_t ClockUs()
    {
        std::lock_guard<std::mutex> lock(m_clockLock);
        return (m_paused ? m_pausedAt : NowMicroseconds()) - m_base;
    }
    void SetClockUs(int64_t us)
    {
        std::lock_guard<std::mutex> lock(m_clockLock);
        // While paused the position counts from the moment of the pause, so a seek during a pause
        // reads exactly `us` until Resume.
        m_base = (m_paused ? m_pausedAt : NowMicroseconds()) - us;
    }

    static void Run(void* self) { static_cast<FfmpegPlayback*>(self)->Loop(); }

    // Waits until the clock reaches `us` (or a stop or seek arrives); false when
    // it should give up the frame.
    bool WaitUntil(int64_t us)
    {
        for (;;)
        {
            if (m_stop.load() || m_seekTo.load() >= 0) return false;
            int64_t left = us - ClockUs();
            if (left <= 0) return true;
            // Sleeps 5 ms at most, then looks again: a picture due in 33 ms takes several rounds,
            // and a stop, seek or pause in between is noticed. During a pause the clock stands
            // still, so a picture not yet due keeps waiting here.
            SleepMicroseconds(std::min<int64_t>(left, 5000));
        }
    }

    // The frame's time in microseconds from the start of its stream: timestamp 180000 in a stream
    // starting at 90000 with time base 1/90000 gives 1000000. A frame without a timestamp counts
    // as 0.
    int64_t PtsUs(const AVFrame* f, int stream) const
    {
        int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) return 0;
        const AVStream* s = m_format->streams[stream];
        int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
        return av_rescale_q(pts - start, s->time_base, AVRational{1, 1000000});
    }

    void ShowVideoFrame(const AVFrame* f)
    {
        const int64_t pts = PtsUs(f, m_videoIndex);
        // After a seek, decoding begins at a key frame before the target; these earlier pictures
        // are decoded because later ones build on them, but not shown.
        if (pts < m_dropBefore) return;
        if (!WaitUntil(pts)) return;
        // Keeps the converter while size and pixel format stay the same and replaces it when the
        // stream changes them.
        m_sws = sws_getCachedContext(m_sws, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                     AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!m_sws) return;
        {
            // Resizing and converting happen under the lock, so CopyFrame cannot see a
            // half-written picture or a buffer being moved. A 1280 x 720 picture takes 3686400
            // bytes.
            std::lock_guard<std::mutex> lock(m_frameLock);
            m_rgba.resize(size_t(f->width) * size_t(f->height) * 4);
            uint8_t* dst[4] = {m_rgba.data(), nullptr, nullptr, nullptr};
            int pitch[4] = {f->width * 4, 0, 0, 0};
            sws_scale(m_sws, f->data, f->linesize, 0, f->height, dst, pitch);
            m_width.store(f->width);
            m_height.store(f->height);
        }
        // Reported once per playback, since loops and seeks do not reset the flag. The frame lock
        // is released by now, so the sink may call CopyFrame from here; the mutex is not
        // recursive.
        if (!m_started)
        {
            m_started = true;
            if (m_sink) m_sink->OnStarted();
        }
    }

    void PlayAudioFrame(const AVFrame* f)
    {
        if (PtsUs(f, m_audioIndex) < m_dropBefore || !m_swr) return;
        // An upper limit of samples per channel, counting those the resampler still holds; 1024
        // samples at 44100 Hz make about 1115 at 48000 Hz. The buffer takes twice that for two
        // interleaved channels.
        const int out = swr_get_out_samples(m_swr, f->nb_samples);
        if (out <= 0) return;
        m_audioOut.resize(size_t(out) * 2);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(m_audioOut.data())};
        const int got = swr_convert(m_swr, dst, out, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        // `got` counts samples per channel too. The next sound frame reuses the buffer, so the
        // sink must take what it needs during the call.
        if (got > 0 && m_sink) m_sink->OnAudio(m_audioOut.data(), got);
    }

    // One packet may yield no frame, one or several, so this takes frames until the decoder has no
    // more. That also makes room for the next avcodec_send_packet.
    void Drain(AVCodecContext* ctx, int stream)
    {
        while (avcodec_receive_frame(ctx, m_frame) >= 0)
        {
            if (stream == m_videoIndex)
                ShowVideoFrame(m_frame);
            else
                PlayAudioFrame(m_frame);
            av_frame_unref(m_frame);
            if (m_stop.load()) return;
        }
    }

    // Stream -1 makes the target count in microseconds, and the backward flag picks a point at or
    // before it. The flushes discard frames from the old position and let decoders that were told
    // of the end accept packets again, which looping depends on.
    void Restart(int64_t us)
    {
        av_seek_frame(m_format, -1, us, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_video);
        if (m_audio) avcodec_flush_buffers(m_audio);
        m_dropBefore = us;
        SetClockUs(us);
    }

    void Loop()
    {
        bool ended = false;
        while (!m_stop.load())
        {
            // Takes the request and clears it in one step, so a seek posted meanwhile is kept for
            // the next round.
            const int64_t seek = m_seekTo.exchange(-1);
            if (seek >= 0)
            {
                Restart(seek * 1000);
                ended = false;
            }
            // After the end the thread idles instead of leaving, so that a later seek can start
            // playback again.
            if (ended)
            {
                SleepMicroseconds(5000);
                continue;
            }
            const int r = av_read_frame(m_format, m_packet);
            // Any failed read is handled as the end of the file, a read error included.
            if (r < 0)
            {
                // The end: let the decoders give out what they hold, then loop or
                // finish.
                avcodec_send_packet(m_video, nullptr);
                Drain(m_video, m_videoIndex);
                if (m_audio)
                {
                    avcodec_send_packet(m_audio, nullptr);
                    Drain(m_audio, m_audioIndex);
                }
                // A seek that arrived while the last frames were shown goes first, so neither a
                // loop nor the end is reported.
                if (m_stop.load() || m_seekTo.load() >= 0) continue;
                if (m_loop.load())
                {
                    Restart(0);
                    // Called after Restart, so the clock is already back at the beginning when the
                    // sink hears of the loop.
                    if (m_sink) m_sink->OnLooped();
                    continue;
                }
                ended = true;
                if (m_sink) m_sink->OnEnded();
                continue;
            }
            // Packets of other streams, such as subtitles, get no decoder and are dropped; an
            // m_audioIndex of -1 matches no packet.
            AVCodecContext* ctx = m_packet->stream_index == m_videoIndex   ? m_video
                                  : m_packet->stream_index == m_audioIndex ? m_audio
                                                                           : nullptr;
            if (ctx && avcodec_send_packet(ctx, m_packet) >= 0) Drain(ctx, m_packet->stream_index);
            av_packet_unref(m_packet);
        }
    }

    // Not owned and may be null. It has to outlive the playback, whose thread calls it.
    VideoSink* m_sink;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwsContext* m_sws = nullptr;
    SwrContext* m_swr = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    int64_t m_duration = 0;
    std::vector<int16_t> m_audioOut;
    // In microseconds; frames before this time are dropped. Only the decoding thread uses it, so
    // it needs no lock.
    int64_t m_dropBefore = 0;
    bool m_started = false;

    std::mutex m_clockLock;
    // The host time at which the position would be 0. Guarded by m_clockLock together with the two
    // pause fields.
    int64_t m_base = 0;
    int64_t m_pausedAt = 0;
    bool m_paused = false;

    std::mutex m_frameLock; // the frame lock: the newest picture
    std::vector<uint8_t> m_rgba;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_loop{false};
    std::atomic<int64_t> m_seekTo{-1};
    Thread m_thread;
};

} // namespace

std::unique_ptr<VideoPlayback> OpenVideoFile(const std::string& path, VideoSink* sink, std::string& error)
{
    auto p = std::make_unique<FfmpegPlayback>(sink);
    // On failure the destructor releases whatever Open had set up so far, and `error` holds the
    // reason.
    if (!p->Open(path, error)) return nullptr;
    return p;
}

} // namespace Host
