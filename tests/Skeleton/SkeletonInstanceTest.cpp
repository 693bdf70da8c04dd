// Skeleton sprites in the engine: skeleton blocks of a game file read by the real start-up (and refused with the
// sprite's name), the frame rules and the pose step, animation events reaching the instance as other events 58 and
// 59, and the collision tests against a brute-force test of the posed polygons.
#include "SkeletonFixtures.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Run/FrameDriver.h"
#include "Run/Run_GameVars.h"
#include "Room/Room_Class.h"
#include "Base/Pacing.h"
#include "Resource/Skeleton.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_Map.h"
#include "Value/RValue.h"
#include "lib/SkeletonAssets.h"
#include "lib/TextureAssets.h"
#include "support/ConsoleLines.h"
#include "support/SpriteRecords.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace frame_test;

namespace
{

// A one-bone skeleton whose animation "spin" turns the root 360 degrees over a second (30 frames at 30 per second)
// with events at 0.1 s and 0.5 s, "still" without keys, and a bounding box.
const char* const kSpinText = R"({
"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}],
"slots": [{"name": "box", "bone": "arm", "attachment": "box"}],
"skins": [{"name": "default", "attachments": {"box": {"box": {"type": "boundingbox", "vertexCount": 4,
  "vertices": [0, -5, 20, -5, 20, 5, 0, 15]}}}}],
"events": {"hit": {"int": 3, "string": "base"}, "other": {}},
"animations": {
  "spin": {"bones": {"root": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 360}]}},
           "events": [{"time": 0.1, "name": "hit", "float": 2.5}, {"time": 0.5, "name": "hit", "string": "mid"},
                      {"time": 0.7, "name": "other"}]},
  "still": {"bones": {"root": {"rotate": [{"time": 0, "value": 0}, {"time": 2, "value": 0}]}}}
}
})";

class SkeletonPoseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CSprite& s = TestSprite(0);
        TestSprite_Skeleton(s, true, kSpinText, "");
        ASSERT_TRUE(s.m_skeleton->IsValid()) << s.m_skeleton->Error();
        s.m_playbackSpeed = 30;
        s.m_speedType = 0;
        sprite = &s;
        g_FrameRateTimer.SetFPS(30);
        Kit::Kit_SetYDown(false); // drawing leaves it down
    }
    void TearDown() override { Sprite_Reset(); }

    float Rotation(const CSkeletonInstance& k) const { return k.Skeleton()->bones[0].rotation; }
    void PoseAt(CSkeletonInstance& k, float frame, float angle = 0)
    {
        k.Pose(frame, 0, 0, 1, 1, angle, nullptr, sprite);
    }

    CSprite* sprite = nullptr;
};

TEST_F(SkeletonPoseTest, ForwardAcrossTheLoopPointAdvancesOneFrameAndRewindsWrapOrStop)
{
    CSkeletonInstance k(sprite->m_skeleton);
    ASSERT_TRUE(k.Skeleton());
    EXPECT_EQ(k.GetAnimationName(0), "spin");
    EXPECT_FLOAT_EQ(k.GetAnimationFrames(sprite, 0), 30);
    PoseAt(k, 28);
    PoseAt(k, 29);
    EXPECT_EQ(k.LastDirection(), 1);
    EXPECT_NEAR(Rotation(k), 348, 1e-3);
    // Frame 30 of 30 frames is frame 0 again: one frame on, not 29 back.
    PoseAt(k, 30);
    EXPECT_NEAR(k.State()->Current(0)->trackTime, 1, 1e-5);
    EXPECT_EQ(k.LastDirection(), 0);
    PoseAt(k, 31);
    EXPECT_EQ(k.LastDirection(), 1);
    EXPECT_NEAR(std::fmod(Rotation(k), 360.0f), 12, 1e-3);

    // Backwards by less than half the length rewinds: after a jump (no direction) and two steps back to frame 1, two
    // frames further back wraps a looping track from its end...
    auto back = [&](bool loop)
    {
        CSkeletonInstance r(sprite->m_skeleton);
        r.SetAnimation("spin", loop, nullptr);
        for (float f : {20.0f, 10.0f, 1.0f})
            PoseAt(r, f);
        EXPECT_EQ(r.LastDirection(), -1);
        EXPECT_NEAR(r.State()->Current(0)->trackTime, 1.0f / 30, 1e-5);
        PoseAt(r, 29);
        return r.State()->Current(0)->trackTime;
    };
    EXPECT_NEAR(back(true), 29.0f / 30, 1e-5);
    // ...and stops a track that does not loop at 0.
    EXPECT_FLOAT_EQ(back(false), 0);
}

