// The "Buffers.." built-in family: creation, typed access, files, copies, hashes, Base64, compression, surfaces and
// vertex buffers by handle.
#include "Function/Function_Buffer.h"

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Value/Value_Builtin.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexFormat.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Base/FrameState.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Install.h"
#include "Graphics/GRTexture.h"
#include "Host/Gpu/Gpu.h"
#include "VM/VM_Exec.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Error.h"

#include <cstring>
#include <vector>

namespace
{

// The buffer of argument n, or null after "Illegal Buffer Index %d".
IBuffer* Checked(RValue* args, int argc, int n)
{
    // The handle is converted once, so the number in the message is the one that was looked up.
    // Callers only have to return on null, because the error has already been reported here.
    const int32_t handle = ArgInt(args, argc, n);
    IBuffer* b = Buffer_Get(handle);
    if (!b) Error_Report("Illegal Buffer Index %d", handle);
    return b;
}

// The argument's buffer as buffer_exists sees it: numbers, strings, integers, bools and references whose int32
// conversion names a live buffer.
IBuffer* Selected(RValue* args, int argc)
{
    // No error is reported on any path here. That lets buffer_exists, buffer_get_type and
    // buffer_get_alignment be asked about arbitrary values, where Checked would raise an error.
    if (argc < 1) return nullptr;
    const RValue& v = args[0];
    // The kind is tested before the conversion, so a value of another kind, such as undefined,
    // gives null and never reaches ToInt32.
    if (!v.Is(ValueKind::Real) && !v.Is(ValueKind::String) && !v.Is(ValueKind::Int32) && !v.Is(ValueKind::Int64) &&
        !v.Is(ValueKind::Bool) && !v.Is(ValueKind::Ref))
        return nullptr;
    return Buffer_Get(v.ToInt32());
}

// The result starts as -1 and only the last branch replaces it, so each rejected request returns
// -1. The tests run in order and one message at most is reported: size 16 with alignment 2048
// passes the first test, fails the second and reports the alignment.
void F_BufferCreate(PW_BUILTIN_ARGS)
{
    const int32_t size = ArgInt(args, argc, 0), kind = ArgInt(args, argc, 1), alignment = ArgInt(args, argc, 2);
    result.SetReal(-1);
    // Zero passes this test, so an empty buffer can be requested. VM_RequestFits is asked only
    // about sizes that are not negative.
    if (size < 0)
        Error_Report("buffer_create: Illegal size %d", size);
    else if (alignment < 1 || alignment > 1024)
        Error_Report("buffer_create: Illegal alignment size %d", alignment);
    else if (!VM_RequestFits(size))
        Error_Report("buffer_create: Illegal size %d", size);
    else
        result.SetReal(Buffer_Create(size, kind, alignment));
}

void F_BufferDelete(PW_BUILTIN_ARGS)
{
    const int32_t handle = ArgInt(args, argc, 0);
    IBuffer* b = Buffer_Get(handle);
    // An unknown handle is ignored without an error, unlike in the built-ins that go through
    // Checked. Deleting the same handle twice is therefore quiet as long as it has not been
    // reused.
    if (!b) return;
    // A positive count means something else still uses the buffer, so it must stay in the table.
    // With a count of 2 the message says "in use by 2 others" and the handle remains valid.
    if (b->m_refCount > 0)
    {
        Error_Report("Cannot delete buffer, it's in use by %d others", b->m_refCount);
        return;
    }
    Buffer_Free(handle);
}

void F_BufferWrite(PW_BUILTIN_ARGS)
{
    // This -1 is what the script sees for a bad handle. Otherwise it is replaced by the status
    // that Write returns.
    result.SetReal(-1);
    IBuffer* b = Checked(args, argc, 0);
    if (!b) return;
    // Builtin_ArgArray is given the highest index needed and returns the start of an argument
    // array, so adding 2 points at the third argument, the value to write.
    result.SetReal(b->Write(BufferType(ArgInt(args, argc, 1)), Builtin_ArgArray(args, argc, 2) + 2));
}

void F_BufferRead(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    IBuffer* b = Checked(args, argc, 0);
    if (!b) return;
    // Read puts the value straight into result and returns nonzero on failure. In that case result
    // may hold a status instead of a value, and it must not reach the script.
    if (b->Read(BufferType(ArgInt(args, argc, 1)), &result) != 0)
    {
        // The status has to be examined before Free discards it. Only -3 is reported as a read
        // outside the buffer; other failures turn into 0 without a message.
        if (result.Is(ValueKind::Real) && result.val == -3)
            Error_Report("Attempting to read from outside the buffer, returning 0");
        // Whatever Read left behind is released before the slot is overwritten with the fallback
        // 0.
        result.Free();
        result.SetReal(0);
    }
}

void F_BufferPoke(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // The offset comes before the type here, while buffer_write takes the type directly after the
    // buffer. The value is therefore argument 3, and the returned status is not passed on to the
    // script.
    if (b) b->Poke(ArgInt(args, argc, 1), BufferType(ArgInt(args, argc, 2)), Builtin_ArgArray(args, argc, 3) + 3);
}

void F_BufferPeek(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // Peek fills result directly and its outcome is not inspected, so the replacement by 0 that
    // buffer_read does has no counterpart here.
    if (b) b->Peek(ArgInt(args, argc, 1), BufferType(ArgInt(args, argc, 2)), &result);
}

void F_BufferSeek(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    IBuffer* b = Checked(args, argc, 0);
    // Argument 1 is the seek base and argument 2 the offset, in the order Seek takes them. The
    // script receives whatever Seek returns.
    if (b) result.SetReal(b->Seek(ArgInt(args, argc, 1), ArgInt(args, argc, 2)));
}

void F_BufferTell(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    IBuffer* b = Checked(args, argc, 0);
    if (b) result.SetReal(b->Tell());
}

void F_BufferGetSize(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    IBuffer* b = Checked(args, argc, 0);
    // This is the allocated capacity, not m_usedSize, so a new buffer reports its full size before
    // anything has been written.
    if (b) result.SetReal(b->Capacity());
}

void F_BufferResize(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (!b) return;
    const int32_t size = ArgInt(args, argc, 1);
    // The test comes before Resize, so a refused request leaves the buffer as it was.
    if (!VM_RequestFits(size))
    {
        Error_Report("buffer_resize: Illegal size %d", size);
        return;
    }
    b->Resize(size);
}

void F_BufferSetUsedSize(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (!b) return;
    const int32_t size = ArgInt(args, argc, 1);
    if (size < 0)
    {
        Error_Report("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    // The used size can only grow, and never beyond the capacity. With 10 bytes used and a
    // capacity of 64, a request for 5 changes nothing, 40 sets 40, and 100 sets 64.
    if (size > b->m_usedSize) b->m_usedSize = size < b->Capacity() ? size : b->Capacity();
}

void F_BufferFill(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // Scripts pass offset, type, value, size, but Fill takes the size second, which is why
    // argument 4 appears before arguments 2 and 3.
    if (b)
        b->Fill(ArgInt(args, argc, 1), ArgInt(args, argc, 4), BufferType(ArgInt(args, argc, 2)),
                Builtin_ArgArray(args, argc, 3) + 3, 0, true);
}

void F_BufferCopy(PW_BUILTIN_ARGS)
{
    // The result stays 0 whether or not the copy takes place, so it cannot be used to detect
    // failure.
    result.SetReal(0);
    // Both handles are looked up without Checked, so that the message can say whether the source
    // or the destination was wrong.
    const int32_t from = ArgInt(args, argc, 0), to = ArgInt(args, argc, 3);
    IBuffer* source = Buffer_Get(from);
    if (!source)
    {
        Error_Report("Illegal Source Buffer Index %d", from);
        return;
    }
    IBuffer* destination = Buffer_Get(to);
    if (!destination)
    {
        Error_Report("Illegal Destination Buffer Index %d", to);
        return;
    }
    // CopyTo is only ever called from here with two different buffers. Moving bytes within one
    // buffer is refused, even when the ranges would not overlap.
    if (source == destination)
    {
        Error_Report("Source and Destination buffers can't be the same");
        return;
    }
    source->CopyTo(ArgInt(args, argc, 1), ArgInt(args, argc, 2), destination, ArgInt(args, argc, 4));
}

void F_BufferExists(PW_BUILTIN_ARGS)
{
    // A missing argument, a value of an unsuitable kind and a dead handle all give false without
    // an error.
    result.SetBool(Selected(args, argc) != nullptr);
}

void F_BufferGetType(PW_BUILTIN_ARGS)
{
    IBuffer* b = Selected(args, argc);
    // The -1 is returned quietly for anything that is not a live buffer, so it must stay distinct
    // from the real kind numbers.
    result.SetReal(b ? double(b->m_kind) : -1);
}

void F_BufferGetAlignment(PW_BUILTIN_ARGS)
{
    IBuffer* b = Selected(args, argc);
    result.SetReal(b ? b->m_alignment : -1);
}

void F_BufferGetAddress(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // The script gets the buffer's own storage, not a copy. m_refCount is not raised, so holding
    // the address does not stop buffer_delete from succeeding.
    if (b) result.SetPtr(b->m_data);
}

void F_BufferSizeof(PW_BUILTIN_ARGS)
{
    // No buffer is involved: the only argument is a type code.
    result.SetReal(Buffer_TypeSize(BufferType(ArgInt(args, argc, 0))));
}

void F_BufferMd5(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // The digest is written straight into result from the range given by arguments 1 and 2. With a
    // bad handle result is left untouched. The SHA-1, CRC-32 and Base64 encoders follow the same
    // pattern.
    if (b) b->Md5(&result, ArgInt(args, argc, 1), ArgInt(args, argc, 2));
}

void F_BufferSha1(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (b) b->Sha1(&result, ArgInt(args, argc, 1), ArgInt(args, argc, 2));
}

void F_BufferCrc32(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (b) b->Crc32(&result, ArgInt(args, argc, 1), ArgInt(args, argc, 2));
}

void F_BufferBase64Encode(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (b) b->Base64Encode(&result, ArgInt(args, argc, 1), ArgInt(args, argc, 2));
}

void F_BufferBase64Decode(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const char* text = ArgText(args, argc, 0);
    // The buffer starts with no capacity and is of the growing kind, because the decoded length is
    // not known here.
    auto* b = new Buffer_Standard(0, BufferKind::Grow, 1);
    // Decoding happens before a handle is taken, so bad input uses up no index. The buffer is not
    // in the table yet and has to be deleted here.
    if (!b->Base64Decode(text, 0, -1))
    {
        delete b;
        return;
    }
    const int32_t handle = Buffer_AllocIndex();
    // From here on the table holds the buffer, and it is released through its handle by
    // buffer_delete.
    Buffer_Store(handle, b);
    result.SetReal(handle);
}

void F_BufferBase64DecodeExt(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // This decodes into an existing buffer at the offset in argument 2, whereas
    // buffer_base64_decode makes a new one.
    if (b) b->Base64Decode(ArgText(args, argc, 1), ArgInt(args, argc, 2), -1);
}

void F_BufferSave(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    IBuffer* b = Checked(args, argc, 0);
    // Offset 0 and size -1 stand where buffer_save_ext passes the script's own offset and size.
    // The result remains 0 whatever SaveToFile returns.
    if (b) b->SaveToFile(ArgText(args, argc, 1), 0, -1);
}

void F_BufferSaveExt(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (b) b->SaveToFile(ArgText(args, argc, 1), ArgInt(args, argc, 2), ArgInt(args, argc, 3));
}

void F_BufferLoad(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const char* name = ArgText(args, argc, 0);
    auto* b = new Buffer_Standard(0, BufferKind::Grow, 1);
    // As with Base64 decoding, the handle is allocated only after the load succeeds. A missing
    // file is written to the debug console instead of raising a script error, and the script sees
    // -1.
    if (!b->LoadFromFile(name, 0, -1, 0))
    {
        delete b;
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name ? name : "");
        return;
    }
    const int32_t handle = Buffer_AllocIndex();
    Buffer_Store(handle, b);
    result.SetReal(handle);
}

void F_BufferLoadExt(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    // The last parameter is the position in the buffer. The file offset and length stay at 0 and
    // -1 here, while buffer_load_partial takes them from the script.
    if (b) b->LoadFromFile(ArgText(args, argc, 1), 0, -1, ArgInt(args, argc, 2));
}

void F_BufferLoadPartial(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (b) b->LoadFromFile(ArgText(args, argc, 1), ArgInt(args, argc, 2), ArgInt(args, argc, 3), ArgInt(args, argc, 4));
}

void F_BufferGetSurface(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (!b) return;
    const int32_t surface = ArgInt(args, argc, 1);
    if (!Surface_Exists(surface)) return Error_Report("surface does not exist %d", surface);
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    // Negative dimensions are clamped to 0 before the conversion to size_t, where they would
    // become huge. Each pixel takes four bytes, so a 64 by 32 surface needs 8192.
    std::vector<uint8_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
    // The whole surface is read before the buffer is touched, so a failed read changes neither its
    // position nor its contents.
    if (pixels.empty() || !Surface_ReadRect(surface, 0, 0, width, height, pixels.data())) return;
    // Rows are written at the buffer's own position, so it is first moved to the offset in
    // argument 2. The earlier position is not restored.
    b->Seek(0, ArgInt(args, argc, 2));
    // Rows are packed without padding. A surface 64 pixels wide has rows of 256 bytes, and row 2
    // starts at byte 512.
    const int64_t row = int64_t(width) * 4;
    for (int32_t y = 0; y < height && row > 0; ++y)
        if (size_t((y + 1) * row) <= pixels.size()) b->WriteData(BufferType::U8, pixels.data() + y * row, int32_t(row));
}

void F_BufferSetSurface(PW_BUILTIN_ARGS)
{
    IBuffer* b = Checked(args, argc, 0);
    if (!b) return;
    const int32_t surface = ArgInt(args, argc, 1);
    // The surface is checked before the copy, so Buffer_CopyToSurface is reached only with a live
    // buffer and an existing surface.
    if (!Surface_Exists(surface)) return Error_Report("surface does not exist %d", surface);
    Buffer_CopyToSurface(b, surface, ArgInt(args, argc, 2));
}

// A new buffer of the source's kind and alignment holding an owned block; -1 when there is none.
int32_t AdoptBlock(const IBuffer& source, uint8_t* block, int32_t size)
{
    if (!block) return -1;
    // The true argument hands the block over to the new buffer, so callers must not free it.
    // Compressing a growing buffer with alignment 1 gives another growing buffer with alignment 1.
    return Buffer_CreateFromData(block, size, true, int32_t(source.m_kind), source.m_alignment);
}

void F_BufferCompress(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    // Buffer_Get is used instead of Checked because the message here names the built-in and not
    // the handle.
    IBuffer* b = Buffer_Get(ArgInt(args, argc, 0));
    if (!b)
    {
        Error_Report("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    int32_t size = 0;
    // Compress returns a new block, or null on failure, and stores its length in size. AdoptBlock
    // turns null into -1, so failure needs no branch here.
    uint8_t* block = b->Compress(ArgInt(args, argc, 1), ArgInt(args, argc, 2), &size);
    result.SetReal(AdoptBlock(*b, block, size));
}

void F_BufferDecompress(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    IBuffer* b = Buffer_Get(ArgInt(args, argc, 0));
    if (!b)
    {
        Error_Report("Error in buffer_decompress(): Illegal Buffer Index");
        return;
    }
    int32_t size = 0;
    // No range is passed, unlike for compression: the call works on the buffer as a whole.
    uint8_t* block = b->Decompress(&size);
    result.SetReal(AdoptBlock(*b, block, size));
}

// ---- Vertex buffers ----

// The stride of the format the buffer's vertices were written in (the format being built, else the one its contents
// were ended with); 0 when there is none.
int32_t Stride(const VertexBuffer& v)
{
    // A format still being built takes priority. Only without one is the stored id looked up, and
    // that lookup may find nothing, which is why callers must treat 0 as an error.
    if (v.format) return v.format->stride;
    const VertexFormat* f = VertexFormat_Get(v.contentsFormat);
    return f ? f->stride : 0;
}

void F_BufferCreateFromVertexBuffer(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const char* p = "buffer_create_from_vertex_buffer: ";
    VertexBuffer* v = VertexBuffer_Get(ArgInt(args, argc, 0));
    const int32_t kind = ArgInt(args, argc, 1), alignment = ArgInt(args, argc, 2);
    if (!v) return Error_Report("%sSpecified vertex buffer doesn't exist.", p);
    if (v->frozen) return Error_Report("%sCan't create buffer from frozen vertex buffer.", p);
    if (v->vertexCount <= 0 || Stride(*v) <= 0)
        return Error_Report("%sCan't create buffer from empty vertex buffer.", p);
    if (alignment < 1 || alignment > 1024) return Error_Report("%sIllegal alignment size", p);
    // The product is formed in 64 bits. A stride of 36 with 100 million vertices is 3.6 billion
    // bytes, which would overflow an int32.
    const int64_t bytes = int64_t(Stride(*v)) * v->vertexCount;
    // A size over the limit skips creation and leaves the handle at -1, so both kinds of failure
    // end in the same check below.
    const int32_t handle = bytes <= BUFFER_MAX_CAPACITY ? Buffer_Create(int32_t(bytes), kind, alignment) : -1;
    IBuffer* b = Buffer_Get(handle);
    if (!b) return Error_Report("%sError occurred created buffer", p);
    // The copy is limited to the bytes the vertex buffer really holds, in case the vertex count
    // promises more.
    std::memcpy(b->m_data, v->data.data(), size_t(std::min<int64_t>(bytes, int64_t(v->data.size()))));
    // The bytes were placed with memcpy, bypassing Write, so the used size has to be set by hand.
    b->m_usedSize = b->Capacity();
    result.SetReal(handle);
}

void F_BufferCreateFromVertexBufferExt(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    const char* p = "buffer_create_from_vertex_buffer_ext: ";
    VertexBuffer* v = VertexBuffer_Get(ArgInt(args, argc, 0));
    const int32_t kind = ArgInt(args, argc, 1), alignment = ArgInt(args, argc, 2);
    const int32_t start = ArgInt(args, argc, 3);
    int32_t count = ArgInt(args, argc, 4);
    if (!v) return Error_Report("%sSpecified vertex buffer doesn't exist.", p);
    if (v->frozen) return Error_Report("%sCan't create buffer from frozen vertex buffer.", p);
    if (v->vertexCount <= 0) return Error_Report("%sCan't create buffer from empty vertex buffer.", p);
    if (alignment < 1 || alignment > 1024) return Error_Report("%sIllegal alignment size", p);
    if (count <= 0) return Error_Report("%sSpecified number of verts invalid.", p);
    if (start < 0 || start >= v->vertexCount) return Error_Report("%sSpecified start vertex out of range.", p);
    // The range check above guarantees at least one vertex remains. With 100 vertices, start 90
    // and count 50, the count becomes 10.
    count = std::min(count, v->vertexCount - start);
    if (Stride(*v) <= 0) return Error_Report("%svertex format is invalid.", p);
    // Vertices become bytes here: with a stride of 24, start 90 and count 10, 240 bytes are taken
    // from offset 2160.
    const int64_t bytes = int64_t(Stride(*v)) * count, from = int64_t(Stride(*v)) * start;
    const int32_t handle = bytes <= BUFFER_MAX_CAPACITY ? Buffer_Create(int32_t(bytes), kind, alignment) : -1;
    IBuffer* b = Buffer_Get(handle);
    if (!b) return Error_Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
    // If the stored data ends before the requested range, this is 0 and the copy is skipped; if it
    // ends inside the range, only the part that exists is copied.
    const int64_t available = std::max<int64_t>(int64_t(v->data.size()) - from, 0);
    if (available > 0) std::memcpy(b->m_data, v->data.data() + from, size_t(std::min(bytes, available)));
    b->m_usedSize = b->Capacity();
    result.SetReal(handle);
}

void F_BufferCopyFromVertexBuffer(PW_BUILTIN_ARGS)
{
    const char* p = "buffer_copy_from_vertex_buffer: ";
    VertexBuffer* v = VertexBuffer_Get(ArgInt(args, argc, 0));
    const int32_t start = ArgInt(args, argc, 1);
    int32_t count = ArgInt(args, argc, 2);
    if (!v) return Error_Report("%sIllegal Vertex Buffer Index", p);
    if (v->frozen) return Error_Report("%sCan't copy from frozen vertex buffer.", p);
    if (v->vertexCount <= 0) return Error_Report("%sCan't copy from empty vertex buffer.", p);
    if (count <= 0) return Error_Report("%sSpecified number of verts invalid.", p);
    if (start < 0 || start >= v->vertexCount) return Error_Report("%sSpecified start vertex out of range.", p);
    count = std::min(count, v->vertexCount - start);
    if (Stride(*v) <= 0) return Error_Report("%svertex format is invalid.", p);
    // The destination is looked up last, so problems with the vertex buffer or the range are
    // reported first.
    IBuffer* b = Buffer_Get(ArgInt(args, argc, 3));
    if (!b) return Error_Report("%sIllegal Destination Buffer Index", p);
    // This is the length of the whole source block, not of the requested range, which is passed
    // separately below.
    const int64_t length = std::min<int64_t>(int64_t(Stride(*v)) * v->vertexCount, int64_t(v->data.size()));
    // The length is narrowed to int32 in the call below, so larger sources are dropped here,
    // without a message.
    if (length > BUFFER_MAX_CAPACITY) return;
    // Start and count are passed in bytes: with a stride of 24, start 2 and count 3 become offset
    // 48 and length 72. Argument 4 is the destination offset, and wrapping follows the destination
    // buffer.
    Buffer_CopyMemoryIn(b, v->data.data(), int32_t(length), Stride(*v) * start, Stride(*v) * count,
                        ArgInt(args, argc, 4), true, b->Wraps(), false);
}

// One row of the registration table. The same rows feed both Buffer_RegisterBuiltins and
// Buffer_BuiltinNames, so the two cannot disagree about order.
struct BufferBuiltin
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

// The registration order gives each built-in its index in the built-in table.
// clang-format off
constexpr BufferBuiltin kBuiltins[] = {
    {"buffer_create", F_BufferCreate, 3},
    {"buffer_delete", F_BufferDelete, 1},
    {"buffer_write", F_BufferWrite, 3},
    {"buffer_read", F_BufferRead, 2},
    {"buffer_poke", F_BufferPoke, 4},
    {"buffer_peek", F_BufferPeek, 3},
    {"buffer_seek", F_BufferSeek, 3},
    {"buffer_save", F_BufferSave, 2},
    {"buffer_save_ext", F_BufferSaveExt, 4},
    {"buffer_load", F_BufferLoad, 1},
    {"buffer_load_ext", F_BufferLoadExt, 3},
    {"buffer_load_partial", F_BufferLoadPartial, 5},
    {"buffer_save_async", F_BufferSaveAsync, 4},
    {"buffer_load_async", F_BufferLoadAsync, 4},
    {"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1},
    {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
    {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
    {"buffer_copy", F_BufferCopy, 5},
    {"buffer_exists", F_BufferExists, 1},
    {"buffer_get_type", F_BufferGetType, 1},
    {"buffer_get_alignment", F_BufferGetAlignment, 1},
    {"buffer_fill", F_BufferFill, 5},
    {"buffer_get_size", F_BufferGetSize, 1},
    {"buffer_tell", F_BufferTell, 1},
    {"buffer_resize", F_BufferResize, 2},
    {"buffer_md5", F_BufferMd5, 3},
    {"buffer_sha1", F_BufferSha1, 3},
    {"buffer_crc32", F_BufferCrc32, 3},
    {"buffer_base64_encode", F_BufferBase64Encode, 3},
    {"buffer_base64_decode", F_BufferBase64Decode, 1},
    {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
    {"buffer_sizeof", F_BufferSizeof, 1},
    {"buffer_get_address", F_BufferGetAddress, 1},
    {"buffer_get_surface", F_BufferGetSurface, 3},
    {"buffer_set_surface", F_BufferSetSurface, 3},
    {"buffer_set_used_size", F_BufferSetUsedSize, 2},
    {"buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3},
    {"buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5},
    {"buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5},
    {"buffer_compress", F_BufferCompress, 3},
    {"buffer_decompress", F_BufferDecompress, 1},
};
// clang-format on
static_assert(std::size(kBuiltins) == 41);

} // namespace

// Walks the table from top to bottom. A row inserted in the middle shifts the index of each later
// built-in, and the asserted count of 41 has to change with the table.
void Buffer_RegisterBuiltins()
{
    // The lock is set up before the first built-in is registered.
    g_RunLock.Init("g_pBufferMutex");
    for (const BufferBuiltin& b : kBuiltins)
        Builtin_Register(b.name, b.function, b.argumentCount);
}

const char* const* Buffer_BuiltinNames(int* count)
{
    // The array is static, so the returned pointer stays valid after the call. Each call writes
    // the same pointers again, and callers must not free them.
    static const char* names[std::size(kBuiltins)];
    for (size_t i = 0; i < std::size(kBuiltins); ++i)
        names[i] = kBuiltins[i].name;
    // Callers that need only the names may pass null.
    if (count) *count = int(std::size(kBuiltins));
    return names;
}
