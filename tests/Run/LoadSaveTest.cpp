// File sandbox: resolution into the save area and the program side, grants, whole-file reads and crash-safe writes.
#include "SandboxFixture.h"

#include "Host/Files/FileSystem.h"
#include "Platform/Jobs.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Startup.h"
#include "support/ConsoleLines.h"

#include <csignal>
#include <filesystem>
#include <cstring>
#include <functional>
#include <future>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Drives the file sandbox against real folders on disk: names go in, and the resolved path, the
// file contents and the console log are compared with what the rules allow. The fixture's folder
// strings (program, save, other, root) end in a separator, so a name is simply appended to them.
// The tests count on starting with the program folder as the current folder, no grants and an
// empty log. Several of them change state shared by the whole process, such as the current folder,
// the grants, the options and the save area, and later steps of the same test build on it.
class LoadSaveTest : public SandboxTest
{
  protected:
    // Replaces {P} (program folder), {S} (save area), {O} (outside folder) and {R} (their parent).
    std::string Expand(std::string text) const
    {
        // The table points at the fixture's strings instead of copying them. A text without any
        // mark comes back unchanged, so an expected "" stays "" and still means refused.
        const std::pair<const char*, const std::string*> keys[] = {
            {"{P}", &program}, {"{S}", &save}, {"{O}", &other}, {"{R}", &root}};
        // Each search starts again from the front, so repeated marks are all replaced; this ends
        // only because no folder path contains a mark itself. The 3 is the length of a mark:
        // "{O}x.txt" loses three characters and gains the outside folder.
        for (const auto& [key, value] : keys)
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, 3, *value);
        return text;
    }
};

// One name with its two expected results, since the same name may be accepted on one side and
// refused on the other.
struct ResolveCase
{
    const char* what;
    const char* name;
    const char* savePath;   // expected save-area form ("" refused)
    const char* bundlePath; // expected program-side form ("" refused)
    bool refusedLine;       // the save side logs the refusal
};

} // namespace

TEST_F(LoadSaveTest, NamesResolveIntoTheSaveAreaAndTheProgramSide)
{
    // Backslashes count as separators before ".." is worked out, so "sub\..\save1.ini" loses "sub"
    // and ends as "save1.ini". An absolute path in the program folder is moved to the same
    // relative place in the save area, while a path in the save area has no program-side form.
    // That last row also expects no refusal line, because the program side does not log its
    // refusals this way.
    const ResolveCase cases[] = {
        {"plain name", "save1.ini", "{S}save1.ini", "{P}save1.ini", false},
        {"parts resolved first", "sub\\..\\save1.ini", "{S}save1.ini", "{P}save1.ini", false},
        {"nested name", "slot\\2/a.ini", "{S}slot/2/a.ini", "{P}slot/2/a.ini", false},
        {"absolute in the program folder", "{P}x.dat", "{S}x.dat", "{P}x.dat", false},
        {"absolute in the save area", "{S}slot/a.ini", "{S}slot/a.ini", "", false},
        {"outside every folder", "{O}x.txt", "", "", true},
        {"climbing out with ..", "../other/x.txt", "", "", true},
        {"a sibling that shares the folder's prefix", "{R}prog2/x.txt", "", "", true},
        {"climbing above the root stops there", "../../../../../../../../../../etc/passwd", "", "", true},
    };
    for (const ResolveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log keeps growing over the rows, so only the text added after this point belongs to
        // the current row.
        const std::string before = Logged();
        const std::string name = Expand(c.name);
        EXPECT_EQ(LoadSave_SavePath(name.c_str()), Expand(c.savePath));
        EXPECT_EQ(LoadSave_BundlePath(name.c_str()), Expand(c.bundlePath));
        const std::string logged = Logged().substr(before.size());
        EXPECT_EQ(logged.find("Error! not allowing file operation with filename '") != std::string::npos, c.refusedLine)
            << logged;
    }
}

