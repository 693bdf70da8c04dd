// zip_unzip with archives made by the zip tool and by Python's zipfile, hostile entries included.
#include "IOTestFixture.h"

#include "IO/Zip.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Runs zip_unzip and Zip_Extract on archives built at run time by Python or the zip tool. The
// first test calls the built-in by name and compares its count and the files under the save folder
// with what each entry may leave there. The second calls Zip_Extract in a forked child with a
// capped address space, so an oversized allocation shows up as the child's exit status instead of
// hurting the test process. Both need python3 on the machine, and the first also needs zip.
TEST_F(IOTest, UnzipWritesFilesInsideTheTargetAndSkipsHostileEntries)
{
    // Python's zipfile: a folder entry, a file in it, an empty file, "../x", "/abs" and a symlink entry.
    const std::string archive = save + "pack.zip";
    // The upper 16 bits of external_attr hold the Unix mode: 0o120777 is a symlink with full
    // permissions, and the entry's data is the link's target.
    const std::string script = "import zipfile,sys\n"
                               "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                               "z.writestr('dir/','')\n"
                               "z.writestr('dir/in.txt','inside')\n"
                               "z.writestr('empty.txt','')\n"
                               "z.writestr('../x','escape')\n"
                               "z.writestr('/abs','absolute')\n"
                               "i=zipfile.ZipInfo('link')\n"
                               "i.external_attr=(0o120777<<16)\n"
                               "z.writestr(i,'/etc/passwd')\n"
                               "z.close()\n";
    WriteFile(root + "mk.py", script);
    ASSERT_EQ(std::system(("python3 " + root + "mk.py " + archive).c_str()), 0);
    // The count covers all six entries, also those that leave no file, so it is not the number of
    // files written.
    EXPECT_EQ(Num("zip_unzip", {"pack.zip", "out"}), 6);
    EXPECT_EQ(ReadFile(save + "out/dir/in.txt"), "inside");
    EXPECT_FALSE(fs::exists(save + "out/empty.txt"));
    EXPECT_FALSE(fs::exists(save + "x"));
    EXPECT_FALSE(fs::exists(save + "out/abs"));
    EXPECT_FALSE(fs::exists(save + "out/link"));
    EXPECT_FALSE(fs::exists("/abs"));

    // The zip tool, from the program side.
    WriteFile(program + "src/a.txt", "A");
    ASSERT_EQ(std::system(("cd " + program + "src && zip -q ../tool.zip a.txt").c_str()), 0);
    EXPECT_EQ(Num("zip_unzip", {"tool.zip", "t"}), 1);
    EXPECT_EQ(ReadFile(save + "t/a.txt"), "A");

    EXPECT_EQ(Num("zip_unzip", {"missing.zip", "t"}), 0);
}

TEST_F(IOTest, UnzipAllocatesWhatAnEntryInflatesToNotWhatItDeclares)
{
    // A deflated entry of a few bytes whose headers declare 704 MB (as fuzz/corpus/fuzz_zip/declares_704mb.zip).
    const std::string archive = save + "liar.zip";
    // The sole entry's local header starts at byte 0 with its uncompressed size at offset 22; the
    // central directory record keeps the same size at offset 24. Both are patched so that the
    // headers agree.
    const std::string script = "import zipfile,io,struct,sys\n"
                               "b=io.BytesIO()\n"
                               "z=zipfile.ZipFile(b,'w',zipfile.ZIP_DEFLATED)\n"
                               "z.writestr('big.txt','a few bytes that claim to be seven hundred megabytes')\n"
                               "z.close()\n"
                               "d=bytearray(b.getvalue())\n"
                               "struct.pack_into('<I',d,22,704<<20)\n"
                               "struct.pack_into('<I',d,d.index(b'PK\\x01\\x02')+24,704<<20)\n"
                               "open(sys.argv[1],'wb').write(d)\n";
    WriteFile(root + "mk.py", script);
    ASSERT_EQ(std::system(("python3 " + root + "mk.py " + archive).c_str()), 0);

    // The extraction runs in a child whose address space has 128 MB to spare.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(128) << 20);
        const rlimit lim{limit, limit};
        setrlimit(RLIMIT_AS, &lim);
        try
        {
            // _exit keeps the child from running the parent's exit handlers. Code 0 means one
            // entry, 2 another count, 3 an exception such as a failed allocation.
            _exit(Zip_Extract(archive, save + "out") == 1 ? 0 : 2);
        }
        catch (...)
        {
            _exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
