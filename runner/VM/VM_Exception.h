// Script exceptions: the QoPWLException struct and native type, throwing and unwinding, the unhandled-exception path.
#pragma once

#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <cstdint>
#include <string>
#include <vector>

class QoObjectBase;

// The native exception that carries a script exception value through compiled code. Compiled functions never catch
// it: the event dispatcher, the frame and the start-up steps do, and hand it to VM_UnhandledException.
class QoPWLException
{
  public:
    explicit QoPWLException(const RValue& value) { RValue::CopyConstruct(&m_value, value); }
    QoPWLException(const QoPWLException& other) { RValue::CopyConstruct(&m_value, other.m_value); }
    QoPWLException& operator=(const QoPWLException&) = delete;
    ~QoPWLException() { m_value.Free(); }

    const RValue& Value() const { return m_value; }

  private:
    RValue m_value;
};

// Makes the exception struct (class "QoPWLException", its own "[[QoPWLException]]" prototype) with "message",
// "longMessage", "script", "line" and "stacktrace". The lines are memory-manager texts; each is freed once copied.
void QoPWLException_Create(RValue* destination, QoObjectBase* self, QoObjectBase* other, const char* message,
                           const char* longMessage, const char* script, int32_t line, char** lines, int count);
// Makes the exception struct from borrowed texts and throws it.
[[noreturn]] void QoPWLException_Throw(const char* message, const char* longMessage, const char* script, int32_t line,
                                       const char* const* lines, int count);
// The same with the stack lines as the runner's error report builds them ("name (line n)" or "name").
[[noreturn]] void QoPWLException_Throw(const char* message, const char* longMessage, const char* script, int32_t line,
                                       const std::vector<std::string>& stack);
// Throws a report as the script exception with the ScriptFrame chain as its stack trace: the long message is the
// message itself and the script the innermost frame's name. For programs without the runner's error report.
[[noreturn]] void Exception_ThrowReport(const char* text);
// Makes Exception_ThrowReport the error handler; returns the previous handler.
ErrorHandler Exception_InstallReportThrower();

// The function installed with "exception_unhandled_handler" (unset when none).
extern RValue g_UnhandledExceptionFunction;

// Ends the process for an exception nobody caught: the installed function decides the exit code (errors are then
// suppressed for good); else a report between rules of 92 '#' and exit code 1.
[[noreturn]] void VM_UnhandledException(const RValue& exception);

// The interpreter's exception state: the pending value and its flag (the unwinding flag is g_ExceptionUnwinding).
extern RValue g_PendingException;
extern bool g_ExceptionPending;

// Throws a value: it becomes the pending exception, then VM_UnwindException.
void VM_ThrowValue(const RValue& value);
// Hands the pending exception to an interpreted handler when one is active; otherwise a QoPWLException struct is
// thrown as the native exception, and any other value is reported ("Unable to find a handler for exception %s").
void VM_UnwindException();
// Throws a "ReferenceError" object with the message.
void VM_ThrowReferenceError(const char* message);
// An "Error" object: members "message", "name", "callstack", and hidden member 0 linking back to it.
void JS_NewError(const char* name, QoObjectBase* prototype, RValue* destination, const RValue* message);

// The text of the unhandled-exception report for a value (the rules, the long message, the stack trace).
class TErrStreamConsole;
void Exception_BuildReport(const RValue& exception, TErrStreamConsole* report);
