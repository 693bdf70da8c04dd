// Extensions through the runner's real start-up: packages read by the header pass, libraries beside the game handed
// the runner interface, and a malformed chunk refused.
#include "Run/StartupRunFixture.h"

#include "Extension/Extension_Main.h"
#include "Host/Dll/Dll.h"

namespace
{

using namespace startup_test;

class ExtensionStartTest : public InProcessRun
{
  protected:
    void TearDown() override
    {
        Extension_Reset();
        InProcessRun::TearDown();
    }
    // The test library beside the game, where the start-up looks for it.
    void PlaceLibrary()
    {
        fs::copy_file(fs::path(PW_TEST_EXTENSION_DIR) / "libpw_test_extension.so",
                      m_dir.Path() / "libpw_test_extension.so", fs::copy_options::overwrite_existing);
    }
    // A cell of the library the start-up loaded from beside the game (the same path gives the same module; it is
    // kept open, so a library the start-up never loaded reads as fresh cells rather than unloaded memory).
    template <class T> T* Cell(const char* name)
    {
        std::string error;
        int code = 0;
        void* module = Host::DllOpen((m_dir.Path() / "libpw_test_extension.so").string(), error, code);
        return static_cast<T*>(Host::DllSymbol(module, name));
    }
    int* Inits() { return Cell<int>("g_pwtest_inits"); }
    // A package over the test library with an initialisation and a finalisation function.
    static gamedata::ExtensionPackageDesc Package(const std::string& init)
    {
        gamedata::ExtensionFunctionDesc f;
        f.name = "init_count";
        f.externalName = "init_count";
        gamedata::ExtensionFileDesc file;
        file.name = "pw_test_extension.dll";
        file.initFunction = init;
        file.finalFunction = "init_count";
        file.functions.push_back(f);
        gamedata::ExtensionPackageDesc p;
        p.name = "Counting";
        p.identifier = "counting";
        p.files.push_back(file);
        return p;
    }
};

TEST_F(ExtensionStartTest, TheStartLoadsTheLibraryBesideTheGame)
{
    PlaceLibrary();
    static bool started;
    started = false;
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    w.extensions.emplace();
    w.extensions->push_back(Package("init_count"));
    ASSERT_EQ(0, Run(w.Build(), {}, [] { started = true; })) << Log();
    EXPECT_TRUE(started);
    EXPECT_EQ(0, Extension_CallKind(0));
    EXPECT_GE(Extension_ExternalIndex(0), 0) << "the library beside the game was loaded";
    ASSERT_NE(nullptr, Inits());
    // The interface is handed over at load; a headless run starts the game too, where the init function runs.
    EXPECT_EQ(2, *Inits());
}

// The options INI's sections call "PreGraphicsInitialisation" in the first listed library beside the game.
TEST_F(ExtensionStartTest, TheOptionsIniCallsALibraryBeforeGraphics)
{
    PlaceLibrary();
    std::ofstream(m_dir.File("options.ini"))
        << "[Store]\nPreGraphicsInitFile=missing.dll|pw_test_extension.dll\nPreGraphicsInitArg=early\n";
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    ASSERT_EQ(0, Run(w.Build())) << Log();
    ASSERT_NE(nullptr, Cell<char[64]>("g_pwtest_texts"));
    EXPECT_STREQ("early", Cell<char[64]>("g_pwtest_texts")[7]);
}

TEST_F(ExtensionStartTest, AMalformedChunkStopsTheStartNamingIt)
{
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    w.Raw().Chunk(gamedata::MakeTag("EXTN")).U32(1000); // 1000 package offsets that are not there
    testing::internal::CaptureStdout();
    const int status = Run(w.Build());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, output.find("chunk EXTN")) << output;
}

} // namespace
