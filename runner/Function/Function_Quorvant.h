// The "Quorvant.." family of platform-service built-ins: its registrar, the pause event, and the platform hooks that
// do nothing on this desktop platform.
#pragma once

#include "Function/Function_Family.h"

#include <cstdint>
#include <span>

struct HTTP_REQ_CONTEXT;

// Registers the family in its fixed order (the query, URL, hash and video built-ins among them), then the stubs.
void QuorvantFunctions_Register();
// The platform-service rows among them (pause, orientation, power, permissions, ...).
std::span<const FamilyRow> Quorvant_ServiceBuiltins();
// The win8_ and uwp_ stubs, registered in the same pass.
void Win8Functions_Register();
// Registers the stubs answering -1 and 0 (part of QuorvantFunctions_Register).
void Quorvant_RegisterStubs();
inline constexpr int QUORVANT_MINUS_ONE_STUB_COUNT = 385; // psn_account_id_for_pad is registered twice: 386 entries
inline constexpr int QUORVANT_ZERO_STUB_COUNT = 52;
// The stub names answering -1 or 0 (tests).
std::span<const char* const> Quorvant_StubNames(int answer);

// The pause event: the window lost activation to another program (the window procedure), and the step's update of
// the paused-this-step flag that os_is_paused reads.
void Platform_RequestPause();
void Platform_UpdatePauseEvent();
bool Platform_IsPaused();
// Which of the four orientations are allowed.
struct OrientationLock
{
    bool landscape = false, portrait = false, landscapeFlipped = false, portraitFlipped = false;
};
// The options INI's orientation keys, which os_lock_orientation(0) locks again.
extern OrientationLock g_OptionsOrientation;
// Locks the orientation. A desktop window has none to lock: the request is only kept.
void Platform_LockOrientation(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
OrientationLock Platform_LockedOrientation();

// The result of a cloud request, for a platform with a cloud back end (this one has none): the working block holds
// the description (its first received-count bytes) and the result or error text; the map of the Cloud event gets
// "id", "errorString", "resultString", "status" and "description" by the request's cloud status (its http-status
// field: below 0 an error, 0 a result, above 0 the description only). Returns the Cloud event number.
int32_t Cloud_ProcessResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap);
