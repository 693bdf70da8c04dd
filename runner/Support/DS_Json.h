// JSON conversion of script values: the JSON tree of a value and the engine's own JSON text of a tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RValue;
struct json_object;
class CDS_Map;
class CDS_List;

// The JSON form of a value, as a new json-c tree the caller releases with json_object_put; null stands for an
// absent value and prints "null". By kind: int32 and reference: an int; int64: an int inside the 32-bit range (its
// two extremes excluded), else a double when the double holds it exactly, else the string "@i64@<hex>$i64$";
// number: a double; bool: a boolean (false only for 0); string: its text ("" without one); array: an array of its
// elements; pointer: its "%p" text (null pointer: null); undefined: null; struct: an object of its members
// (Struct_ToJson). A struct, array, map or list already being converted further out (a cycle) is null. A value
// marked as a nested map (list) is followed into that structure when it exists, else null. Takes the data-structure
// lock.
json_object* DsValue_ToJson(const RValue& value);

// The engine's JSON text of a tree (null prints "null"): objects as `{ "a": 1.0, "b": [ 1.0, 2.0 ] }`, empty ones
// as `{ }` and `[ ]`; doubles with "%.32g" and ".0" added when the text has no full stop, infinities and NaN as the
// strings "infinity", "-infinity" and "nan"; strings with `\b \t \n \r \" \/ \\` escaped and every other byte below
// 32 as \u00xx. json-c's own printer writes numbers and slashes differently, so it is never used for this text.
std::string Json_PrintText(json_object* tree);

// The JSON object of a map: one member per entry in iteration order, named by the key's text (other keys by their
// text form), the later of two equal names winning. The caller holds the data-structure lock.
json_object* DsMap_ToJsonObject(CDS_Map* map);
// The engine's JSON text of a map handle; false (text untouched) when the handle names no map.
bool DsMap_ToJsonText(int32_t handle, std::string* text);

// ---- Reading ----

// Deepest nesting of objects and arrays a JSON text may have.
inline constexpr int JSON_MAX_DEPTH = 64;
// Parses the text as one JSON value, nested at most JSON_MAX_DEPTH deep: the tree (release it with json_object_put),
// or null with `ok` false for text that is not JSON. A JSON null gives null with `ok` true. With `whole`, only white
// space may follow the value; without, the reader stops after the first value as json-c does.
json_object* Json_Parse(const char* text, size_t length, bool whole, bool* ok);

// A new map of 256 buckets holding the members of a JSON object: nested objects and arrays become new maps and lists
// (registered before the member naming them) stored under the map and list marks; a null member is the null
// pointer. Its handle. Takes the data-structure lock.
int32_t DsMap_FromJson(json_object* object);
void DsMap_AddJsonMembers(json_object* object, CDS_Map* map);
// A new list from a JSON array (the member of that name when `member` is not null); its handle.
int32_t DsList_FromJsonArray(json_object* value, const char* member);
void DsList_AddJsonArray(json_object* array, CDS_List* list);
// A JSON scalar as a value: booleans as 1 or 0, numbers, strings (the "@i64@<hex>$i64$" form as an int64), null as
// the null pointer.
void JsonScalar_ToValue(json_object* value, RValue* out);
// Any JSON value as a value: objects as new structs of class "___struct___", arrays as new arrays.
void Json_ToValue(json_object* value, RValue* out);

// json_decode: the handle of a new map made from the text, or -1. A JSON object gives its map; an array gives a map
// whose "default" member is the list made from it; any other text gives a map whose "default" member is that text.
int32_t Json_DecodeToMap(const char* text, size_t length);
// The form json_decode gives a number argument: { "default": "<the number with two decimals>" }.
int32_t Json_DecodeNumber(double number);
