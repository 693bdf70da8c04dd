// The box the game draws itself, in a window of its own through SDL's software renderer and the runner's built-in
// monospaced font: for the displays where the system's box cannot open (no fonts for it, no helper program for it).
#include "Host/Dialogs/Dialogs.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Host
{
namespace
{

// Shows a modal box built from plain SDL drawing calls and returns the button chosen. SetBoxFont
// stores the font under a mutex; ShowDrawnBox copies it, wraps and measures the text, opens a
// window, turns the glyph sheet into a texture, and then repeats a loop of drawing everything and
// waiting for one event. Glyphs::Line, Fill and Frame do the painting with the renderer passed to
// them. SetBoxFont has to be called beforehand, and the pixels and cells it points to must stay
// valid while a box is open, because only the pointers are copied.
std::mutex g_fontMutex;
BoxFont g_font;

constexpr int kMargin = 20, kLineHeight = 16, kButtonWidth = 84, kButtonHeight = 26, kButtonGap = 10;
constexpr SDL_Color kBackground{242, 242, 242, 255}, kInk{30, 30, 30, 255}, kButton{224, 224, 224, 255},
    kButtonEdge{112, 112, 112, 255}, kDefaultEdge{32, 96, 192, 255};

struct Glyphs
{
    SDL_Texture* texture = nullptr;
    BoxFont font;

    // Draws one line of text from (x, y); characters the font lacks as "?".
    void Line(SDL_Renderer* r, const std::string& text, int x, int y) const
    {
        for (unsigned char c : text)
        {
            // Continuation bytes are skipped here just as Characters skips them, so the drawn
            // width agrees with the measured one.
            if ((c & 0xC0) == 0x80) continue; // one mark for a character of several bytes
            // A multi-byte character is judged by its lead byte alone. The "?" is looked up
            // without a range check, so the font's range must include it.
            const int code = c >= font.first && c <= font.last ? c : '?';
            const uint8_t* cell = font.cells[code - font.first];
            const SDL_Rect from{cell[0], cell[1], cell[2], cell[3]}, to{x, y, cell[2], cell[3]};
            SDL_RenderCopy(r, texture, &from, &to);
            // Every character advances by the same amount, which is why the window's width can be
            // worked out as characters times cellWidth.
            x += font.cellWidth;
        }
    }
};

void Fill(SDL_Renderer* r, const SDL_Rect& rect, SDL_Color c)
{
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r, &rect);
}

// Thickness grows inwards: each round draws a one-pixel outline and shrinks the rectangle, so 84
// by 26 becomes 82 by 24, one pixel further in.
void Frame(SDL_Renderer* r, SDL_Rect rect, SDL_Color c, int thickness)
{
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    for (int i = 0; i < thickness; ++i)
    {
        SDL_RenderDrawRect(r, &rect);
        rect = {rect.x + 1, rect.y + 1, rect.w - 2, rect.h - 2};
    }
}

size_t Characters(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

void SetBoxFont(const BoxFont& font)
{
    std::lock_guard lock(g_fontMutex);
    g_font = font;
}

bool ShowDrawnBox(std::string_view title, std::string_view text, std::span<const DialogButton> buttons,
                  DialogButton fallback, DialogButton& pressed)
{
    // Copied so that the mutex is not held while the box waits for the player.
    BoxFont font;
    {
        std::lock_guard lock(g_fontMutex);
        font = g_font;
    }
    if (!font.rgba || buttons.empty())
    {
        // Sets SDL's error text because ShowMessageBox prints SDL_GetError after a failure here.
        SDL_SetError("no font for a box of the game's own");
        return false;
    }
    // Video is started only if it was not running, and stopped at the end only in that case, so a
    // game's own video system is left up.
    const bool ownVideo = !SDL_WasInit(SDL_INIT_VIDEO);
    if (ownVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;

    std::vector<std::string> lines;
    const std::string laid = WrapForBox(text);
    // Adds at least one line, even for empty text, so the height is worked out from one line or
    // more.
    for (size_t at = 0;;)
    {
        const size_t end = laid.find('\n', at);
        lines.push_back(laid.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    size_t widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, Characters(line));
    // The last button has no gap after it: three buttons take 3 * 94 - 10 = 272 pixels.
    const int buttonsWidth = int(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // With short text and three buttons the minimum of 300 wins, giving 340 with both margins.
    const int width = std::max({int(widest) * font.cellWidth, buttonsWidth, 300}) + 2 * kMargin;
    const int textHeight = int(lines.size()) * kLineHeight;
    // Two lines of text give 20 + 32 + 20 + 26 + 20 = 118.
    const int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    const std::string titleText(title);
    SDL_Window* window = SDL_CreateWindow(titleText.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_ALWAYS_ON_TOP);
    // Each step from here runs only if the one before it succeeded, so a missing texture stands
    // for a failure anywhere in the chain, and the clean-up below tests each object by itself.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    // The surface uses the font's pixels in place, without copying them, with rows of width * 4
    // bytes. The const_cast is there because SDL takes a non-const pointer; the surface serves
    // only as a source.
    SDL_Surface* sheet =
        renderer ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(font.rgba), font.width, font.height, 32,
                                                      font.width * 4, SDL_PIXELFORMAT_ARGB8888)
                 : nullptr;
    Glyphs glyphs{sheet ? SDL_CreateTextureFromSurface(renderer, sheet) : nullptr, font};
    // The texture has its own copy of the pixels, so the surface can go at once.
    if (sheet) SDL_FreeSurface(sheet);
    const bool ok = glyphs.texture != nullptr;
    if (ok)
    {
        SDL_SetTextureBlendMode(glyphs.texture, SDL_BLENDMODE_BLEND);
        // The colour multiplies the sheet's white glyphs, turning 255 into the ink's 30, while
        // their alpha still shapes the edges.
        SDL_SetTextureColorMod(glyphs.texture, kInk.r, kInk.g, kInk.b);
        // The row is aligned to the right margin: in a window 340 wide, three buttons start at 48,
        // 142 and 236, and the last ends at 320. The same rectangles are used for drawing and for
        // hit tests.
        std::vector<SDL_Rect> places;
        for (size_t i = 0; i < buttons.size(); ++i)
            places.push_back({width - kMargin - buttonsWidth + int(i) * (kButtonWidth + kButtonGap),
                              height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight});
        // The event queue is shared by all the windows of the process, so input is matched against
        // this id before it acts on the box.
        const uint32_t id = SDL_GetWindowID(window);
        // Set only now, so a failed call leaves the caller's value untouched. Enter, Escape, Space
        // and closing the window rely on it, as they merely end the loop.
        pressed = fallback;
        for (bool open = true; open;)
        {
            SDL_SetRenderDrawColor(renderer, kBackground.r, kBackground.g, kBackground.b, 255);
            SDL_RenderClear(renderer);
            for (size_t i = 0; i < lines.size(); ++i)
                glyphs.Line(renderer, lines[i], kMargin, kMargin + int(i) * kLineHeight);
            for (size_t i = 0; i < buttons.size(); ++i)
            {
                Fill(renderer, places[i], kButton);
                Frame(renderer, places[i], buttons[i] == fallback ? kDefaultEdge : kButtonEdge,
                      buttons[i] == fallback ? 2 : 1);
                const std::string label = DialogButtonText(buttons[i]);
                // Centres the label by its byte count, which equals its character count as the
                // button words are plain ASCII.
                glyphs.Line(renderer, label, places[i].x + (kButtonWidth - int(label.size()) * font.cellWidth) / 2,
                            places[i].y + (kButtonHeight - font.cellHeight) / 2);
            }
            SDL_RenderPresent(renderer);

            SDL_Event e;
            // After a quarter of a second without an event the box is simply drawn again, which
            // also restores a window whose contents were lost.
            if (!SDL_WaitEventTimeout(&e, 250)) continue;
            switch (e.type)
            {
            case SDL_QUIT:
                // The process is asked to end (SIGTERM and the like): the box goes, and so does the request, on to
                // whatever waits for it.
                open = false;
                // The loop ends before it waits again, so the event pushed back is not read here a
                // second time.
                SDL_PushEvent(&e);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_KEYDOWN:
                if (e.key.windowID == id && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
                                             e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE))
                    open = false;
                break;
            case SDL_MOUSEBUTTONUP:
                // A button acts when the left mouse button is released over it; where the press
                // began is not considered.
                if (e.button.windowID != id || e.button.button != SDL_BUTTON_LEFT) break;
                for (size_t i = 0; i < buttons.size(); ++i)
                {
                    const SDL_Point at{e.button.x, e.button.y};
                    if (SDL_PointInRect(&at, &places[i]))
                    {
                        pressed = buttons[i];
                        open = false;
                    }
                }
                break;
            default:
                break;
            }
        }
    }
    // Released in reverse order of creation, since the texture belongs to the renderer and the
    // renderer to the window.
    if (glyphs.texture) SDL_DestroyTexture(glyphs.texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (ownVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

} // namespace Host
