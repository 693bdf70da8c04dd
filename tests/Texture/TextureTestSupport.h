// Texture tests: temporary files, running the netpbm, giflib and libjpeg tools as independent decoders, images.
#pragma once

#include "lib/TextureAssets.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace texture_test
{

namespace fs = std::filesystem;

// Owns a fresh directory for the object's lifetime. File() only builds a path inside it, and
// whatever tests put there is removed with the object.
class TempDir
{
  public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pw-texture-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Dir() const { return m_path.string(); }

  private:
    fs::path m_path;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using test_files::ReadBytes;

// Returns the raw status from std::system: 0 means success, but on POSIX an exit code of 1 arrives
// as 256.
inline int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

// A PAM file (as pngtopam -alphapam writes it) as RGBA pixels; depth 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA, maxval
// 255 or 65535 (scaled to 8 bits by rounding).
inline bool ReadPam(const std::string& path, gamedata::Image& out)
{
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::string text(bytes.begin(), bytes.end());
    size_t end = text.find("ENDHDR\n");
    if (text.compare(0, 3, "P7\n") != 0 || end == std::string::npos) return false;
    std::istringstream header(text.substr(3, end - 3));
    std::string key;
    int w = 0, h = 0, depth = 0, maxval = 0;
    // The value after an unknown key, such as TUPLTYPE, is skipped to the end of its line.
    while (header >> key)
    {
        if (key == "WIDTH")
            header >> w;
        else if (key == "HEIGHT")
            header >> h;
        else if (key == "DEPTH")
            header >> depth;
        else if (key == "MAXVAL")
            header >> maxval;
        else
            std::getline(header, key);
    }
    // The pixels begin right after the 7 bytes of the end marker.
    const uint8_t* p = bytes.data() + end + 7;
    int bytesPer = maxval > 255 ? 2 : 1;
    if (bytes.size() < end + 7 + size_t(w) * h * depth * bytesPer) return false;
    out.width = w, out.height = h;
    out.pixels.assign(size_t(w) * h, 0);
    for (size_t i = 0; i < out.pixels.size(); ++i)
    {
        uint32_t s[4] = {0, 0, 0, 255};
        for (int c = 0; c < depth; ++c)
        {
            // Two-byte samples are stored with the high byte first.
            uint32_t v = bytesPer == 2 ? uint32_t(p[0] << 8 | p[1]) : p[0];
            p += bytesPer;
            // Adding 32767, half the divisor, rounds to nearest: 0x8080 becomes 128. The product
            // stays below 2^24.
            s[c] = bytesPer == 2 ? (v * 255 + 32767) / 65535 : v;
        }
        uint32_t r, g, b, a = 255;
        if (depth <= 2)
            r = g = b = s[0], a = depth == 2 ? s[1] : 255;
        else
            r = s[0], g = s[1], b = s[2], a = depth == 4 ? s[3] : 255;
        out.pixels[i] = r | g << 8 | b << 16 | a << 24;
    }
    return true;
}

// The same seed gives the same image with every standard library, because mt19937 is fully
// specified and no distribution class is used.
inline gamedata::Image RandomImage(int w, int h, uint32_t seed, int kind)
{
    std::mt19937 rng(seed);
    gamedata::Image im{w, h, std::vector<uint32_t>(size_t(w) * h)};
    uint32_t p = 0xFF000000u;
    for (size_t i = 0; i < im.pixels.size(); ++i)
    {
        switch (kind)
        {
        case 0: // noise
            p = rng();
            break;
        case 1: // small steps, runs and repeats
        {
            uint32_t r = rng() % 10;
            if (r < 3) break;
            // The sum runs over the low 24 bits as one number, so red can carry into green, as in
            // 0xFF0000FE + 4 = 0xFF000102. The mask keeps a carry out of alpha.
            if (r < 6)
                p = (p & 0xFF000000u) | ((p + (rng() % 5)) & 0xFFFFFFu);
            else if (r < 8)
                p ^= rng() & 0x0F0F0F0Fu;
            else
                p = rng() % 4 ? (rng() & 0xFF000000u) | (p & 0xFFFFFFu) : rng();
            break;
        }
        // Red grows with x and green with y, both staying below 255: at width 32 the last column
        // has 31 * 255 / 32 = 247.
        default: // gradient
            p = uint32_t(i % w * 255 / w) | uint32_t(i / w * 255 / h) << 8 | 0x40u << 16 | 0xFFu << 24;
        }
        im.pixels[i] = p;
    }
    return im;
}

} // namespace texture_test
