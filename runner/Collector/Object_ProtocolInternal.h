// Shared helpers of the object-model protocol files (not for other callers).
#pragma once

#include "Value/RValue.h"

class QoObjectBase;

// A value freed when it goes out of scope (also while a script exception unwinds).
struct OwnedValue
{
    RValue value;
    OwnedValue() = default;
    ~OwnedValue() { value.Free(); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
};

// The object's own property through its get-own hook (or its nearest prototype's; JS_GetOwnProperty when none):
// a borrowed view, or unset.
void JS_GetOwnPropertyOf(QoObjectBase* object, RValue* destination, const char* name);
// JS_GetProperty into an owned value: data copied with its reference, an accessor's getter run (undefined without
// one).
void JS_GetPropertyOwned(QoObjectBase* object, RValue* destination, const char* name);
// True for a value that holds an accessor object (a struct or accessor value).
bool JS_IsAccessorValue(const RValue& value);
