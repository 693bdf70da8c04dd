// Buffer handles: the table through which built-ins, extensions and engine parts name byte buffers, and the buffer
// built-ins.
#pragma once

#include <cstdint>

class IBuffer;
class Mutex;

// The lowest empty slot, reserved for the caller (the table doubles when full). Any thread.
int32_t Buffer_AllocIndex();
// Stores a buffer in a reserved slot (or frees the slot when buffer is null).
void Buffer_Store(int32_t handle, IBuffer* buffer);
// A new buffer of the kind (0-4) under a new handle; -1 with "Unknown buffer type..." for any other kind.
int32_t Buffer_Create(int32_t capacity, int32_t kind, int32_t alignment);
// A buffer over existing memory (adopted with `owns`; a fast buffer copies it and ends its position at the size);
// the used size is the size.
int32_t Buffer_CreateFromData(void* data, int32_t size, bool owns, int32_t kind, int32_t alignment);
// The buffer a handle names, or null for a negative, too large or empty handle.
IBuffer* Buffer_Get(int32_t handle);
// Deletes the handle's buffer and empties the slot (no reference-count test).
void Buffer_Free(int32_t handle);
// Deletes every buffer (teardown).
void Buffer_FreeAll();
// IBuffer::WriteData (type 1) / IBuffer::Write by handle; "Illegal Buffer Index %d" and -1 for a bad handle.
int32_t Buffer_WriteDataByIndex(int32_t handle, const void* data, int32_t size);
struct RValue;
int32_t Buffer_WriteByIndex(int32_t handle, int32_t type, RValue* value);
// Live buffers, the highest live handle (-1 none) and the table capacity.
int32_t Buffer_CountLive(int32_t* lastHandle, int32_t* capacity);
// Drops one holder of a buffer taken by a pending request, with the console lines for a bad index.
void Buffer_DecRef(int32_t handle);
