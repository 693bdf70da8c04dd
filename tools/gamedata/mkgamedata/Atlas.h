// Texture pages: sprite frames and font glyph sheets packed onto square pages (shelves, tallest first, a pixel of
// padding between), ready for the texture-page writer. The same images in the same order give the same pages.
#pragma once

#include "Art.h"

#include <cstdint>
#include <vector>

namespace manifest
{

struct AtlasPlacement
{
    int32_t page = -1;
    int32_t x = 0, y = 0; // top left of the image on its page
};

struct Atlas
{
    std::vector<Image> pages;
    std::vector<AtlasPlacement> placements; // one per packed image, in the order given
};

// Packs the images onto pages of pageSize x pageSize (pageSize a power of two). Throws ManifestError when an image is
// larger than a page or empty.
Atlas PackAtlas(const std::vector<const Image*>& images, int32_t pageSize = 2048);

} // namespace manifest
