// The quads the test driver's device drew: read back from the recording null device's calls, as the road's drawing
// tests see the game's sprites laid out.
#pragma once

#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace road_game
{

// A drawn quad's bounds, in the room's coordinates.
struct DrawnQuad
{
    float left, top, right, bottom;
    float uLeft, vTop, uRight, vBottom; // the texture's points it spans
};

// The textured quads drawn since the device's calls were last cleared, in the order drawn (six corners a sprite: two
// triangles). The layouts of textured vertices are learnt from the calls as they come (made once, at start-up or on
// the first textured draw): `textured` holds those already seen and gains those made meanwhile. The calls are
// cleared.
inline std::vector<DrawnQuad> DrawnTexturedQuads(Host::NullGpu& gpu, std::set<Host::GpuId>& textured)
{
    std::vector<TexturedVertex> v;
    for (const Host::NullGpu::Call& c : gpu.Calls())
    {
        if (c.op == Host::NullGpu::Op::CreateVertexLayout && c.b == int64_t(sizeof(TexturedVertex)))
            textured.insert(c.id);
        if (c.op != Host::NullGpu::Op::Draw || !textured.count(Host::GpuId(c.b))) continue;
        const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
        const size_t at = size_t(c.c), n = size_t(c.d);
        if (!b || at + n * sizeof(TexturedVertex) > b->bytes.size()) continue;
        const size_t first = v.size();
        v.resize(first + n);
        std::memcpy(&v[first], b->bytes.data() + at, n * sizeof(TexturedVertex));
    }
    gpu.ClearCalls();
    std::vector<DrawnQuad> quads;
    for (size_t q = 0; q + 6 <= v.size(); q += 6)
    {
        DrawnQuad d{v[q].x, v[q].y, v[q].x, v[q].y, v[q].u, v[q].v, v[q].u, v[q].v};
        for (size_t k = q; k < q + 6; ++k)
        {
            d.left = std::min(d.left, v[k].x);
            d.right = std::max(d.right, v[k].x);
            d.top = std::min(d.top, v[k].y);
            d.bottom = std::max(d.bottom, v[k].y);
            d.uLeft = std::min(d.uLeft, v[k].u);
            d.uRight = std::max(d.uRight, v[k].u);
            d.vTop = std::min(d.vTop, v[k].v);
            d.vBottom = std::max(d.vBottom, v[k].v);
        }
        quads.push_back(d);
    }
    return quads;
}

} // namespace road_game