TEST_F(LoadSaveTest, TheRefusalLineNamesTheFullPath)
{
    EXPECT_EQ(LoadSave_SavePath("../other/./x.txt"), "");
    // The whole log is compared, so exactly one line may appear. It shows the name after "." and
    // ".." are worked out from the program folder, not as it was passed in.
    EXPECT_EQ(Logged(), "Error! not allowing file operation with filename '" + other + "x.txt'.\n");
}

TEST_F(LoadSaveTest, MissingAndEmptyNamesAndSmallBuffers)
{
    // The buffer is filled with junk before each refused call, so an empty string afterwards shows
    // that the call itself cleared it.
    char out[2048] = "junk";
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, ""), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    // The two sides differ for an empty name: the save side returns -1, this side 0. A return of 0
    // therefore does not mean the name was allowed; a caller has to look for an empty result as
    // well.
    EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, ""), 0); // goes through and is refused
    EXPECT_STREQ(out, "");

    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, "a.ini"), 0);
    EXPECT_EQ(out, save + "a.ini");
    // A result that does not fit is refused, never cut.
    char tiny[8] = "junk";
    // Eight bytes cannot hold the save folder plus "a.ini", yet the return is still 0. A cut path
    // could name a different file, so the empty buffer is the only sign of the failure.
    EXPECT_EQ(LoadSave_ResolveSavePath(tiny, sizeof tiny, "a.ini"), 0);
    EXPECT_STREQ(tiny, "");
}

TEST_F(LoadSaveTest, TheSandboxSwitchAllowsOutsideNamesAsTheyAre)
{
    // With the option set, outside names come back unchanged on both sides and nothing is logged.
    // Even a save-area path, which the program side otherwise refuses, passes through it.
    g_GameOptions.Set(GameOptionBit::NoFileSandbox, true);
    EXPECT_EQ(LoadSave_SavePath((other + "x.txt").c_str()), other + "x.txt");
    EXPECT_EQ(LoadSave_BundlePath((other + "x.txt").c_str()), other + "x.txt");
    EXPECT_EQ(LoadSave_BundlePath((save + "x.txt").c_str()), save + "x.txt");
    EXPECT_EQ(Logged(), "");
}

TEST_F(LoadSaveTest, GrantsOpenSingleFilesAndWholeFolders)
{
    const std::string notes = other + "Data/Notes.txt";
    // The last argument chooses the kind of grant: 0 covers this one path, 1 covers a folder and
    // what lies below it. Nothing in this test creates the file, so a grant does not depend on it
    // existing.
    LoadSave_GrantPath(GrantList::Write, notes.c_str(), 0);
    EXPECT_EQ(LoadSave_SavePath(notes.c_str()), notes);
    // Another case is another file here: the grant does not reach it.
    EXPECT_EQ(LoadSave_SavePath((other + "data/NOTES.TXT").c_str()), "");
    EXPECT_EQ(LoadSave_SavePath((other + "Data/Other.txt").c_str()), "");
    // A write grant is not a read grant.
    EXPECT_EQ(LoadSave_BundlePath(notes.c_str()), "");

    LoadSave_GrantPath(GrantList::Read, (other + "Data/").c_str(), 1);
    EXPECT_EQ(LoadSave_BundlePath((other + "Data/x.txt").c_str()), other + "Data/x.txt");
    EXPECT_EQ(LoadSave_BundlePath((other + "data/x.txt").c_str()), "");
    // The folder grant reaches deeper levels too: "Data/sub/y" is covered by the entry for
    // "Data/".
    EXPECT_TRUE(LoadSave_IsDirectoryGranted(GrantList::Read, (other + "Data/sub/y").c_str()));
    EXPECT_FALSE(LoadSave_IsDirectoryGranted(GrantList::Write, notes.c_str())); // file entries are not folders
    EXPECT_TRUE(LoadSave_IsPathGranted(GrantList::Write, notes.c_str()));

    // A folder granted without its trailing separator still holds whole components only.
    LoadSave_GrantPath(GrantList::Write, (other + "Base").c_str(), 1);
    // "Base/a" continues the granted folder with a separator, but "Baseline/a" merely starts with
    // the same letters, so a plain prefix comparison would wrongly accept it.
    EXPECT_EQ(LoadSave_SavePath((other + "Base/a").c_str()), other + "Base/a");
    EXPECT_EQ(LoadSave_SavePath((other + "Baseline/a").c_str()), "");

    // Grants are prepended and hold full paths.
    ASSERT_NE(LoadSave_Grants(GrantList::Write), nullptr);
    // The newest entry is at the head of the list, so this sees "Base" and not the earlier grant
    // for the notes file.
    EXPECT_EQ(LoadSave_Grants(GrantList::Write)->path, other + "Base");
    LoadSave_GrantPath(GrantList::Read, "rel/file.txt", 0);
    // The relative name was completed with the current folder, which is the program folder here.
    EXPECT_EQ(LoadSave_Grants(GrantList::Read)->path, program + "rel/file.txt");
}

