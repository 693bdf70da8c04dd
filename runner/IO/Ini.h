// INI documents: the parsed form of an INI text (sections and keys in singly linked lists, newest first), its text
// form, and the one document scripts have open. Game saves and the options INI beside the game are such documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct IniKey
{
    IniKey* next = nullptr;
    std::string name;
    std::string value;
};

struct IniSection
{
    IniSection* next = nullptr;
    IniKey* keys = nullptr;
    std::string name;

    // The first key in the list with the name (the one reads find); null when none.
    IniKey* Find(std::string_view key) const
    {
        if (m_indexed)
        {
            const auto found = m_index.find(key);
            return found == m_index.end() ? nullptr : found->second;
        }
        for (IniKey* k = keys; k; k = k->next)
            if (k->name == key) return k;
        return nullptr;
    }
    // A key of the section's own storage, not yet in the list.
    IniKey* NewKey();
    // Puts a new key at the head of the list, where it hides any older key of its name.
    void Push(IniKey* k);
    // Takes the first key of its name out of the list: an older key of the name, if the text held one, is found
    // from then on. Its storage is the next new key's.
    void Remove(IniKey* gone);

  private:
    // A section of many keys is read and written through an index of each key name's first key, so that one of
    // thousands of keys is not walked; a few are searched in the list. The views point into the keys' own names.
    static constexpr size_t kIndexedFrom = 24;
    bool m_indexed = false;
    size_t m_count = 0;
    std::unordered_map<std::string_view, IniKey*> m_index;
    // The keys' storage: blocks of doubling size, so that a section's keys take a few allocations, not one each.
    std::vector<std::unique_ptr<IniKey[]>> m_blocks;
    size_t m_used = 0, m_capacity = 0;
    IniKey* m_free = nullptr; // removed keys, linked through `next`
};

class IniFile
{
  public:
    // A document for a file: with `load` the text is read at once (save area first, then the program side) and
    // parsed; without it the parse reads it. A missing or unreadable file gives an empty document.
    IniFile(const char* fileName, bool load);
    // A document of a text, without a file name (never saved).
    static IniFile* FromString(const char* text);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The first section with the name, and its first key with the name; null when missing.
    IniSection* FindSection(const char* section) const;
    IniKey* FindKey(const char* section, const char* key) const;
    // The value's text, or null.
    const char* Value(const char* section, const char* key) const;
    // Sets a value (the "SYSTEM_COMMAND" section is reserved: "INI_FILE_FLUSH" = "NOW" saves at once). Line ends in
    // names and values become spaces; a key holding '=' or a section holding ']' cannot be read back and is refused.
    // False for a null or refused name.
    bool SetValue(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The text of the whole document; when it changed and has a file name, also saves it into the save area
    // (atomically). A failed save keeps the changed flag and logs why.
    std::string Serialise();
    // The text alone, without saving.
    std::string Text() const;
    bool Changed() const { return m_changed; }
    const IniSection* Sections() const { return m_sections; }
    const std::string& FileName() const { return m_fileName; }
    // The length of the text the document was read from; -1 when no text could be read. No line of it is longer.
    int64_t SourceLength() const { return m_sourceLength; }

  private:
    IniFile() = default;
    void Parse(const std::string& text);
    void Clear();

    std::string m_fileName; // empty for a document of a string
    bool m_hasFile = false;
    IniSection* m_sections = nullptr;
    bool m_changed = false;
    int64_t m_sourceLength = -1;
    // The text of a file the parser gave up on: kept as "<name>.corrupt" before the first save overwrites it.
    std::string m_corruptText;
    bool m_gaveUp = false;
};

// Formats a real as ini_write_real stores it ("%f": six decimals, '.' whatever the locale), bounded.
std::string Ini_FormatReal(double value);
// The standard text-to-number rules: leading blanks, the longest prefix that reads as a decimal or hexadecimal
// floating-point number (locale-independent); 0 when there is none.
double Ini_TextToReal(const char* text);

// ---- The document scripts have open ----

// Closes the open document (saving it when changed) and opens the named file; an empty name does nothing.
void Ini_Open(const char* fileName);
double Ini_ReadReal(const char* section, const char* key, double fallback);
void Ini_WriteReal(const char* section, const char* key, double value);
// The open document, or null.
IniFile* Ini_Current();
// Closes the open document, saving it when changed (exit).
void Ini_Shutdown();
// A save that fails tells the player once ("The game could not be saved: the disk is full." and the like) and keeps
// its changes for the next save; once every file that failed has been saved again, the player is told that too. This
// forgets what was told (a new run).
void Ini_ResetSaveNotices();
// Registers the eleven ini_* built-ins (a step of the file family's registrar).
void Ini_RegisterBuiltins();
