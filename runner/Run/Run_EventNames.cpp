// Event, key and subtype names for error reports.
#include "Run/Run_EventNames.h"

#include "Object/Object_Main.h"

#include <cstdio>

namespace
{

// Formatted names go into these static buffers, so nothing is allocated and a returned pointer
// stays good until its buffer is written again. The key and subtype names have buffers apart from
// the description because Event_GetDescription passes them as %s arguments while it writes
// g_description, and snprintf must not read from the buffer it fills.
char g_description[512];
char g_keyName[64];
char g_subtypeName[64];

// Indexed directly by mouse subtypes 0 to 11, so the order is fixed.
const char* const kMouseNames[] = {
    "Left Button",    "Right Button",  "Middle Button",  "No Button",       "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter",  "Mouse Leave",
};
// Indexed by subtype minus 50: subtype 53 gives entry 3, "Glob Left Pressed".
const char* const kGlobNames[] = {
    "Glob Left Button",    "Glob Right Button",  "Glob Middle Button",  "Glob Left Pressed",    "Glob Right Pressed",
    "Glob Middle Pressed", "Glob Left Released", "Glob Right Released", "Glob Middle Released",
};
const char* const kDirections[] = {"Left", "Right", "Up", "Down"};
const char* const kOtherNames[] = {
    "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
    "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health",
};

// The result lives in g_subtypeName, which mouse and other-event names share, so a formatted name
// from either replaces the previous one. A format with a single %d simply ignores b.
const char* Subtype(const char* format, int32_t a, int32_t b = 0)
{
    std::snprintf(g_subtypeName, sizeof g_subtypeName, format, a, b);
    return g_subtypeName;
}

} // namespace

const char* Key_GetName(int32_t key)
{
    switch (key)
    {
    case 0:
        return "<no key>";
    case 1:
        return "<any key>";
    case 8:
        return "<Backspace>";
    case 9:
        return "<Tab>";
    case 13:
        return "<Enter>";
    case 16:
        return "<Shift>";
    case 17:
        return "<Ctrl>";
    case 18:
        return "<Alt>";
    case 27:
        return "<Escape>";
    case 32:
        return "<Space>";
    case 33:
        return "<Page Up>";
    case 34:
        return "<Page Down>";
    case 35:
        return "<End>";
    case 36:
        return "<Home>";
    case 37:
        return "<Left>";
    case 38:
        return "<Up>";
    case 39:
        return "<Right>";
    case 40:
        return "<Down>";
    case 45:
        return "<Insert>";
    case 46:
        return "<Delete>";
    case 106:
        return "Keypad *";
    case 107:
        return "Keypad +";
    case 109:
        return "Keypad -";
    case 110:
        return "Keypad .";
    case 111:
        return "Keypad /";
    default:
        break;
    }
    // Digits and capital letters have their ASCII codes as key codes, so the code prints as its
    // own character: 65 gives "A-key". The other ranges subtract a base: 105 gives "Keypad-9", 112
    // gives "F1" and 123 gives "F12".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
        std::snprintf(g_keyName, sizeof g_keyName, "%c-key", char(key));
    else if (key >= 96 && key <= 105)
        std::snprintf(g_keyName, sizeof g_keyName, "Keypad-%d", key - 96);
    else if (key >= 112 && key <= 123)
        std::snprintf(g_keyName, sizeof g_keyName, "F%d", key - 111);
    else
        return "<unknown>";
    return g_keyName;
}