TEST_F(LoadSaveTest, AGrantedPathThatIsRedirectedSaysWhere)
{
    // The name resolves to a path in the program folder, which is now granted for writing. The
    // save still goes to the save area, and the log tells of the redirection instead of a refusal.
    LoadSave_GrantPath(GrantList::Write, program.c_str(), 1);
    EXPECT_EQ(LoadSave_SavePath("a.ini"), save + "a.ini");
    EXPECT_EQ(Logged(), "Warning! Save location - redirected to: '" + save + "a.ini'\n");
}

TEST_F(LoadSaveTest, TheWorkingDirectoryLeadsIntoBothSides)
{
    // Moving the current folder away first matters: from here on, program paths are accepted on
    // the save side only because of the working directory set on the next line.
    fs::current_path(other);
    // The argument is the path of the game's data file; the folder that holds it becomes the
    // working directory.
    Variable_InitWorkingDirectory(program + "data.win");
    EXPECT_EQ(LoadSave_SavePath((program + "w.ini").c_str()), save + "w.ini");
    EXPECT_EQ(LoadSave_BundlePath((program + "w.ini").c_str()), program + "w.ini");
    // Names under the current folder still go to the save area and the program folder.
    EXPECT_EQ(LoadSave_SavePath("x.ini"), save + "x.ini");
    EXPECT_EQ(LoadSave_BundlePath("x.ini"), program + "x.ini");
    // Another game's working folder (a new run): the old one no longer leads into the save area.
    Variable_ResetWorkingDirectory();
    Variable_InitWorkingDirectory(other + "data.win");
    // The program folder is now neither the current folder nor the working directory, so nothing
    // maps it into the save area any more.
    EXPECT_EQ(LoadSave_SavePath((program + "w.ini").c_str()), "");
    EXPECT_EQ(LoadSave_SavePath((other + "w.ini").c_str()), save + "w.ini");
}

TEST_F(LoadSaveTest, ASaveAreaInsideTheCurrentFolderKeepsItsPaths)
{
    // A user starting the game from their home folder: the save area lies below the current folder.
    fs::current_path(root);
    // Save-area paths have to be recognised before the current folder's prefix is replaced. In the
    // other order this path would count as a name below the current folder and get the save area's
    // own folders added a second time.
    EXPECT_EQ(LoadSave_SavePath((save + "a.ini").c_str()), save + "a.ini");
    EXPECT_EQ(LoadSave_SavePath("a.ini"), save + "a.ini");
    EXPECT_EQ(LoadSave_BundlePath((save + "a.ini").c_str()), "");
    // Resolving twice changes nothing.
    const std::string once = LoadSave_SavePath("slot/b.ini");
    // A caller may pass on a path that was already resolved: "slot/b.ini" becomes a full path in
    // the save area, and that path resolves to itself.
    EXPECT_EQ(LoadSave_SavePath(once.c_str()), once);
}

