// Texture pages: a shelf packer over the images sorted by height.
#include "Atlas.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace manifest
{

Atlas PackAtlas(const std::vector<const Image*>& images, int32_t pageSize)
{
    // One empty pixel is left to the right of an image and below its shelf, so neighbours don't
    // touch.
    constexpr int32_t kPad = 1;
    Atlas atlas;
    atlas.placements.resize(images.size());
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t(0));
    for (size_t i : order)
        if (images[i]->width <= 0 || images[i]->height <= 0 || images[i]->width > pageSize ||
            images[i]->height > pageSize)
            throw ManifestError("texture pages: image " + std::to_string(i) + " (" + std::to_string(images[i]->width) +
                                " x " + std::to_string(images[i]->height) + ") does not fit a page of " +
                                std::to_string(pageSize));
    // Tallest first, so the first image on a shelf sets its height. The stable sort keeps equal
    // heights in input order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return images[a]->height > images[b]->height; });

    int32_t shelfY = 0, shelfH = 0, x = 0;
    for (size_t i : order)
    {
        const Image& im = *images[i];
        // The padding isn't part of the fit test, so an image may end at the page's edge: on a
        // page 64 wide, a 31 wide image moves x to 32, and a 32 wide one still fits.
        if (atlas.pages.empty() || x + im.width > pageSize)
        {
            shelfY += shelfH;
            x = 0;
            shelfH = 0;
        }
        if (atlas.pages.empty() || shelfY + im.height > pageSize)
        {
            atlas.pages.emplace_back(pageSize, pageSize);
            shelfY = 0;
            shelfH = 0;
            x = 0;
        }
        Image& page = atlas.pages.back();
        for (int32_t row = 0; row < im.height; ++row)
            std::copy_n(im.pixels.begin() + size_t(row) * size_t(im.width), im.width,
                        page.pixels.begin() + size_t(shelfY + row) * size_t(pageSize) + size_t(x));
        // Stored under the image's input index, so the sorting doesn't show in the result.
        atlas.placements[i] = {int32_t(atlas.pages.size() - 1), x, shelfY};
        x += im.width + kPad;
        shelfH = std::max(shelfH, im.height + kPad);
    }
    return atlas;
}

} // namespace manifest
