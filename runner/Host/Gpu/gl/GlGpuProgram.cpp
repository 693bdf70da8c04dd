// The OpenGL device: program linking and what it declares, default-block uniforms, vertex layouts and draws.
#include "Host/Gpu/gl/GlGpu.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Host
{
namespace
{

struct TypeShape
{
    GpuUniformType type;
    int32_t columns, rows;
};

TypeShape ShapeOf(GLenum t)
{
    switch (t)
    {
    case GL_FLOAT:
        return {GpuUniformType::Float, 1, 1};
    case GL_FLOAT_VEC2:
        return {GpuUniformType::Float, 2, 1};
    case GL_FLOAT_VEC3:
        return {GpuUniformType::Float, 3, 1};
    case GL_FLOAT_VEC4:
        return {GpuUniformType::Float, 4, 1};
    case GL_INT:
        return {GpuUniformType::Int, 1, 1};
    case GL_INT_VEC2:
        return {GpuUniformType::Int, 2, 1};
    case GL_INT_VEC3:
        return {GpuUniformType::Int, 3, 1};
    case GL_INT_VEC4:
        return {GpuUniformType::Int, 4, 1};
    case GL_BOOL:
        return {GpuUniformType::Bool, 1, 1};
    case GL_BOOL_VEC2:
        return {GpuUniformType::Bool, 2, 1};
    case GL_BOOL_VEC3:
        return {GpuUniformType::Bool, 3, 1};
    case GL_BOOL_VEC4:
        return {GpuUniformType::Bool, 4, 1};
    case GL_FLOAT_MAT2:
        return {GpuUniformType::Matrix, 2, 2};
    case GL_FLOAT_MAT3:
        return {GpuUniformType::Matrix, 3, 3};
    case GL_FLOAT_MAT4:
        return {GpuUniformType::Matrix, 4, 4};
    case GL_SAMPLER_2D:
        return {GpuUniformType::Sampler, 1, 1};
    default:
        return {GpuUniformType::Other, 1, 1};
    }
}

GLuint Compile(GLenum stage, std::string_view source, std::string& error)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        GLint logLength = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        std::string log(size_t(std::max(logLength, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        error = (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + (log.empty() ? "compile failed" : log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

std::string StripArray(std::string name)
{
    size_t bracket = name.find('[');
    if (bracket != std::string::npos) name.resize(bracket);
    return name;
}

// Where a name is first declared in the text (samplers take units in declaration order).
size_t DeclarationPlace(const GpuProgramDesc& desc, const std::string& name)
{
    for (std::string_view text : {desc.vertexSource, desc.fragmentSource})
    {
        size_t at = text.find("uniform");
        while (at != std::string_view::npos)
        {
            size_t end = text.find(';', at);
            std::string_view decl = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            size_t hit = decl.find(name);
            if (hit != std::string_view::npos) return (text == desc.vertexSource ? 0 : 1u << 30) + at + hit;
            at = text.find("uniform", at + 7);
        }
    }
    return size_t(-1);
}

template <typename List> const int32_t* FindFixed(const List& list, std::string_view name)
{
    for (const auto& [n, value] : list)
        if (n == name) return &value;
    return nullptr;
}

} // namespace

GpuId GlGpu::CreateProgram(const GpuProgramDesc& desc, GpuProgramInfo& info, std::string& error)
{
    info = {};
    if (desc.vertexSource.empty() || desc.fragmentSource.empty())
    {
        error = desc.vertexSource.empty() ? "vertex: no shader text" : "fragment: no shader text";
        return 0;
    }
    GLuint vs = Compile(GL_VERTEX_SHADER, desc.vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, desc.fragmentSource, error);
    if (!fs)
    {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    for (const auto& [name, location] : desc.attributeLocations)
        glBindAttribLocation(program, GLuint(location), std::string(name).c_str());
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        GLint logLength = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
        std::string log(size_t(std::max(logLength, 1)), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        error = "link: " + (log.empty() ? std::string("failed") : log);
        glDeleteProgram(program);
        return 0;
    }

    char name[256];
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &size, &type, name);
        if (std::strncmp(name, "gl_", 3) == 0) continue;
        info.attributes.push_back({name, glGetAttribLocation(program, name), ShapeOf(type).columns});
    }
    std::sort(info.attributes.begin(), info.attributes.end(),
              [](const GpuAttribInfo& a, const GpuAttribInfo& b) { return a.location < b.location; });

    // Blocks: fixed bindings first, the others after the highest fixed one.
    GLint blocks = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    int32_t nextBinding = 0;
    for (const auto& [n, binding] : desc.blockBindings)
        nextBinding = std::max(nextBinding, binding + 1);
    for (GLint b = 0; b < blocks; ++b)
    {
        glGetActiveUniformBlockName(program, GLuint(b), sizeof name, nullptr, name);
        GLint size = 0;
        glGetActiveUniformBlockiv(program, GLuint(b), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        const int32_t* fixed = FindFixed(desc.blockBindings, name);
        int32_t binding = fixed ? *fixed : nextBinding++;
        glUniformBlockBinding(program, GLuint(b), GLuint(binding));
        info.blocks.push_back({name, uint32_t(size), binding});
    }

    ProgramObj p;
    p.name = program;
    glUseProgram(program);
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    std::vector<GpuUniformInfo> samplers;
    uint32_t image = 0;
    for (GLint u = 0; u < uniforms; ++u)
    {
        GLuint index = GLuint(u);
        GLint size = 0, block = -1, offset = 0;
        GLenum type = 0;
        glGetActiveUniform(program, index, sizeof name, nullptr, &size, &type, name);
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        TypeShape shape = ShapeOf(type);
        GpuUniformInfo ui;
        ui.name = StripArray(name);
        ui.type = shape.type;
        ui.columns = shape.columns;
        ui.rows = shape.rows;
        ui.arraySize = std::strchr(name, '[') ? size : 0;
        ui.block = block;
        if (block >= 0)
        {
            ui.offset = uint32_t(offset);
            info.uniforms.push_back(ui);
            continue;
        }
        if (shape.type == GpuUniformType::Sampler)
        {
            samplers.push_back(ui);
            continue;
        }
        // The default block's image: 16-byte slots per vector or array element, 16 bytes per matrix column.
        uint32_t elements = uint32_t(std::max(ui.arraySize, 1));
        uint32_t slot = shape.type == GpuUniformType::Matrix ? 16u * uint32_t(shape.columns) : 16u;
        uint32_t last = shape.type == GpuUniformType::Matrix ? slot : 4u * uint32_t(shape.columns);
        ui.offset = image;
        ui.size = (elements - 1) * slot + last;
        image += elements * slot;
        UniformSlot s;
        s.location = glGetUniformLocation(program, name);
        s.info = ui;
        s.glType = type;
        if (ui.name == desc.clipMatrixUniform && shape.type == GpuUniformType::Matrix && shape.columns == 4)
            p.clipUniform = int32_t(p.uniforms.size());
        p.uniforms.push_back(s);
        info.uniforms.push_back(ui);
    }
    info.defaultBlockSize = image;
    p.image.assign(image, 0);
    p.clipMatrices.assign(desc.clipMatrices.begin(), desc.clipMatrices.end());

    std::sort(samplers.begin(), samplers.end(),
              [&](const GpuUniformInfo& a, const GpuUniformInfo& b)
              { return DeclarationPlace(desc, a.name) < DeclarationPlace(desc, b.name); });
    int32_t nextUnit = 0;
    for (const auto& [n, unit] : desc.samplerUnits)
        nextUnit = std::max(nextUnit, unit + 1);
    for (GpuUniformInfo& s : samplers)
    {
        const int32_t* fixed = FindFixed(desc.samplerUnits, s.name);
        int32_t unit = fixed ? *fixed : nextUnit++;
        glUniform1i(glGetUniformLocation(program, s.name.c_str()), unit);
        info.samplers.push_back({s.name, unit});
        info.uniforms.push_back(s);
    }
    glUseProgram(m_program && m_programs.count(m_program) ? m_programs[m_program].name : 0);
    CheckError("program set-up");
    GpuId id = NextId();
    m_programs.emplace(id, std::move(p));
    return id;
}

void GlGpu::DestroyProgram(GpuId program)
{
    auto it = m_programs.find(program);
    if (it == m_programs.end()) return;
    glDeleteProgram(it->second.name);
    m_programs.erase(it);
    if (m_program == program) m_program = 0;
}

void GlGpu::UseProgram(GpuId program)
{
    auto it = m_programs.find(program);
    m_program = it == m_programs.end() ? 0 : program;
    glUseProgram(it == m_programs.end() ? 0 : it->second.name);
}

void GlGpu::SetProgramUniforms(GpuId program, const void* data, size_t bytes)
{
    auto it = m_programs.find(program);
    if (it == m_programs.end()) return;
    std::vector<uint8_t>& image = it->second.image;
    std::memcpy(image.data(), data, std::min(bytes, image.size()));
    it->second.dirty = true;
}

void GlGpu::UploadUniforms(ProgramObj& p)
{
    float gathered[4 * 256];
    for (size_t i = 0; i < p.uniforms.size(); ++i)
    {
        const UniformSlot& s = p.uniforms[i];
        const GpuUniformInfo& u = s.info;
        const uint8_t* at = p.image.data() + u.offset;
        GLsizei n = GLsizei(std::min(std::max(u.arraySize, 1), 256));
        if (u.type == GpuUniformType::Matrix)
        {
            if (int32_t(i) == p.clipUniform)
            {
                std::vector<float> m(size_t(n) * 16);
                std::memcpy(m.data(), at, m.size() * sizeof(float));
                float adjust[16], out[16];
                GpuClipAdjust(ClipFlipped(), adjust);
                for (int32_t k : p.clipMatrices)
                    if (k >= 0 && k < n)
                    {
                        const float* src = m.data() + size_t(k) * 16;
                        for (int r = 0; r < 4; ++r)
                            for (int c = 0; c < 4; ++c)
                            {
                                float sum = 0.0f;
                                for (int j = 0; j < 4; ++j)
                                    sum += src[r * 4 + j] * adjust[j * 4 + c];
                                out[r * 4 + c] = sum;
                            }
                        std::memcpy(m.data() + size_t(k) * 16, out, sizeof out);
                    }
                glUniformMatrix4fv(s.location, n, GL_FALSE, m.data());
                continue;
            }
            // Columns sit in 16-byte slots; a 4-column matrix is already tight.
            for (GLsizei e = 0; e < n * u.columns; ++e)
                std::memcpy(gathered + e * u.rows, at + size_t(e) * 16, size_t(u.rows) * 4);
            if (u.columns == 4)
                glUniformMatrix4fv(s.location, n, GL_FALSE, gathered);
            else if (u.columns == 3)
                glUniformMatrix3fv(s.location, n, GL_FALSE, gathered);
            else
                glUniformMatrix2fv(s.location, n, GL_FALSE, gathered);
            continue;
        }
        for (GLsizei e = 0; e < n; ++e)
            std::memcpy(gathered + e * u.columns, at + size_t(e) * 16, size_t(u.columns) * 4);
        if (u.type == GpuUniformType::Float)
        {
            switch (u.columns)
            {
            case 1:
                glUniform1fv(s.location, n, gathered);
                break;
            case 2:
                glUniform2fv(s.location, n, gathered);
                break;
            case 3:
                glUniform3fv(s.location, n, gathered);
                break;
            default:
                glUniform4fv(s.location, n, gathered);
                break;
            }
        }
        else if (u.type == GpuUniformType::Int || u.type == GpuUniformType::Bool)
        {
            const GLint* ints = reinterpret_cast<const GLint*>(gathered);
            switch (u.columns)
            {
            case 1:
                glUniform1iv(s.location, n, ints);
                break;
            case 2:
                glUniform2iv(s.location, n, ints);
                break;
            case 3:
                glUniform3iv(s.location, n, ints);
                break;
            default:
                glUniform4iv(s.location, n, ints);
                break;
            }
        }
    }
    p.dirty = false;
    p.uploadedFor = Orientation();
}

GpuId GlGpu::CreateVertexLayout(std::span<const GpuVertexAttrib> attributes, uint32_t stride)
{
    LayoutObj l;
    glGenVertexArrays(1, &l.vao);
    l.attributes.assign(attributes.begin(), attributes.end());
    l.stride = stride;
    GpuId id = NextId();
    m_layouts.emplace(id, std::move(l));
    return id;
}

void GlGpu::DestroyVertexLayout(GpuId layout)
{
    auto it = m_layouts.find(layout);
    if (it == m_layouts.end()) return;
    if (m_boundVao == it->second.vao) m_boundVao = 0;
    glDeleteVertexArrays(1, &it->second.vao);
    m_layouts.erase(it);
}

void GlGpu::Draw(GpuPrimitive primitive, GpuId layout, GpuId buffer, uint32_t offset, uint32_t count)
{
    auto l = m_layouts.find(layout);
    auto b = m_buffers.find(buffer);
    auto p = m_programs.find(m_program);
    if (l == m_layouts.end() || b == m_buffers.end() || p == m_programs.end() || count == 0) return;
    LayoutObj& layoutObj = l->second;
    if (layoutObj.stride == 0) return;
    FlushClear();
    // A draw that tests depth or stencil may write it: the depth target no longer holds its clear value alone.
    if (m_depthTarget && (m_pipeline.depthTest || m_pipeline.stencilEnable))
    {
        auto d = m_textures.find(m_depthTarget);
        if (d != m_textures.end())
        {
            if (m_pipeline.depthTest && m_pipeline.depthWrite) d->second.depthKnown = false;
            if (m_pipeline.stencilEnable && m_pipeline.stencilWriteMask) d->second.stencilKnown = false;
        }
    }
    if (m_boundVao != layoutObj.vao)
    {
        glBindVertexArray(layoutObj.vao);
        m_boundVao = layoutObj.vao;
    }
    if (layoutObj.buffer != b->second.name)
    {
        // The attribute pointers start at byte 0; the draw's offset becomes its first vertex.
        glBindBuffer(GL_ARRAY_BUFFER, b->second.name);
        for (const GpuVertexAttrib& a : layoutObj.attributes)
        {
            const void* at = reinterpret_cast<const void*>(uintptr_t(a.offset));
            glEnableVertexAttribArray(GLuint(a.location));
            if (a.type == GpuAttribType::Float)
                glVertexAttribPointer(GLuint(a.location), a.components, GL_FLOAT, GL_FALSE, GLsizei(layoutObj.stride),
                                      at);
            else if (a.type == GpuAttribType::UByteNorm)
                glVertexAttribPointer(GLuint(a.location), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(layoutObj.stride), at);
            else
                glVertexAttribIPointer(GLuint(a.location), 4, GL_UNSIGNED_BYTE, GLsizei(layoutObj.stride), at);
        }
        layoutObj.buffer = b->second.name;
    }
    for (GpuId clip : m_clipBuffers)
    {
        BufferObj& cb = m_buffers[clip];
        if (cb.uploadedFor != Orientation()) UploadClipMatrices(cb);
    }
    ProgramObj& program = p->second;
    if (program.dirty || (program.clipUniform >= 0 && program.uploadedFor != Orientation())) UploadUniforms(program);
    for (int stage = 0; stage < 8; ++stage)
    {
        if (!m_stageTextures[stage]) continue;
        auto t = m_textures.find(m_stageTextures[stage]);
        if (t != m_textures.end() && t->second.needsResolve)
        {
            Resolve(t->second);
            glActiveTexture(GL_TEXTURE0 + GLenum(stage));
            glBindTexture(GL_TEXTURE_2D, t->second.name);
        }
    }
    if (!(m_pipeline == m_applied)) ApplyPipeline(m_pipeline, false);
    static constexpr GLenum kModes[] = {GL_POINTS, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
    GLenum mode = size_t(primitive) < 6 ? kModes[size_t(primitive)] : GL_POINTS;
    glDrawArrays(mode, GLint(offset / layoutObj.stride), GLsizei(count));
    ++m_work.draws;
    MarkTargetsDrawn();
    // A software rasteriser fills nothing of a frame until it is flushed, which the swap does: the frame's first
    // unblended draw into the window (the backdrop, as a rule the most of its pixels) is handed over at once, so that
    // its threads fill it while the rest of the frame is given. That draw and not an earlier one: the rasteriser
    // drops what an unblended draw covers in whole tiles only while both go over in the same flush.
    if (!m_flushedBase && !m_targetIsTexture && !m_pipeline.blendEnable) FlushBase();
}

void GlGpu::FlushBase()
{
    glFlush();
    m_flushedBase = true;
    ++m_work.earlyFlushes;
}

} // namespace Host
