// The OpenGL device: context and frames, buffers, textures, render targets, pipeline state and clears.
#include "Host/Gpu/gl/GlGpu.h"

#include "Host/Window/sdl/SdlVideo.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace Host
{
namespace
{

// Draws through an OpenGL 3.3 core context in an SDL window, turning the engine's ids and state
// codes into GL names and calls. Open makes the context, probes what the back buffer can do and
// puts GL into a known state; the other methods then change GL through records of what is bound
// and applied, so that repeated settings cost nothing. Clears are kept back and made by FlushClear
// just before something uses or changes the targets. Texture targets are drawn upside down in GL
// terms, so viewport, winding, clip matrices and copies depend on which kind of target is bound.
// The GL calls need the context current on the calling thread.
struct FormatGl
{
    // The three values glTexImage2D takes: how the driver stores the texels, then the channel
    // order and the element type of the pixels handed in.
    GLenum internal, format, type;
    // Size of one pixel as the caller lays it out, such as 2 for RGB565 and 4 for D24S8.
    size_t bytes;
};

// RGBA8 breaks out of the switch to the last return, so a value outside the enum is also treated
// as RGBA8 and not left without a result.
FormatGl FormatOf(GpuTextureFormat f)
{
    switch (f)
    {
    case GpuTextureFormat::RGB565:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case GpuTextureFormat::R16F:
        return {GL_R16F, GL_RED, GL_HALF_FLOAT, 2};
    case GpuTextureFormat::R32F:
        return {GL_R32F, GL_RED, GL_FLOAT, 4};
    case GpuTextureFormat::D24S8:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4};
    case GpuTextureFormat::RGBA8:
        break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
}

// A code that has no case, zero included, becomes GL_ZERO, so that term drops out of the blend.
// The two Src1 factors read the shader's second colour output, which works only where Open found
// dual-source blending.
GLenum BlendOf(uint8_t code)
{
    switch (code)
    {
    case GpuBlend::One:
        return GL_ONE;
    case GpuBlend::SrcColour:
        return GL_SRC_COLOR;
    case GpuBlend::InvSrcColour:
        return GL_ONE_MINUS_SRC_COLOR;
    case GpuBlend::SrcAlpha:
        return GL_SRC_ALPHA;
    case GpuBlend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GpuBlend::DestAlpha:
        return GL_DST_ALPHA;
    case GpuBlend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case GpuBlend::DestColour:
        return GL_DST_COLOR;
    case GpuBlend::InvDestColour:
        return GL_ONE_MINUS_DST_COLOR;
    case GpuBlend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case GpuBlend::Factor:
        return GL_CONSTANT_COLOR;
    case GpuBlend::InvFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    case GpuBlend::Src1Alpha:
        return GL_SRC1_ALPHA;
    case GpuBlend::InvSrc1Alpha:
        return GL_ONE_MINUS_SRC1_ALPHA;
    default:
        return GL_ZERO;
    }
}

// Codes run from 1 to 8 and index the table one lower: 5 gives kCompare[4], GL_GREATER. Anything
// else, such as 0 from a state never filled in, passes every test.
GLenum CompareOf(uint8_t code)
{
    static constexpr GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return code >= 1 && code <= 8 ? kCompare[code - 1] : GL_ALWAYS;
}

// Whether the back buffer still holds what was drawn into it after a swap: two clears to different colours, each
// swapped and read back. Drivers that hand out another buffer on a swap fail it.
bool BackBufferSurvivesSwap(SDL_Window* window)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    bool kept = true;
    // Two different colours are needed: where a swap exchanges two buffers, the second read finds
    // the first colour or older contents, which cannot match the second.
    static constexpr uint8_t kColours[2][3] = {{32, 96, 160}, {200, 40, 120}};
    for (const auto& want : kColours)
    {
        glClearColor(want[0] / 255.0f, want[1] / 255.0f, want[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        uint8_t got[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
        // Three bytes are compared, leaving alpha out, since a window's buffer may have no alpha
        // channel and would then read back as opaque.
        kept = kept && std::memcmp(got, want, 3) == 0;
    }
    // Leaves the back buffer black, so that no test colour is there to be shown or mistaken for a
    // picture.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return kept && glGetError() == GL_NO_ERROR;
}

// Whether the window's back buffer has the colour, depth and stencil bits of an RGBA8 target with a 24-bit depth and
// 8-bit stencil texture, alpha aside.
bool BackBufferDrawsLikeTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    auto bits = [](GLenum attachment, GLenum size)
    {
        // Starts at zero so that a query GL refuses counts as no bits and fails the comparison.
        GLint value = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
        return value;
    };
    const bool like = bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                      bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                      bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
                      bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
                      bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
    // The error is asked for first so that the flag is taken off GL's queue whether or not the
    // sizes match, and is not blamed on a later call.
    return glGetError() == GL_NO_ERROR && like;
}

// Whether the back buffer, drawn with the clip origin at its upper left and the clip y negated as a texture target
// is, rasterises as a texture target does: level edges on rows of pixel centres (which a texture target, drawn upside
// down, gives to the other side in the plain back buffer), the faces culled, lines and points. Two quads stacked on
// such an edge, one on such edges at both ends, a triangle with one and a quad wound the other way, each in its own
// colour, back faces culled, lines of every slope and points, drawn into both and read back row by row from the top.
bool BackBufferTiesLikeTarget()
{
    // Clip control came into core OpenGL with 4.5. Without it or its extension the window cannot
    // be given an upper-left origin, so there is nothing to test and glClipControl must not be
    // called.
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) return false;
    // The shader's divisor of 32 is half this side: pixel 0 maps to clip -1, pixel 64 to +1.
    // Changing one means changing the other.
    constexpr int kSide = 64;
    // Both drawn as the device draws a texture target: pixels from the top left, the clip y negated (rows from the
    // top go up the clip), faces wound counter-clockwise there to the front.
    const char* vs = "#version 330 core\nlayout(location = 0) in vec2 p; layout(location = 1) in vec4 c; out vec4 k; "
                     "void main() { k = c; gl_Position = vec4(p.x / 32.0 - 1.0, p.y / 32.0 - 1.0, 0.0, 1.0); }\n";
    const char* fs = "#version 330 core\nin vec4 k; out vec4 o; void main() { o = k; }\n";
    auto compile = [](GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs), program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // Eight bytes of position followed by four of colour, which is the layout the attribute
    // pointers below spell out with the offset 8.
    struct Vertex
    {
        float x, y;
        uint8_t c[4];
    };
    std::vector<Vertex> vertices;
    auto add = [&](float x, float y, const std::array<uint8_t, 4>& c) {
        vertices.push_back({x, y, {c[0], c[1], c[2], c[3]}});
    };
    // Corners in pixels from the top left, wound as the device's draws face front.
    auto quad = [&](float x0, float y0, float x1, float y1, const std::array<uint8_t, 4>& c, bool back)
    {
        for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y0},
                            std::pair{x1, y1}, std::pair{x0, y1}})
            add(back ? x0 + x1 - x : x, y, c);
    };
    // The red and green quads share the edge at y = 20.5, which runs through the centres of row
    // 20. Which of them owns that row is the tie the two targets must settle alike.
    quad(2, 10.5f, 20, 20.5f, {255, 0, 0, 255}, false);
    quad(2, 20.5f, 20, 30.5f, {0, 255, 0, 255}, false);
    quad(24.25f, 33.5f, 40.75f, 40.5f, {0, 0, 255, 255}, false);
    quad(44.5f, 40.5f, 60.5f, 50.5f, {255, 0, 255, 255}, true);
    for (auto [x, y] : {std::pair{30.0f, 4.5f}, std::pair{60.0f, 4.5f}, std::pair{44.0f, 29.75f}})
        add(x, y, {255, 255, 255, 255});
    // The vertices lie in one buffer in three runs, each counted as it ends: 27 for triangles
    // (four quads of six and one triangle), then 8 for lines, then 3 for points. The draws below
    // start at 0, 27 and 35.
    const GLsizei triangles = GLsizei(vertices.size());
    // Lines: level on a row of centres, steep, shallow, ending on pixel centres and between them; then points.
    for (auto [x0, y0, x1, y1] : {std::array{2.0f, 52.5f, 30.0f, 52.5f}, std::array{34.5f, 44.0f, 40.0f, 63.5f},
                                  std::array{2.25f, 56.0f, 40.5f, 61.5f}, std::array{63.5f, 2.5f, 44.0f, 9.0f}})
    {
        add(x0, y0, {0, 255, 255, 255});
        add(x1, y1, {0, 255, 255, 255});
    }
    const GLsizei lines = GLsizei(vertices.size()) - triangles;
    for (auto [x, y] : {std::pair{50.5f, 60.5f}, std::pair{52.0f, 60.0f}, std::pair{54.25f, 61.75f}})
        add(x, y, {255, 255, 0, 255});
    const GLsizei points = GLsizei(vertices.size()) - triangles - lines;
    GLuint buffer = 0, texture = 0, framebuffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    // Attribute pointers are kept in the bound vertex array, so Open has to bind one before it
    // calls this; a core profile has no default to fall back on.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pictures[2];
    glUseProgram(program);
    // The scissor, blending and depth test are switched off so that the two pictures can differ
    // only through rasterising.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glViewport(0, 0, kSide, kSide);
    // Target 0 is the window and 1 the texture. A program that did not link skips both passes,
    // which leaves the pictures empty and the result false.
    for (int target = 0; target < 2 && linked; ++target)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target ? framebuffer : 0);
        if (!target) glDrawBuffer(GL_BACK);
        // The window's clip origin at its upper left turns its picture the right way up.
        glClipControl(target ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, triangles);
        glDrawArrays(GL_LINES, triangles, lines);
        glDrawArrays(GL_POINTS, triangles + lines, points);
        if (!target) glReadBuffer(GL_BACK);
        std::vector<uint8_t>& p = pictures[target];
        p.resize(size_t(kSide) * kSide * 4);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    }
    // Puts back GL's default clip origin; Open chooses the one for drawing afterwards through
    // ApplyOrientation.
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    // Something was drawn: the red quad's middle, row 15 from the top of the texture.
    bool alike =
        linked && glGetError() == GL_NO_ERROR && pictures[1].size() && pictures[1][(15 * kSide + 10) * 4] == 255;
    // The back buffer's rows run from the bottom, the texture's from the top.
    for (int row = 0; alike && row < kSide; ++row)
        for (int x = 0; alike && x < kSide; ++x)
            alike = std::memcmp(&pictures[0][(size_t(kSide - 1 - row) * kSide + x) * 4],
                                &pictures[1][(size_t(row) * kSide + x) * 4], 3) == 0;
    // Unbinds and deletes what the test made and switches culling off. The remaining pipeline
    // state is set by Open's forced ApplyPipeline, so it need not be put back here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    return alike && glGetError() == GL_NO_ERROR;
}

