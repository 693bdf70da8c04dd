// Vertex batching: reservations, batch flushes into the ring of device buffers, the draw call and clears.
#include "Graphics/VertexBuilder.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexFormat.h"
#include "Platform/Console.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

struct Batch
{
    int32_t primitive = -1;
    GRTexture* texture = nullptr;
    int32_t format = 0;
    int32_t vertexSize = 16;
    int32_t count = 0;
    std::vector<uint8_t> staging; // size is a power of two once grown
    int32_t capacity = 0;         // in vertices, at the last growth
    bool mustFlush = true;
    int32_t dropped = 0; // vertices left out at the front when drawn (a leading fill drawn as a clear)
};

Batch g_batch;
VertexBuilderStats g_stats;
GRVertexBuffer* g_ringHead = nullptr;
GRVertexBuffer* g_ringCurrent = nullptr;
bool g_flushing = false;
VertexBatchWatcher g_batchWatcher = nullptr;
VertexReserveWatcher g_reserveWatcher = nullptr;
std::vector<uint8_t> g_fanScratch;

Host::GpuId g_programs[BUILTIN_SHADER_COUNT] = {};
Host::GpuId g_layout16 = 0, g_layout24 = 0, g_layout36 = 0, g_layoutCrossFade = 0;
InputLayoutCache g_userLayouts[BUILTIN_SHADER_COUNT];

// Attribute locations of the built-in shaders.
constexpr int32_t kLocPosition = 0, kLocColour = 1, kLocTexCoord = 2, kLocNormal = 3, kLocTexCoord2 = 4,
                  kLocColour2 = 5;
const std::pair<std::string_view, int32_t> kAttributes[] = {
    {"in_Position", kLocPosition}, {"in_Colour", kLocColour},       {"in_TexCoord", kLocTexCoord},
    {"in_Normal", kLocNormal},     {"in_TexCoord2", kLocTexCoord2}, {"in_Colour2", kLocColour2}};
const std::pair<std::string_view, int32_t> kBlocks[] = {{"ModelViewProjectionConstantBuffer", CB_BINDING_MATRICES},
                                                        {"VertexMaterialConstantBuffer", CB_BINDING_FOGLIGHTING},
                                                        {"LightingConstantBuffer", CB_BINDING_LIGHTS},
                                                        {"PixelMaterialConstantBuffer", CB_BINDING_PIXEL}};
const std::pair<std::string_view, int32_t> kSamplers[] = {{"simpleTexture", 0}, {"secondTexture", 1}};

// What each built-in vertex shader reads: {usage, semantic index, location}.
const ShaderAttribute kUntexturedInputs[] = {{1, 0, kLocPosition}, {2, 0, kLocColour}};
const ShaderAttribute kTexturedInputs[] = {{4, 0, kLocTexCoord}, {2, 0, kLocColour}, {1, 0, kLocPosition}};
const ShaderAttribute k3dInputs[] = {
    {1, 0, kLocPosition}, {3, 0, kLocNormal}, {2, 0, kLocColour}, {4, 0, kLocTexCoord}};

std::span<const ShaderAttribute> InputsOf(int32_t which)
{
    switch (which)
    {
    case BUILTIN_UNTEXTURED:
    case BUILTIN_UNTEXTURED_PLAIN:
        return kUntexturedInputs;
    case BUILTIN_TEXTURED:
    case BUILTIN_TEXTURED_PLAIN:
    case BUILTIN_TEXTURED_PLAIN_WHITE:
        return kTexturedInputs;
    default:
        return k3dInputs;
    }
}

Host::GpuDevice* Device()
{
    return g_Graphics.device;
}

// Whether the built-in programs' texture stage holds the white texture (bound in place of none).
bool SamplesWhite()
{
    const GRTexture* t = RenderStateManager::StageTexture(Shader_BaseTextureStage());
    return !t || t == GR_WhiteTexture();
}

int32_t DrawCountOf(int32_t primitive, int32_t count)
{
    if (primitive != PR_TRIANGLEFAN) return count;
    return count >= 3 ? (count - 2) * 3 : 0;
}

