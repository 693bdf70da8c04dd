// Effect infos: the JSON parser over json-c, the info map and its three sources.
#include "Effect/Effect_Info.h"

#include "Collector/QoObjectBase.h"
#include "Platform/Console.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace
{

// Turns effect definitions written as JSON into infos and keeps them by name.
// ReadFilterEffectChunk fills the map from the data file; EffectsManager_FindInfo answers from the
// map and, on a miss, tries a global string and then the naming rule, storing what it makes.
// EffectInfo_Parse does the reading, with ParseParameter and Fill turning defaults and limits into
// typed blocks. The map is a static built on first use and holds shared pointers, so an instance
// can keep an info that is later replaced or cleared.
std::map<std::string, std::shared_ptr<EffectInfo>>& Infos()
{
    static std::map<std::string, std::shared_ptr<EffectInfo>> map;
    return map;
}

// The text belongs to the JSON object and dies with it, so callers copy what they keep. The type
// check matters because json-c would otherwise turn a number or object into its JSON text.
const char* TextOf(json_object* object, const char* key)
{
    json_object* v = nullptr;
    if (!json_object_object_get_ex(object, key, &v) || !json_object_is_type(v, json_type_string)) return nullptr;
    return json_object_get_string(v);
}

json_object* Member(json_object* object, const char* key)
{
    json_object* v = nullptr;
    return json_object_object_get_ex(object, key, &v) ? v : nullptr;
}

// A missing key reads as 0, which ParseParameter takes as not an array for "arraysize" and as no
// values for "elements".
int32_t IntOf(json_object* object, const char* key)
{
    json_object* v = Member(object, key);
    return v ? json_object_get_int(v) : 0;
}

int32_t TypeOf(const char* text)
{
    if (!text) return EffectParameterInfo::Unknown;
    if (std::strcmp(text, "float") == 0) return EffectParameterInfo::Float;
    if (std::strcmp(text, "int") == 0) return EffectParameterInfo::Int;
    if (std::strcmp(text, "bool") == 0) return EffectParameterInfo::Bool;
    if (std::strcmp(text, "sampler") == 0) return EffectParameterInfo::Sampler;
    return EffectParameterInfo::Unknown;
}

// The values of `source` (an array, or one value), converted by type into blocks of `count` values (zero-filled);
// nothing for an unknown type or a null source.
void Fill(int32_t type, json_object* source, int32_t count, std::vector<float>* floats, std::vector<int32_t>* ints,
          std::vector<uint8_t>* bools, std::vector<std::string>* texts)
{
    if (!source || count <= 0) return;
    const bool array = json_object_is_type(source, json_type_array);
    const int32_t given = array ? int32_t(json_object_array_length(source)) : 1;
    // Surplus values are dropped and missing ones stay zero: a block of 4 filled from [1, 2]
    // becomes 1, 2, 0, 0.
    const int32_t n = std::min(count, given);
    auto at = [&](int32_t i) { return array ? json_object_array_get_idx(source, size_t(i)) : source; };
    switch (type)
    {
    case EffectParameterInfo::Float:
        if (!floats) return;
        floats->assign(size_t(count), 0.0f);
        for (int32_t i = 0; i < n; ++i)
            (*floats)[size_t(i)] = float(json_object_get_double(at(i)));
        break;
    case EffectParameterInfo::Int:
        if (!ints) return;
        ints->assign(size_t(count), 0);
        for (int32_t i = 0; i < n; ++i)
            (*ints)[size_t(i)] = json_object_get_int(at(i));
        break;
    case EffectParameterInfo::Bool:
        if (!bools) return;
        bools->assign(size_t(count), 0);
        for (int32_t i = 0; i < n; ++i)
            (*bools)[size_t(i)] = json_object_get_boolean(at(i)) ? 1 : 0;
        break;
    case EffectParameterInfo::Sampler:
        if (!texts) return;
        texts->assign(size_t(count), std::string());
        for (int32_t i = 0; i < n; ++i)
        {
            const char* t = json_object_get_string(at(i));
            (*texts)[size_t(i)] = t ? t : "";
        }
        break;
    default:
        break;
    }
}

// The array form of `first`, else of `second`; else, for a single value (one element, not an array), `first`'s value
// or `second`'s.
json_object* Source(json_object* p, const char* first, const char* second, bool single)
{
    json_object* a = Member(p, first);
    json_object* b = Member(p, second);
    // An array under the second key beats a plain value under the first: with 3 in the first and
    // [5] in the second, [5] is taken.
    if (a && json_object_is_type(a, json_type_array)) return a;
    if (b && json_object_is_type(b, json_type_array)) return b;
    if (!single) return nullptr;
    return a ? a : b;
}

// Guards against absurd sizes in hostile infos: a block never holds more values than this.
constexpr int64_t kMaxValues = 1 << 16;

void ParseParameter(EffectParameterInfo& out, json_object* p)
{
    const char* name = TextOf(p, "name");
    const char* display = TextOf(p, "displayname");
    out.name = name ? name : "";
    out.displayName = display ? display : "";
    out.type = TypeOf(TextOf(p, "type"));
    out.elements = IntOf(p, "elements");
    out.arraySize = IntOf(p, "arraysize");
    // Computed in 64 bits so that large sizes cannot wrap. 4 elements with array size 3 give 12;
    // array size 0 counts as 1 and gives 4.
    const int64_t count = int64_t(out.elements) * std::max<int64_t>(out.arraySize, 1);
    const bool single = out.elements == 1 && out.arraySize == 0;
    // A negative, zero or oversized count becomes a block of 0, for which Fill does nothing, so
    // the parameter has no defaults.
    const int32_t block = count > 0 && count <= kMaxValues ? int32_t(count) : 0;
    json_object* defaults = Source(p, "defaults", "default", false);
    // Reached when neither key holds an array. A lone value is accepted for one element with array
    // size 0, and "default" is then preferred.
    if (!defaults && single) defaults = Source(p, "default", "defaults", true);
    Fill(out.type, defaults, block, &out.floats, &out.ints, &out.bools, &out.texts);
    if (out.type == EffectParameterInfo::Float || out.type == EffectParameterInfo::Int)
    {
        Fill(out.type, Source(p, "min", "min", single), block, &out.minFloats, &out.minInts, nullptr, nullptr);
        Fill(out.type, Source(p, "max", "max", single), block, &out.maxFloats, &out.maxInts, nullptr, nullptr);
    }
    if (out.type == EffectParameterInfo::Sampler)
        if (const char* options = TextOf(p, "options"))
        {
            // Splits at the bars and handles the last piece before leaving: "repeat|filter" gives
            // "repeat" from 0 and "filter" from 7. Pieces are compared whole, so a blank beside
            // the bar makes one unknown.
            std::string all = options;
            size_t start = 0;
            for (;;)
            {
                const size_t bar = all.find('|', start);
                const std::string option =
                    all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                if (option == "repeat") out.repeat = 1;
                if (option == "filter") out.filter = 1;
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
        }
}

} // namespace

int32_t EffectParameterInfo::ValueCount() const
{
    return elements * std::max(arraySize, 1);
}

// Fill writes the list that matches the type and leaves the others empty, so the largest size is
// that list's. It is 0 without defaults in the JSON, even if ValueCount is 4.
int32_t EffectParameterInfo::DefaultCount() const
{
    return int32_t(std::max({floats.size(), ints.size(), bools.size(), texts.size()}));
}

void EffectInfo_Parse(EffectInfo& info, const char* text)
{
    json_object* root = text ? json_tokener_parse(text) : nullptr;
    if (!root)
    {
        Error_Report("JSON parse error");
        return;
    }
    if (json_object_is_type(root, json_type_object))
    {
        const char* name = TextOf(root, "name");
        const char* display = TextOf(root, "displayname");
        const char* type = TextOf(root, "type");
        info.hasName = name != nullptr;
        // A non-null "type" counts even if it is not a known text; the kind is then Unknown, for
        // which MakeHost returns null.
        info.hasType = Member(root, "type") != nullptr;
        info.name = name ? name : "";
        info.displayName = display ? display : "";
        info.kind = type && std::strcmp(type, "filter") == 0   ? EffectInfoKind::Filter
                    : type && std::strcmp(type, "effect") == 0 ? EffectInfoKind::Effect
                                                               : EffectInfoKind::Unknown;
        info.targetName = info.kind == EffectInfoKind::Effect ? info.name : info.name + "_shader";
        json_object* parameters = Member(root, "parameters");
        if (parameters && json_object_is_type(parameters, json_type_array))
            for (size_t i = 0; i < json_object_array_length(parameters); ++i)
            {
                json_object* p = json_object_array_get_idx(parameters, i);
                if (!p || !json_object_is_type(p, json_type_object))
                {
                    g_DebugConsole->Output("Malformed parameter in filter/effect %s\n", info.name.c_str());
                    continue;
                }
                info.parameters.emplace_back();
                ParseParameter(info.parameters.back(), p);
            }
    }
    // Frees the whole tree with the texts read from it; the info holds its own copies by now.
    json_object_put(root);
}

// The pointer is borrowed from the map, and replacing or clearing the entry can end it. Code that
// keeps an info uses EffectsManager_ShareInfo.
EffectInfo* EffectsManager_FindStoredInfo(const char* name)
{
    auto it = Infos().find(name ? name : "");
    return it == Infos().end() ? nullptr : it->second.get();
}

// The entry gets a new shared object instead of being overwritten in place, which is what leaves
// existing instances unaffected.
void EffectsManager_AddInfo(const char* name, EffectInfo info)
{
    Infos()[name ? name : ""] = std::make_shared<EffectInfo>(std::move(info));
}

std::shared_ptr<const EffectInfo> EffectsManager_ShareInfo(const char* name)
{
    auto it = Infos().find(name ? name : "");
    return it == Infos().end() ? nullptr : it->second;
}

void EffectsManager_ClearInfos()
{
    Infos().clear();
}

namespace
{

// An info is kept only with its name and type; otherwise one console line says so.
bool Usable(const EffectInfo& info, const char* name)
{
    if (info.hasName && info.hasType) return true;
    g_DebugConsole->Output("Filter/effect info \"%s\" has no name or no type: skipped\n", name);
    return false;
}

} // namespace

EffectInfo* EffectsManager_FindInfo(const char* name)
{
    if (!name) return nullptr;
    // A stored info wins. As the results below are stored too, a "_info" global set after the
    // first lookup goes unread until the map is cleared.
    if (EffectInfo* info = EffectsManager_FindStoredInfo(name)) return info;
    const std::string variable = std::string(name) + "_info";
    RValue* value = g_pGlobalObject ? g_pGlobalObject->GetMemberByName(variable.c_str()) : nullptr;
    if (value && value->Is(ValueKind::String))
    {
        const char* text = value->GetString();
        g_DebugConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name, text ? text : "");
        EffectInfo info;
        EffectInfo_Parse(info, text);
        // An unusable text falls through to the naming rule, so the caller still gets an info.
        if (Usable(info, name))
        {
            EffectsManager_AddInfo(name, std::move(info));
            return EffectsManager_FindStoredInfo(name);
        }
    }
    EffectInfo info;
    info.name = info.displayName = name;
    info.hasName = info.hasType = true;
    // 7 and 8 are the prefix lengths. "_effect_rain" becomes an effect with that script name,
    // "_filter_blur" a filter over "_filter_blur_shader".
    const bool effect = std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "_effect_", 8) == 0;
    info.kind = effect ? EffectInfoKind::Effect : EffectInfoKind::Filter;
    info.targetName = effect ? std::string(name) : std::string(name) + "_shader";
    EffectsManager_AddInfo(name, std::move(info));
    return EffectsManager_FindStoredInfo(name);
}

bool ReadFilterEffectChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadListAt(4);
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        if (!entries[i]) continue;
        DataCursor c = r.Cursor(entries[i]);
        // An entry holds the name and then the JSON text, so the two reads must keep this order.
        // Their failure shows in the reader, which is checked before either text is used.
        const char* name = c.Text();
        const char* text = c.Text();
        if (!r.Ok()) break;
        if (!name) continue;
        EffectInfo info;
        if (text) EffectInfo_Parse(info, text);
        if (Usable(info, name)) EffectsManager_AddInfo(name, std::move(info));
    }
    // Infos stored before the failing entry stay in the map.
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    return true;
}
