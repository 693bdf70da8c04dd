// JSON reading: whole-text parsing with a nesting cap, JSON trees to maps and lists (json_decode, secure loads) and to
// structs and arrays (json_parse).
#include "Value/Value_Array.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Support/DS_Json.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

// Accepts the vertical tab and form feed too, which JSON does not count as white space. Json_Parse
// uses it for what follows a value, Json_DecodeToMap to find the outer brackets.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "@i64@<hex>$i64$": the 64-bit integers a double cannot hold.
bool ParseInt64Form(const char* text, size_t length, int64_t* out)
{
    // Ten characters are the two markers with nothing between them, so at least one more must be
    // there. The comparison of the tail needs a terminated text whose length is its strlen.
    if (length <= 10 || std::strncmp(text, "@i64@", 5) != 0 || std::strcmp(text + length - 5, "$i64$") != 0)
        return false;
    unsigned long long v = 0;
    // The scan stops at the "$" by itself. The hex is the two's complement form, so
    // "@i64@ffffffffffffffff$i64$" gives -1; without a hex number after the marker the text stays
    // an ordinary string.
    if (std::sscanf(text, "@i64@%llx", &v) != 1) return false;
    *out = static_cast<int64_t>(v);
    return true;
}

void NullPointer(RValue* out)
{
    out->Free();
    *out = RValue();
    out->kind = KindWord(ValueKind::Ptr);
    out->ptr = nullptr;
}

// The mark turns the number into a link to a nested structure: the JSON writer follows it, and
// clearing a list that holds it destroys that structure. Unmarked, handle 3 would just print as
// 3.0.
RValue MarkedHandle(int32_t handle, uint32_t mark)
{
    RValue v(static_cast<double>(handle));
    v.kind |= mark;
    return v;
}

// A new map whose only member "default" holds the text as a JSON string (escaped, so quotes in it stay text).
int32_t WrapAsDefault(const char* text, size_t length)
{
    json_object* object = json_object_new_object();
    // The object takes over the string, so the one put below releases both.
    json_object_object_add(object, "default", json_object_new_string_len(text, static_cast<int>(length)));
    const int32_t handle = DsMap_FromJson(object);
    json_object_put(object);
    return handle;
}

// Bracketed text goes in unquoted so that it stays an array: [1,2] becomes { "default" : [1,2] }.
// The added object uses up one level of JSON_MAX_DEPTH.
std::string WrapRaw(std::string_view text)
{
    std::string s = "{ \"default\" : ";
    s += text;
    s += " }";
    return s;
}

// Nothing is escaped here: a backslash followed by n in the text is read by the parser as a line
// break.
std::string WrapQuoted(std::string_view text)
{
    std::string s = "{ \"default\" : \"";
    s += text;
    s += "\" }";
    return s;
}

json_object* ParseObject(const std::string& text);

} // namespace

json_object* Json_Parse(const char* text, size_t length, bool whole, bool* ok)
{
    *ok = false;
    // Keeps length + 1 within the int the tokener takes.
    if (text == nullptr || length > 0x7FFFFFFE) return nullptr;
    json_tokener* tokener = json_tokener_new_ex(JSON_MAX_DEPTH);
    if (tokener == nullptr) return nullptr;
    // The terminator ends a number at the very end of the text.
    std::string copy(text, length);
    json_object* tree = json_tokener_parse_ex(tokener, copy.c_str(), static_cast<int>(length + 1));
    const bool parsed = json_tokener_get_error(tokener) == json_tokener_success;
    // The error and the end position belong to the tokener, so both are read before it is freed.
    size_t end = parsed ? json_tokener_get_parse_end(tokener) : 0;
    json_tokener_free(tokener);
    if (!parsed)
    {
        json_object_put(tree);
        return nullptr;
    }
    while (whole && end < length && IsSpace(copy[end]))
        ++end;
    // With `whole`, the text "{} x" is refused here; without it the object is returned and the x
    // ignored.
    if (whole && end < length)
    {
        json_object_put(tree);
        return nullptr;
    }
    *ok = true;
    return tree;
}