TEST_F(SkeletonPoseTest, AnUnchangedPoseIsSkippedAndAMirroredScaleTurnsTheAngle)
{
    CSkeletonInstance k(sprite->m_skeleton);
    PoseAt(k, 3);
    k.Skeleton()->bones[1].x = 99; // a change the pose would overwrite if it ran
    PoseAt(k, 3);
    EXPECT_FLOAT_EQ(k.Skeleton()->bones[1].x, 99);
    // x scale -1, y scale 1: angle 30 is posed as -30 (the root's world rotation, seen through the mirror).
    k.Pose(0, 0, 0, -1, 1, 30, nullptr, sprite);
    const Kit::Bone& root = k.Skeleton()->bones[0];
    EXPECT_NEAR(root.worldY, 0, 1e-5);
    EXPECT_NEAR(std::atan2(root.c, -root.a) * 180 / 3.14159265f, -30, 1e-3);
    EXPECT_FLOAT_EQ(root.rotation, 0); // put back after the world transform
}

TEST_F(SkeletonPoseTest, TracksMixesAndTheScriptRate)
{
    CSkeletonInstance k(sprite->m_skeleton);
    EXPECT_FALSE(k.SetAnimationOnTrack("still", 1, true, nullptr)); // set, yet false off track 0
    EXPECT_EQ(k.GetAnimationName(1), "still");
    EXPECT_TRUE(k.IsAnimationLooping(1));
    EXPECT_EQ(k.GetAnimationName(5), "");
    k.ClearTrack(1);
    EXPECT_EQ(k.GetAnimationName(1), "");

    // No mix from spin to still: the empty animation goes first.
    EXPECT_FALSE(k.SetAnimation("still", false, nullptr));
    Kit::TrackEntry* entry = k.State()->Current(0);
    ASSERT_TRUE(entry->mixingFrom);
    EXPECT_EQ(entry->mixingFrom->animation, &Kit::AnimationState::kEmptyAnimation);
    EXPECT_TRUE(k.PoseDirty());
    k.SetMix("still", "spin", 0.25f);
    EXPECT_TRUE(k.SetAnimation("spin", true, nullptr)); // mixes
    EXPECT_FALSE(k.SetAnimation("missing", true, nullptr));
    EXPECT_EQ(k.GetAnimationName(0), "spin");

    // The script rate is the game speed, truncated, in games with layers; else the room speed (30 without a room).
    g_FrameRateTimer.SetFPS(60.5);
    g_RoomLayersEnabled = true;
    EXPECT_EQ(Skeleton_ScriptRate(false), 60);
    EXPECT_EQ(Skeleton_ScriptRate(true), 60.5);
    g_RoomLayersEnabled = false;
    EXPECT_EQ(Skeleton_ScriptRate(false), 30);
    EXPECT_EQ(k.GetAnimationFrameCount("spin"), 30);
    k.SetFrame(0, 45); // wraps into the 30 frames
    EXPECT_NEAR(k.GetFrame(0), 15, 1e-3);
    EXPECT_NEAR(k.State()->Current(0)->trackTime, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(k.GetAnimationDuration("still"), 2);
    const std::vector<float> frames = k.GetEventFrames("spin", "hit");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NEAR(frames[0], 3, 1e-4);
    EXPECT_NEAR(frames[1], 15, 1e-4);
    EXPECT_TRUE(k.GetEventFrames("still", "hit").empty());
    EXPECT_TRUE(k.GetEventFrames("nope", "hit").empty());
}

// Reference: posed polygon of the bounding box, from the bone chain written out by hand (root turned by the angle,
// the arm 10 along it, the skeleton flipped to Y down and placed).
std::vector<float> PosedBox(float x, float y, float angle)
{
    const float local[8] = {0, -5, 20, -5, 20, 5, 0, 15};
    const float a = angle * 3.14159265f / 180;
    std::vector<float> out;
    for (int i = 0; i < 4; ++i)
    {
        const float lx = local[i * 2] + 10, ly = local[i * 2 + 1];
        const float rx = lx * std::cos(a) - ly * std::sin(a), ry = lx * std::sin(a) + ly * std::cos(a);
        out.push_back(x + rx);
        out.push_back(y - ry);
    }
    return out;
}

bool Inside(const std::vector<float>& p, float px, float py)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 2; i < p.size(); j = i, i += 2)
        if ((p[i + 1] > py) != (p[j + 1] > py) && px < (p[j] - p[i]) * (py - p[i + 1]) / (p[j + 1] - p[i + 1]) + p[i])
            in = !in;
    return in;
}

