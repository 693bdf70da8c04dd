// Shader programs: user shaders linked from their GLSL text, their constant buffers (CPU copies uploaded before a
// draw), uniforms, samplers and vertex inputs, input layouts per vertex format, and the current shader.
#pragma once

#include "Host/Gpu/Gpu.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// One vertex input of a program: what it means (usage code and semantic index) and the device location it reads.
struct ShaderAttribute
{
    int32_t usage = 0;
    int32_t semanticIndex = 0;
    int32_t location = 0;
};

struct InputLayoutCache
{
    std::vector<std::pair<int32_t, Host::GpuId>> entries; // vertex-format code, layout (0: none could be made)
    int32_t lastUsed = -1;
};

// The layout for a format code against a program's inputs, made once per code and cached (a failure too).
Host::GpuId InputLayout_GetOrCreate(int32_t code, InputLayoutCache& cache, std::span<const ShaderAttribute> inputs);
void InputLayout_Release(InputLayoutCache& cache);

// The shader asset (one per SHDR entry): its GLSL texts and what the program made of them.
struct ShaderRecord
{
    std::string name;
    int32_t type = 0; // type 1 writes matrices transposed
    std::string vertexText;
    std::string fragmentText;
    int32_t programIndex = -1;
    std::string errorText;
    uint8_t errorStage = 0; // 0 vertex, 1 fragment
    int32_t baseTextureRegister = -1;
    int32_t uniformMatrices = -1, uniformLightsDirection = -1, uniformLightsPosRange = -1, uniformLightsColour = -1,
            uniformAmbientColour = -1, uniformLightingEnabled = -1;
};

// Uniform kinds as stored: 0 scalar, 1 vector, 5 matrix.
inline constexpr int32_t UNIFORM_KIND_MATRIX = 5;

struct ShaderConstantBuffer
{
    int32_t reg = -1; // block binding; -1 for the default block
    int32_t size = 0;
    int32_t stage = 0;
    std::vector<uint8_t> cpu;
    Host::GpuId buffer = 0; // block buffers only
    bool dirty = true;
    std::vector<uint32_t> clipOffsets; // matrices ending in a projection (pw_Matrices inside a block)
};

struct ShaderUniform
{
    std::string name;
    int32_t buffer = -1; // index into the program's constant buffers
    int32_t offset = 0;
    int32_t size = 0;
    int32_t kind = 0;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t arrayElements = 0;
};

struct ShaderSampler
{
    std::string name;
    int32_t reg = -1;
    int32_t stage = 1;
};

struct ShaderProgram
{
    Host::GpuId device = 0;
    std::string vertexText, fragmentText; // kept to make the program again after a device loss
    std::vector<ShaderConstantBuffer> buffers;
    std::vector<ShaderUniform> uniforms;
    std::vector<ShaderSampler> samplers;
    std::vector<ShaderAttribute> attributes;
    InputLayoutCache layouts;

    void CommitConstantBuffers();
    Host::GpuId GetInputLayout(int32_t code) { return InputLayout_GetOrCreate(code, layouts, attributes); }
    // Writes into the uniform's place with the constant-buffer packing rules; false when refused.
    bool SetUniformData(int32_t index, const void* data, int32_t length, bool transposeMatrices);
};

// Links the record's two texts into a program; false (with the error text kept) when it cannot.
bool ShaderRecord_CreateProgram(ShaderRecord& record);
// Program index, -1 (vertex text refused) or -2 (fragment text refused); `error` gets the compiler's text.
int32_t ShaderProgram_Create(const std::string& vertexText, const std::string& fragmentText, std::string& error);
ShaderProgram* ShaderProgram_Get(int32_t index);
int32_t ShaderProgram_Count();
void ShaderProgram_ReleaseAll();
void ShaderProgram_RecreateAll();
void ShaderProgram_DeleteAll(); // shutdown and tests

// The shader records of the game (the SHDR chunk), by index.
ShaderRecord* Shader_Get(int32_t index);
int32_t Shader_Add(std::unique_ptr<ShaderRecord> record);
int32_t Shader_Count();
void Shader_ClearAll();

int32_t Shader_GetUniform(const ShaderRecord* record, const char* name);
int32_t Shader_GetSamplerIndex(const ShaderRecord* record, const char* name);
void Shader_ReportCompileError(const ShaderRecord& record);

// The current shader: set pending, made current (and fed the built-in uniforms) by Shader_Commit.
void Shader_SetPending(ShaderRecord* record);
void Shader_Commit();
ShaderRecord* Shader_Current();
ShaderRecord* Shader_Pending();
int32_t Shader_BaseTextureStage();
void Shader_SetBaseTextureStage(int32_t stage);
// Setters on the current shader; false (nothing written) without one or for a bad index.
bool Shader_SetUniformF(int32_t index, int32_t n, const float* values);
bool Shader_SetUniformI(int32_t index, int32_t n, const int32_t* values);
bool Shader_SetUniformFArray(int32_t index, int32_t n, const float* values);
bool Shader_SetUniformIArray(int32_t index, int32_t n, const int32_t* values);
bool Shader_SetUniformMatrices(int32_t index, int32_t n, const float* matrices);
// "pw_Matrices" of the current shader from the matrix table (after every matrix change).
void Shader_WriteBuiltinMatrices();
// Reads the SHDR chunk's entries into shader records (registered with the chunk readers).
void Shader_InstallChunkReader();