TEST_F(LoadSaveTest, WithoutASaveAreaOnlyTheCurrentFolderIsReached)
{
    Run_ResetSaveArea();
    EXPECT_EQ(LoadSave_SavePath("a.ini"), "a.ini"); // relative: the current folder
    // An empty save area would be a prefix of every path; it must not open the whole file system.
    EXPECT_EQ(LoadSave_SavePath((other + "x.txt").c_str()), "");
    EXPECT_EQ(LoadSave_SavePath("/etc/passwd"), "");
}

TEST_F(LoadSaveTest, FullPathsAreFormedLexically)
{
    // Only the text is worked on, so folders such as "/g" need not exist. For "./a//b/../c" in
    // "/g/h", the "." and the empty part drop out and ".." cancels "b", leaving "/g/h/a/c". In
    // "../../../x" the first ".." reaches the root and the others stay there. A trailing separator
    // is kept, and an empty name gives the folder itself.
    const struct
    {
        const char* name;
        const char* cwd;
        const char* full;
    } cases[] = {
        {"a.txt", "/g", "/g/a.txt"},
        {"a\\b\\c.txt", "/g", "/g/a/b/c.txt"},
        {"./a//b/../c", "/g/h", "/g/h/a/c"},
        {"../../../x", "/g", "/x"},
        {"/abs/./x/", "/g", "/abs/x/"},
        {"..", "/", "/"},
        {"", "/g", "/g"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadSave_FullPath(c.name, c.cwd), c.full) << c.name << " in " << c.cwd;
}

TEST_F(LoadSaveTest, WholeFilesAreWrittenReadAndDeletedInTheSaveArea)
{
    const std::string text = "[slot]\nfish=12\n";
    // The write also makes the missing folders "slot" and "slot/1"; the test does not prepare
    // them.
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot\\1/a.ini", text.data(), text.size()));
    EXPECT_EQ(ReadFile(save + "slot/1/a.ini"), text);
    EXPECT_TRUE(LoadSave_SaveFileExists("slot/1/a.ini"));
    EXPECT_FALSE(LoadSave_BundleFileExists("slot/1/a.ini"));

    // The starting value of -1 cannot be a real size, so the check below shows that the read
    // filled it in.
    int32_t size = -1;
    char* block = LoadSave_ReadSaveFile("slot/1/a.ini", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, int32_t(text.size()));
    EXPECT_EQ(std::string(block, size), text);
    // A terminator follows the data and is not counted in the size, so a text file can be used as
    // a C string directly.
    EXPECT_EQ(block[size], '\0');
    // The block belongs to the caller and has to go back through the memory manager.
    MemoryManager_Free(block);

    EXPECT_TRUE(LoadSave_DeleteSaveFile("slot/1/a.ini"));
    // Deleting reports whether a file was removed, so a second attempt on the same name is false.
    EXPECT_FALSE(LoadSave_DeleteSaveFile("slot/1/a.ini"));
    EXPECT_FALSE(LoadSave_SaveFileExists("slot/1/a.ini"));
    EXPECT_EQ(LoadSave_ReadSaveFile("slot/1/a.ini", &size), nullptr);

    // An empty file reads as an empty block.
    ASSERT_TRUE(LoadSave_WriteSaveFile("empty.ini", "", 0));
    block = LoadSave_ReadSaveFile("empty.ini", &size);
    // Null is kept for failure. An empty file gives a real block of size 0, which must be freed
    // like the others.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    MemoryManager_Free(block);
}

TEST_F(LoadSaveTest, ProgramFilesAreReadButNeverWritten)
{
    WriteFile(program + "options.ini", "[DEFAULT]\n");
    EXPECT_TRUE(LoadSave_BundleFileExists("options.ini"));
    // The save side does not fall back to the program folder; a caller that wants both has to ask
    // each side.
    EXPECT_FALSE(LoadSave_SaveFileExists("options.ini"));
    int32_t size = 0;
    char* block = LoadSave_ReadBundleFile("options.ini", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, size), "[DEFAULT]\n");
    MemoryManager_Free(block);

    // Writing the same name lands in the save area; the program's file is untouched.
    ASSERT_TRUE(LoadSave_WriteSaveFile("options.ini", "x", 1));
    EXPECT_EQ(ReadFile(program + "options.ini"), "[DEFAULT]\n");
    EXPECT_EQ(ReadFile(save + "options.ini"), "x");
    // This path is redirected into the save area, where no such file exists, so there is nothing
    // to delete.
    EXPECT_FALSE(LoadSave_DeleteSaveFile((program + "nothing").c_str()));
}

