// Sound files for the writer: WAV images, Ogg Vorbis encoding through
// libvorbisenc, and synthesised tones.
#include "lib/AudioAssets.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace gamedata
{
namespace
{

// Shifts the low byte out first, so the order is little-endian on any host: 16 becomes 10 00 00
// 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Builds the 44-byte header and copies the samples behind it. `data` must already be in file
// order: little-endian for 16 bits, which MakeWav sees to.
std::vector<uint8_t> WavImage(const uint8_t* data, size_t bytes, int channels, int rate, int bits)
{
    std::vector<uint8_t> w;
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // Counts all that follows this field, the pad byte included: 3 data bytes give 36 + 3 + 1 =
    // 40, in an image of 48 bytes.
    Put32(w, uint32_t(36 + bytes + (bytes & 1)));
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(w, 16);
    // Format tag 1 is plain PCM.
    Put16(w, 1);
    Put16(w, uint16_t(channels));
    Put32(w, uint32_t(rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
    Put32(w, uint32_t(rate * channels * bits / 8));
    Put16(w, uint16_t(channels * bits / 8));
    Put16(w, uint16_t(bits));
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    // Unlike the RIFF size above, this leaves the pad byte out, so a reader does not play it as a
    // sample.
    Put32(w, uint32_t(bytes));
    w.insert(w.end(), data, data + bytes);
    if (bytes & 1) w.push_back(0);
    return w;
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // Going through uint16_t keeps the two's complement bits: -2 is 0xFFFE and is stored as FE
        // FF.
        bytes[2 * i] = uint8_t(uint16_t(samples[i]));
        bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return WavImage(bytes.data(), bytes.size(), channels, rate, 16);
}

std::vector<uint8_t> MakeWav8(const std::vector<uint8_t>& samples, int channels, int rate)
{
    return WavImage(samples.data(), samples.size(), channels, rate, 8);
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
    {
        // Only `vi` has been set up so far, so it is all there is to release before the throw.
        vorbis_info_clear(&vi);
        throw std::runtime_error("gamedata: the Ogg Vorbis encoder refuses this shape");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number: the same samples always encode to the same bytes.
    ogg_stream_init(&os, 0x504C4E54);
    std::vector<uint8_t> out;
    ogg_packet header, comments, codebooks;
    // Vorbis needs these three packets, in this order, ahead of any audio. The flush loop below
    // forces them out even on part-filled pages, so that audio starts on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0)
        AppendPage(out, page);

    // A frame is one sample per channel. The division drops an incomplete last frame: 5 stereo
    // samples make 2 frames.
    const size_t frames = samples.size() / size_t(channels);
    // Moves whatever the encoder has ready from blocks to packets to pages. It runs after every
    // write, and may yield nothing until enough samples have gathered; pageout keeps back a page
    // that is not yet full.
    auto drain = [&]
    {
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            // No packet is taken here, because the bitrate manager hands them out in the loop
            // below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1)
            {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                    AppendPage(out, page);
            }
        }
    };
    // Feeds the encoder in small pieces: 2500 frames go in as 1024, 1024 and 452.
    for (size_t at = 0; at < frames; at += 1024)
    {
        const size_t n = std::min<size_t>(1024, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        // Splits the interleaved samples into one float array per channel, scaled so that -32768
        // becomes -1.0.
        for (size_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                buf[c][f] = float(samples[(at + f) * size_t(channels) + size_t(c)]) / 32768.0f;
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Without this zero-length write the encoder would hold back its last samples and never mark
    // the final packet.
    vorbis_analysis_wrote(&vd, 0); // the end of the stream
    drain();
    while (ogg_stream_flush(&os, &page) != 0)
        AppendPage(out, page);
    // `vi` goes last, since the encoder state was initialised from it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<int16_t> SynthTone(double frequency, double seconds, int channels, int rate, double amplitude)
{
    const size_t frames = size_t(seconds * rate);
    const double fade = 0.005 * rate;
    std::vector<int16_t> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
    {
        // The smallest of full level, fade-in and fade-out wins. At 48000 Hz a fade lasts 240
        // frames, so frame 120 has half level; the first and last frames are silent. An amplitude
        // above 1 would exceed the 16-bit range.
        double env = std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
        double v = amplitude * env * std::sin(2.0 * M_PI * frequency * double(i) / rate);
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = int16_t(std::lround(v * 32767.0));
    }
    return out;
}

std::vector<int16_t> SynthSweep(double f0, double f1, double seconds, int rate, double amplitude)
{
    const size_t frames = size_t(seconds * rate);
    std::vector<int16_t> out(frames);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / double(frames);
        // Sums a phase step per frame instead of multiplying the current frequency by the time,
        // which would make the pitch move twice as far as f1. From 400 to 800 Hz, the midpoint
        // steps at 600 Hz.
        phase += 2.0 * M_PI * (f0 + (f1 - f0) * t) / rate;
        // Decays to about 0.018 of full level by the end, whatever the length; the 2 ms rise
        // avoids a click at the start.
        const double env = std::exp(-4.0 * t) * std::min(1.0, double(i) / (0.002 * rate));
        out[i] = int16_t(std::lround(amplitude * env * std::sin(phase) * 32767.0));
    }
    return out;
}

} // namespace gamedata
