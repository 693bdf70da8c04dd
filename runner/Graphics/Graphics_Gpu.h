// Registration of the graphics built-in families: matrices and lights, the gpu_ state family, vertex formats and
// vertex buffers.
#pragma once

// The matrix built-ins always; with the newer data format also the matrix stack, the gpu_ family and the lights.
void Matrix_RegisterBuiltins(bool newerDataFormat);
void MatrixStack_Reset();
// draw_texture_flush and draw_flush.
void GpuBuiltins_RegisterFlushes();
// The gpu_ setters and getters in table order, then the stack and whole-state built-ins.
void GpuBuiltins_RegisterStates();
void GpuBuiltins_SetDrawColourWhite();