// The ring buffer and offset a batch of `bytes` goes to.
GRVertexBuffer* ChooseRingBuffer(uint32_t bytes, int32_t vertexSize, uint32_t& offset)
{
    if (GRVertexBuffer* cur = g_ringCurrent)
    {
        uint32_t at = (cur->used + uint32_t(vertexSize) - 1) / uint32_t(vertexSize) * uint32_t(vertexSize);
        if (uint64_t(at) + bytes <= cur->size)
        {
            offset = at;
            return cur;
        }
        GRVertexBuffer* start = cur;
        for (GRVertexBuffer* b = cur->next ? cur->next : g_ringHead; b != start; b = b->next ? b->next : g_ringHead)
            if (b->size >= bytes && b->lastFrame + 1 <= g_stats.frame)
            {
                g_ringCurrent = b;
                offset = 0;
                return b;
            }
    }
    auto* fresh = new GRVertexBuffer();
    uint32_t size = std::max(VERTEX_RING_BYTES, bytes) / uint32_t(vertexSize) * uint32_t(vertexSize);
    fresh->buffer = Device()->CreateBuffer(Host::GpuBufferKind::Vertex, size, true, nullptr);
    if (!fresh->buffer) GR_D3D_CheckResult(false, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    fresh->flags = 2;
    fresh->format = g_batch.format;
    fresh->vertexSize = vertexSize;
    fresh->size = size;
    if (!g_ringHead)
        g_ringHead = fresh;
    else
    {
        GRVertexBuffer* last = g_ringHead;
        while (last->next)
            last = last->next;
        last->next = fresh;
    }
    ++g_stats.ringBuffers;
    g_ringCurrent = fresh;
    offset = 0;
    return fresh;
}

// `covers`: the draw's first rectangle writes every pixel of the target (CoversTarget). `white`: every vertex is
// white and opaque (WhiteBatch).
void DrawPrimitive(int32_t primitive, int32_t count, uint32_t offset, int32_t format, GRVertexBuffer* buffer,
                   bool opaque, bool covers = false, bool white = false);

// Whether every vertex of the batch is fully opaque and nothing else can take alpha away: no texture (the white one)
// and a built-in vertex format, whose colour the plain shaders pass on as it is.
bool OpaqueBatch(const Batch& b)
{
    if (b.texture && b.texture != GR_WhiteTexture()) return false;
    const size_t colourAt = b.format == 16 ? 12 : b.format == 24 ? 8 : 0;
    if (!colourAt) return false;
    const uint8_t* at = b.staging.data() + colourAt + 3; // the alpha byte of 0xAABBGGRR
    for (int32_t i = 0; i < b.count; ++i, at += b.vertexSize)
        if (*at != 0xFF) return false;
    return true;
}

// Whether every vertex of a textured batch in the built-in textured format is white and opaque (0xFFFFFFFF), so that
// the texel multiplied by its colour is the texel itself.
bool WhiteBatch(const Batch& b)
{
    if (b.format != 24 || !b.texture || b.texture == GR_WhiteTexture()) return false;
    const uint8_t* at = b.staging.data() + 8;
    for (int32_t i = 0; i < b.count; ++i, at += b.vertexSize)
    {
        uint32_t colour;
        std::memcpy(&colour, at, 4);
        if (colour != 0xFFFFFFFFu) return false;
    }
    return true;
}

// A batch that begins with one rectangle of opaque colours over the whole target (two triangles of a list in the
// order top-left, top-right, bottom-right, top-left, bottom-right, bottom-left; no rotation into clip space; the
// viewport the whole target; filled, not culled, nothing tested, every channel written, the colours passed on as
// they are) sets every pixel whatever the target held before the rest of the batch is drawn over it. Of one colour
// (`oneColour`, the colour in `colour`), the rectangle is drawn as a clear of the colour, which the rasteriser does
// for a fraction of the cost; of several (a gradient), a clear of the target just before it is covered at once.
bool CoversTarget(const Batch& b, uint32_t& colour, bool& oneColour)
{
    if (b.primitive != PR_TRIANGLELIST || b.count < 6 || Shader_Current() || (b.format != 16 && b.format != 24))
        return false;
    if (b.texture && b.texture != GR_WhiteTexture()) return false;
    const GR_D3D_StateDesc& d = g_StateDesc;
    if (d.fogEnable || d.alphaTest || d.depthEnable || d.stencilEnable || (d.colourWriteMask & 15) != 15 ||
        d.cullMode == 1 || d.cullMode == 2 || d.fillMode == 1 || d.fillMode == 2 || !GR_D3D_BlendKeepsOpaqueSource())
        return false;
    int32_t width = 0, height = 0;
    GR_CurrentTargetSize(width, height);
    const int32_t* vp = g_Graphics.viewport;
    if (vp[0] != 0 || vp[1] != 0 || vp[2] != width || vp[3] != height) return false;
    const size_t positionAt = b.format == 16 ? 0 : 12, colourAt = b.format == 16 ? 12 : 8;
    float x[6], y[6], z[6];
    uint32_t c[6];
    for (int32_t i = 0; i < 6; ++i)
    {
        const uint8_t* v = b.staging.data() + size_t(i) * size_t(b.vertexSize);
        std::memcpy(&x[i], v + positionAt, 4);
        std::memcpy(&y[i], v + positionAt + 4, 4);
        std::memcpy(&z[i], v + positionAt + 8, 4);
        std::memcpy(&c[i], v + colourAt, 4);
        if ((c[i] >> 24) != 0xFF) return false;
    }
    // Corners 0, 1, 2 and 5 of an axis-aligned rectangle, 3 and 4 repeating 0 and 2.
    if (x[3] != x[0] || y[3] != y[0] || x[4] != x[2] || y[4] != y[2] || y[1] != y[0] || x[1] != x[2] || y[5] != y[2] ||
        x[5] != x[0])
        return false;
    const float* m = GR_MatrixPtr(MATRIX_WORLD_VIEW_PROJECTION);
    if (m[1] != 0 || m[4] != 0 || m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t i = 0; i < 6; ++i)
    {
        const float cx = x[i] * m[0] + z[i] * m[8] + m[12], cy = y[i] * m[5] + z[i] * m[9] + m[13];
        const float cz = x[i] * m[2] + y[i] * m[6] + z[i] * m[10] + m[14];
        if (!(cz >= 0 && cz <= 1)) return false;
        minX = i ? std::min(minX, cx) : cx, maxX = i ? std::max(maxX, cx) : cx;
        minY = i ? std::min(minY, cy) : cy, maxY = i ? std::max(maxY, cy) : cy;
    }
    if (!(minX <= -1 && maxX >= 1 && minY <= -1 && maxY >= 1)) return false;
    colour = c[0];
    oneColour = std::all_of(c, c + 6, [&](uint32_t k) { return k == c[0]; });
    return true;
}

// Whether the batch rasterises to the same pixels in the window's back buffer as in a texture target: always where the
// device draws the back buffer as it draws a texture target. Elsewhere texture targets are drawn upside down in the
// rasteriser's terms, which turns an edge's side over only for a level edge: a level edge on a row of pixel centres
// gives its row to the triangle above it on one and below it on the other. Lines (whose ends round by their
// direction) and anything not in the built-in formats or not flat on the screen are not known to.
bool SameOnWindowAsInTexture(const Batch& b, const uint8_t* vertices, int32_t primitive, int32_t count)
{
    if (GR_WindowRasterisesAsTexture()) return true;
    if ((primitive != PR_TRIANGLELIST && primitive != PR_TRIANGLESTRIP) || (b.format != 16 && b.format != 24))
        return false;
    const float* m = GR_MatrixPtr(MATRIX_WORLD_VIEW_PROJECTION);
    if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
    const int32_t* vp = g_Graphics.viewport;
    const float half = float(vp[3]) * 0.5f;
    const size_t positionAt = b.format == 16 ? 0 : 12;
    // Rows from the viewport's top, in the rasteriser's 1/256-pixel steps (a little wider, to be safe).
    constexpr float kStep = 1.0f / 128.0f;
    auto row = [&](int32_t i)
    {
        float p[3];
        std::memcpy(p, vertices + size_t(i) * size_t(b.vertexSize) + positionAt, sizeof p);
        const float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        return (1.0f - y) * half;
    };
    auto onCentres = [&](float y)
    {
        const float f = y - std::floor(y);
        return std::fabs(f - 0.5f) < kStep;
    };
    for (int32_t t = 0; t + 2 < count; t += primitive == PR_TRIANGLELIST ? 3 : 1)
    {
        const float y[3] = {row(t), row(t + 1), row(t + 2)};
        for (int32_t e = 0; e < 3; ++e)
        {
            const float a = y[e], c = y[(e + 1) % 3];
            if (std::fabs(a - c) < kStep && (onCentres(a) || onCentres(c))) return false;
        }
    }
    return true;
}

void DrawBatch(Batch& b)
{
    uint32_t colour = 0;
    bool oneColour = false;
    const bool covers = CoversTarget(b, colour, oneColour);
    if (covers && oneColour)
    {
        GR_D3D_Clear(colour, 1.0f, 0, 1);
        if (b.count == 6) return;
        b.dropped = 6;
        // What follows the fill in the batch is drawn over the cleared target.
        const size_t fill = size_t(6) * size_t(b.vertexSize);
        std::memmove(b.staging.data(), b.staging.data() + fill, size_t(b.count - 6) * size_t(b.vertexSize));
        b.count -= 6;
    }
    int32_t drawCount = DrawCountOf(b.primitive, b.count);
    int32_t drawPrimitive = b.primitive == PR_TRIANGLEFAN ? PR_TRIANGLELIST : b.primitive;
    uint32_t vsize = uint32_t(b.vertexSize);
    uint32_t bytes = uint32_t(drawCount) * vsize;
    if (drawCount <= 0 || !Device()) return;
    const uint8_t* source = b.staging.data();
    if (b.primitive == PR_TRIANGLEFAN)
    {
        g_fanScratch.resize(bytes);
        uint8_t* out = g_fanScratch.data();
        for (int32_t i = 1; i + 1 < b.count; ++i)
        {
            std::memcpy(out, source, vsize);
            std::memcpy(out + vsize, source + size_t(i) * vsize, size_t(vsize) * 2);
            out += size_t(vsize) * 3;
        }
        source = g_fanScratch.data();
    }
    uint32_t offset = 0;
    GRVertexBuffer* ring = ChooseRingBuffer(bytes, b.vertexSize, offset);
    ring->lastFrame = g_stats.frame;
    Device()->WriteBuffer(ring->buffer, offset, source, bytes,
                          offset > 0 ? Host::GpuWrite::NoOverwrite : Host::GpuWrite::Discard);
    GR_SetTexture(Shader_BaseTextureStage(), b.texture);
    GR_SetScreenDrawSameOnWindow(GR_ScreenDrawMayStayOnWindow() &&
                                 SameOnWindowAsInTexture(b, source, drawPrimitive, drawCount));
    DrawPrimitive(drawPrimitive, drawCount, offset, b.format, ring, OpaqueBatch(b), covers && !oneColour,
                  WhiteBatch(b));
    GR_SetScreenDrawSameOnWindow(false);
    ring->used = offset + bytes;
    ++g_stats.drawCalls;
    ++g_stats.batches;
}

Host::GpuId BuiltinLayout(int32_t code)
{
    return code == 16 ? g_layout16 : code == 24 ? g_layout24 : g_layout36;
}

void Watch(const Batch& b)
{
    if (g_batchWatcher) g_batchWatcher(b.texture, b.primitive, b.vertexSize, b.staging.data(), b.count, b.dropped);
}

// ---- Cross-fades ----
// A picture drawn over another at the same corners, each from its own texture under the normal blend (the backdrop's
// day and night strips, the lit scenery's day and night pictures, at dusk and at dawn) costs two layers of blended
// pixels. A batch that may be the first of such a pair is kept back until the next one is known. When the next lays
// the same quads from another texture under the same states, one of them tinted translucent (a fade, not an overlay),
// the two are drawn as one: each pixel blended once with the colour and alpha the two leave together (rounded once
// where the two draws round twice, the same to the bit where either is clear). Otherwise the kept
// batch is drawn first, as it would have been. Two frames of one texture page fall into one batch, each quad
// followed by the one over it: each run of such pairs in a batch is one draw of its pairs. Nothing changes the states
// or the target between the two: whatever does flushes the kept batch first, and so does the release of its texture.
// While a batch watcher watches nothing is kept back: it is told of each batch just after it is drawn.
Batch g_held;
bool g_holding = false;
constexpr int32_t kMostHeldVertices = 96; // a few quads
constexpr uint32_t kCrossFadeVertexSize = 36;
std::vector<uint8_t> g_crossFadeScratch;

bool MayCrossFade(const Batch& b)
{
    if (b.primitive != PR_TRIANGLELIST || b.format != 24 || b.count <= 0) return false;
    if (!b.texture || b.texture == GR_WhiteTexture() || Shader_Current()) return false;
    if (!g_programs[BUILTIN_CROSSFADE] || !g_layoutCrossFade) return false;
    const GR_D3D_StateDesc& d = g_StateDesc;
    if (d.fogEnable || d.alphaTest || d.depthEnable || d.stencilEnable || (d.colourWriteMask & 15) != 15) return false;
    return GR_D3D_CrossFadeBlend(false);
}

// Whether two vertices of 24 bytes stand at the same point.
bool SamePlace(const uint8_t* v, const uint8_t* w)
{
    constexpr size_t kPosition = 12, kPositionBytes = 12;
    return std::memcmp(v + kPosition, w + kPosition, kPositionBytes) == 0;
}

// Whether `n` vertices of 24 bytes of a picture and of the one over them fade into each other: a corner of either
// tinted translucent. Two pictures opaque at every corner are an overlay (a face over its body, keys over their panel),
// which the two draws keep rounding as they always did.
bool Fades(const uint8_t* under, const uint8_t* over, int32_t n)
{
    constexpr size_t kAlpha = 11; // the colour's top byte
    for (int32_t i = 0; i < n; ++i)
        if (under[size_t(i) * 24 + kAlpha] != 255 || over[size_t(i) * 24 + kAlpha] != 255) return true;
    return false;
}

// `count` vertices of the picture under (`under(i)`, from texture `lower`) and of the picture over them (`over(i)`,
// from `upper`) as one draw. `corners` are the lower picture's vertices in `geometry`'s format (for where the screen
// may be drawn).
template <class Under, class Over>
void DrawPairs(const Batch& geometry, const uint8_t* corners, GRTexture* lower, GRTexture* upper, int32_t count,
               Under under, Over over)
{
    // Each vertex: the lower picture's texture coordinate, colour and position, then the upper's coordinate and colour.
    const uint32_t bytes = uint32_t(count) * kCrossFadeVertexSize;
    g_crossFadeScratch.resize(bytes);
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* out = g_crossFadeScratch.data() + size_t(i) * kCrossFadeVertexSize;
        std::memcpy(out, under(i), 24);
        std::memcpy(out + 24, over(i), 12);
    }
    Host::GpuDevice* device = Device();
    uint32_t offset = 0;
    GRVertexBuffer* ring = ChooseRingBuffer(bytes, int32_t(kCrossFadeVertexSize), offset);
    ring->lastFrame = g_stats.frame;
    device->WriteBuffer(ring->buffer, offset, g_crossFadeScratch.data(), bytes,
                        offset > 0 ? Host::GpuWrite::NoOverwrite : Host::GpuWrite::Discard);
    GR_SetTexture(Shader_BaseTextureStage(), lower);
    GR_D3D_SetTextureStage(1, upper, true);
    GR_SetScreenDrawSameOnWindow(GR_ScreenDrawMayStayOnWindow() &&
                                 SameOnWindowAsInTexture(geometry, corners, PR_TRIANGLELIST, count));
    device->UseProgram(g_programs[BUILTIN_CROSSFADE]);
    GR_D3D_ApplyStateObjects(true);
    GR_D3D_CrossFadeBlend(true);
    GR_BeforeScreenDraw();
    device->Draw(Host::GpuPrimitive::Triangles, g_layoutCrossFade, ring->buffer, offset, uint32_t(count));
    GR_SetScreenDrawSameOnWindow(false);
    // Stage 1 holds again what the states give it.
    GR_D3D_SetTextureStage(1, RenderStateManager::StageTexture(1), true);
    ring->used = offset + bytes;
    ++g_stats.drawCalls;
    ++g_stats.batches;
}

