// The buffer built-ins.
#pragma once

// The "Buffers.." family: the 41 buffer built-ins (the run lock is named here: "g_pBufferMutex").
void Buffer_RegisterBuiltins();
// The family's names in their order.
const char* const* Buffer_BuiltinNames(int* count);
