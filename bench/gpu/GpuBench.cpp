// The vertex batch on the null device (quads per second, draw calls with page switches) and 1280 x 720 frames on the
// OpenGL device beside the same scenes drawn with bare GL: 10,000 16 x 16 sprites written into the batch, and 1,000 or
// 10,000 rotated, scaled and tinted draw_sprite_ext calls (the entry compiled game code calls) from four frames of one
// texture page, the bare GL reckoning the same corners on the CPU. Both sample nearest, as the engine does. The bare
// runs start from GL's own state (the engine's samplers, programs and buffers unbound), so that nothing the engine
// left bound changes their cost; `--benchmark_filter=Bare` or `=Engine` measures one side alone in its own process.
// `BM_FrameBareGlLayers` measures what a full-window layer of blended texels costs on the device.
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/Gpu.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Host/Window/Window.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Sprite/Sprite_Draw.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int kSprites = 10000;
constexpr int kWidth = 1280, kHeight = 720;

struct V24
{
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Six vertices of a 16 x 16 sprite at the sprite's place in a grid over the frame.
void Sprite(V24* v, int i)
{
    float x = float((i * 13) % (kWidth - 16)), y = float((i * 7) % (kHeight - 16));
    uint32_t c = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    const V24 q[6] = {{0, 0, c, x, y, 0},      {1, 0, c, x + 16, y, 0},      {0, 1, c, x, y + 16, 0},
                      {1, 0, c, x + 16, y, 0}, {1, 1, c, x + 16, y + 16, 0}, {0, 1, c, x, y + 16, 0}};
    std::copy(q, q + 6, v);
}

void BM_BatcherQuadsOnePage(benchmark::State& state)
{
    GR_ResetForTests();
    Host::NullGpu gpu({kWidth, kHeight}, 60);
    gpu.SetRecording(false);
    GR_D3D_Init(&gpu, kWidth, kHeight, 0);
    GRTexture page{0, 256, 256};
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        for (int i = 0; i < kSprites; ++i)
            Sprite(static_cast<V24*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, &page, 24, 6)), i);
        GR_D3D_EndFrame(false);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    GR_ResetForTests();
}
BENCHMARK(BM_BatcherQuadsOnePage)->Unit(benchmark::kMicrosecond);

void BM_DrawCallsWithPageSwitches(benchmark::State& state)
{
    GR_ResetForTests();
    Host::NullGpu gpu({kWidth, kHeight}, 60);
    gpu.SetRecording(false);
    GR_D3D_Init(&gpu, kWidth, kHeight, 0);
    GRTexture pages[2] = {{0, 256, 256}, {0, 256, 256}};
    const int run = int(state.range(0)); // sprites drawn from one page before switching
    int64_t draws = 0;
    for (auto _ : state)
    {
        int64_t before = gpu.Count().draws;
        GR_D3D_StartFrame();
        for (int i = 0; i < kSprites; ++i)
            Sprite(static_cast<V24*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, &pages[(i / run) & 1], 24, 6)), i);
        GR_D3D_EndFrame(false);
        draws = gpu.Count().draws - before;
    }
    state.counters["draws_per_frame"] = double(draws);
    GR_ResetForTests();
}
BENCHMARK(BM_DrawCallsWithPageSwitches)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// ---- The frame on OpenGL ----

struct GlWorld
{
    std::unique_ptr<Host::Video> video;
    std::unique_ptr<Host::Window> window;
    std::unique_ptr<Host::GpuDevice> device;

    static GlWorld& Get()
    {
        static GlWorld w = []
        {
            GlWorld g;
            std::vector<Host::BackendFailure> failures;
            static constexpr std::string_view kSdl[] = {"sdl"}, kGl[] = {"gl"};
            g.video = Host::OpenVideo(kSdl, failures);
            if (!g.video) return g;
            Host::WindowDesc desc;
            desc.width = kWidth;
            desc.height = kHeight;
            desc.gpuContext = true;
            desc.hidden = true;
            std::string error;
            g.window = g.video->OpenWindow(desc, error);
            if (g.window) g.device = Host::OpenGpu(kGl, g.window.get(), *g.video, failures);
            return g;
        }();
        return w;
    }
    // The world, or none (the benchmark then skipped) when this machine has no OpenGL device.
    static GlWorld* OrSkip(benchmark::State& state)
    {
        if (Get().device) return &Get();
        state.SkipWithError("no OpenGL device");
        return nullptr;
    }
};

