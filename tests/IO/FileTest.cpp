// Text and binary file handles and the file-system built-ins, through the real start-up's registration and the
// sandbox's folders.
#include "IOTestFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

// Writes land in the save folder, while a read finds a file that exists only in the program
// folder. The first half checks the exact bytes written, the second moves one read cursor through
// a file step by step, and the end covers handles that cannot be read.
TEST_F(IOTest, TextFilesWriteLineEndsAndReadStringsLinesAndReals)
{
    const double w = Num("file_text_open_write", {"notes/a.txt"});
    ASSERT_EQ(w, 1);
    // The "\n" inside the string is written as "\r\n", file_text_writeln adds another "\r\n", and
    // the real is followed by one space, which gives "one\r\ntwo\r\n1.5 ".
    Call("file_text_write_string", {w, "one\ntwo"});
    Call("file_text_writeln", {w});
    Call("file_text_write_real", {w, 1.5});
    Call("file_text_close", {w});
    EXPECT_EQ(ReadFile(save + "notes/a.txt"), "one\r\ntwo\r\n1.5 ");

    // The text mixes "\r\n" with "\n" and has no line end after "last". A string read stops in
    // front of a line end without taking it, so the second one is empty until file_text_readln
    // steps over it. The real read skips the two spaces, takes 12.5 and leaves "xyz".
    WriteFile(program + "b.txt", "abc\r\n  12.5xyz\nlast");
    const double r = Num("file_text_open_read", {"b.txt"});
    EXPECT_EQ(Call("file_text_read_string", {r}).Text(), "abc");
    EXPECT_EQ(Call("file_text_read_string", {r}).Text(), "") << "a string read at a line end is empty";
    EXPECT_EQ(Num("file_text_eoln", {r}), 1);
    EXPECT_EQ(Call("file_text_readln", {r}).Text(), "\r\n");
    EXPECT_EQ(Num("file_text_read_real", {r}), 12.5);
    EXPECT_EQ(Call("file_text_read_string", {r}).Text(), "xyz");
    // Steps over the "\n" after "xyz"; without it the next file_text_readln would return that line
    // end instead of "last".
    Call("file_text_readln", {r});
    EXPECT_EQ(Call("file_text_readln", {r}).Text(), "last");
    EXPECT_EQ(Num("file_text_eof", {r}), 1);
    EXPECT_EQ(Call("file_text_readln", {r}).Text(), "\xff") << "reading at the end gives the byte 255";
    Call("file_text_close", {r});

    // A missing file gives -1 and a line in the log but no error report, whereas reading through a
    // handle that is not open does report one.
    EXPECT_EQ(Num("file_text_open_read", {"nowhere.txt"}), -1);
    EXPECT_NE(Logged().find("ERROR!!! :: Failed to open file: nowhere.txt"), std::string::npos);
    EXPECT_TRUE(Errors().empty());
    Call("file_text_read_string", {5});
    EXPECT_EQ(TakeError(), "File is not opened for reading.");
}

TEST_F(IOTest, AppendCopiesTheProgramSideFileAndHandlesRunOutAt31)
{
    // The file exists only on the program side, so appending has to start from a copy in the save
    // folder: "old" plus "+new" there, and still "old" here.
    WriteFile(program + "log.txt", "old");
    const double a = Num("file_text_open_append", {"log.txt"});
    Call("file_text_write_string", {a, "+new"});
    Call("file_text_close", {a});
    EXPECT_EQ(ReadFile(save + "log.txt"), "old+new");
    EXPECT_EQ(ReadFile(program + "log.txt"), "old");

    // Nothing in the loop closes a handle, so the numbers climb from 1 to 31 and the next open
    // fails. Starting at 1 relies on the append handle having been closed above.
    for (int i = 1; i <= 31; ++i)
        ASSERT_EQ(Num("file_text_open_from_string", {"x"}), i);
    EXPECT_EQ(Num("file_text_open_from_string", {"x"}), -1);
    EXPECT_EQ(TakeError(), "Cannot open another file (maximum exceeded).");
}

TEST_F(IOTest, BinaryFilesReadWriteAndKeepWhatAReadWriteHandleDidNotTouch)
{
    WriteFile(save + "data.bin", std::string("\x01\x02\x03", 3));
    // Mode 2 both reads and writes; closing it after a read alone must leave all three bytes in
    // place.
    const double rw = Num("file_bin_open", {"data.bin", 2});
    EXPECT_EQ(Num("file_bin_read_byte", {rw}), 1);
    EXPECT_EQ(Num("file_bin_size", {rw}), 3);
    Call("file_bin_close", {rw});
    EXPECT_EQ(ReadFile(save + "data.bin"), std::string("\x01\x02\x03", 3));

    const double ro = Num("file_bin_open", {"data.bin", 0});
    // A write through a handle opened with mode 0 must not reach the file. Position 3 is just past
    // the last of the three bytes, so the read there gives 0 and an error.
    Call("file_bin_write_byte", {ro, 9});
    Call("file_bin_seek", {ro, 3});
    EXPECT_EQ(Num("file_bin_read_byte", {ro}), 0);
    EXPECT_EQ(TakeError(), "Error reading byte.");
    Call("file_bin_close", {ro});
    EXPECT_EQ(ReadFile(save + "data.bin"), std::string("\x01\x02\x03", 3));

    const double wr = Num("file_bin_open", {"deep/new.bin", 1});
    // Only the low eight bits are stored: 0x141 becomes 0x41, the letter A.
    Call("file_bin_write_byte", {wr, 0x141});
    Call("file_bin_close", {wr});
    EXPECT_EQ(ReadFile(save + "deep/new.bin"), "A");
}

