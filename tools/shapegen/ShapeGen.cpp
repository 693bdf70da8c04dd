// Writes the runner's built-in particle shape images as a C++ source: 14 images of 64 x 64, white, the shape held in
// the alpha channel (pixel, disk, square, line, star, circle, ring, sphere, flare, spark, explosion, cloud, smoke,
// snow, in the particle shape order).
//   pw_shapegen <out.cpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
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

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: pw_shapegen <out.cpp>\n");
        return 2;
    }
    std::ostringstream o;
    o << "// Generated by pw_shapegen: the built-in particle shape images (alpha of 64 x 64 white images).\n";
    o << "#include <cstdint>\n\nextern const uint8_t g_ParticleShapeAlpha[14][4096] = {\n";
    for (const std::vector<uint8_t>& image : Shapes())
    {
        o << "{";
        for (size_t i = 0; i < image.size(); ++i)
            o << (i % 32 == 0 ? "\n" : "") << unsigned(image[i]) << ",";
        o << "\n},\n";
    }
    o << "};\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << o.str();
    return out ? 0 : 1;
}
