// JSON conversion of script values: the JSON tree of a value and the engine's own JSON text of a tree.
#pragma once

#include <string>

struct RValue;
struct json_object;

// The JSON form of a value, as a new json-c tree the caller releases with json_object_put; null stands for an
// absent value and prints "null". By kind: int32 and reference: an int; int64: an int inside the 32-bit range (its
// two extremes excluded), else a double when the double holds it exactly, else the string "@i64@<hex>$i64$";
// number: a double; bool: a boolean (false only for 0); string: its text ("" without one); array: an array of its
// elements; pointer: its "%p" text (null pointer: null); undefined: null; struct: an object of its members
// (Struct_ToJson). A struct or array already being converted further out (a cycle) is null. A number marked as a
// nested map or list is followed into that structure when it exists, else null. Takes the data-structure lock.
json_object* DsValue_ToJson(const RValue& value);

// The engine's JSON text of a tree (null prints "null"): objects as `{ "a": 1.0, "b": [ 1.0, 2.0 ] }`, empty ones
// as `{ }` and `[ ]`; doubles with "%.32g" and ".0" added when the text has no full stop, infinities and NaN as the
// strings "infinity", "-infinity" and "nan"; strings with `\b \t \n \r \" \/ \\` escaped and every other byte below
// 32 as \u00xx. json-c's own printer writes numbers and slashes differently, so it is never used for this text.
std::string Json_PrintText(json_object* tree);
