// Vertex formats and vertex buffers through their built-ins: the format table, strict and release-mode writers,
// submit through the batch, freeze and the device re-creation of frozen buffers.
#include "GraphicsTestSupport.h"

#include "Buffer/Buffer_Handles.h"
#include "Function/Function_Buffer.h"

#include <cstring>

namespace
{

using Op = Host::NullGpu::Op;

// Helpers shared by the tests. WriteVertex fills the elements in the order MakeFormat declares
// them, so each call completes one vertex without an order warning.
class VertexTest : public GraphicsTest
{
  protected:
    // position (2 floats), colour, texcoord: stride 20.
    int32_t MakeFormat()
    {
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        Call("vertex_format_add_texcoord");
        return int32_t(Call("vertex_format_end").val);
    }
    // Only x varies between vertices, so the tests recognise a vertex in raw bytes by its first
    // float.
    void WriteVertex(int32_t buffer, float x)
    {
        Call("vertex_position", {buffer, x, 2});
        Call("vertex_colour", {buffer, int(0x112233), 1});
        Call("vertex_texcoord", {buffer, 0.5, 0.25});
    }
};

TEST_F(VertexTest, FormatTableAndItsRules)
{
    int32_t id = MakeFormat();
    const VertexFormat* f = VertexFormat_Get(id);
    ASSERT_NE(f, nullptr);
    // Two floats, a four-byte colour and two more floats make 8 + 4 + 8 = 20, which puts the
    // elements at offsets 0, 8 and 12.
    EXPECT_EQ(f->stride, 20);
    EXPECT_EQ(f->elementMask, 7u);
    // 0x16 has bits 1, 2 and 4 set, one usage bit for each of the three elements.
    EXPECT_EQ(f->usageMask, 0x16u);
    EXPECT_EQ(f->elements[1].offset, 8);
    EXPECT_EQ(f->elements[2].offset, 12);
    // Only the low 24 bits count up from one format to the next, so the top byte is masked off
    // before comparing.
    EXPECT_EQ(MakeFormat() & 0xFFFFFF, (id & 0xFFFFFF) + 1) << "identical lists still get a new id";

    Call("vertex_format_begin");
    Call("vertex_format_add_texcoord");
    Call("vertex_format_add_custom", {2, 5}); // blend weights count as texture coordinates
    // Each of these two calls has one bad argument, the type 7 here and the usage 15 below, so
    // each message belongs to one check. Neither call adds an element.
    Call("vertex_format_add_custom", {7, 1});
    EXPECT_EQ(TakeError(), "vertex_format_add_custom(): illegal types");
    Call("vertex_format_add_custom", {1, 15});
    EXPECT_EQ(TakeError(), "vertex_format_add_custom(): illegal usage");
    // One texture coordinate, one blend weight and 30 normals make 32 elements, the most a format
    // holds. The next normal is the first to be refused.
    for (int i = 0; i < 30; ++i)
        Call("vertex_format_add_normal");
    Call("vertex_format_add_normal");
    EXPECT_EQ(TakeError(), "vertex_format_add_normal(): Too many elements");
    // The call is refused before it can start a new list; otherwise the end below would return an
    // empty format in place of the 32 elements.
    Call("vertex_format_begin", {1});
    EXPECT_EQ(TakeError(), "vertex_format_begin(): Illegal argument count");
    const VertexFormat* texcoords = VertexFormat_Get(int32_t(Call("vertex_format_end").val));
    ASSERT_NE(texcoords, nullptr);
    EXPECT_EQ(texcoords->elementCount, 32);
    // Blend weights share the texture coordinate semantic, so the second element gets index 1
    // after the plain texture coordinate at index 0.
    EXPECT_EQ(texcoords->inputElements[1].semanticIndex, 1);

    Call("vertex_format_delete", {id});
    EXPECT_EQ(VertexFormat_Get(id), nullptr);
    Call("vertex_format_delete", {id});
    EXPECT_EQ(TakeError(), "") << "a second delete does nothing";
}

TEST_F(VertexTest, StrictWritersPlaceElementsAndKeepTheOrderRules)
{
    int32_t format = MakeFormat();
    // A request for 10 bytes is raised to the minimum size of 256.
    int32_t buffer = int32_t(Call("vertex_create_buffer_ext", {10}).val);
    EXPECT_EQ(Call("vertex_get_buffer_size", {buffer}).val, 256);
    Call("vertex_begin", {buffer, format});
    Call("vertex_colour", {buffer, int(0x112233), 1.5}); // before the position: a warning, stored at offset 8
    EXPECT_NE(console.Take().find("warning - vertex_colour - vertex buffer is being filled out of order"),
              std::string::npos);
    // The colour of this vertex is already stored and the vertex is still incomplete, so the
    // second write is refused and must not replace the first value.
    Call("vertex_colour", {buffer, 0, 1});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    // Ending in the middle of a vertex is refused but leaves the buffer open, which is why the
    // position and texture coordinate below can still complete it.
    Call("vertex_end", {buffer});
    EXPECT_EQ(TakeError(), "Must finish writing vertex before end.");
    Call("vertex_position", {buffer, 1, 2});
    Call("vertex_texcoord", {buffer, 0.5, 0.25});
    Call("vertex_end", {buffer});
    EXPECT_EQ(TakeError(), "");
    VertexBuffer* b = VertexBuffer_Get(buffer);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->vertexCount, 1);
    uint32_t colour;
    // The colour was written first yet sits at offset 8: the format decides the place, not the
    // order of the calls. Alpha is clamped to 1 before scaling, since 1.5 * 255 would not fit in
    // the top byte.
    std::memcpy(&colour, b->data.data() + 8, 4);
    EXPECT_EQ(colour, 0xFF112233u) << "alpha 1.5 stores 255";
    float x;
    std::memcpy(&x, b->data.data(), 4);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(VertexTest, SubmitCopiesIntoTheBatchAndSplitsOnlyLists)
{
    int32_t format = MakeFormat();
    int32_t buffer = int32_t(Call("vertex_create_buffer").val);
    Call("vertex_begin", {buffer, format});
    // 20000 vertices of 20 bytes are 400000 bytes, more than the batch takes in one piece.
    for (int i = 0; i < 20000; ++i)
        WriteVertex(buffer, float(i));
    Call("vertex_end", {buffer});
    EXPECT_EQ(Call("vertex_get_number", {buffer}).val, 20000);
    // A strip can't be cut without repeating vertices at the seam, so an oversized one is refused
    // whole. Separate triangles can be cut after any multiple of three.
    Call("vertex_submit", {buffer, PR_TRIANGLESTRIP, -1});
    EXPECT_EQ(console.Take(), "vertex_submit()::size exceeds maximum allowable size\n");
    gpu.ClearCalls();
    Call("vertex_submit", {buffer, PR_TRIANGLELIST, -1});
    // Submitted vertices wait in the batch, so the last chunk has no draw call until the flush.
    VertexBuilder_Flush();
    int64_t total = 0;
    for (const auto& d : CallsOf(Op::Draw))
    {
        EXPECT_EQ(d.d % 3, 0) << "chunks of whole triangles";
        total += d.d;
    }
    // 20000 is 6666 * 3 + 2; the two vertices that make no whole triangle are dropped.
    EXPECT_EQ(total, 19998);
    Call("vertex_submit", {buffer, 7, -1});
    EXPECT_EQ(TakeError(), "vertex_submit: Primitive type error.");
}

TEST_F(VertexTest, FrozenBuffersDrawFromTheDeviceAndSurviveItsLoss)
{
    int32_t format = MakeFormat();
    int32_t buffer = int32_t(Call("vertex_create_buffer").val);
    Call("vertex_begin", {buffer, format});
    for (int i = 0; i < 3; ++i)
        WriteVertex(buffer, float(i));
    Call("vertex_end", {buffer});
    // Freezing moves the buffer to the device. From then on it can't be begun again, and a
    // triangle fan is refused.
    EXPECT_EQ(Call("vertex_freeze", {buffer}).val, 0);
    Call("vertex_submit", {buffer, PR_TRIANGLEFAN, -1});
    EXPECT_EQ(TakeError(), "vertex_submit: Primitive type error.");
    Call("vertex_begin", {buffer, format});
    EXPECT_EQ(TakeError(), "Illegal vertex buffer specified");
    gpu.ClearCalls();
    Call("vertex_submit", {buffer, PR_TRIANGLELIST, -1});
    // No flush is needed here: a frozen buffer bypasses the batch and its draw is recorded at
    // once.
    auto draws = CallsOf(Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].d, 3);

