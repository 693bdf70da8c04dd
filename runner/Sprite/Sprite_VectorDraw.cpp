// Vector frames drawn: the frame's placed objects in order, clip layers masking the objects after them through the
// stencil buffer, each shape's fills and lines as triangles with an optional anti-aliasing fringe that fades to
// transparent.
#include "Sprite/Sprite_Vector.h"

#include "Resource/Sprite_Record.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Platform/Console.h"
#include "Texture/Texture_Table.h"

#include <algorithm>
#include <cmath>

// Draws one frame of a vector sprite with the current matrices and depth. Vector_DrawFrame builds
// the sprite's transform once and walks the frame's objects in order, holding a stack of active
// clip objects whose coverage is counted in the stencil buffer. DrawObject prepares an ObjectDraw,
// DrawShape goes through the meshes, Prepare fills the shared g_work tables, and Emit writes them
// out as vertices before the next mesh overwrites them, so two draws must not overlap in time.
// SwfAAEnabled turns the fringe on for everything but clip objects, whose strips would disturb the
// stencil counts.
bool SwfAAEnabled = false;

namespace
{

// One slot for each value of a 16-bit vertex index, so an index looked up by EmitVertex lands
// inside the table. Raising the limit alone gains nothing, because uint16_t indices could not name
// the extra points.
constexpr size_t kMaxPoints = 65536;

// The four work tables shared by every mesh: transformed fill vertices, fill fringe outer points, transformed line
// vertices, line fringe outer points.
VectorPoint g_work[4][kMaxPoints];

// Stencil functions and operations of the render-state table.
constexpr int32_t kAlways = 8, kEqual = 3, kIncrement = 7, kDecrement = 8, kKeep = 1;

int32_t Clamp255(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

uint32_t Pack(const int32_t c[4])
{
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// Everything one object's shapes are drawn with.
struct ObjectDraw
{
    float matrix[16];   // object space to room
    float gradient[16]; // gradient square to texture coordinates
    float fringeScale;  // vector units per screen pixel times the level
    bool fringe;        // fringe strips are emitted
    bool texturedSolid; // solid colours go through the sprite's first page (a shader is current)
    GRTexture* texture; // that page
    float u, v;         // the page entry's corner on it
    // tintA colours the shape itself and tintB the outer side of its fringe. They share red, green
    // and blue, but tintB has alpha 0, so opacity falls off across the strip.
    int32_t tintA[4], tintB[4];
    const VectorObject* object;
};

// Row vector times matrix: m[12] and m[13] hold the translation. The z and w terms are ignored, so
// m has to be a plain 2D transform with no perspective.
void Transform(const float m[16], float x, float y, VectorPoint& out)
{
    out.x = x * m[0] + y * m[4] + m[12];
    out.y = x * m[1] + y * m[5] + m[13];
}

// Solid colour c under the tint, the object's multipliers and an offset set.
uint32_t SolidColour(uint32_t c, const int32_t tint[4], const int32_t mul[4], const int32_t add[4])
{
    int32_t out[4];
    for (int k = 0; k < 4; ++k)
    {
        const int32_t channel = int32_t(c >> (8 * k) & 255);
        // Both products are divided by 256, not 255, so a multiplier of 256 means unchanged while
        // a tint of 255 darkens slightly. Channel 200 with tint 255, multiplier 256 and offset 10
        // gives 51000 >> 8 = 199, then 199, then 209. Clamping comes last, so an offset can still
        // lift a negative product back into range.
        out[k] = Clamp255(((((channel * tint[k]) >> 8) * mul[k]) >> 8) + add[k]);
    }
    return Pack(out);
}

// A gradient's or bitmap's vertex colour: the tint under the multipliers (shifted as unsigned) and an offset set.
uint32_t TextureColour(const int32_t tint[4], const int32_t mul[4], const int32_t add[4])
{
    int32_t out[4];
    for (int k = 0; k < 4; ++k)
    {
        // A negative multiplier wraps to a huge product here: tint 255 times -1 shifts down to
        // 16777215 and, with offset 0, clamps to 255, whereas SolidColour clamps the same case to
        // 0. The two functions are therefore not interchangeable.
        const uint32_t product = uint32_t(tint[k]) * uint32_t(mul[k]);
        out[k] = Clamp255(int32_t(std::min<uint32_t>(product >> 8, 0x7FFFFFFFu)) + add[k]);
    }
    return Pack(out);
}

// The parts of one mesh's fill or line ready to emit.
struct Part
{
    const VectorPoint* inner;                 // transformed vertices
    const VectorPoint* outer;                 // fringe outer points (null without)
    const std::vector<VectorPoint>* vertices; // untransformed (texture coordinates)
    const std::vector<VectorPoint>* offsets;  // fringe offsets
    const std::vector<VectorTriangle>* triangles;
    const std::vector<VectorEdge>* edges;
    size_t count; // usable vertices
    uint32_t colour, fringeColour;
    GRTexture* texture;
    bool textured;
    // Points at a matrix on DrawShape's stack, so a Part must be emitted before that block ends.
    const float* tm; // texture matrix (null: the fixed u, v)
    float u, v;
    float fringeScale;
};

// Writes one vertex and moves `out` past it. The layout chosen by p.textured has to agree with the
// vertex size Emit passed to the allocator, or every following vertex would land at the wrong
// offset.
void EmitVertex(const Part& p, uint8_t*& out, uint16_t index, bool outerPoint)
{
    const VectorPoint& at = outerPoint ? p.outer[index] : p.inner[index];
    const uint32_t colour = outerPoint ? p.fringeColour : p.colour;
    const float z = g_DrawState.depth;
    if (!p.textured)
    {
        *reinterpret_cast<ColouredVertex*>(out) = ColouredVertex{at.x, at.y, z, colour};
        out += sizeof(ColouredVertex);
        return;
    }
    // Without a texture matrix every vertex gets the same coordinates, so a solid colour drawn
    // through the page samples one single point of it.
    float u = p.u, v = p.v;
    if (p.tm)
    {
        VectorPoint src = (*p.vertices)[index];
        if (outerPoint)
        {
            // The outer point takes its texture coordinates from the position it was really pushed
            // out to, in the same vector units as the vertex. The picture thus continues across
            // the fringe instead of being smeared along it.
            src.x += (*p.offsets)[index].x * p.fringeScale;
            src.y += (*p.offsets)[index].y * p.fringeScale;
        }
        u = src.x * p.tm[0] + src.y * p.tm[4] + p.tm[12];
        v = src.x * p.tm[1] + src.y * p.tm[5] + p.tm[13];
    }
    *reinterpret_cast<TexturedVertex*>(out) = TexturedVertex{u, v, colour, at.x, at.y, z};
    out += sizeof(TexturedVertex);
}

void Emit(const Part& p, bool fringe)
{
    const int32_t size = p.textured ? int32_t(sizeof(TexturedVertex)) : int32_t(sizeof(ColouredVertex));
    // Largest vertex count one allocation may ask for; longer meshes are split below into several
    // allocations.
    const size_t limit = size_t(VertexBuilder_GetMaxVerts());
    if (fringe && p.outer && !p.edges->empty())
    {
        const std::vector<VectorEdge>& edges = *p.edges;
        // Each edge becomes a quad of six vertices, and stepping by limit / 6 edges keeps quads
        // whole within one allocation. With a limit of 1000 a batch holds 166 edges, which is 996
        // vertices.
        for (size_t first = 0; first < edges.size(); first += limit / 6)
        {
            const size_t n = std::min(limit / 6, edges.size() - first);
            auto* out = static_cast<uint8_t*>(
                VertexBuilder_AllocVerts(PR_TRIANGLELIST, p.textured ? p.texture : nullptr, size, int32_t(6 * n)));
            // No room for vertices ends the whole part, including the triangles that would have
            // followed the fringe.
            if (!out) return;
            for (size_t k = first; k < first + n; ++k)
            {
                const VectorEdge e = edges[k];
                // Two triangles, a b a' and a' b b', span the strip between the edge and its
                // pushed-out copy. The inner corners carry the full colour and the outer ones the
                // fringe colour, so interpolation makes the fade.
                EmitVertex(p, out, e.a, false);
                EmitVertex(p, out, e.b, false);
                EmitVertex(p, out, e.a, true);
                EmitVertex(p, out, e.a, true);
                EmitVertex(p, out, e.b, false);
                EmitVertex(p, out, e.b, true);
            }
        }
    }
    const std::vector<VectorTriangle>& tris = *p.triangles;
    for (size_t first = 0; first < tris.size(); first += limit / 3)
    {
        const size_t n = std::min(limit / 3, tris.size() - first);
        auto* out = static_cast<uint8_t*>(
            VertexBuilder_AllocVerts(PR_TRIANGLELIST, p.textured ? p.texture : nullptr, size, int32_t(3 * n)));
        if (!out) return;
        for (size_t k = first; k < first + n; ++k)
        {
            EmitVertex(p, out, tris[k].a, false);
            EmitVertex(p, out, tris[k].b, false);
            EmitVertex(p, out, tris[k].c, false);
        }
    }
}

// Transforms the vertices into `inner` and, with the fringe, the outer points into `outer`; false when the fringe
// needs more offsets than the table holds.
size_t Prepare(const ObjectDraw& d, const std::vector<VectorPoint>& vertices, const std::vector<VectorPoint>& offsets,
               VectorPoint* inner, VectorPoint* outer, bool& hasOuter)
{
    // The cap keeps the writes inside the work table. DrawShape refuses larger fills beforehand,
    // while lines come here without such a check and rely on this one.
    const size_t n = std::min(vertices.size(), kMaxPoints);
    for (size_t j = 0; j < n; ++j)
        Transform(d.matrix, vertices[j].x, vertices[j].y, inner[j]);
    hasOuter = false;
    if (d.fringe && !offsets.empty())
    {
        const float s = d.fringeScale;
        const float* m = d.matrix;
        // An outer point needs both a vertex and an offset, so the shorter list decides. The
        // loader held every fringe edge to the same bound, hence each outer point Emit reads has
        // been written here.
        const size_t k = std::min({offsets.size(), n, kMaxPoints});
        for (size_t j = 0; j < k; ++j)
        {
            const float dx = offsets[j].x * s, dy = offsets[j].y * s;
            // The offset is a direction, so it goes through the matrix without the translation,
            // which inner[j] already contains.
            outer[j] = {inner[j].x + dx * m[0] + dy * m[4], inner[j].y + dx * m[1] + dy * m[5]};
        }
        hasOuter = true;
    }
    return n;
}

// The texture and texture matrix of a gradient or bitmap fill; false when there is none. pageMissing: a page entry's
// texture slot cannot be had (the rest of the subshape is skipped).
bool FillTexture(const CSprite& s, const VectorFill& f, const ObjectDraw& d, GRTexture*& texture, float tm[16],
                 bool& repeat, bool& pageMissing)
{
    const VectorData& data = *s.m_vector;
    pageMissing = false;
    float scale[16], move[16], t[16];
    // Gives null both for an index outside the list and for a listed entry that is itself null, so
    // callers have one test for either case.
    auto entryAt = [&](int32_t index) -> const TexturePageEntry*
    { return index >= 0 && size_t(index) < data.pageEntries.size() ? data.pageEntries[size_t(index)] : nullptr; };
    if (f.kind == VECTOR_FILL_GRADIENT)
    {
        repeat = false;
        if (f.pageEntry < 0)
        {
            // A missing texture of the fill's own gives up this fill alone; pageMissing stays
            // false and the mesh's line is still drawn.
            TextureSlot* slot = f.texture >= 0 ? Texture_GetForDraw(f.texture) : nullptr;
            if (!slot || !slot->texture) return false;
            texture = slot->texture;
            // With row vectors the left matrix applies first: the fill's matrix takes a vertex
            // into the gradient square, then d.gradient takes -16384..16384 to 0..1.
            Matrix_Multiply(tm, f.matrix, d.gradient);
            return true;
        }
        const TexturePageEntry* e = entryAt(f.pageEntry);
        TextureSlot* slot = e ? Texture_GetForDraw(e->texture) : nullptr;
        if (!slot || !slot->texture || slot->allocatedWidth <= 0 || slot->allocatedHeight <= 0)
        {
            pageMissing = true;
            return false;
        }
        texture = slot->texture;
        const float W = float(slot->allocatedWidth), H = float(slot->allocatedHeight);
        Matrix_Identity(scale);
        // Squeezes 0..1 into the entry's part of the page, stopping one texel short of its width.
        // For an entry 64 wide at x 10 on a 256 wide texture, u runs from 10/256 to 73/256, so
        // clean sampling does not run on into the neighbouring entry.
        scale[0] = (float(e->width) - 1) / W;
        scale[5] = (float(e->height) - 1) / H;
        Matrix_Identity(move);
        move[12] = float(e->x) / W;
        move[13] = float(e->y) / H;
        Matrix_Multiply(t, f.matrix, d.gradient);
        float ts[16];
        Matrix_Multiply(ts, t, scale);
        Matrix_Multiply(tm, ts, move);
        return true;
    }
    // Bitmap fills.
    repeat = f.bitmapFillType == 0 || f.bitmapFillType == 2;
    // A bitmap fill whose id matched no earlier entry ends here and is not drawn.
    if (f.bitmapIndex < 0 || size_t(f.bitmapIndex) >= data.entries.size()) return false;
    const VectorEntry& bitmap = data.entries[size_t(f.bitmapIndex)];
    if (bitmap.pageEntry < 0)
    {
        TextureSlot* slot = bitmap.texture >= 0 ? Texture_GetForDraw(bitmap.texture) : nullptr;
        if (!slot || !slot->texture || bitmap.width <= 0 || bitmap.height <= 0) return false;
        texture = slot->texture;
        Matrix_Identity(scale);
        // The fill's matrix yields bitmap pixels, and dividing by the allocated size makes them
        // texture coordinates. The bitmap's own size stands in when the slot reports none.
        scale[0] = 1.0f / float(slot->allocatedWidth > 0 ? slot->allocatedWidth : bitmap.width);
        scale[5] = 1.0f / float(slot->allocatedHeight > 0 ? slot->allocatedHeight : bitmap.height);
        Matrix_Multiply(tm, f.matrix, scale);
        return true;
    }
    const TexturePageEntry* e = entryAt(bitmap.pageEntry);
    TextureSlot* slot = e ? Texture_GetForDraw(e->texture) : nullptr;
    if (!slot || !slot->texture || slot->allocatedWidth <= 0 || slot->allocatedHeight <= 0 || e->width <= 0 ||
        e->height <= 0 || e->frameWidth <= 0 || e->frameHeight <= 0)
    {
        pageMissing = true;
        return false;
    }
    texture = slot->texture;
    const float W = float(slot->allocatedWidth), H = float(slot->allocatedHeight);
    Matrix_Identity(move);
    // Here the move precedes the scale, so the entry's position is first expressed in frame
    // pixels. A 128 wide frame stored 64 wide at x 10 on a 256 wide texture moves by 20; pixel 128
    // becomes 148 x 64 / (128 x 256) = 74/256, exactly the entry's right edge.
    move[12] = float(e->x) * float(e->frameWidth) / float(e->width);
    move[13] = float(e->y) * float(e->frameHeight) / float(e->height);
    Matrix_Identity(scale);
    scale[0] = float(e->width) / (float(e->frameWidth) * W);
    scale[5] = float(e->height) / (float(e->frameHeight) * H);
    Matrix_Multiply(t, f.matrix, move);
    Matrix_Multiply(tm, t, scale);
    return true;
}

// Meshes are drawn in stored order, fill before line, so a mesh's outline lies over its own fill
// and later meshes cover earlier ones.
void DrawShape(const CSprite& s, const VectorEntry& shape, const ObjectDraw& d)
{
    const VectorObject& o = *d.object;
    for (const VectorSubshape& sub : shape.subshapes)
        for (const VectorMesh& m : sub.meshes)
        {
            bool skipRest = false;
            // Fill.
            if (m.fillStyle >= 0 && !m.fillTriangles.empty())
            {
                // An oversized fill drops the mesh's line as well, since `continue` moves to the
                // next mesh.
                if (m.fillVertices.size() > kMaxPoints)
                {
                    g_DebugConsole->Output("SWF subshape has too many verts!!\n");
                    continue;
                }
                if (d.fringe && m.fillFringeOffsets.size() > kMaxPoints)
                {
                    g_DebugConsole->Output("SWF subshape has too many aa verts!!\n");
                    continue;
                }
                bool hasOuter = false;
                const size_t n = Prepare(d, m.fillVertices, m.fillFringeOffsets, g_work[0], g_work[1], hasOuter);
                // A style index past the fill list gives null, and then neither branch below draws
                // anything.
                const VectorFill* f =
                    size_t(m.fillStyle) < sub.fills.size() ? &sub.fills[size_t(m.fillStyle)] : nullptr;
                Part p{g_work[0],
                       hasOuter ? g_work[1] : nullptr,
                       &m.fillVertices,
                       &m.fillFringeOffsets,
                       &m.fillTriangles,
                       &m.fillFringeEdges,
                       n,
                       0,
                       0,
                       nullptr,
                       false,
                       nullptr,
                       d.u,
                       d.v,
                       d.fringeScale};
                if (f && f->kind == VECTOR_FILL_SOLID)
                {
                    p.colour = SolidColour(f->colour, d.tintA, o.multiply, o.add);
                    p.fringeColour = SolidColour(f->colour, d.tintB, o.multiply, o.fringeAdd);
                    p.textured = d.texturedSolid;
                    p.texture = d.texture;
                    Emit(p, d.fringe);
                }
                else if (f && (f->kind == VECTOR_FILL_GRADIENT || f->kind == VECTOR_FILL_BITMAP))
                {
                    float tm[16];
                    bool repeat = false, pageMissing = false;
                    GRTexture* texture = nullptr;
                    if (FillTexture(s, *f, d, texture, tm, repeat, pageMissing))
                    {
                        // Address modes belong to the sampler, not to the mesh, and stay set for
                        // later draws until Vector_DrawFrame puts back the saved ones.
                        RenderStateManager::SetSamplerState(0, SS_ADDRESSU, repeat ? 0 : 1);
                        RenderStateManager::SetSamplerState(0, SS_ADDRESSV, repeat ? 0 : 1);
                        p.colour = TextureColour(d.tintA, o.multiply, o.add);
                        p.fringeColour = TextureColour(d.tintB, o.multiply, o.fringeAdd);
                        p.textured = true;
                        p.texture = texture;
                        p.tm = tm;
                        Emit(p, d.fringe);
                    }
                    skipRest = pageMissing;
                }
            }
            // Leaves the mesh loop of this subshape, so the current mesh loses its line too;
            // drawing resumes with the next subshape.
            if (skipRest) break;
            // Line.
            if (m.lineStyle >= 0 && !m.lineTriangles.empty() && size_t(m.lineStyle) < sub.lineColours.size())
            {
                bool hasOuter = false;
                // Lines use the second pair of work tables, so they leave the fill's points alone.
                const size_t n = Prepare(d, m.lineVertices, m.lineFringeOffsets, g_work[2], g_work[3], hasOuter);
                const uint32_t c = sub.lineColours[size_t(m.lineStyle)];
                Part p{g_work[2],
                       hasOuter ? g_work[3] : nullptr,
                       &m.lineVertices,
                       &m.lineFringeOffsets,
                       &m.lineTriangles,
                       &m.lineFringeEdges,
                       n,
                       SolidColour(c, d.tintA, o.multiply, o.add),
                       SolidColour(c, d.tintB, o.multiply, o.fringeAdd),
                       d.texturedSolid ? d.texture : nullptr,
                       d.texturedSolid,
                       nullptr,
                       d.u,
                       d.v,
                       d.fringeScale};
                Emit(p, d.fringe);
            }
        }
}

void DrawObject(const CSprite& s, const VectorObject& o, const float sprite[16], const float gradient[16],
                const int32_t tintA[4], const int32_t tintB[4], bool fringe)
{
    ObjectDraw d;
    d.object = &o;
    // The object's own placement applies first, then the sprite's transform shared by the whole
    // frame.
    Matrix_Multiply(d.matrix, o.matrix, sprite);
    std::copy(gradient, gradient + 16, d.gradient);
    std::copy(tintA, tintA + 4, d.tintA);
    std::copy(tintB, tintB + 4, d.tintB);
    d.fringe = fringe;
    d.fringeScale = 1.0f;
    if (fringe)
    {
        // Vector units per screen pixel, from three points projected to the screen.
        float wv[16], wvp[16], c[16];
        Matrix_Multiply(wv, GR_MatrixPtr(MATRIX_WORLD), GR_MatrixPtr(MATRIX_VIEW));
        Matrix_Multiply(wvp, wv, GR_MatrixPtr(MATRIX_PROJECTION));
        Matrix_Multiply(c, d.matrix, wvp);
        const float z = g_DrawState.depth;
        const float vw = float(g_Graphics.viewport[2]), vh = float(g_Graphics.viewport[3]);
        auto screen = [&](float x, float y, float& sx, float& sy)
        {
            // Full projection including w, since the view may be in perspective. Only the
            // differences between projected points are used later, so the viewport's own offset is
            // left out.
            const float cx = x * c[0] + y * c[4] + z * c[8] + c[12];
            const float cy = x * c[1] + y * c[5] + z * c[9] + c[13];
            const float cw = x * c[3] + y * c[7] + z * c[11] + c[15];
            sx = cw != 0 ? cx / cw * vw : 0;
            sy = cw != 0 ? cy / cw * vh : 0;
        };
        float x0, y0, x1, y1, x2, y2;
        screen(0, 0, x0, y0);
        screen(1, 0, x1, y1);
        screen(0, 1, x2, y2);
        const float l1 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
        const float l2 = (x2 - x0) * (x2 - x0) + (y2 - y0) * (y2 - y0);
        // Clip space spans 2 across the viewport, hence the half. If one vector unit moves a point
        // by 0.02 on a 1000 wide viewport, that is 20 x 0.5 = 10 pixels and the scale becomes 0.1
        // times the level. Taking the longer axis keeps the fringe from growing wider than
        // intended on a stretched sprite.
        const float h = std::max(l1 > 0 ? std::sqrt(l1) : 0.0f, l2 > 0 ? std::sqrt(l2) : 0.0f) * 0.5f;
        // A shape squashed to nothing on screen has h = 0 and takes 1 instead of dividing by zero.
        d.fringeScale = (h > 0 ? 1.0f / h : 1.0f) * g_DrawState.vectorAALevel;
    }
    d.texture = nullptr;
    d.u = d.v = 0;
    d.texturedSolid = false;
    if (!s.m_vector->pageEntries.empty() && s.m_vector->pageEntries[0])
    {
        const TexturePageEntry* e = s.m_vector->pageEntries[0];
        if (TextureSlot* slot = Texture_GetForDraw(e->texture);
            slot && slot->texture && slot->width > 0 && slot->height > 0)
        {
            d.texture = slot->texture;
            d.u = float(e->x) / float(slot->width);
            d.v = float(e->y) / float(slot->height);
            // Without a current shader, solid colours use the untextured vertex format and the
            // page is ignored.
            d.texturedSolid = Shader_Current() != nullptr;
        }
    }
    if (o.kind == 0) return;
    // The index is used unchecked because ReadObject refused, at load time, objects naming an
    // entry outside the table.
    const VectorEntry& shape = s.m_vector->entries[size_t(o.shape)];
    if (shape.kind == VECTOR_ENTRY_SHAPE) DrawShape(s, shape, d);
}

} // namespace

void Vector_DrawFrame(CSprite& s, int32_t frame, float xOrigin, float yOrigin, float x, float y, float xscale,
                      float yscale, float angle, uint32_t colour, float alpha)
{
    if (!s.m_vector || s.m_vector->frames.empty()) return;
    const VectorData& data = *s.m_vector;
    // The order must match ids[] at the end of the function. Entries 4 and 5, the colour and depth
    // write masks, are also put back inside the loop each time a mask has been drawn, so visible
    // objects honour the caller's settings.
    const int32_t saved[6] = {
        RenderStateManager::GetRenderState(RS_STENCILREF),       RenderStateManager::GetRenderState(RS_STENCILENABLE),
        RenderStateManager::GetRenderState(RS_STENCILFUNC),      RenderStateManager::GetRenderState(RS_STENCILPASS),
        RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), RenderStateManager::GetRenderState(RS_ZWRITEENABLE)};
    const int32_t savedU = RenderStateManager::GetSamplerState(0, SS_ADDRESSU);
    const int32_t savedV = RenderStateManager::GetSamplerState(0, SS_ADDRESSV);

    const float a = alpha * 255.0f;
    // Clamped before use as a byte: alpha 0.5 gives 127, and values above 1 or below 0 end at 255
    // and 0.
    const int32_t a8 = a > 255.0f ? 255 : a < 0.0f ? 0 : int32_t(a);
    const int32_t tintA[4] = {int32_t(colour & 255), int32_t(colour >> 8 & 255), int32_t(colour >> 16 & 255), a8};
    const int32_t tintB[4] = {tintA[0], tintA[1], tintA[2], 0};
    // T(-origin / unit) x S(scale x unit) x R(angle) x T(x, y).
    float m[16], t[16], r[16], step[16];
    Matrix_Identity(m);
    // Vertices stay in stored vector units while the origin is in pixels, so the origin is divided
    // by the unit here and the scale below multiplies it back.
    m[12] = -xOrigin / kVectorUnit;
    m[13] = -yOrigin / kVectorUnit;
    Matrix_Identity(t);
    t[0] = xscale * kVectorUnit;
    t[5] = yscale * kVectorUnit;
    Matrix_Multiply(step, m, t);
    Matrix_BuildRotationZ(r, angle);
    Matrix_Multiply(m, step, r);
    Matrix_Identity(t);
    t[12] = x;
    t[13] = y;
    Matrix_Multiply(step, m, t);
    float gradient[16] = {};
    // Maps the gradient square to texture space: -16384 / 32768 + 0.5 = 0 and 16384 / 32768 + 0.5
    // = 1.
    gradient[0] = gradient[5] = 1.0f / 32768.0f;
    gradient[12] = gradient[13] = 0.5f;
    gradient[10] = gradient[15] = 1.0f;

    const int32_t count = int32_t(data.frames.size());
    int32_t n = frame % count;
    // The remainder of a negative frame is negative: frame -1 of 4 gives -1 and becomes 3, the
    // last frame.
    if (n < 0) n += count;
    const VectorFrame& f = data.frames[size_t(n)];
    const VectorObject* clips[64];
    std::vector<const VectorObject*> moreClips; // only for frames of more than 64 objects
    const VectorObject** stack = clips;
    // Each object is pushed at most once, so room for as many pointers as the frame has objects is
    // enough.
    if (f.objects.size() > 64)
    {
        moreClips.resize(f.objects.size());
        stack = moreClips.data();
    }
    size_t depth = 0;
    bool fringeAllowed = true;
    auto set = [](int32_t id, int32_t v) { RenderStateManager::SetRenderState(id, v); };
    for (const VectorObject& k : f.objects)
    {
        for (size_t c = 0; c < depth;)
        {
            // A clip covers objects up to and including its clipDepth: with clipDepth 5 it still
            // masks depth 5 and is removed before an object at depth 6.
            if (stack[c]->clipDepth >= k.depth)
            {
                ++c;
                continue;
            }
            set(RS_STENCILFUNC, kAlways);
            set(RS_STENCILPASS, kDecrement);
            set(RS_COLORWRITEENABLE, 0);
            set(RS_ZWRITEENABLE, 0);
            // Redraws the expired mask invisibly with a decrement, taking back exactly what it
            // added. It needs the same geometry as when it was pushed, which is why the fringe is
            // off both times.
            DrawObject(s, *stack[c], step, gradient, tintA, tintB, false);
            set(RS_STENCILREF, int32_t(depth) - 1);
            set(RS_STENCILFUNC, kEqual);
            set(RS_STENCILPASS, kKeep);
            set(RS_COLORWRITEENABLE, saved[4]);
            set(RS_ZWRITEENABLE, saved[5]);
            --depth;
            // Closes the gap and keeps the order of the remaining clips. c is not advanced, since
            // the next clip to test has just moved into slot c.
            std::copy(stack + c + 1, stack + depth + 1, stack + c);
            fringeAllowed = true;
        }
        if (k.clipDepth > 0)
        {
            // Pushed before it is drawn, so depth already counts this mask. The mask then adds 1
            // wherever it covers, and a pixel inside all active masks holds a count equal to
            // depth.
            stack[depth++] = &k;
            set(RS_STENCILENABLE, 1);
            set(RS_STENCILFUNC, kAlways);
            set(RS_STENCILPASS, kIncrement);
            set(RS_COLORWRITEENABLE, 0);
            set(RS_ZWRITEENABLE, 0);
            fringeAllowed = false;
        }
        // With no clip active, the stencil test is switched off so that objects draw unmasked.
        if (depth == 0)
        {
            set(RS_STENCILENABLE, 0);
            fringeAllowed = true;
        }
        DrawObject(s, k, step, gradient, tintA, tintB, fringeAllowed && SwfAAEnabled);
        // The mask is now in the stencil: from here objects pass only where the count equals
        // depth, and they leave the count unchanged.
        if (k.clipDepth > 0)
        {
            set(RS_STENCILREF, int32_t(depth));
            set(RS_STENCILFUNC, kEqual);
            set(RS_STENCILPASS, kKeep);
            set(RS_COLORWRITEENABLE, saved[4]);
            set(RS_ZWRITEENABLE, saved[5]);
            fringeAllowed = true;
        }
    }
    if (depth > 0)
    {
        set(RS_STENCILFUNC, kAlways);
        set(RS_STENCILPASS, kDecrement);
        set(RS_COLORWRITEENABLE, 0);
        set(RS_ZWRITEENABLE, 0);
        // Clips still active after the last object are undrawn as well, so their counts do not
        // mask whatever is drawn next with the stencil.
        for (size_t c = 0; c < depth; ++c)
            DrawObject(s, *stack[c], step, gradient, tintA, tintB, false);
    }
    // Fills with a texture changed these modes, so they are put back along with the render states
    // below.
    RenderStateManager::SetSamplerState(0, SS_ADDRESSU, savedU);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSV, savedV);
    const int32_t ids[6] = {RS_STENCILREF,  RS_STENCILENABLE,    RS_STENCILFUNC,
                            RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
    for (int i = 0; i < 6; ++i)
        set(ids[i], saved[i]);
}