TEST_F(LoadSaveTest, RefusedNamesTouchNothing)
{
    WriteFile(other + "victim.txt", "keep");
    EXPECT_FALSE(LoadSave_WriteSaveFile((other + "victim.txt").c_str(), "gone", 4));
    EXPECT_FALSE(LoadSave_DeleteSaveFile((other + "victim.txt").c_str()));
    // The size pointer is optional; null is passed where the caller does not need the length.
    EXPECT_EQ(LoadSave_ReadSaveFile((other + "victim.txt").c_str(), nullptr), nullptr);
    EXPECT_EQ(LoadSave_ReadBundleFile((other + "victim.txt").c_str(), nullptr), nullptr);
    EXPECT_FALSE(LoadSave_WriteSaveFile((other + "new/x.txt").c_str(), "x", 1));
    EXPECT_EQ(ReadFile(other + "victim.txt"), "keep");
    // The name is refused before any folder is made. If the folders came first, the refused write
    // would still leave "new" behind.
    EXPECT_FALSE(fs::exists(other + "new"));
}

TEST_F(LoadSaveTest, FoldersAreNeitherReadNorDeletedAsFiles)
{
    // The inner folder lets the checks below show that the contents survived as well, not just the
    // name.
    fs::create_directories(save + "dir/inner");
    EXPECT_FALSE(LoadSave_SaveFileExists("dir"));
    EXPECT_EQ(LoadSave_ReadSaveFile("dir", nullptr), nullptr);
    EXPECT_FALSE(LoadSave_DeleteSaveFile("dir"));
    EXPECT_TRUE(fs::is_directory(save + "dir/inner"));
    // A folder where the file should go: the write fails and the folder stays.
    EXPECT_FALSE(LoadSave_WriteSaveFile("dir", "x", 1));
    EXPECT_TRUE(fs::is_directory(save + "dir/inner"));
}

TEST_F(LoadSaveTest, ASaveReplacesTheOldFileWholeAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "old contents", 12));
    // The second text is shorter on purpose: writing 3 bytes over the old 12 in place would leave
    // "new contents".
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "new", 3));
    EXPECT_EQ(ReadFile(save + "slot.ini"), "new");
    int entries = 0;
    // Counts whatever is not the save itself, so a temporary file left over under any name makes
    // the total non-zero.
    for (const auto& e : fs::directory_iterator(save))
        entries += e.path().filename() == "slot.ini" ? 0 : 1;
    EXPECT_EQ(entries, 0);
}

TEST_F(LoadSaveTest, AnInterruptedSaveLeavesThePreviousFile)
{
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "previous save", 13));
    std::string temp;
    {
        // The inner scope ends the object's life without Commit, and its destructor then removes
        // the temporary file. The path is copied out beforehand because it is still needed after
        // that.
        Host::AtomicFile file;
        std::string error;
        ASSERT_TRUE(file.Open(save + "slot.ini", error)) << error;
        ASSERT_TRUE(file.Write("half a sa", 9));
        temp = file.TemporaryPath();
        EXPECT_TRUE(fs::exists(temp));
        // The bytes go to the temporary file until Commit, so a reader sees the complete old save
        // throughout the write.
        EXPECT_EQ(ReadFile(save + "slot.ini"), "previous save");
        // The save fails here: the file is abandoned without Commit.
    }
    EXPECT_EQ(ReadFile(save + "slot.ini"), "previous save");
    EXPECT_FALSE(fs::exists(temp));

    // A commit that cannot rename (a folder holds the name) keeps the target as it was.
    fs::create_directories(save + "taken/child");
    Host::AtomicFile file;
    std::string error;
    // Opening succeeds although a folder has the target's name; the clash only shows when Commit
    // tries to rename over it.
    ASSERT_TRUE(file.Open(save + "taken", error)) << error;
    ASSERT_TRUE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit(error));
    // The message has to contain the target path, so that the log tells which save was lost.
    EXPECT_NE(error.find(save + "taken"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(save + "taken/child"));
}

