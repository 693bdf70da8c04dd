// zip_unzip with archives made by the zip tool and by Python's zipfile, hostile entries included.
#include "IOTestFixture.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST_F(IOTest, UnzipWritesFilesInsideTheTargetAndSkipsHostileEntries)
{
    // Python's zipfile: a folder entry, a file in it, an empty file, "../x", "/abs" and a symlink entry.
    const std::string archive = save + "pack.zip";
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