TEST_F(SkeletonPoseTest, CollisionTestsMatchTheBruteForcePolygon)
{
    Kit::Kit_SetYDown(true);
    CSkeletonInstance k(sprite->m_skeleton);
    k.SetAnimation("still", true, nullptr);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-35, 35);
    for (const float angle : {0.0f, 35.0f, -120.0f})
    {
        SpritePose pose;
        pose.x = 100, pose.y = 50, pose.angle = angle;
        const std::vector<float> box = PosedBox(pose.x, pose.y, angle);
        int inside = 0;
        for (int i = 0; i < 600; ++i)
        {
            const float px = pose.x + spread(random) + 0.01f, py = pose.y + spread(random) + 0.02f;
            const bool expected = Inside(box, px, py);
            inside += expected;
            EXPECT_EQ(k.CollisionPoint(pose, px, py), expected) << angle << ": " << px << "," << py;
        }
        EXPECT_GT(inside, 20);
        float minX = box[0], maxX = box[0], minY = box[1], maxY = box[1];
        for (size_t i = 0; i < box.size(); i += 2)
            minX = std::min(minX, box[i]), maxX = std::max(maxX, box[i]), minY = std::min(minY, box[i + 1]),
            maxY = std::max(maxY, box[i + 1]);
        float rect[4];
        ASSERT_TRUE(k.GetBoundingBox(rect, 0, pose.x, pose.y, 1, 1, angle));
        EXPECT_EQ(rect[0], std::trunc(minX + 0.5f));
        EXPECT_EQ(rect[3], std::trunc(maxY + 0.5f));
        // A rectangle wholly inside the polygon touches none of its edges; one across an edge does.
        const float cx = (box[0] + box[4]) / 2, cy = (box[1] + box[5]) / 2;
        EXPECT_FALSE(k.CollisionRectangle(pose, cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f));
        EXPECT_TRUE(k.CollisionRectangle(pose, box[0] - 1, box[1] - 1, box[0] + 1, box[1] + 1));
        EXPECT_TRUE(k.CollisionLine(pose, cx, cy, cx + 200, cy));
        EXPECT_FALSE(k.CollisionLine(pose, cx - 0.1f, cy, cx + 0.1f, cy));
        EXPECT_TRUE(k.CollisionEllipse(pose, cx - 3, cy - 3, cx + 3, cy + 3));
        EXPECT_FALSE(k.CollisionEllipse(pose, pose.x + 500, pose.y, pose.x + 510, pose.y + 10));
    }
    // Two skeletons: apart, then with an edge across the other's.
    CSkeletonInstance other(sprite->m_skeleton);
    other.SetAnimation("still", true, nullptr);
    SpritePose a, b;
    a.x = 0, b.x = 200;
    EXPECT_FALSE(k.CollisionSkeleton(a, other, b));
    b.x = 15;
    EXPECT_TRUE(k.CollisionSkeleton(a, other, b));
    Kit::Kit_SetYDown(false);
}

