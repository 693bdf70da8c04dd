// Sound assets for the game data writer: "SOND" entries, sound files (PCM WAV
// images or Ogg Vorbis streams encoded here with libvorbisenc), synthesised
// test tones, and the "audiogroup%d.dat" files of audio groups.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata
{

// Kinds of "SOND" entries.
inline constexpr int32_t SOUND_STREAMED = 100;     // played from its own Ogg file beside the game
inline constexpr int32_t SOUND_UNCOMPRESSED = 101; // a PCM WAV image in "AUDO"
inline constexpr int32_t SOUND_COMPRESSED = 102;   // Ogg in "AUDO", decoded while it plays
inline constexpr int32_t SOUND_DECOMPRESSED = 103; // Ogg in "AUDO", decoded whole when its group loads

// "SOND" entry.
struct SoundDesc
{
    std::string name{};
    int32_t kind = SOUND_UNCOMPRESSED;
    uint32_t word8 = 0;
    std::string fileName{}; // the file of a streamed sound; shown by the debug
                            // view otherwise
    float volume = 1.0f;
    float pitch = 1.0f;      // word 24: not read by the runner
    int32_t group = 0;       // audio group
    int32_t audioIndex = -1; // entry in "AUDO" (of the game data or of the group's file)
};

// A PCM WAV image of interleaved 16-bit samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int rate);
// An 8-bit PCM WAV image.
std::vector<uint8_t> MakeWav8(const std::vector<uint8_t>& samples, int channels, int rate);
// An Ogg Vorbis stream of interleaved 16-bit samples (libvorbisenc, variable
// bit rate at `quality` -0.1 to 1). Throws std::runtime_error when the encoder
// refuses the shape.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.4f);
// A sine tone (the same on every channel), with 5 ms fades at both ends so it
// starts and stops without a click.
std::vector<int16_t> SynthTone(double frequency, double seconds, int channels, int rate, double amplitude = 0.5);
// A short sweep from f0 to f1 Hz with a decaying envelope (plops, splashes,
// clicks of the game's placeholder sounds).
std::vector<int16_t> SynthSweep(double f0, double f1, double seconds, int rate, double amplitude = 0.5);

// The file of one audio group: "FORM", then one "AUDO" chunk whose entry
// offsets count from the file's start.
std::vector<uint8_t> BuildAudioGroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& entries);

} // namespace gamedata