TEST_F(LoadSaveTest, APathBesideTheRootIsNotBelowIt)
{
    // "<root>bc/f.txt" shares the root's text but lies beside it: it must not be read as "<root>/c/f.txt".
    fs::create_directories(other + "area/c");
    WriteFile(other + "area/c/f.txt", "inside");
    fs::create_directories(other + "areabc");
    WriteFile(other + "areabc/f.txt", "beside");
    // The second argument is the folder the file must lie below. Both files exist and can be read,
    // so the two refusals that follow come from the position alone, with or without a trailing
    // separator on the root.
    EXPECT_TRUE(Host::IsReadableFile(other + "area/c/f.txt", other + "area"));
    EXPECT_FALSE(Host::IsReadableFile(other + "areabc/f.txt", other + "area"));
    EXPECT_FALSE(Host::IsReadableFile(other + "areabc/f.txt", other + "area/"));
}

TEST_F(LoadSaveTest, LinksInsideTheSaveAreaAndTheProgramFolderLeadNowhere)
{
    // Links to the outside folder and to a file there, inside both areas.
    WriteFile(other + "secret", "outside");
    // As text, "out/secret" lies inside the save area and resolves normally. The refusals below
    // therefore have to come from looking at the links on disk, not from the name.
    fs::create_directory_symlink(other, save + "out");
    fs::create_symlink(other + "secret", save + "secret.ini");
    fs::create_directory_symlink(other, program + "out");
    struct Case
    {
        const char* what;
        // Each call is wrapped so that it runs in the loop below, where a failure is reported with
        // its description. True means the link was followed or replaced.
        std::function<bool()> attempt;
    };
    const Case cases[] = {
        {"read through a folder link", [] { return LoadSave_ReadSaveFile("out/secret", nullptr) != nullptr; }},
        {"read of a file link", [] { return LoadSave_ReadSaveFile("secret.ini", nullptr) != nullptr; }},
        {"exists through a folder link", [] { return LoadSave_SaveFileExists("out/secret"); }},
        {"program read through a folder link",
         [] { return LoadSave_ReadBundleFile("out/secret", nullptr) != nullptr; }},
        {"write through a folder link", [] { return LoadSave_WriteSaveFile("out/planted", "x", 1); }},
        {"write over a file link", [] { return LoadSave_WriteSaveFile("out/secret", "x", 1); }},
        {"write to a file link that leads out", [] { return LoadSave_WriteSaveFile("secret.ini", "x", 1); }},
        {"delete through a folder link", [] { return LoadSave_DeleteSaveFile("out/secret"); }},
        {"folders through a folder link", [this] { return Directory_CreateTree((save + "out/made/deeper").c_str()); }},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.attempt()) << c.what;
    // A false result is not enough, since a call could fail after doing part of its work. These
    // checks look at the outside folder itself.
    EXPECT_EQ(ReadFile(other + "secret"), "outside");
    EXPECT_TRUE(fs::is_symlink(save + "secret.ini")) << "a link that leads out is never replaced";
    EXPECT_FALSE(fs::exists(other + "planted"));
    EXPECT_FALSE(fs::exists(other + "made"));
    // What lies inside, without links, still works.
    EXPECT_TRUE(LoadSave_WriteSaveFile("real/slot.ini", "in", 2));
    EXPECT_EQ(ReadFile(save + "real/slot.ini"), "in");
    // A file link to a file inside the save area is read and written through, and stays a link.
    fs::create_symlink(save + "real/slot.ini", save + "slot.ini");
    EXPECT_TRUE(LoadSave_SaveFileExists("slot.ini"));
    char* text = LoadSave_ReadSaveFile("slot.ini", nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "in");
    MemoryManager_Free(text);
    EXPECT_TRUE(LoadSave_WriteSaveFile("slot.ini", "again", 5));
    // The new contents must land in the link's target. Renaming a temporary file over the link's
    // own name would turn it into a plain file and leave "real/slot.ini" with the old text.
    EXPECT_TRUE(fs::is_symlink(save + "slot.ini"));
    EXPECT_EQ(ReadFile(save + "real/slot.ini"), "again");
}

