// Fused forms of common runs of instructions (see VM_Fused.cpp).
#pragma once

#include "VM/VM_Code.h"

#include <cstdint>

// The fused handler of the run that begins with the instruction at byte `at` of a block of `size` bytes, or null
// when no fused form begins there.
VMStep VM_SelectFusedHandler(const uint32_t* code, int32_t at, int32_t size);
// Forgets the counting loops read from a block of `size` bytes (every block's when code is null): its words go.
void VM_ForgetLoops(const uint32_t* code, int32_t size);
