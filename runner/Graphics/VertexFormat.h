// User vertex formats: elements with a type and a usage, built between vertex_format_begin and vertex_format_end,
// kept in a 128-bucket table with a one-entry cache.
#pragma once

#include <cstdint>
#include <vector>

struct VertexFormatElement
{
    int32_t offset = 0;
    int32_t type = 0;  // 1 to 6
    int32_t usage = 0; // usage code
    uint32_t bit = 0;  // declaration bit
};

// The description a vertex layout is made from: one per element.
struct VertexInputElement
{
    int32_t usage = 0;
    int32_t semanticIndex = 0;
    int32_t type = 0;
    int32_t offset = 0;
};

struct VertexFormat
{
    int32_t id = 0;
    int32_t elementCount = 0;
    std::vector<VertexFormatElement> elements;
    std::vector<VertexInputElement> inputElements; // made when the format is finished
    uint32_t elementMask = 0;
    int32_t stride = 0;
    uint32_t usageMask = 0;

    void AddElement(int32_t type, int32_t usage, uint32_t bit);
    void BuildInputElements();
    void FreeInputElements() { inputElements.clear(); }
};

// Bytes and 4-byte components of an element type (0 outside 1 to 6).
int32_t VertexFormat_TypeSize(int32_t type);
int32_t VertexFormat_TypeComponents(int32_t type);
extern const char* const VertexUsageSemantics[15];

VertexFormat* VertexFormat_Get(int32_t id);
void VertexFormat_Shutdown();
void VertexFormat_RegisterBuiltins();
bool Vertex_NeedsConversion();
void Vertex_ConvertBufferData(const VertexFormat* format, uint8_t* data, int32_t vertexCount, int32_t offset,
                              int32_t dataSize, bool wraps);