// ---- through the game ----

class SkeletonGameTest : public FrameRun
{
};

gamedata::SpriteDesc SkeletonSprite(const std::string& name, const gamedata::SkeletonDesc& skeleton)
{
    gamedata::SpriteDesc s;
    s.name = name;
    s.extended = true;
    s.version = 1;
    s.kind = 2;
    s.payload = gamedata::SkeletonPayload(skeleton);
    return s;
}

gamedata::SkeletonTextureDesc Texture(uint32_t colour)
{
    gamedata::Image image{2, 2, std::vector<uint32_t>(4, colour)};
    return gamedata::SkeletonTextureDesc{2, 2, gamedata::EncodePng(image)};
}

TEST_F(SkeletonGameTest, SkeletonBlocksLoadAtStartUpAndMalformedOnesAreRefusedByName)
{
    FixtureGame g;
    const std::string twoPages = std::string(kAtlasText) + "\nsecond.png\nsize: 2,2\n";
    auto& sprites = g.Writer().sprites;
    sprites.push_back(SkeletonSprite("sprGood", {3, kSkeletonText, kAtlasText, {Texture(0xFF0000FF)}}));
    sprites.push_back(SkeletonSprite("sprSingle", {1, kSkeletonText, kAtlasText, {Texture(0xFF00FF00)}}));
    sprites.push_back(SkeletonSprite("sprPages", {2, kSkeletonText, twoPages, {Texture(0xFFFF0000)}}));
    sprites.push_back(
        SkeletonSprite("sprBad", {3, R"({"bones": [{"name": "root", "parent": "root"}]})", kAtlasText, {}}));
    sprites.push_back(SkeletonSprite("sprShort", {3, kSkeletonText, kAtlasText, {Texture(0xFFFFFFFF)}}));
    // Its texture's byte length reaches past the file.
    const size_t lengthAt = 20 + std::strlen(kSkeletonText) + std::strlen(kAtlasText) + 8;
    for (size_t i = 0; i < 4; ++i)
        sprites.back()->payload[lengthAt + i] = 0xFF;
    g.Object("Probe", {});
    g.Room(gamedata::RoomDesc{.name = "rmOnly"});
    ConsoleLines main;
    tagIConsole* saved = g_MainConsole;
    g_MainConsole = &main;
    const bool started = Start(g);
    g_MainConsole = saved;
    ASSERT_TRUE(started);
    for (int32_t i : {0, 1, 2})
    {
        const CSkeletonSprite* k = Skeleton_OfSprite(Sprite_Get(i));
        ASSERT_TRUE(k && k->IsValid()) << i << ": " << (k ? k->Error() : "none");
        EXPECT_EQ(Sprite_Get(i)->m_frameCount, kSkeletonFrameCount);
        EXPECT_GE(Sprite_AtlasPageTexture(i, 0), 0);
    }
    EXPECT_EQ(Sprite_AtlasPageCount(0), 1);
    // More pages than textures: the extra page makes a texture of its own from the last texture's bytes.
    EXPECT_EQ(Sprite_AtlasPageCount(2), 2);
    EXPECT_NE(Sprite_AtlasPageTexture(2, 1), Sprite_AtlasPageTexture(2, 0));
    EXPECT_GE(Sprite_AtlasPageTexture(2, 1), 0);
    EXPECT_EQ(Sprite_AtlasPageTexture(2, 7), Sprite_AtlasPageTexture(2, 0)); // past the last page: the first
    for (int32_t i : {3, 4})
    {
        const CSkeletonSprite* k = Skeleton_OfSprite(Sprite_Get(i));
        ASSERT_TRUE(k);
        EXPECT_FALSE(k->IsValid());
    }
    EXPECT_NE(main.text.find("Spine Error Detected: sprBad - bone \"root\": parent \"root\" is not a bone defined "
                             "before it"),
              std::string::npos)
        << main.text;
    EXPECT_NE(main.text.find("Spine Error Detected: sprShort - texture 0 lies outside the skeleton block"),
              std::string::npos);
    EXPECT_NE(main.text.find(std::string(77, '!')), std::string::npos);
}

