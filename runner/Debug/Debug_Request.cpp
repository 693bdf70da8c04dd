// Reading debugger requests with every length checked against what the packet holds.
#include "Debug/Debug_Request.h"

#include <cstring>

namespace
{

// Turns a debugger packet into a DebugRequest without acting on it. Debug_ParseRequest checks the
// four-word header, ReadCommand reads the body by command number, and ReadExpression reads the
// code and fix-ups of watches and breakpoint conditions. They share one Reader, a cursor that
// refuses to read past the end. Its first failure sticks and later reads fail too, which is why
// some loops ignore single results and return Ok at the end. A request is accepted only when its
// bytes are used up exactly.
class Reader
{
  public:
    Reader(const uint8_t* data, size_t length) : m_data(data), m_left(length) {}

    // Returns false so that callers can return it directly. The first reason wins, and the pointer
    // is kept without copying, so it has to outlive the Reader, as a literal does.
    bool Fail(const char* why)
    {
        if (m_ok) m_why = why;
        m_ok = false;
        return false;
    }
    // On failure neither the output nor the cursor changes. Copying by memcpy lets a value lie at
    // an unaligned address.
    bool Bytes(void* out, size_t n, const char* what)
    {
        if (!m_ok) return false;
        if (n > m_left) return Fail(what);
        if (n) std::memcpy(out, m_data, n);
        m_data += n;
        m_left -= n;
        return true;
    }
    bool U32(uint32_t* v, const char* what) { return Bytes(v, 4, what); }
    bool S32(int32_t* v, const char* what) { return Bytes(v, 4, what); }
    bool U64(uint64_t* v, const char* what) { return Bytes(v, 8, what); }
    bool F64(double* v, const char* what) { return Bytes(v, 8, what); }
    // A count of entries of at least minSize bytes each: never more than the packet could hold.
    bool Count(uint32_t* n, size_t minSize, const char* what)
    {
        if (!U32(n, what)) return false;
        // Dividing what is left avoids an overflow in n * minSize: with 40 bytes left and entries
        // of 12, at most 3 are accepted. Callers resize their vectors by this count, so the check
        // also bounds that allocation.
        if (int32_t(*n) < 0 || (minSize && *n > m_left / minSize)) return Fail(what);
        return true;
    }
    bool Text(std::string* out, const char* what)
    {
        uint32_t n = 0;
        if (!U32(&n, what)) return false;
        if (n > m_left) return Fail(what);
        const char* p = reinterpret_cast<const char*>(m_data);
        // The sent length counts the terminating zero; what comes before the first zero is the text.
        size_t used = 0;
        // The search stops at n, so a text without a terminating zero is taken whole. The cursor
        // moves by n even when a zero comes earlier.
        while (used < n && p[used])
            ++used;
        out->assign(p, used);
        m_data += n;
        m_left -= n;
        return true;
    }
    bool Blob(std::vector<uint8_t>* out, uint32_t n, const char* what)
    {
        if (!m_ok) return false;
        if (n > m_left) return Fail(what);
        out->assign(m_data, m_data + n);
        m_data += n;
        m_left -= n;
        return true;
    }
    size_t Left() const { return m_left; }
    const uint8_t* Here() const { return m_data; }
    bool Ok() const { return m_ok; }
    const char* Why() const { return m_why; }