// The same numbering from 1 as CompareOf: 3 gives kOps[2], GL_REPLACE. A code outside 1 to 8
// leaves the stencil value as it was.
GLenum StencilOpOf(uint8_t code)
{
    static constexpr GLenum kOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return code >= 1 && code <= 8 ? kOps[code - 1] : GL_KEEP;
}

// Computes out = a b for 4 x 4 matrices stored row after row, so a row vector meets a first and
// then b. The result is written while both inputs are still being read, so out must not overlap
// either of them.
void MultiplyRowMajor(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

} // namespace

// Builds the matrix that goes after a clip matrix whose depth runs from 0 to w, to suit GL's range
// of -w to w. With w = 1, depth 0 becomes -1, 0.5 becomes 0 and 1 stays 1. For a texture target y
// changes sign as well.
void GpuClipAdjust(bool textureTarget, float out[16])
{
    // clip' = (x, s y, 2 z - w, w) for a row vector (x, y, z, w).
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 1.0f;
    out[5] = textureTarget ? -1.0f : 1.0f;
    out[10] = 2.0f;
    out[14] = -1.0f;
    out[15] = 1.0f;
}

// Lines go to the sink when one is set and to stderr otherwise. The length is passed with the text
// because a string_view need not end in a zero byte.
void GpuDevice::Log(std::string_view line) const
{
    if (m_log)
        m_log(line);
    else
        std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

// Returns null with the reason in error, or a device whose context is current on the calling
// thread. The order matters: the capability tests draw and swap with plain GL state, and the
// forced settings at the end make the device's records agree with GL.
std::unique_ptr<GlGpu> GlGpu::Open(Window& window, Video& video, std::string& error)
{
    SDL_Window* handle = SdlWindowHandle(window);
    if (!handle)
    {
        error = "the window does not belong to the SDL display system";
        return nullptr;
    }
    // SDL can make a GL context only for a window created with the OpenGL flag, and that flag
    // cannot be added here.
    if (!(SDL_GetWindowFlags(handle) & SDL_WINDOW_OPENGL))
    {
        error = "the window was made without a GPU context";
        return nullptr;
    }
    // SDL reads these attributes while it creates the context, so they have to be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(handle);
    if (!context)
    {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // The device owns the context from here on, so the version check's early return also deletes
    // it through the destructor.
    std::unique_ptr<GlGpu> gpu(new GlGpu());
    gpu->m_window = handle;
    gpu->m_context = context;
    gpu->m_video = &video;
    SDL_GL_GetDrawableSize(handle, &gpu->m_size.width, &gpu->m_size.height);
    // The window is the target at the start, so both sizes agree until a texture is bound.
    gpu->m_targetSize = gpu->m_size;
    if (epoxy_gl_version() < 33)
    {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    gpu->m_caps.maxTextureSize = value;
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    gpu->m_caps.maxSamples = value;
    // Set to zero again so that a driver refusing the next query is taken as having no dual-source
    // blending, not as having the sample count read just before.
    value = 0;
    glGetIntegerv(GL_MAX_DUAL_SOURCE_DRAW_BUFFERS, &value);
    gpu->m_caps.dualSourceBlend = value >= 1;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    gpu->m_caps.renderer = renderer ? renderer : "";
    gpu->m_caps.keepsBackBuffer = BackBufferSurvivesSwap(handle);
    gpu->m_caps.backBufferDrawsLikeTarget = BackBufferDrawsLikeTarget();
    // Asks for a wait on the vertical blank and records 0 when the driver refuses, so that
    // SwapInterval reports what is in force.
    gpu->m_swapInterval = SDL_GL_SetSwapInterval(1) == 0 ? 1 : 0;
    int stencilBits = 0;
    // A shallow stencil is only logged: the device still opens, and targets with a D24S8 texture
    // are not affected.
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits) == 0 && stencilBits < 8)
        gpu->Log("the window's back buffer has no 8-bit stencil: clip layers drawn straight to it do not mask");

    GLuint vao = 0;
    glGenVertexArrays(1, &vao); // core profiles draw nothing without one bound
    glBindVertexArray(vao);
    // Where it can, the device draws the back buffer as it draws a texture target, so that the two give the same
    // pixels.
    gpu->m_windowLikeTarget = gpu->m_caps.backBufferDrawsLikeTarget && BackBufferTiesLikeTarget();
    gpu->m_caps.backBufferTiesLikeTarget = gpu->m_windowLikeTarget;
    // Either extension defines the same sampler parameter; SetSampler leaves it alone when neither
    // is there, since GL would raise an error.
    gpu->m_anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    // One sampler object for each of the eight stages, bound for good. A bound sampler overrides
    // the filter and wrap settings stored in a texture, so SetSampler need not touch the textures.
    glGenSamplers(8, gpu->m_samplers);
    for (GLuint unit = 0; unit < 8; ++unit)
        glBindSampler(unit, gpu->m_samplers[unit]);
    glGenFramebuffers(1, &gpu->m_readFramebuffer);
    // Rows are packed without gaps. With GL's default alignment of 4, an RGB565 row three pixels
    // wide would be read as 8 bytes instead of the 6 the caller supplies.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gpu->m_viewport = {0, 0, gpu->m_size.width, gpu->m_size.height};
    gpu->m_scissor = gpu->m_viewport;
    // Forced, because m_applied does not describe GL's state until every setting has been sent
    // once.
    gpu->ApplyPipeline(gpu->m_pipeline, true);
    gpu->ApplyViewportAndScissor();
    gpu->ApplyOrientation();
    gpu->CheckError("device set-up");
    return gpu;
}

// Deleting GL objects acts on the current context, so the device's context must be current on the
// thread that destroys it. The context itself goes last, after everything made in it.
GlGpu::~GlGpu()
{
    if (!m_context) return;
    for (auto& [id, b] : m_buffers)
        glDeleteBuffers(1, &b.name);
    for (auto& [id, t] : m_textures)
    {
        glDeleteTextures(1, &t.name);
        if (t.multisample) glDeleteRenderbuffers(1, &t.multisample);
    }
    for (auto& [id, p] : m_programs)
        glDeleteProgram(p.name);
    for (auto& [id, l] : m_layouts)
        glDeleteVertexArrays(1, &l.vao);
    for (auto& [key, fbo] : m_framebuffers)
        glDeleteFramebuffers(1, &fbo);
    glDeleteSamplers(8, m_samplers);
    glDeleteFramebuffers(1, &m_readFramebuffer);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

// GL can hold more than one error flag, so it is asked until none is left. The flags stay set
// until read: the name in the line tells where the error was found, and an earlier call may have
// raised it.
void GlGpu::CheckError(const char* call)
{
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    {
        char line[160];
        std::snprintf(line, sizeof line, "OpenGL call failed: error 0x%x in %s", unsigned(e), call);
        Log(line);
    }
}

// Makes the context current again in case another was made current on this thread between frames.
// When pixels are counted, one query is opened here and spans the whole frame until EndFrame.
bool GlGpu::BeginFrame()
{
    SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    if (m_countPixels)
    {
        if (!m_pixelQuery) glGenQueries(1, &m_pixelQuery);
        glBeginQuery(GL_SAMPLES_PASSED, m_pixelQuery);
    }
    return true;
}

// A context can be current on one thread at a time: the old thread must let go with false before
// the new one takes hold with true.
void GlGpu::HoldOnThisThread(bool hold)
{
    SDL_GL_MakeCurrent(m_window, hold ? static_cast<SDL_GLContext>(m_context) : nullptr);
}

bool GlGpu::EndFrame(bool present)
{
    // A clear still kept back belongs to this frame, so it is made before the pixel query ends and
    // before the swap.
    FlushClear();
    // Tests the query and not m_countPixels, so that a query begun in this frame is still ended if
    // counting was switched off meanwhile.
    if (m_pixelQuery)
    {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        // Waits until the GPU has finished the counted draws, so counting pixels slows a frame
        // down.
        glGetQueryObjectui64v(m_pixelQuery, GL_QUERY_RESULT, &samples);
        m_work.pixels += int64_t(samples);
        glDeleteQueries(1, &m_pixelQuery);
        m_pixelQuery = 0;
    }
    CheckError("frame");
    if (present) SDL_GL_SwapWindow(m_window);
    // Lets the next frame send its own first window draw to the driver early; CopyTextureToWindow
    // reads this flag.
    m_flushedBase = false;
    return true;
}

// The size comes from SDL in drawable pixels, which may differ from window units on high-density
// displays; the arguments stand in only when SDL reports nothing.
bool GlGpu::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    // The waiting clear was asked for at the old size, so it is made before anything changes.
    FlushClear();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    m_size = {w > 0 ? w : width, h > 0 ? h : height};
    // With a texture bound the target keeps its own size; SetRenderTargets takes up the new m_size
    // when the window is bound again.
    if (!m_targetIsTexture) m_targetSize = m_size;
    // The rectangles themselves stay the same, but their GL y is counted from the window's bottom
    // and moves with its height.
    ApplyViewportAndScissor();
    return true;
}

// The interval asked for is recorded, not the one given to GL: 3 sets GL to 1 while SwapInterval
// gives 3. A refusal leaves the old record standing.
bool GlGpu::SetSwapInterval(int interval)
{
    if (interval < 0) return false;
    // GL knows 0 and 1; longer intervals are paced by the caller's sleep.
    int gl = interval > 0 ? 1 : 0;
    if (SDL_GL_SetSwapInterval(gl) != 0) return false;
    m_swapInterval = interval;
    return true;
}

// Gives 0 when the rate is not known. Display 0 is used when SDL cannot tell which display holds
// the window.
float GlGpu::RefreshRate() const
{
    // Of the display the window is on now (it may have moved to another since the device was opened).
    const int display = SDL_GetWindowDisplayIndex(m_window);
    int hz = m_video ? m_video->Display(display >= 0 ? display : 0).refreshHz : 0;
    return hz > 0 ? float(hz) : 0.0f;
}

// ---- Buffers ----

GpuId GlGpu::CreateBuffer(GpuBufferKind kind, size_t bytes, bool dynamic, const void* data,
                          std::span<const uint32_t> clipMatrixOffsets)
{
    BufferObj b;
    b.kind = kind;
    b.size = bytes;
    glGenBuffers(1, &b.name);
    GLenum target = kind == GpuBufferKind::Uniform ? GL_UNIFORM_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, b.name);
    glBufferData(target, GLsizeiptr(bytes), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // A matrix takes 64 bytes and must fit whole: in a buffer of 100 bytes offset 36 is kept and
    // 40 is dropped.
    for (uint32_t offset : clipMatrixOffsets)
        if (offset + 64 <= bytes) b.clipOffsets.push_back(offset);
    // One 64-byte slot per kept offset, in the same order, holding the matrix as the caller wrote
    // it.
    b.clipShadow.assign(b.clipOffsets.size() * 64, 0);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        glDeleteBuffers(1, &b.name);
        char line[120];
        std::snprintf(line, sizeof line, "OpenGL call failed: error 0x%x in glBufferData (%zu bytes)", unsigned(error),
                      bytes);
        Log(line);
        return 0;
    }
    // An id is given out only once the storage exists, and the buffer is entered under it before
    // the write below looks it up.
    GpuId id = NextId();
    if (!b.clipOffsets.empty()) m_clipBuffers.push_back(id);
    m_buffers.emplace(id, std::move(b));
    if (data) WriteBuffer(id, 0, data, bytes, GpuWrite::Update);
    return id;
}

