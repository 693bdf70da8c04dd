// Writes the runner's built-in image table as a C++ source. The table: int32 count, then per image an int32 size in
// bytes and an int32 offset from the table's start; the blobs follow the 256-byte header, each at a multiple of 128
// bytes. 18 images: 0 an empty 64 x 64 "RAW " image (not used); 1 to 14 the particle shapes, 64 x 64 "RAW " images,
// white with the shape in the alpha channel (pixel, disk, square, line, star, circle, ring, sphere, flare, spark,
// explosion, cloud, smoke, snow, in the particle shape order); 15 the debug font's 256 x 128 "RAW " image (written by
// pw_fontgen); 16 the sphere shape as a PNG; 17 the start-up splash, a 256 x 256 PNG whose picture fills the top
// 256 x 192.
//   pw_shapegen <debugfont.raw> <out.cpp>
#include "lib/TextureAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <vector>

namespace
{

constexpr int kSide = 64;
constexpr double kCentre = 32.0;
constexpr double kPi = 3.14159265358979323846;

using Coverage = std::function<double(double x, double y)>; // 0..1 at a point of the image

// Averages the coverage over 4 x 4 points of each pixel.
std::vector<uint8_t> Render(const Coverage& f, double maxAlpha = 255.0)
{
    std::vector<uint8_t> out(kSide * kSide);
    for (int py = 0; py < kSide; ++py)
        for (int px = 0; px < kSide; ++px)
        {
            double sum = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    sum += std::clamp(f(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4), 0.0, 1.0);
            out[size_t(py * kSide + px)] = uint8_t(std::lround(sum / 16 * maxAlpha));
        }
    return out;
}

double Dist(double x, double y)
{
    return std::hypot(x - kCentre, y - kCentre);
}

// A smooth value noise, the same on every build.
double Noise(double x, double y, int seed)
{
    auto hash = [seed](int i, int j)
    {
        uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u + uint32_t(seed) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    const int i = int(std::floor(x)), j = int(std::floor(y));
    const double fx = x - i, fy = y - j, u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    const double a = hash(i, j), b = hash(i + 1, j), c = hash(i, j + 1), d = hash(i + 1, j + 1);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

double Turbulence(double x, double y, int seed)
{
    return 0.5 * Noise(x / 8, y / 8, seed) + 0.3 * Noise(x / 4, y / 4, seed + 1) + 0.2 * Noise(x / 2, y / 2, seed + 2);
}

// Distance from (x, y) to the segment through the centre at angle a (degrees) of half length r.
double RayDistance(double x, double y, double a, double r)
{
    const double dx = std::cos(a * kPi / 180), dy = std::sin(a * kPi / 180);
    const double px = x - kCentre, py = y - kCentre;
    const double t = std::clamp(px * dx + py * dy, -r, r);
    return std::hypot(px - t * dx, py - t * dy);
}

bool InStar(double x, double y)
{
    // A five-pointed star: inside when the point's radius is below the star's edge at its angle.
    const double a = std::atan2(y - kCentre, x - kCentre) + kPi / 2;
    const double sector = 2 * kPi / 5, local = std::fmod(std::fmod(a, sector) + sector, sector) - sector / 2;
    const double outer = 29, inner = 12;
    const double t = std::fabs(local) / (sector / 2);
    return Dist(x, y) <= outer * (1 - t) + inner * t;
}

std::vector<std::vector<uint8_t>> Shapes()
{
    std::vector<std::vector<uint8_t>> s;
    s.push_back(Render([](double x, double y) { return Dist(x, y) <= 2.5 ? 1.0 : 0.0; }));
    s.push_back(Render([](double x, double y) { return Dist(x, y) <= 29 ? 1.0 : 0.0; }));
    s.push_back(Render([](double x, double y) { return x >= 3 && x <= 61 && y >= 3 && y <= 61 ? 1.0 : 0.0; }));
    s.push_back(Render([](double x, double y) { return x >= 4 && x <= 60 && y >= 26.5 && y <= 37.5 ? 1.0 : 0.0; }));
    s.push_back(Render([](double x, double y) { return InStar(x, y) ? 1.0 : 0.0; }));
    s.push_back(Render([](double x, double y) { return std::fabs(Dist(x, y) - 28) <= 1.2 ? 1.0 : 0.0; }));
    s.push_back(Render(
        [](double x, double y)
        {
            const double d = Dist(x, y);
            return d >= 19 && d <= 29 ? 1 - std::fabs(d - 24) / 6 : 0.0;
        }));
    s.push_back(Render(
        [](double x, double y)
        {
            const double d = Dist(x, y) / 30;
            return d < 1 ? std::sqrt(1 - d * d) : 0.0;
        }));
    s.push_back(Render(
        [](double x, double y)
        {
            const double d = std::max(0.0, 1 - Dist(x, y) / 32);
            return d * d;
        }));
    s.push_back(Render(
        [](double x, double y)
        {
            double v = std::max(0.0, 1 - Dist(x, y) / 8);
            for (double a : {0.0, 90.0})
                v = std::max(v, std::max(0.0, 1 - RayDistance(x, y, a, 30) / 1.5) * (1 - Dist(x, y) / 32));
            for (double a : {45.0, 135.0})
                v = std::max(v, std::max(0.0, 1 - RayDistance(x, y, a, 16) / 1.2) * (1 - Dist(x, y) / 20));
            return v;
        }));
    s.push_back(Render(
        [](double x, double y)
        {
            const double edge = 24 + 6 * Turbulence(x, y, 7);
            const double d = Dist(x, y);
            return d < edge ? (1 - d / edge * 0.5) * (0.6 + 0.4 * Turbulence(x + 11, y + 5, 3)) : 0.0;
        }));
    s.push_back(Render(
        [](double x, double y)
        {
            const double d = std::max(0.0, 1 - Dist(x, y) / 31);
            return d * (0.5 + 0.5 * Turbulence(x, y, 21));
        },
        92.0));
    s.push_back(Render(
        [](double x, double y)
        {
            const double d = std::max(0.0, 1 - Dist(x, y) / 31);
            return d * d * (0.4 + 0.6 * Turbulence(x, y, 33));
        }));
    s.push_back(Render(
        [](double x, double y)
        {
            double v = Dist(x, y) <= 4 ? 1.0 : 0.0;
            for (double a : {0.0, 60.0, 120.0})
            {
                v = std::max(v, RayDistance(x, y, a, 28) <= 1.6 ? 1.0 : 0.0);
                // Two small branches on each arm, both sides of the centre.
                for (double side : {-1.0, 1.0})
                {
                    const double bx = kCentre + side * 17 * std::cos(a * kPi / 180);
                    const double by = kCentre + side * 17 * std::sin(a * kPi / 180);
                    for (double b : {a + 60, a - 60})
                    {
                        const double dx = std::cos(b * kPi / 180), dy = std::sin(b * kPi / 180);
                        const double t = std::clamp((x - bx) * dx + (y - by) * dy, -7.0, 7.0);
                        if (std::hypot(x - bx - t * dx, y - by - t * dy) <= 1.3) v = 1.0;
                    }
                }
            }
            return v;
        }));
    return s;
}

} // namespace

namespace
{

gamedata::Image WhiteShape(const std::vector<uint8_t>& alpha)
{
    gamedata::Image image{kSide, kSide, std::vector<uint32_t>(alpha.size())};
    for (size_t i = 0; i < alpha.size(); ++i)
        image.pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
    return image;
}

// The splash: a sea at dusk under a pale sky, a low sun and a boat's hull on the horizon; the rows below the
// picture stay transparent.
gamedata::Image Splash()
{
    constexpr int kWidth = 256, kPicture = 192;
    gamedata::Image image{kWidth, kWidth, std::vector<uint32_t>(size_t(kWidth) * kWidth, 0)};
    auto rgb = [](double r, double g, double b)
    {
        auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        return 0xFF000000u | c(b) << 16 | c(g) << 8 | c(r);
    };
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const double fx = (x + 0.5) / kWidth, fy = (y + 0.5) / kPicture;
            uint32_t p;
            if (fy < 0.6)
            {
                const double t = fy / 0.6, sun = std::hypot(fx - 0.7, (fy - 0.5) * 1.4);
                p = rgb(0.35 + 0.55 * t + (sun < 0.09 ? 0.4 : 0), 0.45 + 0.3 * t + (sun < 0.09 ? 0.3 : 0),
                        0.7 - 0.25 * t);
                const bool hull = fy > 0.55 && fy < 0.6 && fx > 0.22 && fx < 0.36 && (fy - 0.55) * 2 < 0.36 - fx + 0.05;
                const bool mast = fx > 0.285 && fx < 0.295 && fy > 0.38 && fy <= 0.55;
                if (hull || mast) p = rgb(0.12, 0.08, 0.08);
            }
            else
            {
                const double t = (fy - 0.6) / 0.4, wave = std::sin(fx * 40 + fy * 90) * 0.5 + 0.5;
                p = rgb(0.1 + 0.1 * wave * (1 - t), 0.3 + 0.15 * wave * (1 - t), 0.45 - 0.2 * t);
            }
            image.pixels[size_t(y) * kWidth + size_t(x)] = p;
        }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pw_shapegen <debugfont.raw> <out.cpp>\n");
        return 2;
    }
    try
    {
        std::ifstream font(argv[1], std::ios::binary);
        std::vector<uint8_t> fontBlob((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
        if (fontBlob.size() < 16) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const std::vector<std::vector<uint8_t>> shapes = Shapes();
        std::vector<std::vector<uint8_t>> blobs;
        blobs.push_back(gamedata::EncodeRaw(gamedata::Image{kSide, kSide, std::vector<uint32_t>(kSide * kSide, 0)}));
        for (const std::vector<uint8_t>& alpha : shapes)
            blobs.push_back(gamedata::EncodeRaw(WhiteShape(alpha)));
        blobs.push_back(fontBlob);
        blobs.push_back(gamedata::EncodePng(WhiteShape(shapes[7])));
        blobs.push_back(gamedata::EncodePng(Splash()));

        std::vector<uint8_t> table(256, 0);
        auto put = [&table](size_t at, uint32_t v)
        {
            for (int k = 0; k < 4; ++k)
                table[at + size_t(k)] = uint8_t(v >> (8 * k));
        };
        put(0, uint32_t(blobs.size()));
        for (size_t i = 0; i < blobs.size(); ++i)
        {
            table.resize((table.size() + 127) / 128 * 128, 0);
            put(4 + 8 * i, uint32_t(blobs[i].size()));
            put(8 + 8 * i, uint32_t(table.size()));
            table.insert(table.end(), blobs[i].begin(), blobs[i].end());
        }
        std::ostringstream o;
        o << "// Generated by pw_shapegen: the runner's built-in image table.\n#include <cstdint>\n\n";
        o << "alignas(128) extern const uint8_t g_BuiltinImageTable[" << table.size() << "] = {";
        for (size_t i = 0; i < table.size(); ++i)
            o << (i % 32 == 0 ? "\n" : "") << unsigned(table[i]) << ",";
        o << "\n};\nextern const uint32_t g_BuiltinImageTableSize = " << table.size() << ";\n";
        std::ofstream out(argv[2], std::ios::binary);
        out << o.str();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "pw_shapegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