  private:
    const uint8_t* m_data;
    size_t m_left;
    bool m_ok = true;
    const char* m_why = "";
};

// The order is code, variable fix-ups, function fix-ups, strings, then string fix-ups. Offsets are
// in bytes from the start of the code and are checked against its length here. With empty code no
// fix-up can pass.
bool ReadExpression(Reader& r, DebugExpression* e)
{
    uint32_t length = 0;
    if (!r.U32(&length, "expression code length") || length > r.Left()) return r.Fail("expression code length");
    if (length % 4) return r.Fail("expression code length is no whole number of words");
    if (!r.Blob(&e->code, length, "expression code")) return false;
    uint32_t groups = 0;
    // A group takes at least 8 bytes: the length of its name and its entry count.
    if (!r.Count(&groups, 8, "variable fix-up count")) return false;
    e->variables.resize(groups);
    for (auto& g : e->variables)
    {
        uint32_t n = 0;
        if (!r.Text(&g.name, "variable fix-up name") || !r.Count(&n, 8, "variable fix-up entries")) return false;
        g.entries.resize(n);
        for (auto& [kind, offset] : g.entries)
        {
            if (!r.U32(&kind, "variable fix-up kind") || !r.U32(&offset, "variable fix-up offset")) return false;
            // A variable fix-up covers 8 bytes, so in 12 bytes of code the last offset accepted is
            // 4.
            if (size_t(offset) + 8 > length) return r.Fail("variable fix-up outside the code");
        }
    }
    if (!r.Count(&groups, 8, "function fix-up count")) return false;
    e->functions.resize(groups);
    for (auto& g : e->functions)
    {
        uint32_t n = 0;
        if (!r.Text(&g.name, "function fix-up name") || !r.Count(&n, 4, "function fix-up entries")) return false;
        g.offsets.resize(n);
        for (uint32_t& offset : g.offsets)
        {
            if (!r.U32(&offset, "function fix-up offset")) return false;
            // A function fix-up covers one aligned word: in 12 bytes of code 0, 4 and 8 pass.
            if (offset % 4 || size_t(offset) + 4 > length) return r.Fail("function fix-up outside the code");
        }
    }
    uint32_t n = 0;
    if (!r.Count(&n, 4, "string count")) return false;
    e->strings.resize(n);
    for (std::string& s : e->strings)
        if (!r.Text(&s, "string")) return false;
    if (!r.Count(&n, 4, "string fix-up count")) return false;
    e->stringPushes.resize(n);
    for (uint32_t& offset : e->stringPushes)
    {
        if (!r.U32(&offset, "string fix-up offset")) return false;
        // Here the word ending at the offset has to lie inside the code, so 12 bytes of code allow
        // 4, 8 and 12, but not 0.
        if (offset < 4 || offset % 4 || offset > length) return r.Fail("string fix-up outside the code");
    }
    return true;
}

// The flag conditions tells whether breakpoint entries carry a condition, and inBatch that the
// command is part of a batch. On false the request may be partly filled.
bool ReadCommand(Reader& r, uint32_t command, bool conditions, bool inBatch, DebugRequest* q)
{
    q->command = command;
    uint32_t n = 0;
    switch (command)
    {
    case DEBUG_STATUS:
        return r.U32(&q->echo, "status echo") && r.S32(&q->flags, "status flags");
    case DEBUG_HELLO:
    case DEBUG_PAUSE:
    case DEBUG_RESUME:
    case DEBUG_RESTART:
    case DEBUG_PICKED:
    case DEBUG_QUIT:
    case DEBUG_DEBUG_INFO:
        return true;
    case DEBUG_STEP:
    {
        // The step mode is read only when the request carries it.
        uint32_t mode = 0;
        // Without a word left the mode stays 0. One to three stray bytes are not read here and
        // make Debug_ParseRequest refuse the packet.
        if (r.Left() >= 4) r.U32(&mode, "step mode");
        if (mode > 2) return r.Fail("step mode");
        q->stepMode = int32_t(mode);
        return true;
    }
    case DEBUG_INSTANCES:
        if (!r.Count(&n, 4, "instance count")) return false;
        q->ids.resize(n);
        // Results are not checked one by one: after a failure the remaining reads do nothing and
        // Ok returns false.
        for (uint32_t& id : q->ids)
            r.U32(&id, "instance id");
        return r.Ok();
    case DEBUG_STRUCTS:
        if (!r.Count(&n, 8, "struct count")) return false;
        q->addresses.resize(n);
        for (uint64_t& a : q->addresses)
            r.U64(&a, "struct address");
        return r.Ok();
    case DEBUG_ARRAYS:
        if (!r.Count(&n, 12, "array count")) return false;
        q->addresses.resize(n);
        for (uint64_t& a : q->addresses)
        {
            // The second value of each entry is not kept, but it has to be read for the cursor to
            // reach the next address.
            int32_t unused = 0;
            r.U64(&a, "array address");
            r.S32(&unused, "array entry");
        }
        return r.Ok();
    case DEBUG_SET_BREAKPOINTS:
        if (inBatch) return r.Fail("breakpoints inside a batch");
        // An entry is an address of 8 bytes and a flag of 4, plus a condition size of 4 when
        // conditions are sent.
        if (!r.Count(&n, conditions ? 16 : 12, "breakpoint count")) return false;
        q->breakpoints.resize(n);
        for (DebugBreakpointChange& b : q->breakpoints)
        {
            uint32_t set = 0, size = 0;
            if (!r.U64(&b.address, "breakpoint address") || !r.U32(&set, "breakpoint flag")) return false;
            b.set = set != 0;
            if (!conditions) continue;
            if (!r.U32(&size, "condition size") || !r.Blob(&b.condition, size, "condition")) return false;
            if (!b.condition.empty())
            {
                // The parse is only a check: its result is dropped and the raw bytes stay in
                // b.condition. An empty condition is accepted without it.
                DebugExpression check;
                std::string why;
                if (!Debug_ParseExpression(b.condition.data(), b.condition.size(), &check, &why))
                    return r.Fail("condition record");
            }
        }
        return true;
    case DEBUG_WATCHES:
        // The minimum only has to bound the resize; the reads below check what each watch really
        // needs.
        if (!r.Count(&n, 16, "watch count")) return false;
        q->watches.resize(n);
        for (DebugWatch& w : q->watches)
            if (!r.U32(&w.id, "watch id") || !r.Text(&w.name, "watch name") || !ReadExpression(r, &w.expression))
                return false;
        return true;
    case DEBUG_STATE:
        return r.S32(&q->flags, "state flags");
    case DEBUG_DATA_STRUCTURES:
        if (!r.Count(&n, 12, "data-structure count")) return false;
        q->structures.resize(n);
        for (DebugDsRequest& d : q->structures)
        {
            r.U32(&d.kind, "data-structure kind");
            r.U32(&d.id, "data-structure id");
            r.S32(&d.start, "data-structure start");
        }
        return r.Ok();
    case DEBUG_BUFFERS:
        if (!r.Count(&n, 8, "buffer count")) return false;
        q->buffers.resize(n);
        for (auto& [id, page] : q->buffers)
        {
            r.S32(&id, "buffer id");
            r.U32(&page, "buffer page");
        }
        return r.Ok();
    case DEBUG_PIXELS:
        if (!r.Count(&n, 8, "pixel count")) return false;
        q->pixels.resize(n);
        for (auto& [id, texture] : q->pixels)
        {
            r.U32(&id, "pixel id");
            r.U32(&texture, "pixel kind");
        }
        return r.Ok();
    case DEBUG_SET_ELEMENT:
    {
        DebugSetElement& e = q->element;
        if (!r.U32(&e.kind, "element kind") || !r.U32(&e.id, "element id") || !r.U32(&e.index, "element index") ||
            !r.U32(&e.y, "element row") || !r.U32(&e.valueKind, "element value kind"))
            return false;
        // Value kind 1 is followed by a text, every other kind by a double.
        return e.valueKind == 1 ? r.Text(&e.text, "element text") : r.F64(&e.number, "element number");
    }
    case DEBUG_BATCH:
    {
        // Batches do not nest, so ReadCommand calls itself one level deep at most. The list of
        // commands below keeps them out as well.
        if (inBatch) return r.Fail("batch inside a batch");
        if (!r.Count(&n, 4, "batch count")) return false;
        q->batch.resize(n);
        // Each entry is a command word and its body, with no length of its own, so the next one
        // starts where this one's reading ended.
        for (DebugRequest& sub : q->batch)
        {
            uint32_t c = 0;
            if (!r.U32(&c, "batch command")) return false;
            // Commands that control the run, such as pause, step and restart, are not accepted
            // inside a batch.
            switch (c)
            {
            case DEBUG_STATUS:
            case DEBUG_INSTANCES:
            case DEBUG_STRUCTS:
            case DEBUG_WATCHES:
            case DEBUG_STATE:
            case DEBUG_ARRAYS:
            case DEBUG_DATA_STRUCTURES:
            case DEBUG_PICKED:
            case DEBUG_BUFFERS:
            case DEBUG_SET_ELEMENT:
            case DEBUG_PIXELS:
                if (!ReadCommand(r, c, conditions, true, &sub)) return false;
                break;
            default:
                return r.Fail("unknown command in a batch");
            }
        }
        return true;
    }
    default:
        return r.Fail("unknown command");
    }
}

} // namespace

