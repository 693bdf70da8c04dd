// JSON built-ins: json_encode, json_decode, json_stringify and json_parse.
#include "Value/Value_Error.h"
#include "VM/VM_FunctionTable.h"
#include "Function/Function_Json.h"
#include "Support/DS_Json.h"

#include <json-c/json.h>

#include <cstring>

// Moves values between script variables and JSON text. json_encode and json_decode deal in map
// handles and leave the conversion to the DsMap_ and Json_ helpers, while json_stringify and
// json_parse go through a json-c tree that they own and must release before returning. A reported
// error ends the call before result is written. Json_RegisterBuiltins ties the four functions to
// their script names.
void F_JsonEncode(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    // A string without a record reads as the empty string: what a handle that names no map gives.
    result.Free();
    result.v64 = 0;
    result.kind = KindWord(ValueKind::String);
    std::string text;
    if (DsMap_ToJsonText(QoGetInt32(Builtin_ArgArray(args, argc, 0), 0), &text)) result.SetString(text.c_str());
}

void F_JsonDecode(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    RValue* a = Builtin_ArgArray(args, argc, 0);
    if (a[0].Is(ValueKind::String))
    {
        const char* text = a[0].GetString();
        // A string whose text pointer is null gives -1 without reaching the decoder, and strlen
        // ends the text at its first zero byte.
        result.SetReal(text ? Json_DecodeToMap(text, std::strlen(text)) : -1);
        return;
    }
    result.SetReal(Json_DecodeNumber(QoGetReal(a, 0)));
}

void F_JsonStringify(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    if (argc < 1)
    {
        Error_ReportText("json_stringify expects a parameter");
        return;
    }
    json_object* tree = DsValue_ToJson(args[0]);
    result.SetString(Json_PrintText(tree).c_str());
    json_object_put(tree);
}

void F_JsonParse(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    RValue* a = Builtin_ArgArray(args, argc, 0);
    if (!a[0].Is(ValueKind::String))
    {
        Error_ReportText("json_parse : expects a string argument");
        return;
    }
    const char* text = a[0].GetString();
    // Null text ends the call quietly, with no report and result untouched.
    if (text == nullptr) return;
    bool ok = false;
    json_object* tree = Json_Parse(text, std::strlen(text), false, &ok);
    if (!ok || tree == nullptr)
    {
        Error_ReportText("JSON parse error");
        return;
    }
    Json_ToValue(tree, &result);
    // The tree is released only after Json_ToValue has walked it, since json_object_put may free
    // its nodes.
    json_object_put(tree);
}

void Json_RegisterBuiltins()
{
    Builtin_Register("json_encode", F_JsonEncode, 1);
    Builtin_Register("json_decode", F_JsonDecode, 1);
    Builtin_Register("json_stringify", F_JsonStringify, 1);
    Builtin_Register("json_parse", F_JsonParse, 1);
}
