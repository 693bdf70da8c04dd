// The shader table read from "SHDR", shader selection for scripts (pending and current, committed on change) and the
// shader built-ins.
#pragma once

#include <cstdint>

class DataImage;
struct DataChunk;
struct DataError;

// Replaces the table with the chunk's entries; a shader that fails to build stays under its index with its error.
bool ReadShaderChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
// The name, "<undefined>" outside the table.
const char* Shader_GetName(int32_t index);
// Index of the pending shader, -1 for the default shader.
int32_t Shader_PendingIndex();
// Commits the pending shader when it differs from the current one.
void Shader_CommitIfChanged();
void Shader_RegisterBuiltins();