// The bytes have to hold exactly one expression. On false the output may be partly filled.
bool Debug_ParseExpression(const uint8_t* data, size_t length, DebugExpression* out, std::string* reason)
{
    Reader r(data, length);
    if (!ReadExpression(r, out) || r.Left() != 0)
    {
        // If the reader is still Ok, the expression itself was read and only leftover bytes caused
        // the refusal.
        if (reason) *reason = r.Ok() ? "bytes after the condition" : r.Why();
        return false;
    }
    return true;
}

// The output is complete only when this returns true, and the reason is written only on false.
bool Debug_ParseRequest(const uint8_t* data, size_t length, bool conditions, DebugRequest* out, std::string* reason)
{
    Reader r(data, length);
    uint32_t magic = 0, mark = 0, total = 0, command = 0;
    bool ok = r.U32(&magic, "header") && r.U32(&mark, "header") && r.U32(&total, "header") && r.U32(&command, "header");
    if (ok && (magic != DEBUG_PACKET_MAGIC || mark != DEBUG_PACKET_MARK)) ok = r.Fail("not a debugger request");
    // The length in the header counts the header too: a pause request has no body, so it is 16
    // bytes long and has to say 16.
    if (ok && (total != length || total > DEBUG_REQUEST_MAX)) ok = r.Fail("request length");
    if (ok) ok = ReadCommand(r, command, conditions, false, out);
    // Catches a body longer than its command needs, such as a pause request of 20 bytes that
    // correctly says 20.
    if (ok && r.Left() != 0) ok = r.Fail("bytes after the request");
    if (!ok && reason) *reason = r.Why();
    return ok;
}
