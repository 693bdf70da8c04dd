// Extension packages: the records of the "EXTN" chunk, the package table, its lookups and the option values.
#pragma once

#include "DataFile/DataFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RValue;
class CExtensionPackage;

inline constexpr int32_t EXTENSION_MAX_ARGUMENTS = 16;
// Argument and return type codes of a function record: 1 a string, anything else a number.
inline constexpr int32_t EXTENSION_TYPE_STRING = 1;
inline constexpr int32_t EXTENSION_TYPE_NUMBER = 2;
// The engine maker's own package: read and answered like any other, but its libraries are never loaded.
inline constexpr const char* EXTENSION_MAKER_IDENTIFIER = "Quorvant";

class CExtensionFunction
{
  public:
    std::string name;         // the script-visible name
    std::string externalName; // the symbol the library exports
    int32_t callingConvention = 0;
    int32_t id = 0;             // index into the extension call tables
    int32_t argumentCount = -1; // -1 until read
    int32_t returnType = EXTENSION_TYPE_NUMBER;
    CExtensionPackage* package = nullptr; // set when the libraries are prepared

    // Type of argument i; indices outside 0..15 read as a number.
    int32_t ArgumentType(int32_t i) const;
    // Stores the type of argument i; indices above 15 are dropped.
    void SetArgumentType(int32_t i, int32_t type);

  private:
    std::array<int32_t, EXTENSION_MAX_ARGUMENTS> m_argumentTypes{
        EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER,
        EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER,
        EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER,
        EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER, EXTENSION_TYPE_NUMBER};
};

class CExtensionFile
{
  public:
    std::string name; // a library, or a file of script code when its extension is "pwl"
    int32_t kind = 0; // stored, never read
    std::string initFunction;
    std::string finalFunction;
    std::vector<std::unique_ptr<CExtensionFunction>> functions; // entries may be default records

    // True when the name's three characters after its last "." are "pwl" (no library to load).
    bool IsScriptFile() const;
};

class CExtensionOption
{
  public:
    std::string name;
    std::string value; // Base64, decoded when read
    int32_t type = 0;  // 0 bool, 1 number, 2 string
};

class CExtensionPackage
{
  public:
    CExtensionPackage();

    std::string name; // what the extension_* built-ins look up
    std::string version;
    std::string identifier;
    std::string extra; // stored, never read
    std::vector<std::unique_ptr<CExtensionFile>> files;
    std::vector<std::unique_ptr<CExtensionOption>> options;

    // The first function of the files in order whose name equals the text exactly; null when none.
    CExtensionFunction* FindFunction(const char* functionName) const;
    // The first option whose name equals the text exactly; null when none.
    CExtensionOption* FindOption(const char* optionName) const;
    bool IsMakers() const { return identifier == EXTENSION_MAKER_IDENTIFIER; }
};

// ---- The package table ----

// One slot per package offset of the chunk, in chunk order; a slot with offset 0 stays null.
std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages();
int32_t Extension_PackageCount();
// The package of slot index, or null (empty slot or out of range).
CExtensionPackage* Extension_GetPackage(int32_t index);
// Empties the table (a new start-up, tests).
void Extension_ClearPackages();

// "EXTN": replaces the package table with the chunk's packages. Every offset and count must lie inside the image and
// every text must end inside it; false with the error naming the chunk otherwise (the table is then left empty).
bool ReadExtensionChunk(const DataImage& image, const DataChunk& chunk, DataError& error);

// ---- Lookups ----

// Index of the first package (table order) named exactly `name`; -1 when none.
int32_t Extension_FindPackage(const char* name);
// Id of the first function of that name in table order whose id is 0 or more; -1 when none.
int32_t Extension_FindFunctionId(const char* name);

// ---- Option values and versions (package index; an index outside the table makes the result undefined) ----

// Decodes an option's Base64 value by its type into the result (freed first): bool "True", a number as strtod reads
// its longest prefix, a string; undefined for other types.
void Extension_DecodeOption(const CExtensionOption& option, RValue& result);
void Extension_GetVersion(int32_t package, RValue& result);
void Extension_GetOptionCount(int32_t package, RValue& result);
void Extension_GetOptionNames(int32_t package, RValue& result);
void Extension_GetOptions(int32_t package, RValue& result);
void Extension_GetOptionValue(int32_t package, const char* option, RValue& result);
// The same by package name, for the runner interface.
void Extension_GetOptionValueByName(RValue& result, const char* package, const char* option);
double Extension_GetOptionReal(const char* package, const char* option);
// The value as text; valid until the next call of either text form on this thread.
const char* Extension_GetOptionString(const char* package, const char* option);
const char* Extension_GetVersionByName(const char* package);
