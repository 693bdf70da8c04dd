// The splash image drawn in the game window while the game starts: when there is one, where it goes, and its frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Header window flag: the graphics back end's own splash texture.
inline constexpr uint32_t WINDOW_FLAG_BUILTIN_SPLASH = 0x10000;

// Where the splash comes from and how large its window is; set by the start-up.
struct SplashSetup
{
    int presentationMode = 3; // 1 and 4 show the built-in splash
    uint32_t windowFlags = 0;
    std::string programDirectory; // where "splash.png" is looked for (with a trailing "/")
    int windowWidth = 0;
    int windowHeight = 0;
};
extern SplashSetup g_SplashSetup;

// The image placed in the window: a quad in window pixels and its texture coordinates.
struct SplashQuad
{
    float left = 0, top = 0, right = 0, bottom = 0;
    float u = 1, v = 1; // texture coordinates of the bottom-right corner; the top-left is (0, 0)
};
// Fits an image of the aspect (width / height) into the window keeping its aspect, centred with bars.
SplashQuad Splash_Fit(int windowWidth, int windowHeight, double imageAspect);

// The image to draw: the graphics back end's built-in one, or the bytes of "splash.png" (PNG, decoded by the drawer).
struct SplashImage
{
    enum class Source : uint8_t
    {
        BuiltinLogo,    // presentation modes 1 and 4: 1,024 x 768 of its texture
        BuiltinTexture, // window flag 0x10000
        File,
    };
    Source source = Source::File;
    const std::vector<uint8_t>* bytes = nullptr; // the file's bytes for Source::File
};

// The graphics back end draws the splash: an orthographic view of the window (depth up to 32,000) and one opaque
// white textured quad. It turns the file's bytes into a texture once and gives the image's width and height (0 when
// it cannot decode them, then nothing is drawn). release frees what it made. Until it is installed nothing is drawn.
struct SplashDrawer
{
    bool (*imageSize)(const SplashImage& image, int* width, int* height) = nullptr;
    void (*draw)(const SplashImage& image, const SplashQuad& quad) = nullptr;
    void (*release)(bool keepBuiltin) = nullptr;
};
extern SplashDrawer g_SplashDrawer;

// True in presentation modes 1 and 4, with window flag 0x10000, or when "splash.png" is in the program folder.
bool Splash_IsAvailable();
// Draws splash frame 0 to 4 (from frame 1 on it then waits 500 ms); -1 releases the splash. Returns whether an image
// was drawn.
bool Splash_Draw(int frame);