// The kept batch `a` and `b` over it as one draw; false, with nothing drawn, when `b` does not lay a's quads from
// another texture.
bool DrawCrossFade(const Batch& a, const Batch& b)
{
    if (!MayCrossFade(b) || a.count != b.count || a.texture == b.texture) return false;
    for (int32_t i = 0; i < a.count; ++i)
        if (!SamePlace(a.staging.data() + size_t(i) * 24, b.staging.data() + size_t(i) * 24)) return false;
    for (int32_t quad = 0; quad < a.count; quad += 6)
        if (!Fades(a.staging.data() + size_t(quad) * 24, b.staging.data() + size_t(quad) * 24,
                   std::min(6, a.count - quad)))
            return false;
    DrawPairs(
        a, a.staging.data(), a.texture, b.texture, a.count,
        [&](int32_t i) { return a.staging.data() + size_t(i) * 24; },
        [&](int32_t i) { return b.staging.data() + size_t(i) * 24; });
    return true;
}

// Whether the quad at vertex `q` of the batch is followed by one at its corners that fades with it.
bool PairAt(const Batch& b, int32_t q)
{
    if (q + 12 > b.count) return false;
    const uint8_t* v = b.staging.data() + size_t(q) * 24;
    for (int32_t k = 0; k < 6; ++k)
        if (!SamePlace(v + size_t(k) * 24, v + size_t(k + 6) * 24)) return false;
    return Fades(v, v + size_t(6) * 24, 6);
}

