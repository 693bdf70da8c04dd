// The vertex batch on the null device (quads per second, draw calls with page switches) and a 1280 x 720 frame of
// 10,000 16 x 16 sprites on the OpenGL device, beside the same scene drawn with bare GL in the same run.
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/Gpu.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Host/Window/Window.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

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
};

void BM_FrameEngineGl(benchmark::State& state)
{
    GlWorld& w = GlWorld::Get();
    if (!w.device)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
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

// The same scene with bare GL: sprites into an offscreen texture of the frame's size, then one copy to the window.
void BM_FrameBareGl(benchmark::State& state)
{
    GlWorld& w = GlWorld::Get();
    if (!w.device)
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    GR_ResetForTests();
    w.device->SetRenderTargets({}, 0);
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
    const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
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
    std::vector<V24> vertices(size_t(kSprites) * 6);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kSprites; ++i)
            Sprite(&vertices[size_t(i) * 6], i);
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
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_FrameBareGl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