void BM_FrameEngineGl(benchmark::State& state)
{
    GlWorld* world = GlWorld::OrSkip(state);
    if (!world) return;
    GlWorld& w = *world;
    GR_ResetForTests();
    GR_D3D_Init(w.device.get(), kWidth, kHeight, 0);
    const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    GRTexture sprite{w.device->CreateTexture({16, 16, Host::GpuTextureFormat::RGBA8, 1, 0}, white.data()), 16, 16};
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        for (int i = 0; i < kSprites; ++i)
            Sprite(static_cast<V24*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, &sprite, 24, 6)), i);
        GR_D3D_EndFrame(true);
        glFinish();
    }
    w.device->DestroyTexture(sprite.deviceTexture);
    GR_ResetForTests();
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_FrameEngineGl)->Unit(benchmark::kMillisecond)->UseRealTime();

// The draw_sprite_ext scene: a 32 x 16 sprite of four frames (origin at its centre) drawn `count` times a frame, each
// draw rotated, scaled and tinted by its index.
constexpr int kSpriteW = 32, kSpriteH = 16, kPageW = 128, kPageH = 64;

struct SpriteDraw
{
    float frame, x, y, xscale, yscale, angle;
    uint32_t colour; // 0xBBGGRR
};

SpriteDraw SpriteDrawAt(int i)
{
    return {float(i & 3),
            float((i * 37) % kWidth),
            float((i * 53) % kHeight),
            0.5f + float(i % 5) * 0.25f,
            0.75f + float(i % 3) * 0.25f,
            float(i % 360),
            0x404040u | (uint32_t(i * 2654435761u) >> 8 & 0xBFBFBFu)};
}

// The page's pixels: each frame a white body with an outline of its own shade and clear corners.
std::vector<uint32_t> PagePixels()
{
    std::vector<uint32_t> pixels(size_t(kPageW) * kPageH, 0);
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kPageW; ++x)
        {
            const int fx = x % kSpriteW;
            const bool corner = (fx < 2 || fx >= kSpriteW - 2) && (y < 2 || y >= kSpriteH - 2);
            const bool edge = fx == 0 || fx == kSpriteW - 1 || y == 0 || y == kSpriteH - 1;
            pixels[size_t(y) * kPageW + size_t(x)] = corner ? 0u
                                                     : edge ? 0xFF808080u + uint32_t(x / kSpriteW) * 0x202020u
                                                            : 0xFFFFFFFFu;
        }
    return pixels;
}

void BM_FrameEngineGlSpriteExt(benchmark::State& state)
{
    GlWorld* world = GlWorld::OrSkip(state);
    if (!world) return;
    GlWorld& w = *world;
    const int count = int(state.range(0));
    GR_ResetForTests();
    Texture_ClearGameData();
    GR_D3D_Init(w.device.get(), kWidth, kHeight, 0);
    Draw_ResetState();
    Sprite_Reset();
    const std::vector<uint32_t> pixels = PagePixels();
    const int32_t page = Texture_CreateFromGRTexture(
        GR_Texture_CreateFromPixels(pixels.data(), kPageW, kPageH, nullptr), kPageW, kPageH);
    Texture_SetSlotSizes(*Texture_Slot(page), kPageW, kPageH, kPageW, kPageH);
    TexturePageEntry entries[4]{};
    for (int16_t f = 0; f < 4; ++f)
    {
        entries[f] = TexturePageEntry{
            int16_t(kSpriteW * f), 0, kSpriteW, kSpriteH, 0, 0, kSpriteW, kSpriteH, kSpriteW, kSpriteH, int16_t(page)};
        TexturePage_Register(&entries[f]);
    }
    auto* sprite = new CSprite();
    sprite->m_width = kSpriteW;
    sprite->m_height = kSpriteH;
    sprite->m_xOrigin = kSpriteW / 2;
    sprite->m_yOrigin = kSpriteH / 2;
    sprite->m_frameCount = 4;
    sprite->m_entries = new const TexturePageEntry* [4] { &entries[0], &entries[1], &entries[2], &entries[3] };
    sprite->ComputeCullRadius();
    Sprite_PlaceRecord(0, sprite, "spr_boat");
    GR_SetCullRectFromView(0, 0, kWidth, kHeight, 0);
    for (auto _ : state)
    {
        GR_D3D_StartFrame();
        GR_D3D_Clear(0xFF000000u, 1, 0, 3);
        for (int i = 0; i < count; ++i)
        {
            const SpriteDraw d = SpriteDrawAt(i);
            Draw_SpriteExt(nullptr, 0, d.frame, d.x, d.y, d.xscale, d.yscale, d.angle, int32_t(d.colour), 1.0f);
        }
        GR_D3D_EndFrame(true);
        glFinish();
    }
    Sprite_Reset();
    for (TexturePageEntry& e : entries)
        TexturePage_Unregister(&e);
    Texture_ClearGameData();
    GR_ResetForTests();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameEngineGlSpriteExt)
    ->ArgNames({"sprites"})
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

