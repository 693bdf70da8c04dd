// Dialogs never wait when nobody can see them: they give their fallback and leave the text on stderr.
#include "Host/Dialogs/Dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// Offscreen video and a pretend display: the one combination where a careless box would still pop up.
class HostDialogs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Save("SDL_VIDEODRIVER", m_driver);
        Save("DISPLAY", m_display);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("DISPLAY", ":99", 1);
    }
    void TearDown() override
    {
        Restore("SDL_VIDEODRIVER", m_driver);
        Restore("DISPLAY", m_display);
        Host::SetDialogsHeadless(false);
    }

  private:
    using Saved = std::pair<bool, std::string>;
    static void Save(const char* name, Saved& s)
    {
        const char* v = std::getenv(name);
        s = {v != nullptr, v ? v : ""};
    }
    static void Restore(const char* name, const Saved& s)
    {
        if (s.first)
            setenv(name, s.second.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved m_driver, m_display;
};

} // namespace

TEST_F(HostDialogs, NothingShowsHeadlessOrOffscreen)
{
    EXPECT_FALSE(Host::DialogsCanShow()) << "offscreen driver";
    Host::SetDialogsHeadless(true);
    EXPECT_TRUE(Host::DialogsHeadless());
    EXPECT_FALSE(Host::DialogsCanShow());
}

TEST_F(HostDialogs, MessageBoxesGiveTheirFallbackAndWriteToStandardError)
{
    Host::SetDialogsHeadless(true);
    const Host::DialogButton buttons[] = {Host::DialogButton::Yes, Host::DialogButton::No};
    ::testing::internal::CaptureStderr();
    auto pressed = Host::ShowMessageBox(Host::DialogKind::Warning, "Quit?", "Unsaved catch \xE2\x9C\x93", buttons,
                                        Host::DialogButton::No);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pressed, Host::DialogButton::No);
    EXPECT_EQ(err, "Quit?: Unsaved catch \xE2\x9C\x93\n") << "once, on one line after its title";

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Host::AskYesNo("q", "yes by default", true));
    EXPECT_FALSE(Host::AskYesNo("q", "no by default", false));
    Host::ShowMessage("note", "just so you know");
    Host::ShowMessage("", "untitled");
    std::string more = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(more.find("note: just so you know\n"), std::string::npos) << more;
    EXPECT_NE(more.find("\nuntitled\n"), std::string::npos) << more;
}

TEST_F(HostDialogs, AnUnansweredErrorDialogAborts)
{
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Host::ShowErrorDialog("Code Error", "ERROR in action number 1", true));
    EXPECT_TRUE(Host::ShowErrorDialog("Code Error", "ERROR in action number 2", false));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("action number 2"), std::string::npos);
}