const char* MouseEvent_GetName(int32_t subtype)
{
    // The range checks keep the table lookups in bounds; a subtype in a gap, such as 12, passes
    // every test and ends as "<unknown>".
    if (subtype >= 0 && subtype <= 11) return kMouseNames[subtype];
    if (subtype >= 50 && subtype <= 58) return kGlobNames[subtype - 50];
    if (subtype == 60) return "Mouse Wheel Up";
    if (subtype == 61) return "Mouse Wheel Down";
    // Legacy joystick events: per joystick four directions, then buttons 1 to 8.
    for (int32_t pad = 0; pad < 2; ++pad)
    {
        // Each joystick takes a block of 15 subtypes, so the first starts at 16 and the second at
        // 31.
        const int32_t first = 16 + 15 * pad;
        if (subtype >= first && subtype < first + 4)
        {
            // Written out here because Subtype takes only integers and the direction is a string.
            std::snprintf(g_subtypeName, sizeof g_subtypeName, "Joystick %d %s", pad + 1, kDirections[subtype - first]);
            return g_subtypeName;
        }
        // Offset 4 in a block has no name, and buttons start at offset 5: subtype 21 gives 21 - 16
        // - 4 = 1, "Joystick 1 Button 1", and 43 gives "Joystick 2 Button 8".
        if (subtype >= first + 5 && subtype < first + 13)
            return Subtype("Joystick %d Button %d", pad + 1, subtype - first - 4);
    }
    return "<unknown>";
}

const char* OtherEvent_GetName(int32_t subtype)
{
    if (subtype >= 0 && subtype <= 9) return kOtherNames[subtype];
    // User events count from 0: subtype 10 is "User Defined 0" and 25 is "User Defined 15".
    if (subtype >= 10 && subtype <= 25) return Subtype("User Defined %d", subtype - 10);
    if (subtype == 30) return "Close Button";
    if (subtype >= 40 && subtype <= 47) return Subtype("Outside View %d", subtype - 40);
    if (subtype >= 50 && subtype <= 57) return Subtype("Boundary View %d", subtype - 50);
    if (subtype == 58) return "Animation Update";
    return "<unknown>";
}

const char* AsyncEvent_GetName(int32_t subtype)
{
    switch (subtype)
    {
    case 60:
        return "Image Loaded";
    case 61:
        return "Sound Loaded";
    case 62:
        return "HTTP";
    case 63:
        return "Dialog";
    case 67:
        return "Cloud";
    case 68:
        return "Networking";
    case 69:
        return "Steam";
    case 70:
        return "Social";
    case 71:
        return "Push";
    case 72:
        return "Save-Load";
    case 73:
        return "Audio Recording";
    case 74:
        return "Audio Playback";
    case 75:
        return "System Event";
    default:
        return "<unknown>";
    }
}

// A subtype has meaning only together with its type: 60 is "Mouse Wheel Up" under type 6 but
// "Image Loaded" under type 7.
const char* Event_GetDescription(int32_t type, int32_t subtype)
{
    char* out = g_description;
    const size_t size = sizeof g_description;
    switch (type)
    {
    case 0:
        return "Create Event";
    case 1:
        return "Destroy Event";
    case 2:
        std::snprintf(out, size, "Alarm Event for alarm %d", subtype);
        break;
    case 3:
        std::snprintf(out, size, " Step Event%d", subtype);
        break;
    case 4:
        // For a collision the subtype is the index of the other object. A very long name is cut to
        // fit the buffer, still terminated.
        std::snprintf(out, size, "Collision Event with %s", Object_GetName(subtype));
        break;
    case 5:
        std::snprintf(out, size, "Keyboard Event for %s Key", Key_GetName(subtype));
        break;
    case 6:
        std::snprintf(out, size, "Mouse Event for %s", MouseEvent_GetName(subtype));
        break;
    case 7:
        // Type 7 carries two groups of subtypes, split at 60: 58 reads "Other Event: Animation
        // Update", 62 reads "Async Event: HTTP".
        if (subtype > 59)
            std::snprintf(out, size, "Async Event: %s", AsyncEvent_GetName(subtype));
        else
            std::snprintf(out, size, "Other Event: %s", OtherEvent_GetName(subtype));
        break;
    case 8:
        return "Draw Event";
    case 9:
        std::snprintf(out, size, "Key Press Event for %s Key", Key_GetName(subtype));
        break;
    case 10:
        std::snprintf(out, size, "Key Release Event for %s Key", Key_GetName(subtype));
        break;
    case 14:
        return "PreCreate Event";
    default:
        return "<Unknown Event>";
    }
    // Only the cases that formatted into the buffer arrive here; fixed descriptions have already
    // returned, leaving the previous text in it untouched.
    return out;
}
