// Script exceptions: the exception struct, throwing and unwinding, error objects, the unhandled-exception path.
#include "VM/VM_Exception.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Method.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "VM/VM_Exec.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RefString.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "VM/VM_Errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Starts as Unset, so until a function is installed the callable test in VM_UnhandledException
// fails and the standard report is made.
RValue g_UnhandledExceptionFunction = []
{
    RValue v;
    v.kind = KindWord(ValueKind::Unset);
    return v;
}();
RValue g_PendingException;
bool g_ExceptionPending = false;

namespace
{

constexpr const char* kRule =
    "############################################################################################\n";
// sizeof counts the terminator, so 93 - 1 = 92; the newline that ends kRule is not part of this
// count.
static_assert(sizeof("############################################################################################") -
                  1 ==
              92);

void StructToTextBuiltin(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    Struct_ToText(&result, self);
}

// The exception struct's own prototype: a plain object with "toString".
QoObjectBase* NewExceptionPrototype()
{
    QoObjectBase* prototype = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, static_cast<int32_t>(ObjectKind::Struct));
    prototype->m_className = "[[QoPWLException]]";
    prototype->m_prototype = nullptr;
    prototype->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    prototype->m_getOwnProperty = JS_GetOwnProperty;
    CScriptRef* toString = JS_NewBuiltinFunction(StructToTextBuiltin, 0, false);
    prototype->SetMemberObject("toString", toString, 0);
    return prototype;
}

// Compares the class name's text, not its pointer. The prototype does not match, because its own
// name has the double brackets.
bool IsExceptionStruct(const RValue& value)
{
    return value.Is(ValueKind::Object) && value.pObj && value.pObj->m_className &&
           std::strcmp(value.pObj->m_className, "QoPWLException") == 0;
}

// The text is borrowed from the member, so use it before the object changes or goes away. A
// missing or non-string member gives "", which can go straight to a %s.
const char* MemberText(QoObjectBase* object, const char* name)
{
    RValue* member = object->GetMemberByName(name);
    const char* text = member && member->Is(ValueKind::String) ? member->GetString() : nullptr;
    return text ? text : "";
}

// Frees the pending value, then rewrites payload, flags and kind so that no stale pointer stays
// behind. Whoever still needs the value must copy it first.
void ClearPending()
{
    g_PendingException.Free();
    g_PendingException.v64 = 0;
    g_PendingException.flags = 0;
    g_PendingException.kind = KindWord(ValueKind::Undefined);
    g_ExceptionPending = false;
}

} // namespace

// ---- The exception struct ----

void QoPWLException_Create(RValue* destination, QoObjectBase* self, QoObjectBase* other, const char* message,
                           const char* longMessage, const char* script, int32_t line, char** lines, int count)
{
    JS_NewObject(destination);
    QoObjectBase* exception = destination->pObj;
    VM_SetPrototype(exception, NewExceptionPrototype());
    exception->m_className = "QoPWLException";
    exception->SetMemberString("message", message ? message : "", 0);
    exception->SetMemberString("longMessage", longMessage ? longMessage : "", 0);
    exception->SetMemberString("script", script ? script : "", 0);
    exception->SetMemberReal("line", line, 0);
    RValue stack;
    stack.pArray = Array_Create();
    stack.flags = 0;
    stack.kind = KindWord(ValueKind::Array);
    // With a count of 0, or when Resize fails, the struct still gets a "stacktrace" array, just
    // without these lines.
    if (count > 0 && stack.pArray->Resize(count))
    {
        for (int i = count - 1; i >= 0; --i)
            stack.pArray->m_Array[i].SetString(lines[i] ? lines[i] : "");
    }
    // A loop of its own, so that the lines are freed even when Resize failed and none was copied.
    for (int i = 0; i < count; ++i)
        MemoryManager_Free(lines[i]);
    exception->SetMemberValue("stacktrace", &stack, 0);
    stack.Free();
}

