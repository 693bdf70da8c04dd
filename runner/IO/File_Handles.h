// Whole files held in memory (LoadSaveFile) and the script's text and binary file handles.
#pragma once

#include <cstdint>
#include <string>

class IBuffer;

// One file read whole into a grow buffer; a file opened for writing goes back to the save area, whole and atomically,
// when it is closed.
struct LoadSaveFile
{
    IBuffer* buffer = nullptr;
    bool text = false;
    std::string fileName; // where a written file goes; empty when not opened for writing
    bool write = false;

    // The byte at the position (position + 1), or 255 at or after the end (the position still moves).
    int32_t ReadByte();
    bool AtEnd() const;
    bool AtEndOfLine() const;
    // Writes text with each line feed not preceded by a carriage return written as carriage return and line feed.
    int32_t WriteText(const char* text);
    // Skips white space, then reads the longest prefix that is a number; 0 and no move when there is none.
    double ReadReal();
};

// Opens a resolved path with mode letters ("rb", "wb", "rw", "rt", "w", "a+"): null when nothing could be read and
// the mode does not write.
LoadSaveFile* LoadSaveFile_Open(const std::string& path, const char* mode);
// Writes a written file back (save area, atomically) and frees it.
void LoadSaveFile_Close(LoadSaveFile* file);

// Closes every handle (written files go back to the save area) and frees the slots: registration at every start-up,
// and the end of a run.
void FileHandles_Reset();
// Registers the 21 file_bin_* and file_text_* built-ins in their order (a step of the file family's registrar).
void FileHandles_RegisterBuiltins();