bool GlGpu::WriteBuffer(GpuId buffer, size_t offset, const void* data, size_t bytes, GpuWrite mode)
{
    auto it = m_buffers.find(buffer);
    // Written as a subtraction so that a huge byte count cannot wrap round: with size 100 and
    // offset 60, 40 bytes pass and 41 do not. The offset test before it keeps the subtraction from
    // going below zero.
    if (it == m_buffers.end() || offset > it->second.size || bytes > it->second.size - offset) return false;
    BufferObj& b = it->second;
    GLenum target = b.kind == GpuBufferKind::Uniform ? GL_UNIFORM_BUFFER : GL_ARRAY_BUFFER;
    glBindBuffer(target, b.name);
    if (mode == GpuWrite::Discard && offset == 0)
        glBufferData(target, GLsizeiptr(b.size), nullptr, GL_DYNAMIC_DRAW); // orphan: no wait on queued draws
    // Uniform buffers take this path in every mode: GL orders the write after the draws already
    // issued, so those still see the old constants.
    if (mode == GpuWrite::Update || b.kind == GpuBufferKind::Uniform)
        glBufferSubData(target, GLintptr(offset), GLsizeiptr(bytes), data);
    else
    {
        // An unsynchronised map does not wait for the GPU, so the caller must not write over bytes
        // that queued draws still read.
        GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                            (mode == GpuWrite::Discard ? GL_MAP_INVALIDATE_RANGE_BIT : 0);
        void* p = glMapBufferRange(target, GLintptr(offset), GLsizeiptr(bytes), access);
        if (!p)
        {
            CheckError("glMapBufferRange");
            return false;
        }
        std::memcpy(p, data, bytes);
        glUnmapBuffer(target);
    }
    // Keeps the untouched matrices up to date, since UploadClipMatrices overwrites those in GL
    // with adjusted ones and they cannot be read back from there.
    if (!b.clipOffsets.empty())
    {
        bool touched = false;
        for (size_t i = 0; i < b.clipOffsets.size(); ++i)
        {
            size_t m = b.clipOffsets[i];
            // Skips matrices the write does not reach. For one at 64 and a write of 64 bytes at
            // 96, from is 96 and to is 128: the first 32 bytes of data go to the second half of
            // the matrix's slot.
            if (m + 64 <= offset || m >= offset + bytes) continue;
            size_t from = std::max(m, offset), to = std::min(m + 64, offset + bytes);
            std::memcpy(b.clipShadow.data() + i * 64 + (from - m), static_cast<const uint8_t*>(data) + (from - offset),
                        to - from);
            touched = true;
        }
        // GL now holds at least part of a matrix without the adjustment, so -1 marks the buffer as
        // prepared for no orientation.
        if (touched) b.uploadedFor = -1;
    }
    return true;
}