void QoPWLException_Throw(const char* message, const char* longMessage, const char* script, int32_t line,
                          const char* const* lines, int count)
{
    // Holds only pointers: QoPWLException_Create frees the texts themselves, so they must not be
    // freed again here. A negative count gives an empty vector.
    std::vector<char*> copies(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        copies[size_t(i)] = VM_StrDup(lines[i] ? lines[i] : "");
    RValue value;
    QoPWLException_Create(&value, nullptr, nullptr, message, longMessage, script, line, copies.data(), count);
    // The native exception makes its own copy of the value. The local one has to be freed before
    // the throw, since nothing after it runs.
    QoPWLException exception(value);
    value.Free();
    throw exception;
}

void QoPWLException_Throw(const char* message, const char* longMessage, const char* script, int32_t line,
                          const std::vector<std::string>& stack)
{
    // These pointers borrow from the strings in stack, which is enough because the overload called
    // below duplicates each line before it throws.
    std::vector<const char*> lines;
    lines.reserve(stack.size());
    for (const std::string& entry : stack)
        lines.push_back(entry.c_str());
    QoPWLException_Throw(message, longMessage, script, line, lines.data(), static_cast<int>(lines.size()));
}

void Exception_ThrowReport(const char* text)
{
    constexpr int kMaxFrames = 256;
    ScriptFrameInfo frames[kMaxFrames];
    int n = ScriptFrame_Collect(frames, kMaxFrames);
    std::vector<std::string> lines;
    lines.reserve(size_t(n));
    char buffer[1100];
    for (int i = 0; i < n; ++i)
    {
        const char* name = frames[i].name ? frames[i].name : "<undefined>";
        if (frames[i].line < 0)
            lines.emplace_back(name);
        else
        {
            std::snprintf(buffer, sizeof buffer, "%s (line %d)", name, frames[i].line);
            lines.emplace_back(buffer);
        }
    }
    const char* script = n > 0 && frames[0].name ? frames[0].name : "unknown";
    QoPWLException_Throw(text, text, script, 0, lines);
}

namespace
{
void ThrowingHandler(const char* text)
{
    Exception_ThrowReport(text);
}
} // namespace

ErrorHandler Exception_InstallReportThrower()
{
    return Error_SetHandler(&ThrowingHandler);
}

// ---- Unhandled exceptions ----

void Exception_BuildReport(const RValue& exception, TErrStreamConsole* report)
{
    if (IsExceptionStruct(exception))
    {
        QoObjectBase* object = exception.pObj;
        report->Append("%s", kRule);
        report->Append("%s", MemberText(object, "longMessage"));
        report->Append("%s", kRule);
        RValue* stack = object->GetMemberByName("stacktrace");
        if (stack && stack->Is(ValueKind::Array) && stack->pArray)
        {
            for (int32_t i = 0; i < stack->pArray->m_length; ++i)
            {
                const char* line = stack->pArray->m_Array[i].GetString();
                report->Append("%s\n", line ? line : "");
            }
        }
        return;
    }
    // Any other thrown value, such as a plain string or number, is reported as its text alone,
    // without rules or stack trace.
    RValue text;
    JS_ToString(&text, exception);
    const char* s = text.GetString();
    report->Append("%s\n", s ? s : "");
    text.Free();
}

void VM_UnhandledException(const RValue& exception)
{
    if (JS_IsCallable(g_UnhandledExceptionFunction))
    {
        // Copies, so that the function being called stays valid even if it installs another
        // handler while it runs.
        RValue function(g_UnhandledExceptionFunction);
        RValue argument(exception);
        RValue* arguments[1] = {&argument};
        // The exit code comes from this value: left untouched it gives 1, a returned 3 gives 3,
        // and undefined gives 0.
        RValue result(1.0);
        bool returned = false;
        try
        {
            VM_CallMethod(g_pGlobalObject, g_pGlobalObject, &result, 1, &function, arguments);
            returned = true;
        }
        catch (const QoPWLException&)
        {
            // The handler failed in turn: the original exception is reported below.
        }
        // Set only after the call, so errors inside the handler are still handled as usual. It is
        // also set when the handler threw, before the report below is built.
        g_ErrorSuppressed = true;
        if (returned)
        {
            int code = result.Is(ValueKind::Undefined) ? 0 : result.ToInt32();
            Error_EndProcess(code);
        }
    }
    TErrStreamConsole report;
    Exception_BuildReport(exception, &report);
    g_VMErrors.showUnhandledReport(report.Text() ? report.Text() : "");
    Error_EndProcess(1);
}

// ---- Throwing and unwinding ----

void VM_ThrowValue(const RValue& value)
{
    // Copied before ClearPending, because value may refer to g_PendingException itself or to
    // something only it keeps alive.
    RValue copy(value);
    ClearPending();
    g_PendingException = copy;
    copy.Free();
    g_ExceptionPending = true;
    VM_UnwindException();
}

void VM_UnwindException()
{
    // On success the pending value must stay set: the interpreter loop copies it onto the stack
    // when it resumes at the catch or finally block.
    if (VM_UnwindToHandler()) return;
    g_ExceptionUnwinding = false;
    // No handler took it, so the value moves out of the global state before anything below can
    // throw or report; the copy must come before ClearPending. The guard then frees it on every
    // way out, including the throw.
    RValue value(g_PendingException);
    ClearPending();
    FreeOnExit freeValue{value};
    if (IsExceptionStruct(value)) throw QoPWLException(value);
    RValue text;
    // The text counts only when the conversion finished; otherwise s stays null and the fallback
    // for objects is tried.
    int status = JS_ToString(&text, value);
    const char* s = status == JS_STATUS_DONE ? text.GetString() : nullptr;
    if (!s && value.Is(ValueKind::Object) && value.pObj)
    {
        // An error object without a toString of its own (a ReferenceError has no prototype) must not be dropped
        // silently: it is reported with its members.
        text.Free();
        Struct_ToText(&text, value.pObj);
        s = text.GetString();
    }
    if (!s)
    {
        text.Free();
        return;
    }
    // s points into text, so the characters are copied before text is freed.
    std::string message(s);
    text.Free();
    // Only objects can carry a "callstack", and an Unset one counts as absent. Errors made by
    // JS_NewError have an empty string there, so they take the two-part report with an empty
    // second line.
    RValue* callstack = value.Is(ValueKind::Object) && value.pObj ? value.pObj->GetMemberByName("callstack") : nullptr;
    if (callstack && !callstack->Is(ValueKind::Unset))
    {
        RValue stackText;
        JS_ToString(&stackText, *callstack);
        std::string stack = stackText.GetString() ? stackText.GetString() : "";
        stackText.Free();
        Error_Report("Unable to find a handler for exception %s\n%s\n", message.c_str(), stack.c_str());
    }
    else
        Error_Report("Unable to find a handler for exception %s\n", message.c_str());
}

void JS_NewError(const char* name, QoObjectBase* prototype, RValue* destination, const RValue* message)
{
    JS_NewObject(destination);
    QoObjectBase* error = destination->pObj;
    VM_SetPrototype(error, prototype);
    error->m_flags |= OBJECT_FLAG_ACCEPTS_MEMBERS;
    error->m_className = "Error";
    const char* text = "";
    // A null, undefined or unset message gives an empty "message" member.
    if (message && !message->Is(ValueKind::Undefined) && !message->Is(ValueKind::Unset))
    {
        RValue copy(*message);
        text = QoGetString(&copy, 0);
        copy.Free();
    }
    error->SetMemberString("message", text ? text : "", 0);
    error->SetMemberString("name", name ? name : "", 0);
    error->SetMemberString("callstack", "", 0);
    // Builds a cycle: the error's hidden member 0 points to this holder, and the holder's
    // "constructor" points back to the error.
    RValue constructorHolder;
    JS_NewObject(&constructorHolder);
    constructorHolder.pObj->SetMemberObject("constructor", error, 6);
    // The slot is filled by hand, field by field, so the collector has to be told of the new
    // reference by the write barrier below.
    RValue* hidden = error->FindOrCreateMember(0);
    hidden->v64 = 0;
    hidden->pObj = constructorHolder.pObj;
    hidden->flags = 6;
    hidden->kind = KindWord(ValueKind::Object);
    GC_WriteBarrier(error, constructorHolder.pObj);
}

void VM_ThrowReferenceError(const char* message)
{
    RValue text;
    text.SetString(message ? message : "");
    RValue error;
    // Without a prototype the error has no toString to inherit, so if no handler takes it,
    // VM_UnwindException may have to fall back to listing its members.
    JS_NewError("ReferenceError", nullptr, &error, &text);
    text.Free();
    // Same order as VM_ThrowValue: clear the old value, store the new one, raise the flag, and
    // only then unwind, since unwinding reads the pending value.
    ClearPending();
    g_PendingException = error;
    error.Free();
    g_ExceptionPending = true;
    VM_UnwindException();
}