GLuint Compile(GLenum stage, const char* text)
{
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

GLuint Link(const char* vs, const char* fs)
{
    GLuint p = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "pos");
    glBindAttribLocation(p, 1, "col");
    glBindAttribLocation(p, 2, "uv");
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// The six corners of draw_sprite_ext's quad for one draw: the frame's rectangle about the origin, scaled, turned
// anticlockwise on the screen by the angle and tinted.
void SpriteExtQuad(V24* v, const SpriteDraw& d)
{
    const float radians = d.angle * 3.14159265f / 180.0f, c = std::cos(radians), s = std::sin(radians);
    const float left = -float(kSpriteW / 2) * d.xscale, right = float(kSpriteW / 2) * d.xscale;
    const float top = -float(kSpriteH / 2) * d.yscale, bottom = float(kSpriteH / 2) * d.yscale;
    const uint32_t colour = 0xFF000000u | d.colour;
    const float u0 = d.frame * float(kSpriteW) / float(kPageW), u1 = u0 + float(kSpriteW) / float(kPageW);
    const float v1 = float(kSpriteH) / float(kPageH);
    auto at = [&](float px, float py, float u, float t)
    { return V24{u, t, colour, d.x + px * c + py * s, d.y - px * s + py * c, 0}; };
    const V24 a = at(left, top, u0, 0), b = at(right, top, u1, 0), e = at(left, bottom, u0, v1),
              f = at(right, bottom, u1, v1);
    const V24 q[6] = {a, b, e, b, f, e};
    std::copy(q, q + 6, v);
}

// GL's own state for what the bare runs use: nothing the engine bound before (its sampler objects above all, which
// would override the bare textures' own filtering) stays bound.
void ResetGlState()
{
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (GLint u = 0; u < units; ++u)
    {
        glBindSampler(GLuint(u), 0);
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDepthMask(GL_TRUE);
}

// A scene with bare GL. range(0): 0 for the 10,000 16 x 16 batch sprites, otherwise the count of draw_sprite_ext
// quads. range(1): 0 draws straight into the window (as the engine does here, on a driver whose back buffer keeps its
// pixels), 1 into an offscreen texture of the frame's size and then one copy of it to the window (what a game's
// application surface costs when it cannot be drawn in place).
void BM_FrameBareGl(benchmark::State& state)
{
    GlWorld* world = GlWorld::OrSkip(state);
    if (!world) return;
    GlWorld& w = *world;
    const int count = int(state.range(0));
    const bool viaSurface = state.range(1) != 0;
    GR_ResetForTests();
    w.device->SetRenderTargets({}, 0);
    ResetGlState();
    GLuint sprites = Link("#version 330 core\nin vec3 pos; in vec4 col; in vec2 uv; out vec4 c; out vec2 t;\n"
                          "void main() { gl_Position = vec4(pos.x / 640.0 - 1.0, 1.0 - pos.y / 360.0, 0.0, 1.0);"
                          " c = col; t = uv; }\n",
                          "#version 330 core\nuniform sampler2D tex; in vec4 c; in vec2 t; out vec4 o;\n"
                          "void main() { o = texture(tex, t) * c; }\n");
    GLuint copy = Link("#version 330 core\nin vec3 pos; in vec2 uv; out vec2 t;\n"
                       "void main() { gl_Position = vec4(pos, 1.0); t = uv; }\n",
                       "#version 330 core\nuniform sampler2D tex; in vec2 t; out vec4 o;\n"
                       "void main() { o = texture(tex, t); }\n");
    GLuint textures[2], fbo, vao, vbo, quadVbo;
    glGenTextures(2, textures);
    const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu), page = PagePixels();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    if (count == 0)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageW, kPageH, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.data());
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (GLuint t : textures)
    {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &quadVbo);
    const float quad[] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    std::vector<V24> vertices(size_t(count == 0 ? kSprites : count) * 6);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, viaSurface ? fbo : 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (count == 0)
            for (int i = 0; i < kSprites; ++i)
                Sprite(&vertices[size_t(i) * 6], i);
        else
            for (int i = 0; i < count; ++i)
                SpriteExtQuad(&vertices[size_t(i) * 6], SpriteDrawAt(i));
        glUseProgram(sprites);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V24)), vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, nullptr);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
        if (viaSurface)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDisable(GL_BLEND);
            glUseProgram(copy);
            glBindTexture(GL_TEXTURE_2D, textures[1]);
            glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
            glDisableVertexAttribArray(1);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glEnable(GL_BLEND);
        }
        w.device->EndFrame(true);
        glFinish();
    }
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &quadVbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(2, textures);
    glDeleteProgram(sprites);
    glDeleteProgram(copy);
    state.SetItemsProcessed(state.iterations() * (count == 0 ? kSprites : count));
}
BENCHMARK(BM_FrameBareGl)
    ->ArgNames({"sprites_ext", "via_surface"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor under a game's frame on this device: range(0) full-window layers drawn with bare GL, each one textured
// quad over the whole window sampling a window-sized texture (nearest, as the engine samples) and blended over the
// layers below. The time a layer adds is the least a frame pays for each window of pixels it draws. With range(1) = 1
// each layer is drawn instead as quads of 256 x 32 (the size the backdrop's strips are cut to) in one draw, the same
// pixels from the same texels: what the cut into pieces adds to a window of pixels; with 2 the pieces' edges lie two
// pixels off the rasteriser's 4 x 4 blocks, as a strip's edges fall wherever the view puts them.
void BM_FrameBareGlLayers(benchmark::State& state)
{
    GlWorld* world = GlWorld::OrSkip(state);
    if (!world) return;
    GlWorld& w = *world;
    const int layers = int(state.range(0));
    const bool pieces = state.range(1) != 0;
    const int offset = state.range(1) == 2 ? 2 : 0;
    GR_ResetForTests();
    w.device->SetRenderTargets({}, 0);
    ResetGlState();
    GLuint program = Link("#version 330 core\nin vec3 pos; in vec2 uv; out vec2 t;\n"
                          "void main() { gl_Position = vec4(pos, 1.0); t = uv; }\n",
                          "#version 330 core\nuniform sampler2D tex; in vec2 t; out vec4 o;\n"
                          "void main() { o = texture(tex, t); }\n");
    std::vector<uint32_t> texels(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint32_t(i * 2654435761u) >> 8 | uint32_t(0x40 + i % 0x80) << 24;
    GLuint texture, vao, vbo;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    std::vector<float> quad = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1};
    if (pieces)
    {
        constexpr int kPieceW = 256, kPieceH = 32;
        quad.clear();
        for (int y = -offset; y < kHeight; y += kPieceH)
            for (int x = -offset; x < kWidth; x += kPieceW)
            {
                const float u0 = float(x) / kWidth, u1 = float(std::min(x + kPieceW, kWidth)) / kWidth;
                const float v0 = float(y) / kHeight, v1 = float(std::min(y + kPieceH, kHeight)) / kHeight;
                const float corners[6][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v0}, {u1, v1}, {u0, v1}};
                for (const auto& c : corners)
                    quad.insert(quad.end(), {c[0] * 2 - 1, c[1] * 2 - 1, 0, c[0], c[1]});
            }
    }
    const GLsizei vertices = GLsizei(quad.size() / 5);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(float)), quad.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glUseProgram(program);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kWidth, kHeight);
    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int k = 0; k < layers; ++k)
            glDrawArrays(pieces ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0, vertices);
        w.device->EndFrame(true);
        glFinish();
    }
    // The pixels a layer fills, counted once after the timed frames: a window's worth whether whole or in pieces (the
    // pieces neither overlap nor leave gaps), so that both ways draw the same pixels.
    GLuint query;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    glDrawArrays(pieces ? GL_TRIANGLES : GL_TRIANGLE_STRIP, 0, vertices);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 filled = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &filled);
    glDeleteQueries(1, &query);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    state.counters["layers"] = layers;
    state.counters["px_per_layer"] = double(filled);
}
BENCHMARK(BM_FrameBareGlLayers)
    ->ArgNames({"layers", "pieces"})
    ->ArgsProduct({{1, 4, 8}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