Batch g_part; // a run of a batch's quads drawn as they are

// A batch of quads, some followed by one at their corners that fades with them (two frames of one texture, each
// picture over the one before it): each run of such pairs is one draw of the pairs and each run of other quads drawn as
// it is, in their order, so that a pair is drawn alike whatever the batch holds beside it. False, with nothing drawn,
// when the batch holds no such pair.
bool DrawCrossFadeWithin(const Batch& b)
{
    if (!MayCrossFade(b) || b.count % 6 != 0) return false;
    bool any = false;
    for (int32_t q = 0; q < b.count && !any; q += 6)
        if (PairAt(b, q)) any = true;
    if (!any) return false;
    const uint8_t* v = b.staging.data();
    for (int32_t from = 0; from < b.count;)
    {
        int32_t to = from;
        if (PairAt(b, from))
        {
            while (PairAt(b, to))
                to += 12;
            // Vertex i of the pairs: corner i % 6 of the pair i / 6, under and over.
            auto at = [&](int32_t i, int32_t upper) { return v + size_t(from + i / 6 * 12 + upper * 6 + i % 6) * 24; };
            DrawPairs(
                b, v + size_t(from) * 24, b.texture, b.texture, (to - from) / 2, [&](int32_t i) { return at(i, 0); },
                [&](int32_t i) { return at(i, 1); });
        }
        else
        {
            while (to < b.count && !PairAt(b, to))
                to += 6;
            g_part.primitive = b.primitive;
            g_part.texture = b.texture;
            g_part.format = b.format;
            g_part.vertexSize = b.vertexSize;
            g_part.count = to - from;
            g_part.staging.assign(v + size_t(from) * 24, v + size_t(to) * 24);
            DrawBatch(g_part);
        }
        from = to;
    }
    return true;
}