TEST_F(IOTest, DeletesCopiesRenamesAndFolders)
{
    WriteFile(program + "shipped.txt", "ship");
    EXPECT_EQ(Num("file_exists", {"shipped.txt"}), 1);
    EXPECT_EQ(Num("file_delete", {"shipped.txt"}), 0);
    EXPECT_TRUE(fs::exists(program + "shipped.txt")) << "program-side files are never deleted";
    // file_copy gives 0 although the copy is made, so the content of the copy is what proves it;
    // file_rename gives 1.
    EXPECT_EQ(Num("file_copy", {"shipped.txt", "copies/c.txt"}), 0);
    EXPECT_EQ(ReadFile(save + "copies/c.txt"), "ship");
    EXPECT_EQ(Num("file_rename", {"copies/c.txt", "copies/d.txt"}), 1);
    EXPECT_EQ(ReadFile(save + "copies/d.txt"), "ship");
    EXPECT_TRUE(Call("file_rename", {"absent", "x"}).Is(ValueKind::Undefined));

    // Creating a folder that already exists counts as success too.
    EXPECT_EQ(Num("directory_create", {"a/b"}), 1);
    EXPECT_EQ(Num("directory_create", {"a/b"}), 1);
    EXPECT_EQ(Num("directory_exists", {"a/b"}), 1);

    // Recursive deletion stops at links: what a link names outside survives.
    WriteFile(other + "keep/precious.txt", "keep");
    WriteFile(save + "a/b/file.txt", "x");
    fs::create_directory_symlink(other + "keep", save + "a/b/link");
    Call("directory_destroy", {"a"});
    EXPECT_FALSE(fs::exists(save + "a"));
    EXPECT_EQ(ReadFile(other + "keep/precious.txt"), "keep");

    // The save area itself is never wiped.
    for (const char* name : {".", "", "./"})
    {
        Call("directory_destroy", {name});
        EXPECT_TRUE(fs::exists(save + "copies/d.txt")) << name;
    }
    Call("directory_destroy", {save.c_str()});
    EXPECT_TRUE(fs::exists(save + "copies/d.txt"));
}

TEST_F(IOTest, SearchesFilterByAttributesAndListNamesOnce)
{
    WriteFile(save + "s/one.txt", "1");
    WriteFile(save + "s/.hidden.txt", "h");
    WriteFile(program + "s/one.txt", "1");
    WriteFile(program + "s/two.txt", "2");
    WriteFile(program + "s/two.dat", "2");
    // A folder whose name matches the mask, so that only the attributes can keep it out of the
    // results.
    fs::create_directories(save + "s/sub.txt");
    // Collects names until a search returns the empty string, closes the search, and sorts because
    // the expectations should not depend on listing order.
    auto all = [&](const char* mask, int attributes)
    {
        std::vector<std::string> names;
        for (std::string n = Call("file_find_first", {mask, attributes}).Text(); !n.empty();
             n = Call("file_find_next").Text())
            names.push_back(n);
        Call("file_find_close");
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(all("s/*.txt", 0), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(all("s/*.txt", 16), (std::vector<std::string>{"one.txt", "sub.txt", "two.txt"}));
    EXPECT_EQ(all("s/.*", 2), (std::vector<std::string>{".hidden.txt"}));
    EXPECT_EQ(Num("file_attributes", {"s/sub.txt", 255}), 16);
}

TEST_F(IOTest, FileNames)
{
    // Both kinds of slash separate folders, but the extension starts at the last dot of the whole
    // path, even when that dot belongs to a folder.
    const struct
    {
        const char* builtin;
        const char* in;
        const char* out;
    } rows[] = {
        {"filename_name", "a/b\\c.txt", "c.txt"},
        {"filename_ext", "dir.d/file", ".d/file"},
        {"filename_ext", "x.tar.gz", ".gz"},
        {"filename_drive", "C:\\x", "C:"},
        {"filename_drive", "/x", ""},
        {"filename_dir", "a/b/c.txt", "a/b"},
        {"filename_path", "a/b/c.txt", "a/b/"},
        {"filename_path", "", ""},
        {"filename_dir", "missing.txt", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Call(r.builtin, {r.in}).Text(), r.out) << r.builtin << " " << r.in;
    // The old extension goes together with its dot and the new one is joined as given, so "png"
    // makes "apng"; a dot is added only where the name had none.
    EXPECT_EQ(Call("filename_change_ext", {"a.txt", "png"}).Text(), "apng");
    EXPECT_EQ(Call("filename_change_ext", {"a", "png"}).Text(), "a.png");
    WriteFile(program + "only.txt", "x");
    // A bare name resolves to its folder only when the file exists: only.txt gives the program
    // folder, missing.txt above gave empty text.
    EXPECT_EQ(Call("filename_dir", {"only.txt"}).Text(), program.substr(0, program.size() - 1));
    EXPECT_EQ(Call("filename_path", {"only.txt"}).Text(), program);
    EXPECT_EQ(Call("parameter_string", {-1}).Text(), "");
    setenv("PW_FILE_TEST", "sea", 1);
    EXPECT_EQ(Call("environment_get_variable", {"PW_FILE_TEST"}).Text(), "sea");
}
