// Collision masks: their layout and generation (pixels, box modes, ellipse and diamond kinds, shared masks), and the
// precise tests against brute-force references that sample one point per room pixel with no fast path.
#include "Debug/Debug_Profiler.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Operators.h"
#include "support/SpriteRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

class SpriteMaskTest : public ::testing::Test
{
  protected:
    void TearDown() override { Sprite_Reset(); }

    // A run-time sprite of w x h with one bitmap per frame; alpha(f, x, y) gives each pixel's alpha.
    template <typename Alpha> static CSprite& Bitmaps(int32_t index, int32_t w, int32_t h, int32_t frames, Alpha alpha)
    {
        CSprite& s = TestSprite_Put(index, w, h, 0, 0, float(w - 1), float(h - 1), 0, 0, frames);
        auto** bitmaps = new CBitmap32*[size_t(frames)];
        for (int32_t f = 0; f < frames; ++f)
        {
            bitmaps[f] = CBitmap32::CreateFilled(w, h, 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    bitmaps[f]->pixels[y * w + x] = uint32_t(alpha(f, x, y)) << 24 | 0x00FFFFFFu;
        }
        s.AdoptBitmaps(bitmaps, frames);
        s.m_precise = true;
        return s;
    }

    static bool Solid(const CSprite& s, int32_t frame, int32_t x, int32_t y)
    {
        const uint8_t* m = s.GetMask(frame);
        return m && s.TestMaskBit(x, y, m);
    }
};

TEST_F(SpriteMaskTest, MasksFromPixelsHaveTheRowLayoutAndTheToleranceOnlyMovesTheBox)
{
    // Pixel (9, 0) of a 10 x 3 frame, alpha 100: 2 bytes a row, bit 6 of byte 1, the row's tail bits 0.
    CSprite& s = Bitmaps(0, 10, 3, 1, [](int32_t, int32_t x, int32_t y) { return x == 9 && y == 0 ? 100 : 0; });
    s.SetCollisionMask(true, 0, 0, 0, 0, 0, 0, 128u << 24);
    ASSERT_EQ(s.m_generatedMaskCount, 1);
    EXPECT_EQ(s.m_generatedMasks[0].size, 6);
    EXPECT_EQ(s.GetMask(0)[1], 0x40);
    EXPECT_EQ(s.GetMask(0)[0], 0);
    EXPECT_EQ(s.m_bboxRight, 0) << "no pixel above the tolerance: the box is (0, 0, 0, 0)";

    s.SetCollisionMask(true, 0, 0, 0, 0, 0, 0, 50u << 24);
    EXPECT_EQ(s.m_bboxLeft, 9);
    EXPECT_EQ(s.m_bboxRight, 9);
    EXPECT_EQ(s.m_bboxBottom, 0);

    // The rebuild after a load: precise masks for precise, transparent sprites only.
    s.CreatePreciseMasks();
    EXPECT_TRUE(Solid(s, 0, 9, 0));
    s.m_transparent = false;
    s.CreatePreciseMasks();
    EXPECT_EQ(s.GetMask(0), nullptr);
}

TEST_F(SpriteMaskTest, BoxModesKindsAndSharedMasks)
{
    CSprite& big = Bitmaps(0, 64, 32, 1, [](int32_t, int32_t, int32_t) { return 255; });
    big.SetCollisionMask(true, 2, -5, -5, 500, 500, 1, 0);
    EXPECT_EQ(big.m_bboxLeft, 0);
    EXPECT_EQ(big.m_bboxTop, 0);
    EXPECT_EQ(big.m_bboxRight, 63);
    EXPECT_EQ(big.m_bboxBottom, 31);
    EXPECT_EQ(big.GetMask(0), nullptr) << "the rectangle kind has no mask";

    // Ellipse and diamond inside the box (0, 0, 9, 9): centre 4.5, radii 5.
    CSprite& e = Bitmaps(1, 10, 10, 1, [](int32_t, int32_t, int32_t) { return 0; });
    e.SetCollisionMask(true, 2, 0, 0, 9, 9, 2, 0);
    EXPECT_FALSE(Solid(e, 0, 0, 0));
    EXPECT_TRUE(Solid(e, 0, 0, 4));
    EXPECT_TRUE(Solid(e, 0, 9, 5));
    e.SetCollisionMask(true, 2, 0, 0, 9, 9, 3, 0);
    EXPECT_FALSE(Solid(e, 0, 1, 1));
    EXPECT_TRUE(Solid(e, 0, 4, 1));
    EXPECT_FALSE(Solid(e, 0, 0, 4)) << "on the diamond's edge";
    EXPECT_TRUE(Solid(e, 0, 1, 4));
    e.SetCollisionMask(true, 1, 0, 0, 0, 0, 7, 0);
    EXPECT_FALSE(Solid(e, 0, 4, 4)) << "an unknown kind builds empty masks";

    // Not separate: every later frame ORs in frame 0, not its neighbours.
    CSprite& f = Bitmaps(2, 8, 1, 3, [](int32_t frame, int32_t x, int32_t) { return x == frame ? 255 : 0; });
    f.SetCollisionMask(false, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(Solid(f, 2, 2, 0));
    EXPECT_TRUE(Solid(f, 2, 0, 0));
    EXPECT_FALSE(Solid(f, 2, 1, 0));
    EXPECT_FALSE(Solid(f, 0, 2, 0));

    // Sprites on the game's pages keep what they have.
    TexturePageEntry entry{};
    const TexturePageEntry* entries[1] = {&entry};
    CSprite& page = TestSprite_Put(3, 4, 4, 0, 0, 3, 3, 0, 0, 1);
    page.m_entries = new const TexturePageEntry* [1] { entries[0] };
    page.SetCollisionMask(true, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(page.GetMask(0), nullptr);
    EXPECT_EQ(page.m_bboxMode, 0);
    delete[] page.m_entries;
    page.m_entries = nullptr;
}

// ---- References ----

struct Placed
{
    const CSprite* sprite;
    SpritePose pose;
};

// Frame coordinates of a room point by the rotation formula (an angle of 0 maps plainly through it).
void ToFrame(const Placed& p, float px, float py, float& u, float& v)
{
    const float a = -p.pose.angle * 3.1415927f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    const float dx = px - p.pose.x, dy = py - p.pose.y;
    u = (dy * s + dx * c) / p.pose.xscale + float(p.sprite->m_xOrigin);
    v = (dy * c - dx * s) / p.pose.yscale + float(p.sprite->m_yOrigin);
}

bool MaskAt(const CSprite& s, float frame, int32_t u, int32_t v)
{
    const uint8_t* m = s.GetMask(int32_t(std::floor(frame)));
    return !m || ((m[v * s.MaskStride() + u / 8] >> (7 - u % 8)) & 1);
}

// Default mode: pixel centres of the boxes' overlap; each frame's box is its sprite's box clamped to the frame.
bool ReferenceSprite(const Placed& a, const Placed& b)
{
    const double l = std::max(a.pose.bbox[0], b.pose.bbox[0]), r = std::min(a.pose.bbox[2], b.pose.bbox[2]);
    const double t = std::max(a.pose.bbox[1], b.pose.bbox[1]), bo = std::min(a.pose.bbox[3], b.pose.bbox[3]);
    for (double X = std::floor(l) + 0.5; X < std::ceil(r); X += 1)
        for (double Y = std::floor(t) + 0.5; Y < std::ceil(bo); Y += 1)
        {
            bool both = true;
            for (const Placed* p : {&a, &b})
            {
                const CSprite& s = *p->sprite;
                float u, v;
                ToFrame(*p, float(X), float(Y), u, v);
                const float L = std::max(s.m_bboxLeft, 0.0f), R = std::min(s.m_bboxRight + 1, float(s.m_width));
                const float T = std::max(s.m_bboxTop, 0.0f), B = std::min(s.m_bboxBottom + 1, float(s.m_height));
                both = both && u >= L && u < R && v >= T && v < B && MaskAt(s, p->pose.frame, int32_t(u), int32_t(v));
            }
            if (both) return true;
        }
    return false;
}

// Integer mode: whole room coordinates; unit scales without rotation round the positions first, otherwise a
// mirrored axis moves its position back one pixel.
bool ReferenceInteger(const Placed& a, const Placed& b)
{
    const auto unit = [](const SpritePose& p) { return p.xscale == 1 && p.yscale == 1 && p.angle == 0; };
    const bool rounded = unit(a.pose) && unit(b.pose);
    for (int64_t i = int64_t(std::max(a.pose.bbox[0], b.pose.bbox[0]));
         i <= int64_t(std::min(a.pose.bbox[2], b.pose.bbox[2])); ++i)
        for (int64_t j = int64_t(std::max(a.pose.bbox[1], b.pose.bbox[1]));
             j <= int64_t(std::min(a.pose.bbox[3], b.pose.bbox[3])); ++j)
        {
            bool both = true;
            for (const Placed* p : {&a, &b})
            {
                Placed q = *p;
                if (rounded)
                {
                    q.pose.x = std::nearbyint(q.pose.x);
                    q.pose.y = std::nearbyint(q.pose.y);
                }
                else
                {
                    q.pose.x -= q.pose.xscale < 0 ? 1.0f : 0.0f;
                    q.pose.y -= q.pose.yscale < 0 ? 1.0f : 0.0f;
                }
                float u, v;
                ToFrame(q, float(i), float(j), u, v);
                const CSprite& s = *p->sprite;
                both = both && u >= 0 && u < float(s.m_width) && v >= 0 && v < float(s.m_height) &&
                       MaskAt(s, p->pose.frame, int32_t(u), int32_t(v));
            }
            if (both) return true;
        }
    return false;
}

// Shapes: the samples of the shape whose point, shifted by half a pixel, floors into a solid pixel.
bool ShapeHit(const Placed& p, float i, float j)
{
    Placed q = p;
    q.pose.x -= 0.5f;
    q.pose.y -= 0.5f;
    float u, v;
    ToFrame(q, i, j, u, v);
    const float U = std::floor(u), V = std::floor(v);
    const CSprite& s = *p.sprite;
    return U >= 0 && U < float(s.m_width) && V >= 0 && V < float(s.m_height) &&
           MaskAt(s, p.pose.frame, int32_t(U), int32_t(V));
}

// The room box of a posed frame box, one pixel wider on each side.
void PoseBox(Placed& p)
{
    const CSprite& s = *p.sprite;
    const float ox = float(s.m_xOrigin), oy = float(s.m_yOrigin);
    const float xs[2] = {(s.m_bboxLeft - ox) * p.pose.xscale, (s.m_bboxRight + 1 - ox) * p.pose.xscale};
    const float ys[2] = {(s.m_bboxTop - oy) * p.pose.yscale, (s.m_bboxBottom + 1 - oy) * p.pose.yscale};
    const float a = p.pose.angle * 3.1415927f / 180.0f, c = std::cos(a), sn = std::sin(a);
    float l = 1e30f, t = 1e30f, r = -1e30f, b = -1e30f;
    for (float x : xs)
        for (float y : ys)
        {
            const float X = p.pose.x + c * x + sn * y, Y = p.pose.y - sn * x + c * y;
            l = std::min(l, X), r = std::max(r, X), t = std::min(t, Y), b = std::max(b, Y);
        }
    p.pose.bbox[0] = l - 1, p.pose.bbox[1] = t - 1, p.pose.bbox[2] = r + 1, p.pose.bbox[3] = b + 1;
}

struct Random
{
    std::mt19937 rng{20261217};
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // A sprite of up to 20 x 20 with two random frames (or no mask at all), a box inside the frame and an
    // origin anywhere in it.
    CSprite& Sprite(int32_t index)
    {
        const int32_t w = Int(1, 20), h = Int(1, 20);
        const int32_t l = Int(0, w - 1), t = Int(0, h - 1);
        CSprite& s = TestSprite_Put(index, w, h, float(l), float(t), float(Int(l, w - 1)), float(Int(t, h - 1)),
                                    Int(0, w - 1), Int(0, h - 1), 2);
        if (Chance(0.85))
        {
            std::vector<bool> bits(size_t(2 * w * h));
            for (size_t k = 0; k < bits.size(); ++k)
                bits[k] = Chance(0.25);
            TestSprite_Masks(s, [&](int32_t f, int32_t x, int32_t y) { return bits[size_t((f * h + y) * w + x)]; });
        }
        s.m_precise = true;
        return s;
    }

    // A pose near the centre; scales may be negative, angles are 0 or a real rotation.
    SpritePose Pose(float cx, float cy, bool rotate)
    {
        SpritePose p;
        p.frame = float(Int(0, 3));
        p.x = cx + Real(-8, 8);
        p.y = cy + Real(-8, 8);
        const float scales[] = {1, -1, 2, 0.5f, 1.7f, -1.3f};
        p.xscale = Chance(0.5) ? 1 : scales[Int(0, 5)];
        p.yscale = Chance(0.5) ? 1 : scales[Int(0, 5)];
        p.angle = rotate && Chance(0.5) ? Real(-180, 180) : 0.0f;
        return p;
    }
};

TEST_F(SpriteMaskTest, SpriteAgainstSpriteMatchesOneSamplePerRoomPixel)
{
    Random r;
    // Centres near the origin and beyond +-32768, where a float floor through a 32768 shift loses the answer.
    const float centres[][2] = {{0, 0}, {66000.25f, 3000}, {-40000, -33000.5f}};
    int32_t hits[2] = {0, 0}, misses[2] = {0, 0};
    for (int32_t n = 0; n < 900; ++n)
    {
        const float* c = centres[n % 3];
        const bool integer = (n / 3) % 2 == 1;
        Placed a{&r.Sprite(0), r.Pose(c[0], c[1], true)};
        Placed b{&r.Sprite(1), r.Pose(c[0], c[1], true)};
        PoseBox(a);
        PoseBox(b);
        // Boxes centred a few pixels apart.
        b.pose.x += (a.pose.bbox[0] + a.pose.bbox[2] - b.pose.bbox[0] - b.pose.bbox[2]) / 2 + r.Real(-4, 4);
        b.pose.y += (a.pose.bbox[1] + a.pose.bbox[3] - b.pose.bbox[1] - b.pose.bbox[3]) / 2 + r.Real(-4, 4);
        PoseBox(b);
        const bool expected = integer ? ReferenceInteger(a, b) : ReferenceSprite(a, b);
        const bool got = integer ? a.sprite->CollisionSpriteInteger(a.pose, b.sprite, b.pose)
                                 : a.sprite->CollisionSprite(a.pose, b.sprite, b.pose);
        ASSERT_EQ(got, expected) << "case " << n << (integer ? " integer" : " default") << " at " << a.pose.x << ","
                                 << a.pose.y << " angles " << a.pose.angle << "/" << b.pose.angle << " scales "
                                 << a.pose.xscale << "," << a.pose.yscale << "/" << b.pose.xscale << ","
                                 << b.pose.yscale;
        (expected ? hits : misses)[integer]++;
    }
    // Both answers are common in both modes, so the comparison says something.
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_GT(hits[k], 40) << k;
        EXPECT_GT(misses[k], 40) << k;
    }
}

TEST_F(SpriteMaskTest, SpriteTestsRefuseZeroScalesAndMissingSprites)
{
    CSprite& s = TestSprite_Put(0, 4, 4, 0, 0, 3, 3, 0, 0, 1);
    SpritePose p;
    p.bbox[2] = p.bbox[3] = 4;
    SpritePose zero = p;
    zero.yscale = 0;
    EXPECT_TRUE(s.CollisionSprite(p, &s, p));
    EXPECT_TRUE(s.CollisionSpriteInteger(p, &s, p));
    EXPECT_FALSE(s.CollisionSprite(p, &s, zero));
    EXPECT_FALSE(s.CollisionSpriteInteger(zero, &s, p));
    EXPECT_FALSE(s.CollisionSprite(p, nullptr, p));
}

// While the profiler is on, both sprite-against-sprite tests are timed under PreciseCollision.
TEST_F(SpriteMaskTest, SpriteTestsAreTimedUnderTheirMarkerWhileProfiling)
{
    CSprite& s = TestSprite_Put(0, 4, 4, 0, 0, 3, 3, 0, 0, 1);
    SpritePose p;
    p.bbox[2] = p.bbox[3] = 4;
    g_Profiler.Init(nullptr, 0);
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    s.CollisionSprite(p, &s, p);
    s.CollisionSpriteInteger(p, &s, p);
    g_Profiler.EndFrame();
    uint64_t calls = 0;
    for (const ProfileNode& n : g_Profiler.Nodes())
        if (n.key == (PROFILE_ENGINE << 28 | 3)) calls += n.calls;
    g_Profiler.Free();
    EXPECT_EQ(calls, 2u);
}

TEST_F(SpriteMaskTest, ShapeTestsMatchTheirSamples)
{
    Random r;
    for (int32_t n = 0; n < 600; ++n)
    {
        const float c[2] = {n % 2 ? 70000.0f : 0.0f, n % 3 ? -35000.0f : 0.0f};
        Placed p{&r.Sprite(0), r.Pose(c[0], c[1], true)};
        p.pose.x = std::nearbyint(p.pose.x);
        p.pose.y = std::nearbyint(p.pose.y);
        PoseBox(p);
        const CSprite& s = *p.sprite;
        const bool masked = s.GetMask(0) != nullptr;
        // A point.
        const float px = std::nearbyint(c[0] + r.Real(-20, 20)), py = std::nearbyint(c[1] + r.Real(-20, 20));
        ASSERT_EQ(s.CollisionPoint(p.pose, px, py), ShapeHit(p, px, py)) << "point, case " << n;
        if (!masked) continue;
        // A rectangle and the ellipse inside it: every whole point of the rectangle within the box.
        const float l = std::nearbyint(c[0] + r.Real(-25, 15)), t = std::nearbyint(c[1] + r.Real(-25, 15));
        const float rr = l + float(r.Int(1, 12)), b = t + float(r.Int(1, 12));
        bool rect = false, ellipse = false;
        for (int64_t i = int64_t(std::max(p.pose.bbox[0], l)); i <= int64_t(std::min(p.pose.bbox[2], rr)); ++i)
            for (int64_t j = int64_t(std::max(p.pose.bbox[1], t)); j <= int64_t(std::min(p.pose.bbox[3], b)); ++j)
            {
                const bool hit = ShapeHit(p, float(i), float(j));
                rect = rect || hit;
                const float ex = (float(i) - (rr + l) / 2) / ((rr - l) / 2),
                            ey = (float(j) - (b + t) / 2) / ((b - t) / 2);
                ellipse = ellipse || (hit && ex * ex + ey * ey <= 1);
            }
        ASSERT_EQ(s.CollisionRectangle(p.pose, l, t, rr, b), rect) << "rectangle, case " << n;
        ASSERT_EQ(s.CollisionEllipse(p.pose, l, t, rr, b), ellipse) << "ellipse, case " << n;
    }
}

TEST_F(SpriteMaskTest, SegmentsWalkTheirLongerAxis)
{
    // One solid pixel (5, 5) of a 10 x 10 frame at the origin: samples at whole points, half a pixel up and left.
    CSprite& s = TestSprite_Put(0, 10, 10, 0, 0, 9, 9, 0, 0, 1);
    TestSprite_Masks(s, [](int32_t, int32_t x, int32_t y) { return x == 5 && y == 5; });
    SpritePose p;
    p.bbox[2] = p.bbox[3] = 10;
    struct
    {
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {0, 0, 9, 9, true},    // the diagonal passes (5, 5)
        {0, 1, 9, 10, false},  // one row lower
        {9, 9, 0, 0, true},    // reversed
        {5, 0, 5, 9, true},    // vertical: a rectangle of width 0
        {0, 5, 4, 5, false},   // horizontal, stopping short
        {3, 0, 7, 10, true},   // steep: rows walked, x = 5 at row 5
        {-20, 5, 40, 5, true}, // clipped to the box
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.CollisionLine(p, c.x1, c.y1, c.x2, c.y2), c.hit)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;

    // A frame without a mask is solid; a sprite without frames meets nothing.
    CSprite& plain = TestSprite_Put(1, 4, 4, 0, 0, 3, 3, 0, 0, 0);
    EXPECT_TRUE(plain.CollisionLine(p, 0, 0, 3, 1));
    EXPECT_FALSE(plain.CollisionPoint(p, 1, 1));
}

} // namespace