namespace
{

// A JSON object read from the text (what follows a complete value is not looked at); null for anything else.
json_object* ParseObject(const std::string& text)
{
    bool ok = false;
    json_object* tree = Json_Parse(text.data(), text.size(), false, &ok);
    // The text "null" parses with `ok` true and no tree, hence both tests. A scalar or array tree
    // is released below, since the caller gets no pointer to it.
    if (ok && tree != nullptr && json_object_get_type(tree) == json_type_object) return tree;
    json_object_put(tree);
    return nullptr;
}

} // namespace

int32_t DsMap_FromJson(json_object* object)
{
    // A nested object or array comes back into these functions while this guard is held, so the
    // lock has to be re-entrant.
    DsMutexGuard lock;
    CDS_Map* map = new CDS_Map(256);
    DsMap_AddJsonMembers(object, map);
    // The slot is taken once the members are in, so no reserved but empty slot exists while nested
    // maps look for theirs. For {"a": {}} the inner map gets its handle before the outer one.
    const int32_t handle = DsMap_NewSlot();
    DsMap_Store(handle, map);
    return handle;
}

void DsMap_AddJsonMembers(json_object* object, CDS_Map* map)
{
    if (object == nullptr || json_object_get_type(object) != json_type_object) return;
    json_object_object_foreach(object, name, member)
    {
        RValue key, value;
        key.SetString(name);
        switch (member ? json_object_get_type(member) : json_type_null)
        {
        case json_type_null:
            // The JSON writer turns a null pointer back into null.
            NullPointer(&value);
            break;
        case json_type_object:
            value = MarkedHandle(DsMap_FromJson(member), DS_MAP_MARK);
            break;
        case json_type_array:
            value = MarkedHandle(DsList_FromJsonArray(member, nullptr), DS_LIST_MARK);
            break;
        default:
            JsonScalar_ToValue(member, &value);
            break;
        }
        map->Add(key, value);
        key.Free();
        value.Free();
    }
}

int32_t DsList_FromJsonArray(json_object* value, const char* member)
{
    DsMutexGuard lock;
    // The member is borrowed from the object, so it is not released. A missing name gives null,
    // which still yields an empty list with a handle.
    json_object* array = member ? json_object_object_get(value, member) : value;
    CDS_List* list = new CDS_List();
    DsList_AddJsonArray(array, list);
    const int32_t handle = DsList_NewSlot();
    DsList_Store(handle, list);
    return handle;
}

void DsList_AddJsonArray(json_object* array, CDS_List* list)
{
    if (array == nullptr || json_object_get_type(array) != json_type_array) return;
    const size_t n = json_object_array_length(array);
    for (size_t i = 0; i < n; ++i)
    {
        json_object* element = json_object_array_get_idx(array, i);
        RValue value;
        switch (element ? json_object_get_type(element) : json_type_null)
        {
        case json_type_null:
            break; // undefined (an object member would be the null pointer)
        case json_type_object:
            value = MarkedHandle(DsMap_FromJson(element), DS_MAP_MARK);
            break;
        case json_type_array:
            value = MarkedHandle(DsList_FromJsonArray(element, nullptr), DS_LIST_MARK);
            break;
        default:
            JsonScalar_ToValue(element, &value);
            break;
        }
        list->Add(value);
        value.Free();
    }
}

void JsonScalar_ToValue(json_object* value, RValue* out)
{
    switch (value ? json_object_get_type(value) : json_type_null)
    {
    case json_type_boolean:
        // The boolean becomes a number, so a decoded true prints as 1.0 when written again.
        out->SetReal(json_object_get_boolean(value) ? 1 : 0);
        return;
    case json_type_double:
    case json_type_int: // 64-bit integers keep their full value, up to the nearest double
        // Integers beyond 2^53 may round: 9007199254740993 is stored as 9007199254740992. Only the
        // marked string form below yields an int64.
        out->SetReal(json_object_get_double(value));
        return;
    case json_type_string:
    {
        const char* text = json_object_get_string(value);
        int64_t i64;
        if (ParseInt64Form(text, std::strlen(text), &i64))
            out->SetInt64(i64);
        else
            out->SetString(text);
        return;
    }
    default:
        NullPointer(out);
        return;
    }
}