    // The order matters: the frame ends, the device is lost, and the next frame start creates a
    // new device and uploads the frozen contents again. ClearCalls then drops the calls made on
    // the way.
    GR_D3D_EndFrame(true);
    gpu.LoseDevice();
    GR_D3D_StartFrame();
    gpu.ClearCalls();
    Call("vertex_submit", {buffer, PR_TRIANGLELIST, -1});
    draws = CallsOf(Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    // The buffer is looked up by the id in the new draw call, because the one made before the loss
    // went with the old device.
    const auto* made = gpu.FindBuffer(Host::GpuId(draws[0].id));
    ASSERT_NE(made, nullptr) << "the frozen contents were uploaded again";
    float x;
    // Offset 40 is the third vertex, 2 * 20 bytes in, whose x was written as 2.
    std::memcpy(&x, made->bytes.data() + 40, 4);
    EXPECT_EQ(x, 2.0f);
}

TEST_F(VertexTest, ReleaseModeWritersStayInsideTheBuffer)
{
    // The setting outlives this test, so it is put back at the end for the tests that expect
    // strict writers.
    Builtin_SetReleaseMode(false);
    int32_t format = MakeFormat();
    int32_t buffer = int32_t(Call("vertex_create_buffer_ext", {256}).val);
    Call("vertex_float4", {buffer, 1, 2, 3, 4}); // not being built: touches nothing
    EXPECT_EQ(VertexBuffer_Get(buffer)->writePosition, 0u);
    Call("vertex_begin", {buffer, format});
    // In this mode a write isn't checked against the format. 100 writes of 16 bytes give 1600, far
    // past the initial 256, so growth has to follow the bytes and not the number of finished
    // vertices.
    for (int i = 0; i < 100; ++i)
        Call("vertex_float4", {buffer, 1, 2, 3, 4}); // 16 bytes each, more than a stride
    VertexBuffer* b = VertexBuffer_Get(buffer);
    EXPECT_EQ(b->writePosition, 1600u);
    EXPECT_GE(b->capacity, 1600u) << "the data grows by the bytes written";
    // A handle that names no buffer must be ignored without disturbing the buffer being built.
    Call("vertex_position", {99, 1, 2}); // a bad handle
    Call("vertex_end", {buffer});
    gpu.ClearCalls();
    Call("vertex_submit", {buffer, PR_POINTLIST, -1});
    VertexBuilder_Flush();
    auto draws = CallsOf(Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    // Each write counts as one element, and three elements make a vertex: 100 / 3 gives 33. Those
    // need 33 * 20 = 660 bytes, well within the 1600 written.
    EXPECT_EQ(draws[0].d, 33) << "the counted vertices, never more than the bytes written";
    Builtin_SetReleaseMode(true);
}

TEST_F(VertexTest, HandlesAreReusedFromTheLowestFreeSlot)
{
    int32_t a = int32_t(Call("vertex_create_buffer").val);
    int32_t b = int32_t(Call("vertex_create_buffer").val);
    // The lower of the two slots is freed, so getting the same handle back shows that the search
    // starts from the bottom and doesn't append after the second buffer.
    Call("vertex_delete_buffer", {a});
    EXPECT_EQ(Call("vertex_create_buffer").val, a);
    Call("vertex_delete_buffer", {b + 100});
    EXPECT_EQ(TakeError(), "vertex_delete_buffer: Invalid vertex buffer specified");
}

} // namespace

// Byte buffers made from and filled with vertex data: the bytes as written, the ranges cut to the vertices there, and
// the refusals in their order.
TEST_F(VertexTest, ByteBuffersTakeTheVertexBytes)
{
    // The static keeps the registration to one per process, even when the test is run repeatedly.
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        Buffer_RegisterBuiltins();
    }
    // Reads the x of a vertex from a byte buffer: 20 is the stride and base the offset at which
    // the copied vertices start.
    auto x = [](double buffer, int vertex, int base = 0) {
        return Call("buffer_peek", {buffer, base + vertex * 20, 8}).val;
    };
    const int32_t format = MakeFormat();
    const int32_t vb = int32_t(Call("vertex_create_buffer").val);
    EXPECT_EQ(Call("buffer_create_from_vertex_buffer", {vb, 1, 1}).val, -1);
    EXPECT_EQ(TakeError(), "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer.");
    Call("vertex_begin", {vb, format});
    for (int i = 0; i < 3; ++i)
        WriteVertex(vb, float(10 + i));
    Call("vertex_end", {vb});

