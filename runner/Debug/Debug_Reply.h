// Writing debugger replies: little-endian typed values into a growing byte buffer, and the data views that fill
// them (the link's internals).
#pragma once

#include "Buffer/IBuffer.h"
#include "Debug/Debug_Request.h"

#include <cstdint>
#include <cstring>

struct RValue;

inline void Reply_Bytes(IBuffer* b, const void* data, size_t n)
{
    if (n) b->WriteData(BufferType::U8, data, int32_t(n));
}
inline void Reply_U32(IBuffer* b, uint32_t v)
{
    Reply_Bytes(b, &v, 4);
}
inline void Reply_S32(IBuffer* b, int32_t v)
{
    Reply_Bytes(b, &v, 4);
}
inline void Reply_U16(IBuffer* b, uint16_t v)
{
    Reply_Bytes(b, &v, 2);
}
inline void Reply_U64(IBuffer* b, uint64_t v)
{
    Reply_Bytes(b, &v, 8);
}
inline void Reply_F32(IBuffer* b, float v)
{
    Reply_Bytes(b, &v, 4);
}
inline void Reply_F64(IBuffer* b, double v)
{
    Reply_Bytes(b, &v, 8);
}
// u32 length with the terminating zero, then the bytes; "<null>" for a missing text.
inline void Reply_Text(IBuffer* b, const char* text)
{
    if (!text) text = "<null>";
    const size_t n = std::strlen(text) + 1;
    Reply_U32(b, uint32_t(n));
    Reply_Bytes(b, text, n);
}
// Overwrites a u32 written earlier at the offset.
inline void Reply_PatchU32(IBuffer* b, int32_t at, uint32_t v)
{
    if (at >= 0 && at + 4 <= b->UsedSize()) std::memcpy(b->m_data + at, &v, 4);
}

// The payload of one data command (status, instances, structs, watches, state, arrays, data structures, picked
// instance, buffers, set element, pixels).
void Debug_WriteCommand(IBuffer* reply, const DebugRequest& request);
// The hello reply's payload (sections after the header).
void Debug_WriteHello(IBuffer* reply);
// The debug-information file as the reply payload of command 21.
void Debug_WriteQoDebug(IBuffer* reply);

// The id of the first active instance whose collision contains the window point (in room coordinates), or -1.
int32_t Debug_PickAt(int32_t windowX, int32_t windowY);

// Evaluates a watch's expression; "Unable to evaluate" when it cannot be.
void Debug_EvaluateWatch(const DebugExpression& expression, RValue* result);

// Link state the views read.
bool DebugLink_Paused();
int32_t DebugLink_PickedInstance();
// The captured output as a text, then emptied.
void DebugLink_WriteOutputText(IBuffer* reply);
// The last runtime error text, then forgotten.
void DebugLink_WriteErrorText(IBuffer* reply);
// The frame samples as the status reply writes them, then restarted.
void DebugLink_WriteFrameSamples(IBuffer* reply);
// Frame-rate limiting from the status request.
void DebugLink_SetFrameWait(bool on);
