// Textured quads: whole textures and texture-page entries drawn into the vertex batch scaled, rotated, tinted,
// cropped and tiled; and pixels read back from, written to and copied between textures. Main thread only.
#pragma once

#include <cstdint>

struct GRTexture;
struct TexturePageEntry;

// Angles in radians. Every member returns false (nothing drawn) without a slot or entry.
bool Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, int32_t colour, float alpha);
bool Texture_DrawExtEntry(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                          float yScale, float angle, int32_t colour, float alpha);
bool Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, float angle, int32_t colour, float alpha);
bool Texture_DrawPartEntry(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                           float y, float xScale, float yScale, float angle, int32_t colour, float alpha);
bool Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
bool Texture_DrawGeneralEntry(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                              float y, float xScale, float yScale, float angle, int32_t c1, int32_t c2, int32_t c3,
                              int32_t c4, float alpha);
bool Texture_DrawPosEntry(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4, int32_t colour, float alpha);
bool Texture_DrawSimple(int32_t id, float x, float y);
bool Texture_DrawSimpleEntry(const TexturePageEntry* entry, float x, float y);
bool Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool tileAcross, bool tileDown, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                       int32_t colour, float alpha);
bool Texture_DrawTiledEntry(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                            float yScale, bool tileAcross, bool tileDown, int32_t colour, float alpha);
// One quad with explicit corners (top-left, top-right, bottom-right, bottom-left), texture rectangle and colours.
void Texture_WriteQuad(GRTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, float leftU, float topV, float rightU, float bottomV, uint32_t c1, uint32_t c2,
                       uint32_t c3, uint32_t c4);

// Read-back: width x height pixels (bytes red, green, blue, alpha; new uint8_t[], the caller frees), the part outside
// the texture zero; null when nothing of the rectangle lies on it.
uint8_t* GR_Texture_ReadPixels(GRTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
uint8_t* GR_ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height);
// Writes width x height pixels at (x, y), clipped to the texture.
void GR_Texture_WritePixels(const uint32_t* pixels, GRTexture* texture, int32_t x, int32_t y, int32_t width,
                            int32_t height);
// Draws the source rectangle at (x, y) of the destination, which is the current render target.
void GR_Texture_CopyRect(GRTexture* destination, int32_t x, int32_t y, GRTexture* source, int32_t sourceX,
                         int32_t sourceY, int32_t width, int32_t height);
