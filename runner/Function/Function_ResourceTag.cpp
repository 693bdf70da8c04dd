// The asset-tag members of the "Resource.." family: tags added to, removed from and tested on assets, and the
// assets that carry tags.
#include "Function/Function_Resource.h"

#include "Function/Function_ResourceArgs.h"
#include "Platform/Console.h"
#include "Tags/Tags_Manager.h"
#include "Value/Value_Array.h"
#include "Value/Value_NumberArray.h"
#include "Value/Value_Error.h"

#include <vector>

using namespace resource_args;

namespace
{

// A new array value in the result holding copies of the texts in order.
void SetTextArray(RValue& result, const std::vector<const char*>& texts)
{
    RefDynamicArrayOfRValue* array = Value_SetNewArray(result, int32_t(texts.size()));
    if (!array) return;
    for (size_t i = 0; i < texts.size(); ++i)
        array->m_Array[i].SetString(texts[i]);
}

// The tag list at argument n: a string (a list of one) or an array's string elements in order. False, after the
// console line naming the built-in and the 1-based position, for any other kind or an array without storage.
bool StringList(const char* name, RValue* args, int argc, int n, std::vector<const char*>& out)
{
    const RValue& v = Builtin_ArgArray(args, argc, n)[n];
    if (v.Is(ValueKind::String))
    {
        if (const char* text = v.GetString()) out.push_back(text);
        return true;
    }
    if (!v.Is(ValueKind::Array))
    {
        g_DebugConsole->Output("%s: parameter %d should be string or array of strings\n", name, n + 1);
        return false;
    }
    if (!v.pArray)
    {
        g_DebugConsole->Output("%s: array parameter %d invalid\n", name, n + 1);
        return false;
    }
    for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i)
    {
        const RValue* e = Array_GetElement(v.pArray, i);
        if (e->Is(ValueKind::String) && e->GetString()) out.push_back(e->GetString());
    }
    return true;
}

// The asset named by argument 0: a name (looked up across kinds; -1 and -1 when unknown), or an index with its type
// at argument typeAt. False after the error when the type is needed and absent.
bool AssetArg(const char* name, RValue* args, int argc, int typeAt, int32_t& index, int32_t& type)
{
    const RValue& v = args[0];
    if (v.Is(ValueKind::String))
    {
        type = -1;
        index = Asset_FindByName(v.GetString(), &type);
        if (index < 0) type = -1;
        return true;
    }
    if (argc <= typeAt)
    {
        Error_Report("%s() - asset type argument is required", name);
        return false;
    }
    index = Int(args, argc, 0);
    type = Int(args, argc, typeAt);
    return true;
}

// The shared shape of the four (asset, tags, [type]) built-ins.
template <class Op>
void AssetTagsCall(RValue& result, RValue* args, int argc, const char* name, const char* listName, Op op)
{
    result.SetReal(0);
    if (argc < 2 || argc > 3)
    {
        Error_Report("%s() - wrong number of arguments", name);
        return;
    }
    int32_t index = -1, type = -1;
    if (!AssetArg(name, args, argc, 2, index, type)) return;
    std::vector<const char*> tags;
    if (!StringList(listName, args, argc, 1, tags)) return;
    result.SetReal(index >= 0 && op(index, type, tags) ? 1.0 : 0.0);
}

} // namespace

void F_TagGetAssetIds(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    SetTextArray(result, {});
    if (argc != 2)
    {
        Error_Report("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!StringList("tag_get_asset_ids", args, argc, 0, tags)) return;
    int32_t type = Int(args, argc, 1);
    std::vector<int32_t> ids = TagManager_GetAssetIds(tags.data(), type, int32_t(tags.size()));
    SetNumberArray(result, ids.data(), int32_t(ids.size()));
}

void F_TagGetAssets(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    SetTextArray(result, {});
    if (argc != 1)
    {
        Error_Report("tag_get_assets() - wrong number of arguments");
        return;
    }
    std::vector<const char*> tags;
    if (!StringList("tag_get_assets", args, argc, 0, tags)) return;
    SetTextArray(result, TagManager_GetAssets(tags.data(), int32_t(tags.size())));
}

void F_AssetGetTags(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    SetTextArray(result, {});
    if (argc < 1 || argc > 2)
    {
        Error_Report("asset_get_tags() - wrong number of arguments");
        return;
    }
    int32_t index = -1, type = -1;
    if (!AssetArg("asset_get_tags", args, argc, 1, index, type)) return;
    if (const TagList* list = index >= 0 ? TagManager_GetTags(index, uint32_t(type)) : nullptr)
        SetTextArray(result, list->tags);
}

void F_AssetAddTags(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    AssetTagsCall(result, args, argc, "asset_add_tags", "asset_add_tags",
                  [](int32_t index, int32_t type, std::vector<const char*>& tags)
                  { return TagManager_AddTags(index, uint32_t(type), tags.data(), int32_t(tags.size())); });
}

void F_AssetRemoveTags(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    AssetTagsCall(result, args, argc, "asset_remove_tags", "asset_remove_tags",
                  [](int32_t index, int32_t type, std::vector<const char*>& tags)
                  { return TagManager_RemoveTags(index, uint32_t(type), tags.data(), int32_t(tags.size())); });
}

void F_AssetHasTags(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    AssetTagsCall(result, args, argc, "asset_has_tag", "asset_has_tag",
                  [](int32_t index, int32_t type, std::vector<const char*>& tags)
                  { return TagManager_HasTags(index, uint32_t(type), tags.data(), int32_t(tags.size()), true); });
}

void F_AssetHasAnyTag(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    AssetTagsCall(result, args, argc, "asset_has_any_tag", "asset_has_tag",
                  [](int32_t index, int32_t type, std::vector<const char*>& tags)
                  { return TagManager_HasTags(index, uint32_t(type), tags.data(), int32_t(tags.size()), false); });
}

void F_AssetClearTags(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(0);
    if (argc < 1 || argc > 2)
    {
        Error_Report("asset_clear_tags() - wrong number of arguments");
        return;
    }
    int32_t index = -1, type = -1;
    if (!AssetArg("asset_clear_tags", args, argc, 1, index, type)) return;
    result.SetReal(TagManager_ClearTags(index, uint32_t(type)) ? 1.0 : 0.0);
}