// Multiplies each shadowed matrix by the adjustment for the current target and writes the product
// over the caller's matrix in GL. It starts from the shadow each time, so adjustments never pile
// up when the target's orientation changes back and forth.
void GlGpu::UploadClipMatrices(BufferObj& b)
{
    float adjust[16], out[16];
    GpuClipAdjust(ClipFlipped(), adjust);
    glBindBuffer(GL_UNIFORM_BUFFER, b.name);
    for (size_t i = 0; i < b.clipOffsets.size(); ++i)
    {
        MultiplyRowMajor(reinterpret_cast<const float*>(b.clipShadow.data() + i * 64), adjust, out);
        glBufferSubData(GL_UNIFORM_BUFFER, GLintptr(b.clipOffsets[i]), 64, out);
    }
    // Records which orientation the matrices now suit; a later write to them sets it back to -1.
    b.uploadedFor = Orientation();
}

void GlGpu::DestroyBuffer(GpuId buffer)
{
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end()) return;
    glDeleteBuffers(1, &it->second.name);
    // GL may give a deleted name to a new buffer, so a layout still holding the old name would
    // take the two for the same one.
    for (auto& [id, l] : m_layouts)
        if (l.buffer == it->second.name) l.buffer = 0;
    m_buffers.erase(it);
    std::erase(m_clipBuffers, buffer);
    for (GpuId& b : m_uniformBindings)
        if (b == buffer) b = 0;
}

