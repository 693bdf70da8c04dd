// JSON conversion of script values: value to json-c tree, and the engine's own printer of a tree.
#include "Support/DS_Json.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Collector/Object_Struct.h"
#include "Value/RValue.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"
#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Keeps a container on the visited path for the conversion of its contents.
class OnPath
{
  public:
    explicit OnPath(const void* container) : m_container(container), m_position(VisitedSet_Add(container)) {}
    ~OnPath() { VisitedSet_Remove(m_position, m_container); }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;

  private:
    const void* m_container;
    int m_position;
};

json_object* Int64ToJson(int64_t v)
{
    if (v >= -2147483647LL && v <= 2147483646LL) return json_object_new_int(static_cast<int32_t>(v));
    // A double holds it exactly when the round trip gives it back; 2^63 itself has no int64 form.
    const double d = static_cast<double>(v);
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<int64_t>(d) == v)
        return json_object_new_double(d);
    char text[48];
    std::snprintf(text, sizeof text, "@i64@%llx$i64$", static_cast<unsigned long long>(v));
    return json_object_new_string(text);
}

json_object* ArrayToJson(RefDynamicArrayOfRValue* array)
{
    if (array == nullptr || VisitedSet_Contains(array)) return nullptr;
    OnPath path(array);
    json_object* out = json_object_new_array();
    // Elements are read by index each time: converting one may run no script, but keep no pointer across calls.
    for (int32_t i = 0; i < array->m_length; ++i)
        json_object_array_add(out, DsValue_ToJson(array->m_Array[i]));
    return out;
}

json_object* Convert(const RValue& value);

// A map or list named by a marked value, converted while it is on the path; absent when it is gone or repeated.
json_object* NestedToJson(const RValue& value)
{
    RValue plain = value;
    plain.kind &= ~DS_MARKS;
    int32_t handle;
    {
        ErrorSuppressScope quiet;
        handle = plain.ToInt32();
    }
    plain.Free();
    if (value.kind & DS_MAP_MARK)
    {
        CDS_Map* map = DsMap_Get(handle);
        if (map == nullptr || VisitedSet_Contains(map)) return nullptr;
        OnPath path(map);
        return DsMap_ToJsonObject(map);
    }
    CDS_List* list = DsList_Get(handle);
    if (list == nullptr || VisitedSet_Contains(list)) return nullptr;
    OnPath path(list);
    json_object* out = json_object_new_array();
    for (int32_t i = 0; i < list->Size(); ++i)
        json_object_array_add(out, Convert(*list->Get(i)));
    return out;
}

// How deep structures nest in the JSON form: deeper maps, lists and arrays are left out (null), as repeated ones are,
// so that a long chain of nested structures cannot exhaust the stack.
constexpr int kJsonDepthLimit = 512;
thread_local int t_jsonDepth = 0;

json_object* Convert(const RValue& value)
{
    struct Depth
    {
        Depth() { ++t_jsonDepth; }
        ~Depth() { --t_jsonDepth; }
    } depth;
    if (t_jsonDepth > kJsonDepthLimit) return nullptr;
    if (value.kind & DS_MARKS) return NestedToJson(value);
    switch (value.Kind())
    {
    case ValueKind::Int32:
    case ValueKind::Ref:
        return json_object_new_int(value.v32);
    case ValueKind::Int64:
        return Int64ToJson(value.v64);
    case ValueKind::Real:
        return json_object_new_double(value.val);
    case ValueKind::Bool:
        return json_object_new_boolean(value.val != 0.0);
    case ValueKind::String:
    {
        const char* text = value.GetString();
        return json_object_new_string(text ? text : "");
    }
    case ValueKind::Array:
        return ArrayToJson(value.pArray);
    case ValueKind::Ptr:
    {
        if (value.ptr == nullptr) return nullptr;
        char text[19 + 8];
        std::snprintf(text, 19, "%p", value.ptr);
        return json_object_new_string(text);
    }
    case ValueKind::Object:
    {
        QoObjectBase* object = value.pObj;
        if (object == nullptr || VisitedSet_Contains(object)) return nullptr;
        OnPath path(object);
        return Struct_ToJson(object);
    }
    default: // undefined is null; vec3, accessor, null, iterator and the like have no JSON form
        return nullptr;
    }
}

// ---- Printing ----

void AppendEscaped(std::string& out, const char* text, size_t length)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c)
        {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '/':
            out += "\\/";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 32)
            {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            else
            {
                out += static_cast<char>(c);
            }
        }
    }
}

void AppendDouble(std::string& out, double d)
{
    if (std::isnan(d))
    {
        out += "\"nan\"";
        return;
    }
    if (std::isinf(d))
    {
        out += d > 0 ? "\"infinity\"" : "\"-infinity\"";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.32g", d);
    out += text;
    if (std::strchr(text, '.') == nullptr) out += ".0";
}

void Print(std::string& out, json_object* node)
{
    switch (node ? json_object_get_type(node) : json_type_null)
    {
    case json_type_null:
        out += "null";
        break;
    case json_type_boolean:
        out += json_object_get_boolean(node) ? "true" : "false";
        break;
    case json_type_int:
    {
        char text[32];
        std::snprintf(text, sizeof text, "%" PRId64, json_object_get_int64(node));
        out += text;
        break;
    }
    case json_type_double:
        AppendDouble(out, json_object_get_double(node));
        break;
    case json_type_string:
        out += '"';
        AppendEscaped(out, json_object_get_string(node), static_cast<size_t>(json_object_get_string_len(node)));
        out += '"';
        break;
    case json_type_array:
    {
        out += '[';
        const size_t n = json_object_array_length(node);
        for (size_t i = 0; i < n; ++i)
        {
            out += i == 0 ? " " : ", ";
            Print(out, json_object_array_get_idx(node, i));
        }
        out += " ]";
        break;
    }
    case json_type_object:
    {
        out += '{';
        bool first = true;
        json_object_object_foreach(node, name, member)
        {
            if (!first) out += ',';
            first = false;
            out += " \"";
            AppendEscaped(out, name, std::strlen(name));
            out += "\": ";
            Print(out, member);
        }
        out += " }";
        break;
    }
    }
}

} // namespace

json_object* DsValue_ToJson(const RValue& value)
{
    DsMutexGuard lock;
    return Convert(value);
}

json_object* DsMap_ToJsonObject(CDS_Map* map)
{
    json_object* out = json_object_new_object();
    for (DsMapEntry* e = map->FindFirst(); e; e = map->Next(e))
    {
        TextBuilder name;
        const char* text = e->key.Is(ValueKind::String) ? e->key.GetString() : nullptr;
        if (text == nullptr)
        {
            RValue plain = e->key;
            plain.kind &= ~DS_MARKS;
            String_AppendValue(&name, plain);
            plain.Free();
            text = name.Text();
        }
        // A name already present is replaced and placed last, so the later of two keys with one text wins.
        json_object_object_del(out, text);
        json_object_object_add(out, text, Convert(e->value));
    }
    return out;
}

bool DsMap_ToJsonText(int32_t handle, std::string* text)
{
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Get(handle);
    if (map == nullptr) return false;
    json_object* tree = DsMap_ToJsonObject(map);
    *text = Json_PrintText(tree);
    json_object_put(tree);
    return true;
}

std::string Json_PrintText(json_object* tree)
{
    std::string out;
    Print(out, tree);
    return out;
}
