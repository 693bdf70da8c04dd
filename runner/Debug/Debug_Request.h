// Debugger requests, read and checked whole before anything acts on them: the header (mark, 44, the total length
// within the packet and under the cap), then every parameter of the command, each count and text length within what
// the packet has left. A request that fails any check is refused whole with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t DEBUG_PACKET_MAGIC = 0xBE11C0DEu;
inline constexpr uint32_t DEBUG_PACKET_MARK = 44;
// No request may be longer (the link closes on a longer one).
inline constexpr uint32_t DEBUG_REQUEST_MAX = 4u << 20;

enum DebugCommand : uint32_t
{
    DEBUG_STATUS = 1,
    DEBUG_HELLO = 2,
    DEBUG_PAUSE = 3,
    DEBUG_RESUME = 4,
    DEBUG_STEP = 6,
    DEBUG_INSTANCES = 7,
    DEBUG_STRUCTS = 8,
    DEBUG_SET_BREAKPOINTS = 9,
    DEBUG_WATCHES = 10,
    DEBUG_STATE = 11,
    DEBUG_ARRAYS = 12,
    DEBUG_DATA_STRUCTURES = 13,
    DEBUG_RESTART = 14,
    DEBUG_PICKED = 15,
    DEBUG_BUFFERS = 16,
    DEBUG_SET_ELEMENT = 17,
    DEBUG_PIXELS = 18,
    DEBUG_BATCH = 19,
    DEBUG_QUIT = 20,
    DEBUG_DEBUG_INFO = 21,
};

// A compiled expression sent by the debugger (a watch or a breakpoint condition), its fix-ups not yet applied.
struct DebugExpression
{
    std::vector<uint8_t> code;
    struct VariableFix
    {
        std::string name;
        std::vector<std::pair<uint32_t, uint32_t>> entries; // variable kind, code offset
    };
    std::vector<VariableFix> variables;
    struct FunctionFix
    {
        std::string name;
        std::vector<uint32_t> offsets;
    };
    std::vector<FunctionFix> functions;
    std::vector<std::string> strings;
    std::vector<uint32_t> stringPushes; // offsets whose preceding word becomes a string-table push
};

struct DebugWatch
{
    uint32_t id = 0;
    std::string name;
    DebugExpression expression;
};

struct DebugBreakpointChange
{
    uint64_t address = 0;
    bool set = false;
    std::vector<uint8_t> condition; // the whole condition record as sent (empty: none)
};

struct DebugDsRequest
{
    uint32_t kind = 0, id = 0;
    int32_t start = 0;
};

struct DebugSetElement
{
    uint32_t kind = 0, id = 0, index = 0, y = 0, valueKind = 0;
    std::string text;
    double number = 0;
};

// One command with its parameters (a batch holds its sub-commands).
struct DebugRequest
{
    uint32_t command = 0;
    uint32_t echo = 0;
    int32_t flags = 0;
    int32_t stepMode = 0;
    std::vector<uint32_t> ids;       // 7
    std::vector<uint64_t> addresses; // 8, 12
    std::vector<DebugBreakpointChange> breakpoints;
    std::vector<DebugWatch> watches;
    std::vector<DebugDsRequest> structures;
    std::vector<std::pair<int32_t, uint32_t>> buffers; // id, page
    std::vector<std::pair<uint32_t, uint32_t>> pixels; // id, is texture
    DebugSetElement element;
    std::vector<DebugRequest> batch;
};

// Reads a whole request packet. conditions: breakpoints carry condition records (newer game data). False with the
// reason when anything is out of place; nothing is read past length.
bool Debug_ParseRequest(const uint8_t* data, size_t length, bool conditions, DebugRequest* out, std::string* reason);
// Reads a condition record (a watch's layout without its id and name).
bool Debug_ParseExpression(const uint8_t* data, size_t length, DebugExpression* out, std::string* reason);