struct Heard
{
    int32_t subtype;
    std::string name, text;
    double track, integer, number;
};
std::vector<Heard> g_heard;

std::string MapText(CDS_Map* map, const char* key)
{
    RValue k;
    k.SetString(key);
    DsMapEntry* e = map ? map->Find(k) : nullptr;
    k.Free();
    if (!e) return "<missing>";
    if (e->value.GetString()) return e->value.GetString();
    return std::to_string(e->value.ToReal());
}

TEST_F(SkeletonGameTest, AnimationEventsReachTheInstanceBeforeItsUpdateEventInOrder)
{
    FixtureGame g;
    g.Writer().sprites.push_back(SkeletonSprite("sprSpin", {3, kSpinText, "", {}}));
    g.Object("Probe", {{7, 58}, {7, 59}});
    gamedata::RoomDesc room{.name = "rmOnly"};
    room.instances.push_back(Place(0, 0, 0, 100001));
    g.Room(room);
    g_heard.clear();
    game::On("Probe", {7, 59},
             [](CInstance*, const EventRecord&)
             {
                 CDS_Map* map = DsMap_Get(g_EventData);
                 g_heard.push_back({59, MapText(map, "name"), MapText(map, "string"), std::stod(MapText(map, "track")),
                                    std::stod(MapText(map, "integer")), std::stod(MapText(map, "float"))});
             });
    game::On("Probe", {7, 58}, [](CInstance*, const EventRecord&) { g_heard.push_back({58, "", "", 0, 0, 0}); });
    ASSERT_TRUE(Start(g));
    CInstance* probe = Instance_Find(100001);
    ASSERT_TRUE(probe);
    probe->SetSpriteIndex(0);
    CSprite* sprite = Sprite_Get(0);
    sprite->m_playbackSpeed = 30;
    sprite->m_speedType = 0;
    CSkeletonInstance* k = probe->GetSkeletonInstance();
    ASSERT_TRUE(k && k->Skeleton());
    g_heard.clear();
    // Not drawn or tested for anyone: the kit's events reach nobody and make no map.
    k->Pose(1, 0, 0, 1, 1, 0, nullptr, sprite);
    EXPECT_TRUE(g_heard.empty());
    SpriteOwnerInstance = probe;
    k->Pose(22, 0, 0, 1, 1, 0, probe, nullptr);
    SpriteOwnerInstance = nullptr;
    ASSERT_EQ(g_heard.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g_heard[size_t(i)].subtype, 59);
    EXPECT_EQ(g_heard[0].name, "hit");
    EXPECT_EQ(g_heard[0].text, "base"); // the event data's text when the key has none
    EXPECT_EQ(g_heard[0].number, 2.5);
    EXPECT_EQ(g_heard[0].integer, 3);
    EXPECT_EQ(g_heard[0].track, 0);
    EXPECT_EQ(g_heard[1].text, "mid");
    EXPECT_EQ(g_heard[1].number, 0);
    EXPECT_EQ(g_heard[2].name, "other");
    EXPECT_EQ(g_heard[2].text, "");
    EXPECT_EQ(g_heard[3].subtype, 58);
    EXPECT_EQ(g_EventData, -1);
    // The same pose again still runs the update event.
    g_heard.clear();
    k->Pose(22, 0, 0, 1, 1, 0, probe, nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].subtype, 58);
}

} // namespace
