// The built-in shader pairs in GLSL 330: untextured, textured, unlit 3D and lit 3D, their plain forms, and the
// cross-fade. Matrices arrive as the engine stores them (row by row), so `matrix * vector` forms the row-vector
// product.
#include "Graphics/VertexBuilder.h"

namespace
{

// Must open the source text, since GLSL allows only comments and white space before #version. The
// member order and std140 layout fix the byte offsets, so the buffers filled on the CPU have to
// change together with these blocks. FogFactor is linear in view depth and not clamped: with
// fogstart 100 and rcpfogrange 0.005, a depth of 200 gives 0.5 and a depth of 400 gives 1.5.
// Finish in the pixel stage clamps it, after interpolation. With fog off it gives 0, which leaves
// the colour unchanged there.
#define PW_BLOCKS_VS                                                                                                   \
    "#version 330 core\n"                                                                                              \
    "layout(std140) uniform ModelViewProjectionConstantBuffer { mat4 worldmat; mat4 worldviewmat; mat4 "               \
    "worldviewprojmat; };\n"                                                                                           \
    "layout(std140) uniform VertexMaterialConstantBuffer { uint lightingenable; uint fogenable; float fogstart; "      \
    "float rcpfogrange; } vm;\n"                                                                                       \
    "float FogFactor(vec4 p) { return vm.fogenable != 0u ? ((worldviewmat * p).z - vm.fogstart) * vm.rcpfogrange : "   \
    "0.0; }\n"

// The shared pieces of the vertex stages: the 3D vertex inputs, the textured outputs and the opening of main()
// (clip position and fog), and the plain hand-on of colour and texture coordinate that closes it.
#define PW_INPUTS_3D                                                                                                   \
    "in vec3 in_Position;\n"                                                                                           \
    "in vec3 in_Normal;\n"                                                                                             \
    "in vec4 in_Colour;\n"                                                                                             \
    "in vec2 in_TexCoord;\n"

// Stages are matched by name and type, so renaming one of these means renaming the matching `in`
// of each pixel stage that reads it.
#define PW_TEXTURED_OUTPUTS                                                                                            \
    "out vec4 v_Colour;\n"                                                                                             \
    "out vec2 v_TexCoord;\n"                                                                                           \
    "out float v_Fog;\n"

// Leaves main() open: whatever follows must close the brace. `p` stays in scope for the rest of
// the body, which the lit stage uses for its world position. The source must already have declared
// in_Position and v_Fog and included PW_BLOCKS_VS.
#define PW_MAIN_OPENING                                                                                                \
    "void main() {\n"                                                                                                  \
    "    vec4 p = vec4(in_Position, 1.0);\n"                                                                           \
    "    gl_Position = worldviewprojmat * p;\n"                                                                        \
    "    v_Fog = FogFactor(p);\n"

// Closes the brace that PW_MAIN_OPENING leaves open, so nothing more can be added to main() after
// it.
#define PW_TEXTURED_MAIN                                                                                               \
    PW_MAIN_OPENING "    v_Colour = in_Colour;\n"                                                                      \
                    "    v_TexCoord = in_TexCoord;\n"                                                                  \
                    "}\n"

// Has no texture coordinate in or out, so it can only be paired with a pixel stage that does not
// read v_TexCoord.
const char* const kUntexturedVs = PW_BLOCKS_VS "in vec3 in_Position;\n"
                                               "in vec4 in_Colour;\n"
                                               "out vec4 v_Colour;\n"
                                               "out float v_Fog;\n" PW_MAIN_OPENING "    v_Colour = in_Colour;\n"
                                               "}\n";

// The inputs carry no location qualifier, so their order here does not fix where each attribute
// ends up; it has to be bound or queried by name.
const char* const kTexturedVs = PW_BLOCKS_VS "in vec2 in_TexCoord;\n"
                                             "in vec4 in_Colour;\n"
                                             "in vec3 in_Position;\n" PW_TEXTURED_OUTPUTS PW_TEXTURED_MAIN;

// in_Normal is declared but not read, so the linker may drop it and a location query for it can
// then give -1. Apart from that input, the work done is the same as in kTexturedVs.
const char* const kUnlit3dVs = PW_BLOCKS_VS PW_INPUTS_3D PW_TEXTURED_OUTPUTS PW_TEXTURED_MAIN;

// Directional `pos` holds the direction the light travels: a normal of (0,1,0) under (0,-1,0) gets
// full light. Point lights use the vector from light to vertex in the same way, with the len test
// avoiding 0/0. Range is a hard edge without falloff: at range 10, distance 9.9 gets full light
// and 10 none. All eight slots of both kinds are always summed, so an unused one must add nothing,
// for instance through a black colour. Ambient is added after the vertex colour: sum 0.5, colour
// 0.8 and ambient 0.1 give 0.5. Alpha keeps the vertex value.
const char* const kLit3dVs = PW_BLOCKS_VS
    "struct Light { vec3 pos; float range; vec4 colour; };\n"
    "layout(std140) uniform LightingConstantBuffer { vec4 ambientcol; Light m_dirlights[8]; Light m_pointlights[8]; "
    "};\n" PW_INPUTS_3D PW_TEXTURED_OUTPUTS PW_MAIN_OPENING "    v_TexCoord = in_TexCoord;\n"
    "    v_Colour = in_Colour;\n"
    "    if (vm.lightingenable != 0u) {\n"
    "        vec3 n = normalize(mat3(worldmat) * in_Normal);\n"
    "        vec3 wp = (worldmat * p).xyz;\n"
    "        vec3 sum = vec3(0.0);\n"
    "        for (int i = 0; i < 8; ++i) {\n"
    "            sum += max(dot(-n, m_dirlights[i].pos), 0.0) * m_dirlights[i].colour.rgb;\n"
    "            vec3 d = wp - m_pointlights[i].pos;\n"
    "            float len = length(d);\n"
    "            float inside = len < m_pointlights[i].range ? 1.0 : 0.0;\n"
    "            sum += inside * max(dot(-n, len > 0.0 ? d / len : vec3(0.0)), 0.0) * m_pointlights[i].colour.rgb;\n"
    "        }\n"
    "        v_Colour.rgb = min(sum * in_Colour.rgb + ambientcol.rgb, vec3(1.0));\n"
    "    }\n"
    "}\n";

// The fog colour is three floats because std140 would push a vec3 to the next 16-byte boundary;
// `pad` fills the block to 32 bytes. Finish tests alpha first and discards when it equals the
// reference too: reference 0.5 drops 0.5, and reference 0 still drops fully clear pixels. Fog then
// moves only rgb towards the fog colour: red 1.0 with fog red 0.2 and factor 0.5 becomes 0.6.
// Alpha is left as it was for blending.
#define PW_BLOCKS_PS                                                                                                   \
    "#version 330 core\n"                                                                                              \
    "layout(std140) uniform PixelMaterialConstantBuffer { uint fogenable; float fogcolr; float fogcolg; float "        \
    "fogcolb; uint alphatestenable; float alpharef; vec2 pad; } ps;\n"                                                 \
    "out vec4 o_Colour;\n"                                                                                             \
    "vec4 Finish(vec4 c, float fog) {\n"                                                                               \
    "    if (ps.alphatestenable != 0u && ps.alpharef >= c.a) discard;\n"                                               \
    "    if (ps.fogenable != 0u) c.rgb += clamp(fog, 0.0, 1.0) * (vec3(ps.fogcolr, ps.fogcolg, ps.fogcolb) - "         \
    "c.rgb);\n"                                                                                                        \
    "    return c;\n"                                                                                                  \
    "}\n"

// With no texture, the alpha test sees the interpolated vertex alpha alone.
const char* const kUntexturedPs = PW_BLOCKS_PS "in vec4 v_Colour;\n"
                                               "in float v_Fog;\n"
                                               "void main() { o_Colour = Finish(v_Colour, v_Fog); }\n";

// The product is formed before Finish, so the alpha test works on texture alpha times vertex
// alpha: 0.8 times 0.5 is tested as 0.4.
const char* const kTexturedPs =
    PW_BLOCKS_PS "uniform sampler2D simpleTexture;\n"
                 "in vec4 v_Colour;\n"
                 "in vec2 v_TexCoord;\n"
                 "in float v_Fog;\n"
                 "void main() { o_Colour = Finish(texture(simpleTexture, v_TexCoord) * v_Colour, v_Fog); }\n";

// The plain stages have no material block and no Finish, so they give right results only for draws
// with fog and alpha test both off. The vertex stages they are paired with still write v_Fog; GLSL
// allows an output that the next stage does not read.
#define PW_PLAIN_PS                                                                                                    \
    "#version 330 core\n"                                                                                              \
    "out vec4 o_Colour;\n"                                                                                             \
    "in vec4 v_Colour;\n"

const char* const kPlainUntexturedPs = PW_PLAIN_PS "void main() { o_Colour = v_Colour; }\n";

// Without fog and alpha test this gives the same colour as kTexturedPs.
const char* const kPlainTexturedPs = PW_PLAIN_PS "uniform sampler2D simpleTexture;\n"
                                                 "in vec2 v_TexCoord;\n"
                                                 "void main() { o_Colour = texture(simpleTexture, v_TexCoord) * "
                                                 "v_Colour; }\n";

// The textured one for vertices of colour 1: its product would give the texel back to the bit.
const char* const kPlainTexturedWhitePs = "#version 330 core\n"
                                          "out vec4 o_Colour;\n"
                                          "uniform sampler2D simpleTexture;\n"
                                          "in vec2 v_TexCoord;\n"
                                          "void main() { o_Colour = texture(simpleTexture, v_TexCoord); }\n";

// Two textured quads of the same corners as one: the second drawn over the first under the normal blend. The second
// output's alpha is how much of the target the two cover, the first output the colour and alpha they put over it: the
// mean of the two weighed by what each leaves, blended as one picture of that cover. Where either picture is clear
// (or the upper opaque) the other comes through as its own draw would have blended it, to the bit.
const char* const kCrossFadeVs = PW_BLOCKS_VS "in vec2 in_TexCoord;\n"
                                              "in vec4 in_Colour;\n"
                                              "in vec3 in_Position;\n"
                                              "in vec2 in_TexCoord2;\n"
                                              "in vec4 in_Colour2;\n"
                                              "out vec4 v_Colour;\n"
                                              "out vec2 v_TexCoord;\n"
                                              "out vec4 v_Colour2;\n"
                                              "out vec2 v_TexCoord2;\n"
                                              "void main() {\n"
                                              "    gl_Position = worldviewprojmat * vec4(in_Position, 1.0);\n"
                                              "    v_Colour = in_Colour;\n"
                                              "    v_TexCoord = in_TexCoord;\n"
                                              "    v_Colour2 = in_Colour2;\n"
                                              "    v_TexCoord2 = in_TexCoord2;\n"
                                              "}\n";

const char* const kCrossFadePs = "#version 330 core\n"
                                 "uniform sampler2D simpleTexture;\n"
                                 "uniform sampler2D secondTexture;\n"
                                 "in vec4 v_Colour;\n"
                                 "in vec2 v_TexCoord;\n"
                                 "in vec4 v_Colour2;\n"
                                 "in vec2 v_TexCoord2;\n"
                                 "layout(location = 0, index = 0) out vec4 o_Colour;\n"
                                 "layout(location = 0, index = 1) out vec4 o_Cover;\n"
                                 "void main() {\n"
                                 "    vec4 a = texture(simpleTexture, v_TexCoord) * v_Colour;\n"
                                 "    vec4 b = texture(secondTexture, v_TexCoord2) * v_Colour2;\n"
                                 "    float cover = a.a + b.a - a.a * b.a;\n"
                                 "    o_Colour = cover > 0.0 ? mix(a, b, b.a / cover) : vec4(0.0);\n"
                                 "    o_Cover = vec4(cover);\n"
                                 "}\n";

// Indexed by the same number as kFragment, so the two lists must stay in step and the pair at each
// index must agree on what passes between the stages. In order: untextured, textured, unlit 3D,
// lit 3D, plain untextured, plain textured, cross-fade, and plain textured for white vertices.
// Raising BUILTIN_SHADER_COUNT without adding entries still compiles, but leaves null pointers at
// the end.
const char* const kVertex[BUILTIN_SHADER_COUNT] = {kUntexturedVs, kTexturedVs, kUnlit3dVs,   kLit3dVs,
                                                   kUntexturedVs, kTexturedVs, kCrossFadeVs, kTexturedVs};
// Indices 1 to 3 share one pixel stage, because lighting is worked out per vertex and arrives
// inside v_Colour. The plain pairs at 4 and 5 reuse the vertex stages of 0 and 1 and differ only
// here.
const char* const kFragment[BUILTIN_SHADER_COUNT] = {kUntexturedPs, kTexturedPs,          kTexturedPs,
                                                     kTexturedPs,   kPlainUntexturedPs,   kPlainTexturedPs,
                                                     kCrossFadePs,  kPlainTexturedWhitePs};

} // namespace

// An index out of range, such as -1, gives an empty string and not null, so the result can always
// be read as text. The pointer refers to static text that the caller must not free.
const char* BuiltinShader_VertexSource(int32_t which)
{
    return which >= 0 && which < BUILTIN_SHADER_COUNT ? kVertex[which] : "";
}

// Makes the same range check as the vertex getter, so one index gives either both sources of a
// pair or two empty strings.
const char* BuiltinShader_FragmentSource(int32_t which)
{
    return which >= 0 && which < BUILTIN_SHADER_COUNT ? kFragment[which] : "";
}