// Recursion goes as deep as the tree, at most JSON_MAX_DEPTH for one from Json_Parse. A null
// inside an array becomes the null pointer here, whereas DsList_AddJsonArray leaves it undefined.
void Json_ToValue(json_object* value, RValue* out)
{
    switch (value ? json_object_get_type(value) : json_type_null)
    {
    case json_type_object:
    {
        QoObjectBase* object = Struct_New();
        object->m_className = "___struct___";
        out->Free();
        *out = RValue();
        out->pObj = object;
        out->kind = KindWord(ValueKind::Object);
        json_object_object_foreach(value, name, member)
        {
            RValue v;
            Json_ToValue(member, &v);
            object->SetMemberValue(name, &v, VALUE_FLAGS_NEW_VARIABLE);
            v.Free();
        }
        return;
    }
    case json_type_array:
    {
        const size_t n = json_object_array_length(value);
        RefDynamicArrayOfRValue* array = Array_Create();
        // Sized up front because the elements are stored by index, last one first.
        array->Resize(static_cast<int32_t>(n));
        // The test looks at i before lowering it, so the unsigned index can reach 0 and stop:
        // three elements go 2, 1, 0, and an empty array makes no pass.
        for (size_t i = n; i-- > 0;)
        {
            RValue v;
            Json_ToValue(json_object_array_get_idx(value, i), &v);
            array->m_Array[i] = v;
            v.Free();
        }
        out->Free();
        *out = RValue();
        out->pArray = array;
        out->kind = KindWord(ValueKind::Array);
        return;
    }
    default:
        JsonScalar_ToValue(value, out);
        return;
    }
}

int32_t Json_DecodeToMap(const char* text, size_t length)
{
    if (text == nullptr) return -1;
    // A UTF-8 byte order mark would otherwise hide the opening bracket from the tests below.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    // The trimmed range only picks the branch; `whole` keeps the white space, so " hi " is stored
    // with its blanks.
    size_t first = 0, last = length;
    while (first < length && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    // Blank text gives 0 for both and takes the quoted form. So does a lone "{", being its own
    // last character.
    const char open = first < last ? text[first] : 0, close = first < last ? text[last - 1] : 0;
    const std::string_view whole(text, length);
    // An object is read as it is; an array becomes the "default" member of an object; any other text becomes the
    // "default" member's string, inserted as it stands (quotes and backslashes in it are JSON syntax).
    std::string tried;
    if (open == '{' && close == '}')
        tried.assign(whole);
    else if (open == '[' && close == ']')
        tried = WrapRaw(whole);
    else
        tried = WrapQuoted(whole);
    json_object* tree = ParseObject(tried);
    // Not JSON: the text just tried, quoted, gets one more chance.
    if (tree == nullptr) tree = ParseObject(WrapQuoted(tried));
    // {abc} fails as an object but passes once quoted, giving a map whose "default" is the text
    // {abc}. If that fails too, no map exists yet and nothing has to be undone.
    if (tree == nullptr) return -1;
    const int32_t handle = DsMap_FromJson(tree);
    json_object_put(tree);
    return handle;
}

int32_t Json_DecodeNumber(double number)
{
    // A buffer that holds the two-decimal text of any double.
    char text[400];
    // The largest double has 309 digits before the point, so sign, decimals and terminator bring
    // it to 314 bytes. 3.14159 is stored as the string "3.14", not as a number.
    std::snprintf(text, sizeof text, "%.2f", number);
    return WrapAsDefault(text, std::strlen(text));
}
