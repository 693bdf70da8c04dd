// Asset tags: the intern table of tag texts, the asset-to-tags map, and the "TAGS" reader that fills them.
#pragma once

#include <cstdint>
#include <vector>

class DataImage;
struct DataChunk;
struct DataError;

// The key of an asset: (type << 24) | (index & 0xFFFFFF).
inline constexpr uint32_t TagManager_AssetKey(int32_t index, uint32_t type)
{
    return type << 24 | (uint32_t(index) & 0xFFFFFFu);
}

// An asset's tags: interned pointers (tags compare by pointer), in the order they were added.
struct TagList
{
    std::vector<const char*> tags;
};

// Replaces each text of tags[0..count) by its interned pointer, packing the found ones to the front. A text not in
// the table is dropped, or, with `add`, copied (when not empty) into the table and used. Returns the number kept.
int32_t TagManager_Resolve(const char** tags, int32_t count, bool add);
// Adds the tags to the asset (created empty when it has none). False for a negative index; true when at least one
// tag was not there yet.
bool TagManager_AddTags(int32_t index, uint32_t type, const char* const* tags, int32_t count);
// Removes the tags the asset carries (the list's last entry takes a removed one's place). True when any was removed.
bool TagManager_RemoveTags(int32_t index, uint32_t type, const char* const* tags, int32_t count);
// Empties the asset's list. False for a negative index or an asset without a list.
bool TagManager_ClearTags(int32_t index, uint32_t type);
// The asset's tag list, or null.
const TagList* TagManager_GetTags(int32_t index, uint32_t type);
// With `all`: true when the asset carries every tag (an empty resolved set counts as all); without: true when it
// carries any of them. False for an asset without a list, and, with `all`, for a tag no asset ever carried.
bool TagManager_HasTags(int32_t index, uint32_t type, const char* const* tags, int32_t count, bool all);
// The names of every asset that carries at least one of the tags, once each, in the map's slot order; assets whose
// name the resource layer cannot give are left out.
std::vector<const char*> TagManager_GetAssets(const char* const* tags, int32_t count);
// The indices of every asset of `type` (-1: any type) that carries at least one of the tags, in slot order.
std::vector<int32_t> TagManager_GetAssetIds(const char* const* tags, int32_t type, int32_t count);

// Reads "TAGS" (version 1): the tag texts, then the tagged assets, into freshly emptied tables. False with the error
// naming the chunk (and "unknown TAGS_VERSION:%d expected:%d\n" on the error console for another version), tables
// left empty, when the chunk cannot be read.
bool ReadTagsChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
// Empties both tables and frees the tags copied at run time.
void TagManager_Clear();
// Number of interned tags (tests and diagnostics).
int32_t TagManager_TagCount();