// An unknown or destroyed id unbinds the slot. The record holds our id, not the GL name, so that
// DestroyBuffer can find and clear it.
void GlGpu::BindUniformBuffer(int32_t binding, GpuId buffer)
{
    if (binding < 0 || binding >= 16) return;
    auto it = m_buffers.find(buffer);
    m_uniformBindings[binding] = it == m_buffers.end() ? 0 : buffer;
    glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(binding), it == m_buffers.end() ? 0 : it->second.name);
}

// ---- Textures ----

GpuId GlGpu::CreateTexture(const GpuTextureDesc& desc, const void* pixels)
{
    // Refused before any GL call, so a bad size costs no object and leaves no error flag behind.
    if (desc.width <= 0 || desc.height <= 0 || desc.width > m_caps.maxTextureSize ||
        desc.height > m_caps.maxTextureSize)
    {
        char line[120];
        std::snprintf(line, sizeof line, "OpenGL texture of %d x %d refused", desc.width, desc.height);
        Log(line);
        return 0;
    }
    TextureObj t;
    t.desc = desc;
    // A count of 0 or less means one level, which keeps the loop, the last-level setting and
    // WriteTexture's range check valid.
    t.desc.mipLevels = std::max(desc.mipLevels, 1);
    FormatGl f = FormatOf(desc.format);
    glGenTextures(1, &t.name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.name);
    int w = desc.width, h = desc.height;
    // An RGBA8 texture made without pixels (a render target) is laid out in the window's channel order, so that
    // copies between it and the window's back buffer are plain copies of memory in the driver.
    const bool target = !pixels && desc.format == GpuTextureFormat::RGBA8;
    const GLint internal = target ? GLint(GL_RGBA) : GLint(f.internal);
    const GLenum format = target ? GLenum(GL_BGRA) : f.format;
    // Pixels fill level 0 only; the smaller levels get storage and wait for WriteTexture or
    // GenerateMipmaps. Each side halves but stops at 1: 5 x 2, then 2 x 1, then 1 x 1.
    for (int level = 0; level < t.desc.mipLevels; ++level)
    {
        glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, format, f.type, level == 0 ? pixels : nullptr);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    // Sampling a level that was never made gives black: the texture ends at its last level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.desc.mipLevels - 1);
    // Draws into a multisampled texture go to this renderbuffer, which FramebufferFor attaches in
    // the texture's place; Resolve later copies the result into the texture for sampling. The
    // sample count is capped at what the driver offers.
    if (desc.samples > 1 && m_caps.maxSamples > 1)
    {
        glGenRenderbuffers(1, &t.multisample);
        glBindRenderbuffer(GL_RENDERBUFFER, t.multisample);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, std::min(desc.samples, m_caps.maxSamples), f.internal,
                                         desc.width, desc.height);
    }
    // The upload used unit 0: it samples what the stage held before again (the layers above keep their own record
    // of what is bound and do not bind it again).
    RestoreUnit0();
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        glDeleteTextures(1, &t.name);
        if (t.multisample) glDeleteRenderbuffers(1, &t.multisample);
        char line[120];
        std::snprintf(line, sizeof line, "OpenGL call failed: error 0x%x creating a %d x %d texture", unsigned(error),
                      desc.width, desc.height);
        Log(line);
        return 0;
    }
    GpuId id = NextId();
    m_textures.emplace(id, t);
    return id;
}

bool GlGpu::WriteTexture(GpuId texture, int32_t level, const Rect& area, const void* pixels)
{
    auto it = m_textures.find(texture);
    if (it == m_textures.end() || level < 0 || level >= it->second.desc.mipLevels) return false;
    // A clear of this texture that is still waiting came before the write; made later, it would
    // wipe out the new pixels.
    if (IsBoundTarget(texture)) FlushClear();
    // FlushClear skips a clear to a value the texture is known to hold throughout, which is no
    // longer sure after a write.
    it->second.depthKnown = it->second.stencilKnown = false;
    FormatGl f = FormatOf(it->second.desc.format);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    glTexSubImage2D(GL_TEXTURE_2D, level, area.x, area.y, area.width, area.height, f.format, f.type, pixels);
    RestoreUnit0();
    CheckError("glTexSubImage2D");
    return true;
}

void GlGpu::GenerateMipmaps(GpuId texture)
{
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return;
    // The smaller levels are made from level 0, so a clear waiting for it has to be in place
    // first.
    if (IsBoundTarget(texture)) FlushClear();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    glGenerateMipmap(GL_TEXTURE_2D);
    RestoreUnit0();
}

// Binds to unit 0 what the record says stage 0 holds. Without it, the next draw would sample
// whichever texture was last uploaded, and BindTexture would see no change to make.
void GlGpu::RestoreUnit0()
{
    glActiveTexture(GL_TEXTURE0);
    auto it = m_textures.find(m_stageTextures[0]);
    glBindTexture(GL_TEXTURE_2D, it == m_textures.end() ? 0 : it->second.name);
}

