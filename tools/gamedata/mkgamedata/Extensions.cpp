// The game's extension packages: extensions.tsv read into package, file and function descriptions.
#include "Extensions.h"

#include "Manifest.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace manifest
{

namespace
{

// Splits a row at its tabs. An empty column between two tabs is kept, but getline yields nothing
// after a final tab, so a row that ends in a tab comes out one column short.
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string column;
    while (std::getline(in, column, '\t'))
        out.push_back(column);
    return out;
}

// Serves results and arguments alike; the match is exact, so "String" is refused.
int32_t Type(const std::string& word, const std::string& where)
{
    if (word == "string") return 1;
    if (word == "number") return 2;
    throw ManifestError(where + ": unknown type '" + word + "' (number or string)");
}

int32_t Number(const std::string& word, const std::string& where)
{
    size_t used = 0;
    int32_t v = 0;
    try
    {
        v = std::stoi(word, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    // A failed or overflowing conversion leaves used at 0, which differs from the length of any
    // word but the empty one, hence the separate test for that. "12x" stops at 2 of 3 characters
    // and is refused.
    if (used != word.size() || word.empty() || v < 0) throw ManifestError(where + ": bad function id '" + word + "'");
    return v;
}

} // namespace

// The order of the rows is the structure: a file row joins the latest package and a function row
// joins the latest file of the latest package, so moving a row can change its owner.
std::vector<std::optional<gamedata::ExtensionPackageDesc>> ParseExtensions(const std::string& text,
                                                                           const std::string& file)
{
    std::vector<std::optional<gamedata::ExtensionPackageDesc>> packages;
    // Both sets live for the whole table, so an id or a name may not come back even in another
    // file or package.
    std::set<int32_t> ids;
    std::set<std::string> names;
    std::stringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
    {
        if (line.empty() || line[0] == '#') continue;
        const std::string where = file + ":" + std::to_string(n);
        const std::vector<std::string> c = Columns(line);
        // The counts include the row kind in front and the reason at the end; 0 marks a kind that
        // is not known.
        const size_t wanted = c.empty() ? 0 : c[0] == "package" ? 5 : c[0] == "file" ? 5 : c[0] == "function" ? 7 : 0;
        if (wanted == 0) throw ManifestError(where + ": unknown row kind");
        if (c.size() != wanted || c.back().empty())
            throw ManifestError(where + ": a row needs its columns and a reason");
        if (c[0] == "package")
        {
            gamedata::ExtensionPackageDesc p;
            p.name = c[1];
            p.identifier = c[2];
            p.version = c[3];
            packages.push_back(std::move(p));
        }
        else if (c[0] == "file")
        {
            if (packages.empty()) throw ManifestError(where + ": a file before any package");
            gamedata::ExtensionFileDesc f;
            f.name = c[1];
            // A "-" stands for no function and is stored as an empty name.
            f.initFunction = c[2] == "-" ? "" : c[2];
            f.finalFunction = c[3] == "-" ? "" : c[3];
            packages.back()->files.push_back(std::move(f));
        }
        else
        {
            if (packages.empty() || packages.back()->files.empty())
                throw ManifestError(where + ": a function before any file");
            gamedata::ExtensionFunctionDesc f;
            f.id = Number(c[1], where);
            f.name = c[2];
            f.externalName = c[3];
            f.returnType = Type(c[4], where);
            if (c[5] != "-")
            {
                // "number,string" becomes {2, 1}; a lone "-" leaves the list empty.
                std::stringstream types(c[5]);
                std::string t;
                while (std::getline(types, t, ','))
                    f.argumentTypes.push_back(Type(t, where));
            }
            if (f.argumentTypes.size() > 16) throw ManifestError(where + ": more than 16 arguments");
            if (!ids.insert(f.id).second) throw ManifestError(where + ": function id " + c[1] + " is taken");
            if (!names.insert(f.name).second)
                throw ManifestError(where + ": function " + f.name + " is declared twice");
            packages.back()->files.back()->functions.push_back(std::move(f));
        }
    }
    return packages;
}

std::vector<std::optional<gamedata::ExtensionPackageDesc>> LoadExtensions(const std::string& folder)
{
    const std::filesystem::path path = std::filesystem::path(folder) / "extensions.tsv";
    std::ifstream in(path, std::ios::binary);
    // A folder without the table is a game without extensions, not an error.
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return ParseExtensions(text.str(), "extensions.tsv");
}

} // namespace manifest