    const double whole = Call("buffer_create_from_vertex_buffer", {vb, 1, 4}).val;
    ASSERT_GE(whole, 0);
    EXPECT_EQ(Call("buffer_get_size", {whole}).val, 60);
    EXPECT_EQ(Call("buffer_tell", {whole}).val, 0);
    EXPECT_EQ(Call("buffer_get_alignment", {whole}).val, 4);
    EXPECT_EQ(x(whole, 2), 12);
    // 36 is 20 for the first vertex, 12 for the offset of the texture coordinate and 4 to step
    // over u.
    EXPECT_EQ(Call("buffer_peek", {whole, 36, 8}).val, 0.25) << "the second vertex's texture v";

    // Starting at vertex 1 leaves two of the three vertices, so the requested 5 become 2 and the
    // size is 40.
    const double tail = Call("buffer_create_from_vertex_buffer_ext", {vb, 0, 1, 1, 5}).val;
    EXPECT_EQ(Call("buffer_get_size", {tail}).val, 40) << "the count is cut to the vertices after the start";
    EXPECT_EQ(x(tail, 0), 11);

    const double into = Call("buffer_create", {8, 1, 1}).val;
    // Starting at vertex 2 leaves one vertex of the four asked for. Written at offset 4 it ends at
    // 4 + 20 = 24, so the 8-byte buffer has to grow.
    Call("buffer_copy_from_vertex_buffer", {vb, 2, 4, into, 4});
    EXPECT_EQ(Call("buffer_get_size", {into}).val, 24) << "a grow buffer takes the copy";
    EXPECT_EQ(x(into, 0, 4), 12);

