// "-profiledump <file> <seconds>" through the runner program: the report is written at game end to the named file,
// or into the save area for a bare name; a quiet game writes none.
#include "StartupRunFixture.h"

namespace
{

using namespace startup_test;

class ProfileDumpStart : public ::testing::Test
{
  protected:
    ChildRun Start(const std::string& file, bool quiet = false)
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        w.header.quiet = quiet;
        WriteBytes(m_dir.File("game.win"), w.Build());
        return RunRunner(PW_BRINEMOOR_PATH, {"-headless", "-game", m_dir.File("game.win"), "-profiledump", file, "5"},
                         m_dir.Dir(), m_dir.File("out.txt"));
    }
    TempDir m_dir;
};

TEST_F(ProfileDumpStart, TheReportIsWrittenAtGameEnd)
{
    const std::string report = m_dir.File("profile.txt");
    ChildRun run = Start(report);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Dumping profile data to " + report), std::string::npos) << run.output;
    const std::string text = ReadText(report);
    EXPECT_EQ(text.rfind(m_dir.File("game.win") + " (Win32)\n\nFrame Count:                   0\n", 0), 0u) << text;
    EXPECT_NE(text.find("CALL                                               MS/FRAME"), std::string::npos) << text;
}

TEST_F(ProfileDumpStart, ABareNameGoesToTheSaveAreaAndAQuietGameWritesNone)
{
    ChildRun run = Start("bare-profile.txt");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadText(m_dir.File("Startup Test/bare-profile.txt")).find("Frame Count:"), std::string::npos)
        << run.output;
    ChildRun quiet = Start(m_dir.File("quiet.txt"), true);
    EXPECT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_FALSE(fs::exists(m_dir.File("quiet.txt")));
}

} // namespace