void GlGpu::DestroyTexture(GpuId texture)
{
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return;
    // The waiting clear may also cover other attachments, so it is made while the framebuffer
    // still exists.
    if (IsBoundTarget(texture)) FlushClear();
    for (auto f = m_framebuffers.begin(); f != m_framebuffers.end();)
    {
        // Framebuffer keys list their attachment ids; drop every one that names this texture.
        std::string needle = "," + std::to_string(texture) + ",";
        if (("," + f->first + ",").find(needle) != std::string::npos)
        {
            glDeleteFramebuffers(1, &f->second);
            f = m_framebuffers.erase(f);
        }
        else
            ++f;
    }
    glDeleteTextures(1, &it->second.name);
    if (it->second.multisample) glDeleteRenderbuffers(1, &it->second.multisample);
    m_textures.erase(it);
    for (GpuId& t : m_stageTextures)
        if (t == texture) t = 0;
    // A count of -1 equals no real count, so SetRenderTargets cannot take its next call for a
    // repeat.
    for (GpuId& t : m_targets)
        if (t == texture) t = 0, m_targetCount = -1; // its framebuffer went with it: the next binding binds anew
    if (m_depthTarget == texture) m_depthTarget = 0, m_targetCount = -1;
}

void GlGpu::BindTexture(int32_t stage, GpuId texture)
{
    if (stage < 0 || stage > 7) return;
    auto it = m_textures.find(texture);
    // The clear and the resolve come before the test for an unchanged binding: the stage may hold
    // this texture already while its pixels are still out of date.
    if (IsBoundTarget(texture)) FlushClear();
    if (it != m_textures.end()) Resolve(it->second);
    const GpuId held = it == m_textures.end() ? 0 : texture;
    // The stage samples it already (uploads and resolves put back what a stage held).
    if (m_stageTextures[stage] == held) return;
    glActiveTexture(GL_TEXTURE0 + GLenum(stage));
    glBindTexture(GL_TEXTURE_2D, it == m_textures.end() ? 0 : it->second.name);
    m_stageTextures[stage] = held;
    ++m_work.textureBinds;
}

// The first call for a stage goes through whatever the state, because m_samplerSet tells a state
// that was sent from a record that merely starts out equal.
void GlGpu::SetSampler(int32_t stage, const GpuSamplerState& s)
{
    if (stage < 0 || stage > 7) return;
    if (m_samplerSet[stage] && m_samplerStates[stage] == s) return;
    m_samplerSet[stage] = true;
    m_samplerStates[stage] = s;
    ++m_work.samplerSets;
    GLuint sampler = m_samplers[stage];
    // GL joins the filter within a level and the one between levels into a single value, so the
    // two settings give four cases. Anisotropic filtering overrides both with linear.
    GLenum min = s.minFilter == GpuFilter::Linear
                     ? (s.mipFilter == GpuFilter::Linear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                     : (s.mipFilter == GpuFilter::Linear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    if (s.anisotropic) min = GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(min));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        s.magFilter == GpuFilter::Linear || s.anisotropic ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, s.wrapU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, s.wrapV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, s.minLod);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, s.maxLod);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, s.lodBias);
    // A value of 1 switches anisotropy off, so a stage that used it before has to be sent 1 and
    // not merely skipped.
    if (m_anisotropy)
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            s.anisotropic ? float(std::clamp(s.maxAnisotropy, 1, 16)) : 1.0f);
}

// ---- Targets ----

uint32_t GlGpu::FramebufferFor(std::span<const GpuId> colour, GpuId depth)
{
    std::string key;
    for (GpuId c : colour)
        key += std::to_string(c) + ",";
    key += std::to_string(depth);
    auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end()) return found->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (size_t i = 0; i < colour.size() && i < 4; ++i)
    {
        auto it = m_textures.find(colour[i]);
        // An empty slot keeps GL_NONE, so the colours after it stay at their own shader outputs.
        if (it == m_textures.end()) continue;
        GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
        if (it->second.multisample)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, it->second.multisample);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, it->second.name, 0);
        buffers[i] = attachment;
    }
    // At least one entry is passed, so a depth-only target gets GL_NONE as its single draw buffer
    // and expects no colour attachment.
    glDrawBuffers(GLsizei(std::min<size_t>(std::max<size_t>(colour.size(), 1), 4)), buffers);
    auto d = m_textures.find(depth);
    if (d != m_textures.end())
    {
        if (d->second.multisample)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      d->second.multisample);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, d->second.name, 0);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        char line[120];
        std::snprintf(line, sizeof line, "OpenGL framebuffer incomplete: 0x%x (targets %s)", unsigned(status),
                      key.c_str());
        Log(line);
    }
    // An incomplete framebuffer is stored too, so its line is logged once and not at every bind.
    m_framebuffers.emplace(key, fbo);
    return fbo;
}

// Binds up to four colours and a depth texture, or the window when every id is zero.
void GlGpu::SetRenderTargets(std::span<const GpuId> colour, GpuId depth)
{
    size_t count = std::min<size_t>(colour.size(), 4);
    bool any = depth != 0;
    bool same = int(count) == m_targetCount && depth == m_depthTarget;
    for (size_t i = 0; i < count; ++i)
    {
        any |= colour[i] != 0;
        same &= colour[i] == m_targets[i];
    }
    // The same targets stay bound: no switch (the viewport and the winding are theirs already).
    if (same) return;
    // The waiting clear was meant for the old targets and FlushClear reads them from the members,
    // so it has to run before these are overwritten.
    FlushClear();
    for (int i = 0; i < 4; ++i)
        m_targets[i] = size_t(i) < count ? colour[i] : 0;
    m_targetCount = int(count);
    m_depthTarget = depth;
    ++m_work.targetSwitches;
    if (!any)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_targetIsTexture = false;
        m_targetSize = m_size;
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, FramebufferFor({m_targets, count}, depth));
        m_targetIsTexture = true;
        // The size comes from colour slot 0, or from the depth texture when that slot is empty, as
        // in a depth-only pass.
        GpuId first = count && m_targets[0] ? m_targets[0] : depth;
        auto it = m_textures.find(first);
        m_targetSize = it == m_textures.end() ? m_size : Size{it->second.desc.width, it->second.desc.height};
    }
    // Both read the target kind and size set above, so they come last.
    ApplyOrientation();
    ApplyViewportAndScissor();
}