    struct Refusal
    {
        const char* name;
        std::vector<ScopedValue> args;
        const char* message;
    };
    // Each row spoils one argument of an otherwise valid call, so the message identifies the
    // check. Start vertex 3 is the first past the end, as the buffer holds 0 to 2.
    const std::vector<Refusal> refusals = {
        {"buffer_create_from_vertex_buffer",
         {vb + 9, 1, 1},
         "buffer_create_from_vertex_buffer: Specified vertex buffer "
         "doesn't exist."},
        {"buffer_create_from_vertex_buffer", {vb, 1, 0}, "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext",
         {vb, 1, 1, 0, 0},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext",
         {vb, 1, 1, 3, 1},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer",
         {vb, -1, 1, into, 0},
         "buffer_copy_from_vertex_buffer: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer",
         {vb, 0, 1, into + 9, 0},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.message);
        // The bound accepts any result that reads as false in a script, -1 and 0 alike.
        EXPECT_LT(Call(r.name, r.args).val, 0.5);
        EXPECT_EQ(TakeError(), r.message);
    }
    EXPECT_EQ(Call("buffer_get_size", {into}).val, 24) << "a refused copy leaves the buffer";

    // Freezing comes last because the cases above still read the vertex data, which a frozen
    // buffer refuses.
    Call("vertex_freeze", {vb});
    EXPECT_EQ(Call("buffer_create_from_vertex_buffer", {vb, 1, 1}).val, -1);
    EXPECT_EQ(TakeError(), "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer.");
    // The byte buffers made above are never deleted one by one, so they are all released here.
    Buffer_FreeAll();
}