void DrawHeld()
{
    if (!g_holding) return;
    g_holding = false;
    g_held.dropped = 0;
    if (!DrawCrossFadeWithin(g_held)) DrawBatch(g_held);
}

// Keeps the batch back (never while a batch watcher watches).
void Hold(const Batch& b)
{
    g_held.primitive = b.primitive;
    g_held.texture = b.texture;
    g_held.format = b.format;
    g_held.vertexSize = b.vertexSize;
    g_held.count = b.count;
    g_held.staging.assign(b.staging.begin(), b.staging.begin() + size_t(b.count) * size_t(b.vertexSize));
    g_holding = true;
}

// Draws the batch, the kept one first; with `mayHold` (only the texture changes for the next reservation) a batch that
// may begin a cross-fade is kept back instead.
void FlushBatches(bool mayHold)
{
    if (g_flushing) return;
    g_flushing = true;
    Batch& b = g_batch;
    if (b.primitive != -1)
    {
        b.dropped = 0;
        if (g_holding && DrawCrossFade(g_held, b))
        {
            g_holding = false;
            Watch(b);
        }
        else
        {
            DrawHeld();
            if (mayHold && !g_batchWatcher && b.count <= kMostHeldVertices && MayCrossFade(b))
                Hold(b);
            else
            {
                if (!DrawCrossFadeWithin(b)) DrawBatch(b);
                Watch(b);
            }
        }
        b.count = 0;
        b.primitive = -1;
        b.mustFlush = true;
    }
    else
        DrawHeld();
    g_flushing = false;
    RenderStateManager::ApplyDirty();
}

} // namespace

int32_t VertexBuilder_VertexSize(int32_t format)
{
    if (!(format & VERTEX_FORMAT_USER_BIT)) return format;
    if (const VertexFormat* f = VertexFormat_Get(format)) return f->stride;
    g_DebugConsole->Output("Invalid vertex format: 0x%x\n", unsigned(format));
    return 1;
}