void GlGpu::ApplyOrientation()
{
    // Texture targets are drawn upside down in GL terms (clip y negated), which turns windings around. The back
    // buffer drawn as they are has its clip origin at the upper left, which turns its picture the right way up.
    if (m_windowLikeTarget) glClipControl(m_targetIsTexture ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glFrontFace(ClipFlipped() ? GL_CCW : GL_CW);
}

// Only multisampled colours need the mark, as draws into the others land in the texture itself. A
// count of -1 runs the loop no times.
void GlGpu::MarkTargetsDrawn()
{
    for (int i = 0; i < m_targetCount; ++i)
    {
        auto it = m_textures.find(m_targets[i]);
        if (it != m_textures.end() && it->second.multisample) it->second.needsResolve = true;
    }
}

// Copies the samples into the texture through two temporary framebuffers, averaging them on the
// way, and does nothing if no draw or clear has touched them since the last time.
void GlGpu::Resolve(TextureObj& t)
{
    if (!t.needsResolve || !t.multisample) return;
    t.needsResolve = false;
    GLint drawFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    GLuint source = 0, dest = 0;
    glGenFramebuffers(1, &source);
    glGenFramebuffers(1, &dest);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.multisample);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dest);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
    // The scissor also cuts blits, so it is opened for the whole texture and then put back as
    // m_applied says.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, t.desc.width, t.desc.height, 0, 0, t.desc.width, t.desc.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (m_applied.scissor) glEnable(GL_SCISSOR_TEST);
    glDeleteFramebuffers(1, &source);
    glDeleteFramebuffers(1, &dest);
    // Binds for reading as well as drawing, so both point at the caller's target again.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawFbo));
    CheckError("multisample resolve");
}

// The area counts rows from the top of the target, and out must hold width x height x 4 bytes. An
// area that is empty or reaches outside the target is refused.
bool GlGpu::ReadPixels(const Rect& area, void* out)
{
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > m_targetSize.width ||
        area.y + area.height > m_targetSize.height)
        return false;
    FlushClear();
    uint8_t* bytes = static_cast<uint8_t*>(out);
    if (!m_targetIsTexture)
    {
        glReadBuffer(GL_BACK);
        // GL wants the lowest row: in a window 600 high, an area at y = 10 with height 20 starts
        // at 600 - 10 - 20 = 570.
        glReadPixels(area.x, m_targetSize.height - area.y - area.height, area.width, area.height, GL_RGBA,
                     GL_UNSIGNED_BYTE, out);
        // GL rows run from the bottom of the window.
        size_t row = size_t(area.width) * 4;
        std::vector<uint8_t> swap(row);
        // Swaps rows from both ends inwards; with an odd height the middle row stays where it is.
        for (int top = 0, bottom = area.height - 1; top < bottom; ++top, --bottom)
        {
            std::memcpy(swap.data(), bytes + top * row, row);
            std::memcpy(bytes + top * row, bytes + bottom * row, row);
            std::memcpy(bytes + bottom * row, swap.data(), row);
        }
    }
    else
    {
        auto it = m_textures.find(m_targets[0]);
        if (it == m_textures.end()) return false;
        // glReadPixels cannot read a multisampled framebuffer, so the samples go into the texture
        // first and that is read.
        Resolve(it->second);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, it->second.name, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        // Detached again, because GL keeps a deleted texture's storage alive while a framebuffer
        // still refers to it.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER,
                          FramebufferFor({m_targets, size_t(std::max(m_targetCount, 0))}, m_depthTarget));
    }
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
    {
        char line[80];
        std::snprintf(line, sizeof line, "OpenGL call failed: error 0x%x in glReadPixels", unsigned(error));
        Log(line);
        return false;
    }
    return true;
}

// Fails without copying under the conditions BlitWindowAndTexture checks: the texture must be
// RGBA8, not multisampled and exactly the window's size.
bool GlGpu::CopyWindowToTexture(GpuId texture)
{
    if (!BlitWindowAndTexture(texture, false)) return false;
    CheckError("window copy");
    return true;
}

bool GlGpu::CopyTextureToWindow(GpuId texture)
{
    if (!BlitWindowAndTexture(texture, true)) return false;
    ++m_work.draws;
    CheckError("copy to the window");
    // The frame's first unblended draw into the window goes to the driver at once (see Draw).
    if (!m_flushedBase) FlushBase();
    return true;
}

bool GlGpu::BlitWindowAndTexture(GpuId texture, bool intoWindow)
{
    auto it = m_textures.find(texture);
    if (it == m_textures.end() || it->second.multisample || it->second.desc.format != GpuTextureFormat::RGBA8 ||
        it->second.desc.width != m_size.width || it->second.desc.height != m_size.height)
        return false;
    // The copy writes every pixel of the window: a colour clear of the window kept back would be covered at once
    // (a window-sized fill the rasteriser would pay for), so it is left out, and the copy then writes every channel
    // whatever the colour mask (which a driver's copies may heed). The clear's depth and stencil parts stay.
    const bool coversClear = intoWindow && !m_targetIsTexture && (m_clear.flags & 1);
    const bool openMask = coversClear && m_applied.colourWriteMask != 15;
    if (coversClear) m_clear.flags &= ~1u;
    // Makes what is left of the clear before the copy, so that a copy out of the window includes
    // it.
    FlushClear();
    const int w = m_size.width, h = m_size.height;
    // The window's rows run from the bottom, a texture's from the top: the copy turns them over.
    const GLuint framebuffer = FramebufferFor({&texture, 1}, 0); // may bind it while making it
    glBindFramebuffer(GL_READ_FRAMEBUFFER, intoWindow ? framebuffer : 0);
    glReadBuffer(intoWindow ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoWindow ? 0 : framebuffer);
    glDisable(GL_SCISSOR_TEST);
    if (openMask) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The destination runs from h down to 0, so source row 0 lands in row h - 1. Equal sizes mean
    // no scaling, and GL_NEAREST copies the pixels unchanged.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Its pixels are written as a draw's are, though no fragment of it is counted.
    if (m_countPixels) m_work.pixels += int64_t(w) * h;
    if (openMask)
    {
        const uint8_t m = m_applied.colourWriteMask;
        glColorMask(m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1);
    }
    if (m_applied.scissor) glEnable(GL_SCISSOR_TEST);
    const size_t count = size_t(std::max(m_targetCount, 0));
    // Binds the current targets again for reading and drawing, since the copy replaced both
    // bindings.
    glBindFramebuffer(GL_FRAMEBUFFER, m_targetIsTexture ? FramebufferFor({m_targets, count}, m_depthTarget) : 0);
    return true;
}

// ---- Pipeline ----

void GlGpu::SetViewport(const Rect& area, float minDepth, float maxDepth)
{
    m_viewport = area;
    m_depthRange[0] = minDepth;
    m_depthRange[1] = maxDepth;
    ApplyViewportAndScissor();
}

void GlGpu::SetScissor(const Rect& area)
{
    m_scissor = area;
    ApplyViewportAndScissor();
}

