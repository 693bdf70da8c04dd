// Vertex batching: reservations merged into batches, a ring of dynamic device buffers, the draw call with the
// built-in or current shader, and clearing of the bound targets.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <cstdint>

struct GRTexture;

inline constexpr int32_t VERTEX_FORMAT_USER_BIT = 0x1000000;
inline constexpr int32_t VERTEX_MAX_BATCH = 0x4000;
inline constexpr uint32_t VERTEX_RING_BYTES = 0x90000;

// Primitive types of the batcher and the draw call.
inline constexpr int32_t PR_POINTLIST = 1, PR_LINELIST = 2, PR_LINESTRIP = 3, PR_TRIANGLELIST = 4, PR_TRIANGLESTRIP = 5,
                         PR_TRIANGLEFAN = 6;

// A device vertex buffer: a ring buffer of the batcher (flags 2, written by the CPU) or a frozen vertex buffer.
struct GRVertexBuffer
{
    Host::GpuId buffer = 0;
    int32_t flags = 0;
    int32_t format = 0;
    int32_t vertexSize = 0;
    uint32_t size = 0;
    uint32_t used = 0;      // write offset
    uint64_t lastFrame = 0; // frame of last use
    GRVertexBuffer* next = nullptr;

    bool Create(int32_t formatCode, int32_t vertexCount, int32_t bufferFlags);
    void Upload(const void* data, uint32_t bytes);
    void Release();
};

// Room for `count` vertices of one primitive type, texture and format; written in place by the caller. Null (with a
// logged line, nothing reserved) for a user format that does not exist.
void* VertexBuilder_AllocVerts(int32_t primitive, GRTexture* texture, int32_t format, int32_t count);
void VertexBuilder_ReturnVerts(int32_t count);
inline int32_t VertexBuilder_GetMaxVerts()
{
    return VERTEX_MAX_BATCH;
}
inline uint32_t VertexBuilder_GetBufferBytes()
{
    return VERTEX_RING_BYTES;
}
void VertexBuilder_Flush();
// A watcher of the batches drawn (tests follow a render target's pixels to where it is drawn): called just after each
// batch is drawn, on the target it was drawn on, with its texture, primitive, vertex size and vertices, and where the
// first of them stands in the batch as it was reserved (6 when a leading fill of the whole target was drawn as a clear
// and the rest drawn over it, else 0). Null, the default, watches nothing.
using VertexBatchWatcher = void (*)(GRTexture* texture, int32_t primitive, int32_t vertexSize, const void* vertices,
                                    int32_t count, int32_t first);
void VertexBuilder_SetBatchWatcher(VertexBatchWatcher watcher);
bool VertexBuilder_Watched();
// A watcher of the reservations (tests tie each part of a batch to whoever drew it): called for each reservation that
// got room, once it is made, with where its first vertex stands in the pending batch and its vertex count; a batch
// drawn starts the count again at 0. Null, the default, watches nothing.
using VertexReserveWatcher = void (*)(int32_t first, int32_t count);
void VertexBuilder_SetReserveWatcher(VertexReserveWatcher watcher);
// Draws the pending batch and lets go of the record when the batch names it (it is being released).
void VertexBuilder_ForgetTexture(const GRTexture* texture);
void VertexBuilder_EndFrame();
// Bytes per vertex of a format code (the code itself for the built-in formats); 1 with a logged line for an unknown
// user format.
int32_t VertexBuilder_VertexSize(int32_t format);
void GR_D3D_DrawPrimitive(int32_t primitive, int32_t count, uint32_t offset, int32_t format, GRVertexBuffer* buffer);
void VertexBuilder_DrawBuffer(int32_t primitive, int32_t count, uint32_t offset, int32_t format, GRTexture* texture,
                              GRVertexBuffer* buffer);
void VertexBuilder_CreateDeviceObjects();
void VertexBuilder_ReleaseDeviceObjects();
// flags: 1 colour, 2 depth and stencil, 4 stencil. colour is 0xAABBGGRR.
void GR_D3D_Clear(uint32_t colour, float depth, int32_t stencil, uint32_t flags);

struct VertexBuilderStats
{
    uint64_t frame = 0;
    int32_t drawCalls = 0;    // this frame
    int32_t reservations = 0; // this frame
    int64_t clears = 0;
    int64_t batches = 0; // batch flushes that drew, since the device objects were made
    int32_t ringBuffers = 0;
    int32_t batchPrimitive = -1;
    int32_t batchCount = 0;
};
const VertexBuilderStats& VertexBuilder_Stats();
// The ring's buffers in creation order (tests, the debug overlay).
const GRVertexBuffer* VertexBuilder_Ring();
void VertexBuilder_ResetForTests();

// The built-in shader pairs. The plain pairs are the untextured and textured ones without fog and alpha test, drawn
// while both are off: the same colours with less work for every pixel.
enum BuiltinShader : int32_t
{
    BUILTIN_UNTEXTURED,
    BUILTIN_TEXTURED,
    BUILTIN_UNLIT3D,
    BUILTIN_LIT3D,
    BUILTIN_UNTEXTURED_PLAIN,
    BUILTIN_TEXTURED_PLAIN,
    BUILTIN_CROSSFADE, // two textured quads of the same corners in one draw (VertexBuilder.cpp)
    // The plain textured pair for a batch whose every vertex is white and opaque: the texel as it is, which the colour
    // of 1 would have left unchanged, without the colour's interpolation and product for every pixel.
    BUILTIN_TEXTURED_PLAIN_WHITE,
    BUILTIN_SHADER_COUNT
};
Host::GpuId VertexBuilder_BuiltinProgram(int32_t which);
// GLSL 330 text of a built-in pair.
const char* BuiltinShader_VertexSource(int32_t which);
const char* BuiltinShader_FragmentSource(int32_t which);