void* VertexBuilder_AllocVerts(int32_t primitive, GRTexture* texture, int32_t format, int32_t count)
{
    Batch& b = g_batch;
    ++g_stats.reservations;
    if ((format & VERTEX_FORMAT_USER_BIT) && !VertexFormat_Get(format))
    {
        // No stride to reserve with: the caller gets nothing to write into.
        g_DebugConsole->Output("Invalid vertex format: 0x%x\n", unsigned(format));
        return nullptr;
    }
    if (count <= 0) count = 0;
    int32_t hint;
    const bool dirty = RenderStateManager::AnyDirty(), overflow = b.count + count > b.capacity;
    if (texture != b.texture || primitive != b.primitive || format != b.format || dirty || b.mustFlush || overflow)
    {
        int32_t before = b.count;
        FlushBatches(texture != b.texture && primitive == b.primitive && format == b.format && !dirty && !b.mustFlush);
        b.primitive = primitive;
        b.texture = texture;
        b.format = format;
        b.vertexSize = std::max(VertexBuilder_VertexSize(format), 1);
        b.mustFlush = primitive == PR_LINESTRIP || primitive == PR_TRIANGLESTRIP || primitive == PR_TRIANGLEFAN;
        hint = overflow && before + count <= VERTEX_MAX_BATCH ? before : 0;
    }
    else
        hint = b.count;
    size_t needed = size_t(b.vertexSize) * size_t(count + hint);
    if (needed > b.staging.size())
    {
        b.staging.resize(std::bit_ceil(needed));
    }
    // The capacity follows the staging size for the batch's vertex size (formats share one staging block).
    b.capacity = int32_t(b.staging.size() / size_t(b.vertexSize));
    uint8_t* at = b.staging.data() + size_t(b.count) * size_t(b.vertexSize);
    if (g_reserveWatcher) g_reserveWatcher(b.count, count);
    b.count += count;
    return at;
}

void VertexBuilder_ForgetTexture(const GRTexture* texture)
{
    if (!texture || (g_batch.texture != texture && !(g_holding && g_held.texture == texture))) return;
    VertexBuilder_Flush();
    if (g_batch.texture == texture) g_batch.texture = nullptr;
}

void VertexBuilder_ReturnVerts(int32_t count)
{
    g_batch.count = std::max(g_batch.count - std::max(count, 0), 0);
}

void VertexBuilder_Flush()
{
    FlushBatches(false);
}

void VertexBuilder_SetBatchWatcher(VertexBatchWatcher watcher)
{
    g_batchWatcher = watcher;
}

bool VertexBuilder_Watched()
{
    return g_batchWatcher != nullptr;
}

void VertexBuilder_SetReserveWatcher(VertexReserveWatcher watcher)
{
    g_reserveWatcher = watcher;
}

void VertexBuilder_EndFrame()
{
    ++g_stats.frame;
    g_batch.primitive = -1;
    g_batch.count = 0;
    g_holding = false;
    g_stats.reservations = 0;
    g_stats.drawCalls = 0;
}

void GR_D3D_DrawPrimitive(int32_t primitive, int32_t count, uint32_t offset, int32_t format, GRVertexBuffer* buffer)
{
    DrawPrimitive(primitive, count, offset, format, buffer, false);
}

