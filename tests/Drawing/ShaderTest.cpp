// The shader table read from a written "SHDR" chunk, selection with its single commit, and the built-ins' errors.
#include "DrawingTestSupport.h"

#include "Drawing/Draw_Shaders.h"
#include "gamedata/GameDataFixture.h"

namespace
{

using gamedata::GameDataWriter;
using gamedata::ShaderDesc;

// These sources are only text for the table. What the tests see of attributes and uniforms comes
// from the GpuProgramInfo that Load fills by hand, so a renamed in_Position or u_tint has to
// change there too.
constexpr const char* kVertex =
    "#version 330 core\nin vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
constexpr const char* kFragment = "#version 330 core\nuniform vec4 u_tint;\nout vec4 o;\nvoid main() { o = u_tint; }\n";

// Each test calls Load first, then drives the shaders through script built-ins and checks the
// records, the console and the raised error. TakeError also empties the error, so a check covers
// just the calls made since the previous one.
class ShaderTest : public DrawingTest
{
  protected:
    // Builds a script array of n reals, all 1.0, for cases where only the length matters.
    static ScopedValue Numbers(int n)
    {
        ScopedValue v = MakeArray({});
        v.pArray->Resize(n);
        for (int i = 0; i < n; ++i)
            v.pArray->m_Array[i] = RValue(1.0);
        return v;
    }
    // Shaders: 0 "shTint" (links, with one vec4 uniform), slot 1 empty, 1 "shBroken" (the device refuses it),
    // 2 "shNoVertex", 3 "shNothing".
    void Load()
    {
        // The order of these pushes fixes the indices used in every test: five slots give four
        // shaders, because the nullopt slot is skipped.
        GameDataWriter w;
        w.shaders.push_back(ShaderDesc{"shTint", 1, kVertex, kFragment, {"in_Position"}});
        w.shaders.push_back(std::nullopt);
        w.shaders.push_back(ShaderDesc{"shBroken", 0, kVertex, kFragment, {}});
        w.shaders.push_back(ShaderDesc{"shNoVertex", 0, std::nullopt, kFragment, {}});
        w.shaders.push_back(ShaderDesc{"shNothing", 0, std::nullopt, std::nullopt, {}});
        file = std::make_unique<BuiltFile>(w);
        Host::GpuProgramInfo tint;
        tint.attributes = {{"in_Position", 0, 3}};
        Host::GpuUniformInfo u;
        u.name = "u_tint";
        u.columns = 4;
        u.size = 16;
        tint.uniforms = {u};
        // One vec4 fills the block: 4 columns of 4-byte floats are 16 bytes, the same as the
        // uniform's size.
        tint.defaultBlockSize = 16;
        // The answer has to be queued before the chunk is read, since reading builds the programs
        // and shTint is the first to be built.
        gpu.SetNextProgram(tint);
        DataError error;
        // A failed ASSERT leaves only Load, not the test that called it, so later failures in that
        // test may just follow from this one.
        ASSERT_TRUE(ReadShaderChunk(file->image, file->Chunk(gamedata::MakeTag("SHDR")), error)) << error.Text();
        // The null device takes one answer at a time: the second shader is built again with a refusal.
        ShaderRecord* broken = Shader_Get(1);
        ASSERT_NE(broken, nullptr);
        // Cleared so that the text found later can only come from the rebuild below, which reuses
        // the record and so keeps index 1.
        broken->errorText.clear();
        gpu.SetNextProgram({}, "0:3(1): error: syntax error");
        ShaderRecord_CreateProgram(*broken);
    }
    // Held by the fixture so the image outlives Load and lasts for the whole test.
    std::unique_ptr<BuiltFile> file;
};

TEST_F(ShaderTest, TheTableKeepsFailedShadersUnderTheirIndices)
{
    Load();
    ASSERT_EQ(Shader_Count(), 4);
    EXPECT_STREQ(Shader_GetName(1), "shBroken"); // the empty slot takes no index
    // With four shaders, 4 is the first index past the end; the name lookup answers with a
    // placeholder string.
    EXPECT_STREQ(Shader_GetName(4), "<undefined>");
    EXPECT_EQ(Call("shader_is_compiled", {ScopedValue(0.0)}).val, 1.0);
    EXPECT_EQ(Call("shader_is_compiled", {ScopedValue(1.0)}).val, 0.0);
    EXPECT_EQ(Call("shader_is_compiled", {ScopedValue(2.0)}).val, 0.0);
    EXPECT_EQ(Shader_Get(2)->errorStage, 0);
    EXPECT_EQ(Shader_Get(3)->errorText, "Invalid shader");
    EXPECT_NE(console.Take().find("Invalid shader (is it marked as incompatible type for this target?) \"shNothing\":"),
              std::string::npos);
    EXPECT_EQ(Shader_Get(0)->type, 1);
    EXPECT_EQ(Call("shader_get_name", {ScopedValue(2.0)}).Text(), "shNoVertex");
    EXPECT_EQ(Call("shader_get_uniform", {ScopedValue(0.0), ScopedValue("u_tint")}).val, 0.0);
    // An unknown uniform name gives -1 and, as the last check shows, raises no error.
    EXPECT_EQ(Call("shader_get_uniform", {ScopedValue(0.0), ScopedValue("u_none")}).val, -1.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ShaderTest, SelectingCommitsOnceAndABrokenShaderRaisesItsText)
{
    Load();
    Call("shader_set", {ScopedValue(0.0)});
    EXPECT_EQ(Call("shader_current").val, 0.0);
    EXPECT_EQ(Shader_Current(), Shader_Get(0));
    // The refused shader raises the device's text but still becomes current, which is why the
    // repeated call below stays silent.
    Call("shader_set", {ScopedValue(1.0)});
    EXPECT_NE(TakeError().find("syntax error"), std::string::npos);
    Call("shader_set", {ScopedValue(1.0)}); // already pending and current: no second commit
    EXPECT_EQ(TakeError(), "");
    Call("shader_reset");
    EXPECT_EQ(Call("shader_current").val, -1.0);
    EXPECT_EQ(Shader_Current(), nullptr);
    Call("shader_set", {ScopedValue(2.0)});
    EXPECT_NE(TakeError().find("Vertex"), std::string::npos);
    Call("shader_set", {ScopedValue(-1.0)}); // the same as shader_reset
    EXPECT_EQ(Shader_Current(), nullptr);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ShaderTest, BuiltInsReportMisuse)
{
    Load();
    struct Case
    {
        const char* name;
        std::vector<ScopedValue> args;
        const char* error;
    };
    std::vector<Case> cases;
    // Each expected text is compared whole, and an empty one means the call must raise nothing.
    // Handle 4 is the first past the four loaded shaders.
    cases.push_back({"shader_set", {ScopedValue(4.0)}, "Illegal shader handle"});
    cases.push_back({"shader_get_uniform", {ScopedValue(-1.0), ScopedValue("u")}, "Illegal shader handle"});
    cases.push_back({"shader_get_sampler_index", {ScopedValue(9.0), ScopedValue("s")}, "Illegal shader handle"});
    cases.push_back({"shader_is_compiled", {ScopedValue(4.0)}, "Illegal shader handle"});
    cases.push_back({"shader_get_name", {ScopedValue(7.0)}, "Illegal shader index 7"});
    cases.push_back({"shader_set_uniform_f_array", {ScopedValue(0.0), ScopedValue(1.0)}, "Illegal argument type"});
    cases.push_back({"shader_set_uniform_f_array", {ScopedValue(0.0), MakeArray({})}, "Illegal array count"});
    cases.push_back({"shader_set_uniform_i_array", {ScopedValue(0.0), MakeArray({})}, "Illegal array count"});
    // A matrix needs 16 values, so 15 are refused, while 20 pass although they are not a multiple
    // of 16.
    cases.push_back({"shader_set_uniform_matrix_array", {ScopedValue(0.0), Numbers(15)}, "Illegal array count"});
    cases.push_back({"shader_set_uniform_matrix_array", {ScopedValue(0.0), Numbers(20)}, ""});
    // -1 is what shader_get_uniform returns for a missing name, so setting it is accepted quietly,
    // unlike a shader handle of -1 in the lookup above.
    cases.push_back({"shader_set_uniform_f", {ScopedValue(-1.0), ScopedValue(1.0)}, ""});
    for (Case& c : cases)
    {
        Call(c.name, std::move(c.args));
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
}

TEST_F(ShaderTest, UniformsReachTheShaderThatWillDraw)
{
    Load();
    ShaderRecord* tint = Shader_Get(0);
    Shader_SetPending(tint); // pending only: the setter commits it first
    Call("shader_set_uniform_f", {ScopedValue(0.0), ScopedValue(0.25), ScopedValue(0.5), ScopedValue(0.75),
                                  ScopedValue(1.0), ScopedValue(9.0), ScopedValue(9.0)});
    EXPECT_EQ(Shader_Current(), tint);
    const ShaderProgram* p = ShaderProgram_Get(tint->programIndex);
    ASSERT_NE(p, nullptr);
    const ShaderUniform& u = p->uniforms[0];
    // Reads the value back from the program's CPU copy of the uniform buffer, at the uniform's own
    // byte offset.
    const float* stored = reinterpret_cast<const float*>(p->buffers[size_t(u.buffer)].cpu.data() + u.offset);
    EXPECT_EQ(stored[0], 0.25f);
    // The fourth value is 1.0, so the two trailing 9.0 arguments neither replaced nor shifted the
    // first four.
    EXPECT_EQ(stored[3], 1.0f); // six arguments: four components
    Call("shader_reset");
}

} // namespace
