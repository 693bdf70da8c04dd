// Dialogs never wait when nobody can see them: they give their fallback and leave the text on stderr.
#include "Host/Dialogs/Dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Offscreen video and a pretend display: the one combination where a careless box would still pop up.
class HostDialogs : public ::testing::Test
{
  protected:
    // Both variables are stored before either is replaced, because TearDown can put back only what
    // Save recorded. The final 1 given to setenv lets it overwrite a value inherited from the
    // shell.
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
        // The headless switch belongs to the process, not to the fixture. Left on, it would make
        // the next test pass its offscreen check for the wrong reason.
        Host::SetDialogsHeadless(false);
    }

  private:
    using Saved = std::pair<bool, std::string>;
    // The flag keeps an unset variable apart from one set to an empty string. The value is copied
    // because a later setenv may invalidate the pointer getenv returned.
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
    // The headless switch is still off here, so the refusal has to come from the video driver,
    // even though DISPLAY names a display.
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
    // Fetching the text also ends the capture. Google Test allows one stderr capture at a time, so
    // this must come before the next CaptureStderr.
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pressed, Host::DialogButton::No);
    EXPECT_EQ(err, "Quit?: Unsaved catch \xE2\x9C\x93\n") << "once, on one line after its title";

    ::testing::internal::CaptureStderr();
    // The third argument is the fallback; asking with true and then false rules out a constant
    // answer.
    EXPECT_TRUE(Host::AskYesNo("q", "yes by default", true));
    EXPECT_FALSE(Host::AskYesNo("q", "no by default", false));
    Host::ShowMessage("note", "just so you know");
    Host::ShowMessage("", "untitled");
    std::string more = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(more.find("note: just so you know\n"), std::string::npos) << more;
    // The leading line break shows that an empty title leaves no ": " in front of the text. It is
    // the break that ends the note before it, so the order of these two calls matters.
    EXPECT_NE(more.find("\nuntitled\n"), std::string::npos) << more;
}

TEST_F(HostDialogs, AnUnansweredErrorDialogAborts)
{
    ::testing::internal::CaptureStderr();
    // The result is true for either value of the last argument, with the headless switch off and
    // only the offscreen driver hiding the box.
    EXPECT_TRUE(Host::ShowErrorDialog("Code Error", "ERROR in action number 1", true));
    EXPECT_TRUE(Host::ShowErrorDialog("Code Error", "ERROR in action number 2", false));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("action number 2"), std::string::npos);
}

// A box's text laid out in lines no wider than a box may be, every word kept in its order: long sentences broken
// between words, a path longer than a line after one of its "/", characters (not bytes) counted, the text's own breaks
// kept.
TEST(HostDialogLayout, LongTextsAreLaidOutInLinesThatFitTheBox)
{
    // Ninety characters without a space, so it can be broken only inside the path.
    const std::string path =
        "/home/a-player-with-a-long-name/.local/share/Brinemoor/a/folder/deep/down/sdata7n_beta.ini";
    std::string accented; // sixty letters of two bytes each
    for (int i = 0; i < 60; ++i)
        accented += "\xC3\xA9";
    // The counts pin the limit: 20 + 1 + 30 + 1 + 20 = 72 characters must not fit on one line,
    // while sixty accented letters must. The thirty spaces before those letters may not take up
    // width.
    const struct
    {
        const char* what;
        std::string text;
        size_t lines; // 0: not checked
    } cases[] = {
        {"a short text", "The game is saved again.", 1},
        {"a sentence", std::string(20, 'a') + " " + std::string(30, 'b') + " " + std::string(20, 'c'), 2},
        {"a path", "The save folder " + path + " is full.", 0},
        {"a word longer than a line without a /", std::string(150, 'x'), 3},
        {"letters of two bytes", std::string(30, ' ') + accented, 1},
        {"its own breaks", "One.\nTwo.\n\nThree.", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string laid = Host::WrapForBox(c.text);
        std::vector<std::string> lines;
        // Splits at each line break and stops after the piece that has none behind it.
        // "One.\nTwo." gives "One." with the next start at 5, then "Two."; two breaks in a row
        // give an empty line, which counts.
        for (size_t at = 0;;)
        {
            const size_t end = laid.find('\n', at);
            lines.push_back(laid.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (c.lines)
        {
            EXPECT_EQ(lines.size(), c.lines) << laid;
        }
        std::string joined, original;
        for (const std::string& line : lines)
        {
            // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For C3 A9 the first
            // byte counts and the second does not, so 120 bytes measure 60.
            size_t width = 0;
            for (unsigned char ch : line)
                width += (ch & 0xC0) != 0x80;
            EXPECT_LE(width, Host::kBoxColumns) << line;
            joined += line;
        }
        // Wrapping may turn a space into a line break, so both are left out of the comparison; the
        // joined lines have already lost their breaks.
        for (char ch : c.text)
            if (ch != ' ' && ch != '\n') original += ch;
        std::erase(joined, ' ');
        EXPECT_EQ(joined, original) << "every character kept, in order";
        if (c.text.find(path) == std::string::npos) continue;
        // The last line is left out, since it ends with the text and not at a break.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
        {
            if (lines[i].find('/') == std::string::npos) continue;
            EXPECT_EQ(lines[i].back(), '/') << "a path broken after a /";
        }
    }
}