TEST_F(LoadSaveTest, UnpackingNeverMakesFoldersThroughALink)
{
    fs::create_directory_symlink(other, program + "out");
    // Each "@" in the name stands for a separator, so unpacking would aim at "out/made/file.txt".
    // As "out" is a link, no folder is made and the file stays under its flat name.
    WriteFile(program + "out@made@file.txt", "x");
    Run_UnpackAtFiles(program);
    EXPECT_FALSE(fs::exists(other + "made"));
    EXPECT_TRUE(fs::exists(program + "out@made@file.txt"));
}

TEST_F(LoadSaveTest, TemporaryFilesOfEndedProcessesAreSwept)
{
    // A process that has ended: its temporary files can never be committed.
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Waiting removes the ended child from the process table. Until then its id would still look
    // like that of an existing process, and its files would seem to be in use.
    waitpid(child, nullptr, 0);
    // The name of a temporary file carries the target, the id of the writing process and a number.
    // The sweep goes by the id: this one has ended, while the one in the next name is the running
    // test.
    const std::string dead = ".slot.ini.tmp." + std::to_string(child) + ".3";
    const std::string mine = ".slot.ini.tmp." + std::to_string(getpid()) + ".1";
    WriteFile(save + dead, "lost");
    WriteFile(save + mine, "in progress");
    WriteFile(save + "sub/" + dead, "lost");
    // There is no process id where one belongs, so this file does not match the pattern and must
    // be left alone.
    WriteFile(save + ".notes.tmp.x.1", "not ours");

    // Setting the save area up sweeps its folder.
    Run_ResetSaveArea();
    std::string error;
    ASSERT_TRUE(Run_SetupSaveArea("Brine", error)) << error;
    EXPECT_FALSE(fs::exists(save + dead));
    EXPECT_TRUE(fs::exists(save + mine));
    EXPECT_TRUE(fs::exists(save + ".notes.tmp.x.1"));
    // A commit sweeps beside its target.
    EXPECT_TRUE(fs::exists(save + "sub/" + dead));
    ASSERT_TRUE(LoadSave_WriteSaveFile("sub/slot.ini", "saved", 5));
    EXPECT_FALSE(fs::exists(save + "sub/" + dead));
}

// A write the system cuts short (here the file-size limit, as a full disk would) is reported with the system's reason.
TEST_F(LoadSaveTest, AFailedSaveSaysWhy)
{
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "old", 3));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // A lowered hard limit cannot be raised again by an ordinary process and would affect the
    // tests that follow, so a child process takes it on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeFds[0]);
        // By default this signal ends the process when a write passes the limit. With it ignored,
        // the write fails with EFBIG and the save code can report the reason.
        signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are 16 bytes, far below the 4096 written. The limit
        // applies to files and not to pipes, so the report still gets through.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child has its own copy of memory, so its console lines are gathered here and sent to
        // the parent as text.
        ConsoleLines lines;
        bool written = false;
        {
            DebugConsoleScope scope(lines);
            written = LoadSave_WriteSaveFile("slot.ini", std::string(4096, 'n').data(), 4096);
        }
        const std::string report = (written ? "written\n" : "") + lines.text;
        if (write(pipeFds[1], report.data(), report.size()) < 0) _exit(2);
        // Leaving with _exit keeps the child from running the rest of the tests and the exit
        // handlers inherited from the parent.
        _exit(0);
    }
    // The parent has to close its own writing end, otherwise the read loop below would never see
    // the end of the data.
    close(pipeFds[1]);
    std::string report;
    char chunk[512];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // The pipe is emptied before waiting; in the other order a child blocked on a full pipe and a
    // waiting parent would hold each other up.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NE(report.find("cannot write " + save + "slot.ini: cannot write "), std::string::npos) << report;
    EXPECT_NE(report.find(std::strerror(EFBIG)), std::string::npos) << report;
    EXPECT_EQ(ReadFile(save + "slot.ini"), "old");
}

