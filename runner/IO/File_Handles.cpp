// Whole files in memory and the file_bin_* / file_text_* handles (1 to 31 of each kind).
#include "IO/File_Handles.h"

#include "Buffer/IBuffer.h"
#include "Value/Value_Builtin.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "VM/VM_FunctionTable.h"
#include "Value/Value_Error.h"

#include <charconv>
#include <cstring>
#include <string_view>

// ---- LoadSaveFile ----

int32_t LoadSaveFile::ReadByte()
{
    // The position stops at INT32_MAX instead of overflowing, and a negative position reads as 255
    // like one past the end.
    const int32_t p = buffer->m_position;
    buffer->m_position = p < INT32_MAX ? p + 1 : p;
    if (p < 0 || p >= buffer->m_usedSize) return 255;
    return buffer->m_data[p];
}

bool LoadSaveFile::AtEnd() const
{
    // Uses >= because ReadByte can leave the position beyond the end.
    return buffer->m_position >= buffer->m_usedSize;
}

bool LoadSaveFile::AtEndOfLine() const
{
    // Has to come first: at the end there is no byte to look at.
    if (AtEnd()) return true;
    const uint8_t c = buffer->m_data[buffer->m_position];
    return c == '\r' || c == '\n';
}

// "a\nb" is written as the four bytes a, CR, LF, b, while "a\r\nb" goes through unchanged. Each
// call looks only at its own text, so a line feed at its start gets a carriage return even if the
// call before ended with one.
int32_t LoadSaveFile::WriteText(const char* text)
{
    if (!text) return 0;
    std::string out;
    for (size_t i = 0; text[i]; ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out.empty() ? 0 : buffer->WriteBytes(out.data(), int32_t(out.size()), 1);
}

double LoadSaveFile::ReadReal()
{
    const uint8_t* data = buffer->m_data;
    int32_t p = buffer->m_position;
    const int32_t end = buffer->m_usedSize;
    // strchr also finds the terminating zero of its set, so the second test keeps a zero byte from
    // counting as white space.
    while (p < end && std::strchr(" \t\n\v\f\r", data[p]) && data[p])
        ++p;
    // With nothing but white space left, the result is 0 and the position stays where it was.
    if (p >= end) return 0;
    const char* first = reinterpret_cast<const char*>(data + p);
    const char* last = reinterpret_cast<const char*>(data + end);
    const char* digits = first;
    bool negative = false;
    if (*digits == '+' || *digits == '-') negative = *digits++ == '-';
    double value = 0;
    std::from_chars_result r{};
    // from_chars does not accept a "0x" prefix, so it is stepped over here, and only when at least
    // one character follows it.
    if (last - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        r = std::from_chars(digits + 2, last, value, std::chars_format::hex);
    else
        r = std::from_chars(digits, last, value, std::chars_format::general);
    if (r.ptr == digits || r.ptr == digits + 2 || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return 0;
    buffer->m_position = int32_t(p + (r.ptr - first));
    return negative ? -value : value;
}

// The letters combine: r or a loads the existing bytes, w, a or + makes the file writable, and t
// skips a byte order mark. So "rw" keeps the old content with the position at 0, "a+" puts the
// position at its end, and "w" starts empty. A writable mode gives a file even when there was
// nothing to read.
LoadSaveFile* LoadSaveFile_Open(const std::string& path, const char* mode)
{
    const bool t = std::strchr(mode, 't'), r = std::strchr(mode, 'r'), w = std::strchr(mode, 'w'),
               a = std::strchr(mode, 'a'), plus = std::strchr(mode, '+');
    LoadSaveFile* file = nullptr;
    if (r || a)
    {
        int32_t size = 0;
        char* bytes = LoadSave_ReadBundleFile(path.c_str(), &size);
        if (!bytes) bytes = LoadSave_ReadSaveFile(path.c_str(), &size);
        if (bytes)
        {
            file = new LoadSaveFile();
            // An existing file of size 0 still gets a buffer, so it opens as an empty file and not
            // as a missing one.
            file->buffer = new Buffer_Standard(size, BufferKind::Grow, 1);
            if (size > 0) std::memcpy(file->buffer->m_data, bytes, size_t(size));
            file->buffer->m_usedSize = size;
            MemoryManager_Free(bytes);
            // Three bytes are compared, hence the size test. The mark stays in the buffer and is
            // only passed over; binary modes see it.
            if (t && size > 2 && std::memcmp(file->buffer->m_data, "\xEF\xBB\xBF", 3) == 0)
                file->buffer->m_position = 3;
        }
    }
    if (w || a || plus)
    {
        if (file && a) file->buffer->m_position = file->buffer->m_usedSize;
        if (file && w && !r && !a)
        {
            // "w" alone starts empty.
            LoadSaveFile_Close(file);
            file = nullptr;
        }
        if (!file)
        {
            file = new LoadSaveFile();
            file->buffer = new Buffer_Standard(0, BufferKind::Grow, 1);
        }
        // Nothing reaches the disk yet: these two fields make LoadSaveFile_Close save the buffer.
        file->fileName = path;
        file->write = true;
    }
    if (file) file->text = t;
    return file;
}

// Saves from byte 0 to the used size, wherever the position is, so a writable file is written even
// if the script wrote nothing to it. Files opened for reading are only freed.
void LoadSaveFile_Close(LoadSaveFile* file)
{
    if (!file) return;
    if (file->write && !file->fileName.empty())
        file->buffer->SaveToFile(file->fileName.c_str(), 0, file->buffer->m_usedSize);
    delete file->buffer;
    delete file;
}

// ---- Handles ----

namespace
{

// Slot 0 is never handed out, so handles run from 1 to 31 and a script's 0 is invalid.
constexpr int32_t kSlots = 32;
// Stands in the slot's name where other text files have their path; it is not used to save
// anything.
constexpr const char* kFromString = "FileFromString";

// A binary handle. Mode 0 only reads, 1 only writes, and other values open the file as "rw",
// though reading needs exactly 0 or 2. The name is the resolved path, which file_bin_rewrite opens
// again.
struct BinarySlot
{
    bool open = false;
    int32_t mode = 0;
    std::string name;
    LoadSaveFile* file = nullptr;
};

// A text handle reads or writes, never both; state 0 marks a free slot.
struct TextSlot
{
    int32_t state = 0; // 1 reading, 2 writing
    std::string name;
    LoadSaveFile* file = nullptr;
};

// Each slot owns its file: the pointer here is the only one, so a slot must be closed before it is
// overwritten.
BinarySlot g_binary[kSlots];
TextSlot g_text[kSlots];

// Gives "" for a null string, so callers need no null check.
const char* Text(RValue* args, int argc, int n)
{
    const char* t = QoGetString(Builtin_ArgArray(args, argc, n), n);
    return t ? t : "";
}

// Save area when the file exists there, else program side when it exists there, else the save area.
std::string ResolveEither(const char* name)
{
    if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(name);
    return LoadSave_SavePath(name);
}

// Checks the handle for the binary built-ins. On null the error is already reported and the caller
// just returns, leaving its result as it was.
BinarySlot* OpenBinary(RValue* args, int argc)
{
    const int32_t h = ArgInt(args, argc, 0);
    if (h < 1 || h >= kSlots || !g_binary[h].open)
    {
        Error_Report("File is not opened.");
        return nullptr;
    }
    return &g_binary[h];
}

// The state must match exactly, so a handle opened for writing fails here when a script reads from
// it, and the other way round.
TextSlot* OpenText(RValue* args, int argc, int32_t state)
{
    const int32_t h = ArgInt(args, argc, 0);
    if (h < 1 || h >= kSlots || g_text[h].state != state)
    {
        Error_Report(state == 1 ? "File is not opened for reading." : "File not opened for writing.");
        return nullptr;
    }
    return &g_text[h];
}

// Takes the lowest free slot, so a closed handle's number is soon used again: with 1 to 3 open and
// 2 closed, the next file gets 2. When all 31 are taken it reports the error and returns -1.
int32_t FreeText()
{
    for (int32_t i = 1; i < kSlots; ++i)
        if (g_text[i].state == 0) return i;
    Error_Report("Cannot open another file (maximum exceeded).");
    return -1;
}

void F_FileBinOpen(PW_BUILTIN_ARGS)
{
    // Set first so that each early return below leaves the script with -1.
    result.SetReal(-1);
    int32_t h = 1;
    while (h < kSlots && g_binary[h].open)
        ++h;
    // Checked before the file is opened, so a full table leaves no file without an owner.
    if (h >= kSlots) return Error_Report("Cannot open another file (maximum exceeded).");
    const char* name = Text(args, argc, 0);
    const int32_t mode = ArgInt(args, argc, 1);
    const std::string path = ResolveEither(name);
    if (mode != 0 && !path.empty()) LoadSave_CreateDirectoriesFor(path.c_str());
    // An empty path means the name could not be resolved and counts as a failed open. Only mode 0
    // can fail for a missing file; the other modes start an empty one.
    LoadSaveFile* file = path.empty() ? nullptr : LoadSaveFile_Open(path, mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    if (!file)
    {
        g_MainConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    g_binary[h] = BinarySlot{true, mode, path, file};
    result.SetReal(h);
}

// Empties the file and leaves the handle write-only, whatever mode it was opened in.
void F_FileBinRewrite(PW_BUILTIN_ARGS)
{
    const int32_t h = ArgInt(args, argc, 0);
    if (h < 1 || h >= kSlots || !g_binary[h].open) return Error_Report("Trying to rewrite unopened file.");
    // If the old file was writable, its content is saved here before the empty one takes its
    // place.
    LoadSaveFile_Close(g_binary[h].file);
    // The "w" makes the open return a file in every case, so the slot never holds null.
    g_binary[h].file = LoadSaveFile_Open(g_binary[h].name, "wb+");
    g_binary[h].mode = 1;
}

void F_FileBinClose(PW_BUILTIN_ARGS)
{
    const int32_t h = ArgInt(args, argc, 0);
    if (h < 1 || h >= kSlots || !g_binary[h].open) return Error_Report("Trying to close unopened file.");
    LoadSaveFile_Close(g_binary[h].file);
    g_binary[h] = BinarySlot{};
}

void F_FileBinPosition(PW_BUILTIN_ARGS)
{
    if (BinarySlot* s = OpenBinary(args, argc)) result.SetReal(s->file->buffer->Tell());
}

void F_FileBinSize(PW_BUILTIN_ARGS)
{
    if (BinarySlot* s = OpenBinary(args, argc)) result.SetReal(s->file->buffer->m_usedSize);
}

void F_FileBinSeek(PW_BUILTIN_ARGS)
{
    if (BinarySlot* s = OpenBinary(args, argc)) s->file->buffer->Seek(0, ArgInt(args, argc, 1));
}

void F_FileBinReadByte(PW_BUILTIN_ARGS)
{
    BinarySlot* s = OpenBinary(args, argc);
    if (!s) return;
    // A failed read gives 0, along with the error.
    result.SetReal(0);
    if ((s->mode != 0 && s->mode != 2) || s->file->AtEnd()) return Error_Report("Error reading byte.");
    result.SetReal(s->file->ReadByte());
}

void F_FileBinWriteByte(PW_BUILTIN_ARGS)
{
    BinarySlot* s = OpenBinary(args, argc);
    if (!s || s->mode == 0) return;
    // Keeps the low eight bits: 257 is written as 1 and -1 as 255.
    const uint8_t byte = uint8_t(ArgInt(args, argc, 1));
    s->file->buffer->WriteBytes(&byte, 1, 1);
}

// The common end of the three text opens from disk. It reserves the slot first, and fills it only
// once the file is there, so a failure leaves the slot free.
void OpenTextSlot(RValue& result, const char* name, const std::string& path, const char* mode, int32_t state)
{
    result.SetReal(-1);
    const int32_t h = FreeText();
    if (h < 0) return;
    LoadSaveFile* file = path.empty() ? nullptr : LoadSaveFile_Open(path, mode);
    if (!file)
    {
        g_MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.empty() ? name : path.c_str());
        return;
    }
    g_text[h] = TextSlot{state, path, file};
    result.SetReal(h);
}

// Lets a script read a string through the file_text_* functions. The string is copied into a
// buffer of its own, and since write stays false, closing the handle saves nothing.
void F_FileTextOpenFromString(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (argc < 1 || !args[0].Is(ValueKind::String))
    {
        g_MainConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const int32_t h = FreeText();
    if (h < 0) return;
    const char* text = args[0].GetString() ? args[0].GetString() : "";
    auto* file = new LoadSaveFile();
    const int32_t size = int32_t(std::strlen(text));
    file->buffer = new Buffer_Standard(size, BufferKind::Grow, 1);
    if (size) std::memcpy(file->buffer->m_data, text, size_t(size));
    file->buffer->m_usedSize = size;
    file->text = true;
    g_text[h] = TextSlot{1, kFromString, file};
    result.SetReal(h);
}

// A file in the save area hides one of the same name on the program side.
void F_FileTextOpenRead(PW_BUILTIN_ARGS)
{
    const char* name = Text(args, argc, 0);
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    else
    {
        result.SetReal(-1);
        // Called for its error message alone: with all handles taken, that is reported instead of
        // the failed open.
        if (FreeText() < 0) return;
        g_MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    OpenTextSlot(result, name, path, "rt", 1);
}

// Writes only to the save area. An existing file keeps its old content on disk until the handle is
// closed.
void F_FileTextOpenWrite(PW_BUILTIN_ARGS)
{
    const char* name = Text(args, argc, 0);
    const std::string path = LoadSave_SavePath(name);
    if (!path.empty()) LoadSave_CreateDirectoriesFor(path.c_str());
    OpenTextSlot(result, name, path, "w", 2);
}

void F_FileTextOpenAppend(PW_BUILTIN_ARGS)
{
    const char* name = Text(args, argc, 0);
    const std::string path = LoadSave_SavePath(name);
    if (!path.empty() && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
    {
        // The program side is never written: the file is copied into the save area first.
        int32_t size = 0;
        if (char* bytes = LoadSave_ReadBundleFile(name, &size))
        {
            LoadSave_WriteResolvedFile(path, bytes, size_t(size));
            MemoryManager_Free(bytes);
        }
    }
    if (!path.empty()) LoadSave_CreateDirectoriesFor(path.c_str());
    // Loads what the save area now holds and sets the position to its end; with no file on either
    // side it starts empty.
    OpenTextSlot(result, name, path, "a+", 2);
}

void F_FileTextClose(PW_BUILTIN_ARGS)
{
    const int32_t h = ArgInt(args, argc, 0);
    if (h < 1 || h >= kSlots) return Error_Report("Trying to close text file that has not been opened.");
    // Closing a handle in range that is already closed does nothing, unlike file_bin_close, which
    // reports an error.
    if (g_text[h].state == 0) return;
    LoadSaveFile_Close(g_text[h].file);
    g_text[h] = TextSlot{};
}

// Reads up to the end of the line but not past it. With "ab\r\ncd" it returns "ab" and stays at
// the carriage return; calling it again gives "" until file_text_readln moves on.
void F_FileTextReadString(PW_BUILTIN_ARGS)
{
    TextSlot* s = OpenText(args, argc, 1);
    if (!s) return;
    std::string out;
    LoadSaveFile& f = *s->file;
    for (;;)
    {
        const bool wasAtEnd = f.AtEnd();
        const int32_t c = f.ReadByte();
        if (c == '\r' || c == '\n')
        {
            // Puts the line end back, so that file_text_eoln sees it and file_text_readln can take
            // it.
            f.buffer->m_position -= 1;
            break;
        }
        // 255 is ReadByte's end mark and a byte that UTF-8 never uses, so it is left out of the
        // text.
        if (c != 255) out += char(c);
        if (wasAtEnd || f.AtEnd()) break;
    }
    result.SetString(out.c_str());
}

void F_FileTextReadReal(PW_BUILTIN_ARGS)
{
    if (TextSlot* s = OpenText(args, argc, 1)) result.SetReal(s->file->ReadReal());
}

void F_FileTextReadln(PW_BUILTIN_ARGS)
{
    TextSlot* s = OpenText(args, argc, 1);
    if (!s) return;
    std::string out;
    LoadSaveFile& f = *s->file;
    for (;;)
    {
        const int32_t c = f.ReadByte();
        out += char(c);
        // Only a line feed or the end of the file stops here; a lone carriage return, at which
        // file_text_read_string stops, is read through.
        if (c == '\n' || f.AtEnd()) break;
    }
    // Passes the length along, so zero bytes in the line do not cut it short as they would with
    // c_str().
    Builtin_SetStringBytes(result, out.data(), out.size());
}

void F_FileTextEof(PW_BUILTIN_ARGS)
{
    if (TextSlot* s = OpenText(args, argc, 1)) result.SetReal(s->file->AtEnd() ? 1 : 0);
}

void F_FileTextEoln(PW_BUILTIN_ARGS)
{
    if (TextSlot* s = OpenText(args, argc, 1)) result.SetReal(s->file->AtEndOfLine() ? 1 : 0);
}

void F_FileTextWriteString(PW_BUILTIN_ARGS)
{
    if (TextSlot* s = OpenText(args, argc, 2)) s->file->WriteText(Text(args, argc, 1));
}

void F_FileTextWriteReal(PW_BUILTIN_ARGS)
{
    TextSlot* s = OpenText(args, argc, 2);
    if (!s) return;
    // Two bytes are held back from to_chars for the space and the terminating zero. Six
    // significant digits are kept: 0.1 is written as "0.1 " and 1234567 as "1.23457e+06 ".
    char text[1024];
    // "%g " in every locale: the point is always '.'.
    const auto r = std::to_chars(text, text + sizeof text - 2, QoGetReal(Builtin_ArgArray(args, argc, 1), 1),
                                 std::chars_format::general, 6);
    // If the conversion failed, only the space is written.
    char* end = r.ec == std::errc() ? r.ptr : text;
    *end++ = ' ';
    *end = '\0';
    s->file->WriteText(text);
}

void F_FileTextWriteln(PW_BUILTIN_ARGS)
{
    // WriteText leaves this as it is, since the line feed already follows a carriage return.
    if (TextSlot* s = OpenText(args, argc, 2)) s->file->WriteText("\r\n");
}

} // namespace

void FileHandles_Reset()
{
    for (int32_t i = 1; i < kSlots; ++i)
    {
        // Closing comes before clearing the slot, because this is where unsaved writes reach the
        // disk.
        if (g_binary[i].open) LoadSaveFile_Close(g_binary[i].file);
        g_binary[i] = BinarySlot{};
        if (g_text[i].state != 0) LoadSaveFile_Close(g_text[i].file);
        g_text[i] = TextSlot{};
    }
}

void FileHandles_RegisterBuiltins()
{
    // Closes whatever an earlier run left open, so scripts start with all 31 handles of each kind
    // free.
    FileHandles_Reset();
    Builtin_Register("file_bin_open", F_FileBinOpen, 2);
    Builtin_Register("file_bin_rewrite", F_FileBinRewrite, 1);
    Builtin_Register("file_bin_close", F_FileBinClose, 1);
    Builtin_Register("file_bin_position", F_FileBinPosition, 1);
    Builtin_Register("file_bin_size", F_FileBinSize, 1);
    Builtin_Register("file_bin_seek", F_FileBinSeek, 2);
    Builtin_Register("file_bin_read_byte", F_FileBinReadByte, 1);
    Builtin_Register("file_bin_write_byte", F_FileBinWriteByte, 2);
    Builtin_Register("file_text_open_from_string", F_FileTextOpenFromString, 1);
    Builtin_Register("file_text_open_read", F_FileTextOpenRead, 1);
    Builtin_Register("file_text_open_write", F_FileTextOpenWrite, 1);
    Builtin_Register("file_text_open_append", F_FileTextOpenAppend, 1);
    Builtin_Register("file_text_close", F_FileTextClose, 1);
    Builtin_Register("file_text_read_string", F_FileTextReadString, 1);
    Builtin_Register("file_text_read_real", F_FileTextReadReal, 1);
    Builtin_Register("file_text_readln", F_FileTextReadln, 1);
    Builtin_Register("file_text_eof", F_FileTextEof, 1);
    Builtin_Register("file_text_eoln", F_FileTextEoln, 1);
    Builtin_Register("file_text_write_string", F_FileTextWriteString, 2);
    Builtin_Register("file_text_write_real", F_FileTextWriteReal, 2);
    Builtin_Register("file_text_writeln", F_FileTextWriteln, 1);
}
