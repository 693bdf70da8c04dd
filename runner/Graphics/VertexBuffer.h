// Vertex buffers: vertex data written element by element under a user format, submitted through the vertex batch or,
// once frozen, drawn from a device buffer.
#pragma once

#include "Graphics/VertexBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

struct VertexFormat;

struct VertexBuffer
{
    std::vector<uint8_t> data; // capacity bytes; empty once frozen
    uint32_t capacity = 0;
    uint32_t writePosition = 0;
    uint32_t elementCounter = 0;
    uint32_t elementsPerVertex = 0;
    uint32_t writtenMask = 0;
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormat = -1;
    int32_t contentsFormat = -1;
    VertexFormat* format = nullptr;
    std::unique_ptr<GRVertexBuffer> gpu;
    std::vector<uint8_t> frozenCopy; // what the device buffer holds, to make it again after a device loss

    void Grow(uint32_t needed);
};

// The buffer of a handle, or null.
VertexBuffer* VertexBuffer_Get(int32_t handle);
int32_t VertexBuffer_Create(uint32_t size);
void VertexBuffer_Submit(int32_t handle, int32_t primitive, GRTexture* texture);
int32_t VertexBuffer_Freeze(int32_t handle);
void VertexBuffer_ReleaseDeviceBuffers();
void VertexBuffer_RecreateDeviceBuffers();
void VertexBuffer_DeleteAll();
// Strict writers (checks on) or release-mode writers.
void Vertex_SetReleaseMode(bool strict);
void Vertex_RegisterBuiltins();