namespace
{

void DrawPrimitive(int32_t primitive, int32_t count, uint32_t offset, int32_t format, GRVertexBuffer* buffer,
                   bool opaque, bool covers, bool white)
{
    Host::GpuDevice* device = Device();
    if (!device || !buffer || !buffer->buffer) return;
    VertexBuilder_VertexSize(format);
    Host::GpuId program = 0, layout = 0;
    bool builtin = true;
    ShaderRecord* shader = Shader_Current();
    ShaderProgram* user = shader ? ShaderProgram_Get(shader->programIndex) : nullptr;
    if (user && user->device)
    {
        program = user->device;
        user->CommitConstantBuffers();
        layout = user->GetInputLayout(format);
        g_StateObjects.flags |= STATEOBJ_BUILTIN_CONSTANTS;
        builtin = false;
    }
    else if (shader)
    {
        program = g_programs[BUILTIN_UNTEXTURED];
        layout = g_layout36;
        builtin = false;
    }
    else
    {
        int32_t which = BUILTIN_UNTEXTURED;
        bool lit = g_StateDesc.lighting;
        if (format == 16 || format == 24 || format == 36)
        {
            which = format == 16   ? BUILTIN_UNTEXTURED
                    : format == 24 ? BUILTIN_TEXTURED
                    : lit          ? BUILTIN_LIT3D
                                   : BUILTIN_UNLIT3D;
            layout = BuiltinLayout(format);
        }
        else if (const VertexFormat* f = (format & VERTEX_FORMAT_USER_BIT) ? VertexFormat_Get(format) : nullptr)
        {
            constexpr uint32_t pc = (1u << 1) | (1u << 2), pct = pc | (1u << 4), pcnt = pct | (1u << 3);
            if (f->usageMask == pc)
                which = BUILTIN_UNTEXTURED;
            else if (f->usageMask == pct)
                which = BUILTIN_TEXTURED;
            else if (f->usageMask == pcnt)
                which = lit ? BUILTIN_LIT3D : BUILTIN_UNLIT3D;
            else
                which = -1;
            if (which >= 0) layout = InputLayout_GetOrCreate(format, g_userLayouts[which], InputsOf(which));
        }
        else
            which = -1;
        if (which < 0)
        {
            which = BUILTIN_UNTEXTURED;
            layout = g_layout36;
        }
        // A fill samples the white texture, whose texels are exactly 1: the untextured pair gives every pixel the
        // same colour without sampling. It reads the position and the colour where the textured layouts put them.
        if (which == BUILTIN_TEXTURED && SamplesWhite()) which = BUILTIN_UNTEXTURED;
        // Without fog and alpha test the plain pair gives the same colours.
        const GR_D3D_StateDesc& d = g_StateDesc;
        if (!d.fogEnable && !d.alphaTest && (which == BUILTIN_UNTEXTURED || which == BUILTIN_TEXTURED))
        {
            const int32_t plain = which == BUILTIN_UNTEXTURED                         ? BUILTIN_UNTEXTURED_PLAIN
                                  : white && g_programs[BUILTIN_TEXTURED_PLAIN_WHITE] ? BUILTIN_TEXTURED_PLAIN_WHITE
                                                                                      : BUILTIN_TEXTURED_PLAIN;
            if (format & VERTEX_FORMAT_USER_BIT)
                layout = InputLayout_GetOrCreate(format, g_userLayouts[plain], InputsOf(plain));
            which = plain;
        }
        program = g_programs[which];
    }
    if (!layout)
    {
        g_DebugConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    device->UseProgram(program);
    GR_D3D_ApplyStateObjects(builtin);
    // Only the plain pair is known to keep the vertex alpha: fog and alpha test (and any user shader) stay blended.
    if (opaque && (program == g_programs[BUILTIN_UNTEXTURED_PLAIN] || program == g_programs[BUILTIN_TEXTURED_PLAIN]))
        GR_D3D_DrawOpaqueUnblended();
    Host::GpuPrimitive topology = primitive >= PR_LINELIST && primitive <= PR_TRIANGLESTRIP
                                      ? Host::GpuPrimitive(primitive)
                                      : Host::GpuPrimitive::Points;
    GR_BeforeScreenDraw();
    // After the screen found its target: the clear covered is the one of the target drawn on.
    if (covers) device->CoverColour();
    device->Draw(topology, layout, buffer->buffer, offset, uint32_t(count));
}

} // namespace

void VertexBuilder_DrawBuffer(int32_t primitive, int32_t count, uint32_t offset, int32_t format, GRTexture* texture,
                              GRVertexBuffer* buffer)
{
    if (!buffer) return;
    VertexBuilder_Flush();
    GR_SetTexture(Shader_BaseTextureStage(), texture);
    GR_D3D_DrawPrimitive(primitive, count, offset, format, buffer);
    ++g_stats.drawCalls;
}

bool GRVertexBuffer::Create(int32_t formatCode, int32_t vertexCount, int32_t bufferFlags)
{
    format = formatCode;
    vertexSize = VertexBuilder_VertexSize(formatCode);
    flags = bufferFlags;
    size = uint32_t(std::max(vertexCount, 0)) * uint32_t(vertexSize);
    buffer = Device() ? Device()->CreateBuffer(Host::GpuBufferKind::Vertex, size, (bufferFlags & 2) != 0, nullptr) : 0;
    if (!buffer) GR_D3D_CheckResult(false, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    return true;
}

void GRVertexBuffer::Upload(const void* data, uint32_t bytes)
{
    if (!buffer || !Device()) return;
    Device()->WriteBuffer(buffer, 0, data, std::min(bytes, size), Host::GpuWrite::Update);
}

void GRVertexBuffer::Release()
{
    if (buffer && Device()) Device()->DestroyBuffer(buffer);
    buffer = 0;
}

void VertexBuilder_CreateDeviceObjects()
{
    VertexBuilder_ReleaseDeviceObjects();
    Host::GpuDevice* device = Device();
    if (!device) return;
    // The cross-fade blends by its program's second output, which not every device can.
    const bool crossFade = device->Caps().dualSourceBlend;
    for (int32_t which = 0; which < BUILTIN_SHADER_COUNT; ++which)
    {
        if (which == BUILTIN_CROSSFADE && !crossFade) continue;
        Host::GpuProgramDesc desc;
        desc.vertexSource = BuiltinShader_VertexSource(which);
        desc.fragmentSource = BuiltinShader_FragmentSource(which);
        desc.attributeLocations = kAttributes;
        desc.blockBindings = kBlocks;
        desc.samplerUnits = kSamplers;
        Host::GpuProgramInfo info;
        std::string error;
        g_programs[which] = device->CreateProgram(desc, info, error);
        if (!g_programs[which])
        {
            g_DebugConsole->Output("Built-in shader %d failed: %s\n", which, error.c_str());
            GR_D3D_CheckResult(false, "", __FILE__, __LINE__);
        }
    }
    using A = Host::GpuVertexAttrib;
    using T = Host::GpuAttribType;
    const A layout16[] = {{kLocPosition, T::Float, 3, 0}, {kLocColour, T::UByteNorm, 4, 12}};
    const A layout24[] = {
        {kLocTexCoord, T::Float, 2, 0}, {kLocColour, T::UByteNorm, 4, 8}, {kLocPosition, T::Float, 3, 12}};
    const A layout36[] = {{kLocPosition, T::Float, 3, 0},
                          {kLocNormal, T::Float, 3, 12},
                          {kLocColour, T::UByteNorm, 4, 24},
                          {kLocTexCoord, T::Float, 2, 28}};
    g_layout36 = device->CreateVertexLayout(layout36, 36);
    g_layout16 = device->CreateVertexLayout(layout16, 16);
    g_layout24 = device->CreateVertexLayout(layout24, 24);
    if (g_programs[BUILTIN_CROSSFADE])
    {
        const A crossFade[] = {{kLocTexCoord, T::Float, 2, 0},
                               {kLocColour, T::UByteNorm, 4, 8},
                               {kLocPosition, T::Float, 3, 12},
                               {kLocTexCoord2, T::Float, 2, 24},
                               {kLocColour2, T::UByteNorm, 4, 32}};
        g_layoutCrossFade = device->CreateVertexLayout(crossFade, kCrossFadeVertexSize);
    }
}

void VertexBuilder_ReleaseDeviceObjects()
{
    Host::GpuDevice* device = Device();
    for (GRVertexBuffer* b = g_ringHead; b;)
    {
        GRVertexBuffer* next = b->next;
        b->Release();
        delete b;
        b = next;
    }
    g_ringHead = g_ringCurrent = nullptr;
    g_stats.ringBuffers = 0;
    if (device)
    {
        for (Host::GpuId layout : {g_layout16, g_layout24, g_layout36, g_layoutCrossFade})
            if (layout) device->DestroyVertexLayout(layout);
        for (Host::GpuId program : g_programs)
            if (program) device->DestroyProgram(program);
    }
    g_layout16 = g_layout24 = g_layout36 = g_layoutCrossFade = 0;
    g_holding = false;
    for (Host::GpuId& p : g_programs)
        p = 0;
    for (InputLayoutCache& cache : g_userLayouts)
        InputLayout_Release(cache);
}

void GR_D3D_Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags)
{
    Host::GpuDevice* device = Device();
    if (!device || flags == 0) return;
    int32_t width, height;
    GR_CurrentTargetSize(width, height);
    const int32_t* vp = g_Graphics.viewport;
    if (vp[0] == 0 && vp[1] == 0 && vp[2] == width && vp[3] == height)
    {
        VertexBuilder_Flush();
        GR_BeforeScreenClear(flags);
        // The window's depth and stencil are not drawn with: a clear of them waits until the picture leaves it.
        const bool hasDepth = !GR_TargetIsWindow() && !GR_SurfaceDrawsOnWindow();
        GR_D3D_SaveDeviceStates();
        g_StateDesc.colourWriteMask = 15;
        float rgba[4];
        for (int c = 0; c < 4; ++c)
            rgba[c] = float((colour >> (8 * c)) & 0xFF) / 255.0f;
        uint32_t hostFlags = (flags & 1 ? 1u : 0u) | ((flags & 2) && hasDepth ? 6u : 0u);
        if (hostFlags) device->Clear(hostFlags, rgba, 1.0f, 0);
        GR_D3D_RestoreDeviceStates();
    }
    else if (flags & 3)
    {
        float saved[3][16], identity[16];
        GR_GetMatrix(MATRIX_WORLD, saved[0]);
        GR_GetMatrix(MATRIX_VIEW, saved[1]);
        GR_GetMatrix(MATRIX_PROJECTION, saved[2]);
        Matrix_Identity(identity);
        GR_SetMatrices(identity, identity, identity);
        GR_MarkCullRectDirty();
        GR_D3D_SaveDeviceStates();
        GR_D3D_StateDesc& d = g_StateDesc;
        d.cullMode = 0;
        d.alphaTest = false;
        d.blendEnable = false;
        d.colourWriteMask = flags & 1 ? 15 : 0;
        if (flags & 2)
            d.depthEnable = true, d.depthFunc = 8, d.depthWrite = true;
        else
            d.depthEnable = false;
        g_StateObjects.flags |= STATEOBJ_BLEND | STATEOBJ_DEPTHSTENCIL | STATEOBJ_RASTERIZER | STATEOBJ_PIXELCONSTANTS;
        ShaderRecord* previous = Shader_Current();
        Shader_SetPending(nullptr);
        Shader_Commit();
        struct V
        {
            float x, y, z;
            uint32_t c;
        };
        const V quad[4] = {
            {-1, -1, depth, colour}, {-1, 1, depth, colour}, {1, -1, depth, colour}, {1, 1, depth, colour}};
        std::memcpy(VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, nullptr, 16, 4), quad, sizeof quad);
        VertexBuilder_Flush();
        GR_SetMatrices(saved[0], saved[1], saved[2]);
        GR_MarkCullRectDirty();
        GR_D3D_RestoreDeviceStates();
        Shader_SetPending(previous);
        Shader_Commit();
    }
    (void)stencil;
    ++g_stats.clears;
}

const VertexBuilderStats& VertexBuilder_Stats()
{
    g_stats.batchPrimitive = g_batch.primitive;
    g_stats.batchCount = g_batch.count;
    return g_stats;
}

const GRVertexBuffer* VertexBuilder_Ring()
{
    return g_ringHead;
}

Host::GpuId VertexBuilder_BuiltinProgram(int32_t which)
{
    return which >= 0 && which < BUILTIN_SHADER_COUNT ? g_programs[which] : 0;
}

void VertexBuilder_ResetForTests()
{
    VertexBuilder_ReleaseDeviceObjects();
    g_batch = Batch{};
    g_held = Batch{};
    g_part = Batch{};
    g_holding = false;
    g_stats = VertexBuilderStats{};
}
