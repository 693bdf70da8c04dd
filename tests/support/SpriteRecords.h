// Sprite records placed straight into the runner's sprite table, for suites that need sprites of given sizes, boxes
// and flags without a game data file.
#pragma once

#include "Resource/Skeleton.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"

#include <cstring>
#include <string>

// The record in slot index, made (empty, named "spr<index>") when the slot is empty.
inline CSprite& TestSprite(int32_t index)
{
    if (CSprite* s = Sprite_Get(index)) return *s;
    const std::string name = "spr" + std::to_string(index);
    Sprite_PlaceRecord(index, new CSprite(), name.c_str());
    return *Sprite_Get(index);
}

// A bitmap sprite without frames' pixels: size, box (left, top, right, bottom), origin and frame count.
inline CSprite& TestSprite_Put(int32_t index, int32_t width, int32_t height, float l, float t, float r, float b,
                               int32_t ox, int32_t oy, int32_t frames)
{
    Sprite_PlaceRecord(index, nullptr, nullptr);
    CSprite& s = TestSprite(index);
    s.m_width = width;
    s.m_height = height;
    s.m_bboxLeft = l;
    s.m_bboxTop = t;
    s.m_bboxRight = r;
    s.m_bboxBottom = b;
    s.m_xOrigin = ox;
    s.m_yOrigin = oy;
    s.m_frameCount = frames;
    s.m_precise = false;
    s.ComputeCullRadius();
    return s;
}

// Nine-slice settings switched on (borders 0 unless given).
inline CNineSliceData& TestSprite_NineSlice(CSprite& s, int32_t left = 0, int32_t top = 0, int32_t right = 0,
                                            int32_t bottom = 0)
{
    auto* n = new CNineSliceData();
    n->left = left, n->top = top, n->right = right, n->bottom = bottom, n->enabled = true;
    s.SetNineSlice(n);
    return *n;
}

// Marks the sprite as drawing from an embedded frame sequence.
inline void TestSprite_Sequence(CSprite& s)
{
    static const uint8_t kSequence[8] = {};
    s.m_sequenceData = kSequence;
}

// A skeleton sprite, with or without skeletal data.
// A skeleton sprite: with data, one bone and the animation "idle" of one second (or the given texts).
inline void TestSprite_Skeleton(CSprite& s, bool data, const char* json = nullptr, const char* atlas = nullptr)
{
    s.m_kind = SPRITE_KIND_SKELETON;
    delete s.m_skeleton;
    s.m_skeleton = nullptr;
    if (!data) return;
    if (!json)
        json = R"({"bones": [{"name": "root"}], "animations": {"idle": {"bones": {"root": {"rotate": [{"time": 0},
                   {"time": 1, "value": 90}]}}}}})";
    if (!atlas) atlas = "";
    s.m_skeleton = new CSkeletonSprite();
    s.m_skeleton->LoadFromTexts(json, std::strlen(json), atlas, std::strlen(atlas));
}

// Generated masks for every frame: pixel (x, y) of frame f is solid when solid(f, x, y) says so; one mask for all
// frames when perFrame is false.
template <typename Solid> inline void TestSprite_Masks(CSprite& s, Solid solid, bool perFrame = true)
{
    s.FreeMasks();
    const int32_t count = perFrame ? (s.m_frameCount > 0 ? s.m_frameCount : 1) : 1;
    const int32_t stride = s.MaskStride();
    s.m_generatedMasks = new CollisionMask[size_t(count)];
    s.m_generatedMaskCount = count;
    for (int32_t f = 0; f < count; ++f)
    {
        CollisionMask& m = s.m_generatedMasks[f];
        m.size = stride * s.m_height;
        m.bits = new uint8_t[size_t(m.size > 0 ? m.size : 1)]();
        for (int32_t y = 0; y < s.m_height; ++y)
            for (int32_t x = 0; x < s.m_width; ++x)
                if (solid(f, x, y)) m.bits[size_t(y) * size_t(stride) + size_t(x / 8)] |= uint8_t(0x80u >> (x % 8));
    }
    s.m_perFrameMasks = perFrame;
    s.m_generatedMasksPresent = true;
    s.m_precise = true;
}