TEST_F(LoadSaveTest, AReplacedSaveKeepsItsPermissions)
{
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "one", 3));
    // A save is replaced by a newly created file, which would otherwise get default permissions.
    // Narrowing them to the owner here shows that they are carried over.
    fs::permissions(save + "slot.ini", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(LoadSave_WriteSaveFile("slot.ini", "two", 3));
    EXPECT_EQ(fs::status(save + "slot.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(save + "slot.ini"), "two");
}

TEST_F(LoadSaveTest, FolderTreesAreCreatedLevelByLevel)
{
    EXPECT_FALSE(Directory_CreateTree(""));
    EXPECT_TRUE(Directory_CreateTree("/"));
    // Mixed separators and a trailing one are accepted, and the three missing levels are made in
    // one call.
    EXPECT_TRUE(Directory_CreateTree((other + "a\\b/c/").c_str()));
    EXPECT_TRUE(fs::is_directory(other + "a/b/c"));
    EXPECT_TRUE(Directory_CreateTree((other + "a/b").c_str())); // already there
    WriteFile(other + "file", "x");
    // A plain file stands where a folder is needed, so the level below it cannot be made.
    EXPECT_FALSE(Directory_CreateTree((other + "file/sub").c_str()));

    // Only the part before the last separator is made; "name.txt" is taken as the file still to be
    // written.
    LoadSave_CreateDirectoriesFor((other + "p/q/name.txt").c_str());
    EXPECT_TRUE(fs::is_directory(other + "p/q"));
    EXPECT_FALSE(fs::exists(other + "p/q/name.txt"));
    LoadSave_CreateDirectoriesFor("plain-name"); // no separator: nothing
    EXPECT_FALSE(fs::exists(program + "plain-name"));

    EXPECT_TRUE(LoadSave_FileExists((other + "file").c_str()));
    // Only files count here: "a" exists, but it is a folder.
    EXPECT_FALSE(LoadSave_FileExists((other + "a").c_str()));
    FILE* f = LoadSave_FOpenUtf8((other + "file").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
}

TEST_F(LoadSaveTest, AsynchronousProgramReadsReachTheCallbackOnAWorker)
{
    WriteFile(program + "level.dat", "abc");
    JobManager_Init(&g_JobManager, 1);
    JobManager_StartWorkers(&g_JobManager);
    struct Result
    {
        std::promise<std::string> text;
    };
    // The lambda captures nothing and gets its result object through the user pointer. It owns the
    // block it is given, and copies the text and checks the terminator before freeing it.
    auto callback = [](char* data, int32_t size, void* user)
    {
        auto* r = static_cast<Result*>(user);
        r->text.set_value(data ? std::string(data, size) + "|" + (data[size] == '\0' ? "z" : "?") : "null");
        MemoryManager_Free(data);
    };
    Result found, missing;
    ASSERT_TRUE(LoadSave_ReadBundleFileAsync("level.dat", callback, &found));
    // Queuing succeeds even for a refused name; the failure arrives later, as null data in the
    // callback.
    ASSERT_TRUE(LoadSave_ReadBundleFileAsync((other + "x").c_str(), callback, &missing));
    // Waiting on both futures keeps the result objects alive until the worker has used them, and
    // lets both reads finish before the shutdown.
    EXPECT_EQ(found.text.get_future().get(), "abc|z");
    EXPECT_EQ(missing.text.get_future().get(), "null");
    JobManager_Shutdown(&g_JobManager);
    // With no worker the read is not queued.
    Result none;
    // The return value is the only answer in this case, so a caller must not wait for the callback
    // after false.
    EXPECT_FALSE(LoadSave_ReadBundleFileAsync("level.dat", callback, &none));
}