void GlGpu::ApplyViewportAndScissor()
{
    // Rectangles come with row 0 at the top. Texture targets are drawn with y negated, so their rows already run
    // from the top in GL terms; the window's run from the bottom.
    auto flip = [&](const Rect& r) { return m_targetIsTexture ? r.y : m_targetSize.height - r.y - r.height; };
    glViewport(m_viewport.x, flip(m_viewport), m_viewport.width, m_viewport.height);
    glDepthRange(m_depthRange[0], m_depthRange[1]);
    // GL raises an error for a negative scissor size; taken as 0 it lets nothing through.
    glScissor(m_scissor.x, flip(m_scissor), std::max(m_scissor.width, 0), std::max(m_scissor.height, 0));
}

// Only recorded: GL is not touched, and m_applied still describes what is in force. FlushClear
// therefore puts back m_applied and not this state.
void GlGpu::SetPipelineState(const GpuPipelineState& state)
{
    m_pipeline = state;
}

// Sends the settings that differ from m_applied, or all of them with force. Settings that share
// one GL call are compared as a group. FlushClear passes m_applied itself with force, to send
// again what GL should already hold.
void GlGpu::ApplyPipeline(const GpuPipelineState& s, bool force)
{
    GpuPipelineState& a = m_applied;
    auto toggle = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    if (force || s.blendEnable != a.blendEnable) toggle(GL_BLEND, s.blendEnable);
    if (force || s.srcColour != a.srcColour || s.destColour != a.destColour || s.srcAlpha != a.srcAlpha ||
        s.destAlpha != a.destAlpha)
        glBlendFuncSeparate(BlendOf(s.srcColour), BlendOf(s.destColour), BlendOf(s.srcAlpha), BlendOf(s.destAlpha));
    if (force || s.colourWriteMask != a.colourWriteMask)
        glColorMask(s.colourWriteMask & 1, (s.colourWriteMask >> 1) & 1, (s.colourWriteMask >> 2) & 1,
                    (s.colourWriteMask >> 3) & 1);
    if (force || s.depthTest != a.depthTest) toggle(GL_DEPTH_TEST, s.depthTest);
    if (force || s.depthWrite != a.depthWrite) glDepthMask(s.depthWrite);
    if (force || s.depthFunc != a.depthFunc) glDepthFunc(CompareOf(s.depthFunc));
    if (force || s.stencilEnable != a.stencilEnable) toggle(GL_STENCIL_TEST, s.stencilEnable);
    if (force || s.stencilFunc != a.stencilFunc || s.stencilRef != a.stencilRef ||
        s.stencilReadMask != a.stencilReadMask)
        glStencilFunc(CompareOf(s.stencilFunc), s.stencilRef, s.stencilReadMask);
    if (force || s.stencilWriteMask != a.stencilWriteMask) glStencilMask(s.stencilWriteMask);
    if (force || s.stencilFail != a.stencilFail || s.stencilDepthFail != a.stencilDepthFail ||
        s.stencilPass != a.stencilPass)
        glStencilOp(StencilOpOf(s.stencilFail), StencilOpOf(s.stencilDepthFail), StencilOpOf(s.stencilPass));
    if (force || s.cull != a.cull)
    {
        toggle(GL_CULL_FACE, s.cull != GpuCull::None);
        // The front face is the one clockwise on screen (glFrontFace follows the target's orientation).
        if (s.cull != GpuCull::None) glCullFace(s.cull == GpuCull::Clockwise ? GL_FRONT : GL_BACK);
    }
    if (force || s.wireframe != a.wireframe) glPolygonMode(GL_FRONT_AND_BACK, s.wireframe ? GL_LINE : GL_FILL);
    if (force || s.scissor != a.scissor) toggle(GL_SCISSOR_TEST, s.scissor);
    a = s;
}

// Bit 1 is colour, 2 depth and 4 stencil. Clears add up: one of colour and depth followed by one
// of colour keeps the first depth, takes the second colour and costs a single glClear. The colour
// array is read only when its bit is set.
void GlGpu::Clear(uint32_t flags, const float colour[4], float depth, int32_t stencil)
{
    flags &= 7;
    if (!flags) return;
    // Kept back until the targets are used: what this clear sets replaces what the one before set.
    PendingClear& c = m_clear;
    c.flags |= flags;
    if (flags & 1) std::copy(colour, colour + 4, c.colour);
    if (flags & 2) c.depth = depth;
    if (flags & 4) c.stencil = stencil;
}

// Must run while the targets the clear was meant for are still bound, which is why the methods
// that change or read them call it first.
void GlGpu::FlushClear()
{
    PendingClear& c = m_clear;
    if (!c.flags) return;
    uint32_t flags = c.flags;
    c.flags = 0;
    // Known values are kept for depth textures only; the window's own depth and stencil are
    // cleared each time they are asked for.
    auto d = m_depthTarget ? m_textures.find(m_depthTarget) : m_textures.end();
    if (d != m_textures.end())
    {
        TextureObj& t = d->second;
        // A texture already holding this depth throughout needs no clear. The rule depends on
        // everything else that writes to it dropping the mark, as WriteTexture does.
        if ((flags & 2) && t.depthKnown && t.knownDepth == c.depth) flags &= ~2u;
        if ((flags & 4) && t.stencilKnown && t.knownStencil == c.stencil) flags &= ~4u;
        if (flags & 2) t.depthKnown = true, t.knownDepth = c.depth;
        if (flags & 4) t.stencilKnown = true, t.knownStencil = c.stencil;
    }
    GLbitfield mask = 0;
    if (flags & 1) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 2) mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & 4) mask |= GL_STENCIL_BUFFER_BIT;
    // Every part may have been dropped as already done, and then neither the state changes nor the
    // count are due.
    if (!mask) return;
    // A clear covers the whole target: open the scissor and every write mask, then put them back.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
    glClearDepth(c.depth);
    glClearStencil(c.stencil);
    glClear(mask);
    ++m_work.clears;
    // Forced, because the masks and the scissor were changed behind m_applied's back and a
    // comparison would find nothing to send.
    ApplyPipeline(m_applied, true);
    // A clear writes to the samples as a draw does, so the textures need a resolve before they are
    // sampled.
    MarkTargetsDrawn();
}

// Id 0 means no texture and is turned away first; otherwise it would match a depth target of 0.
bool GlGpu::IsBoundTarget(GpuId texture) const
{
    if (!texture) return false;
    for (int i = 0; i < m_targetCount; ++i)
        if (m_targets[i] == texture) return true;
    return m_depthTarget == texture;
}

} // namespace Host
