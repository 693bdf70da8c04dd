// The splash: availability, the file read once, the aspect fit, and the frames drawn through the graphics back end.
#include "Graphics/Graphics_Splash.h"

#include "Platform/Timing.h"

#include <fstream>
#include <iterator>

// Chooses a splash source, fits its picture into the window and hands both to the installed
// drawer. The start-up fills g_SplashSetup and the back end fills g_SplashDrawer before frames are
// drawn. The built-in logo wins over the built-in texture, which wins over the file. File bytes
// stay cached between frames until a negative frame number drops them.
SplashSetup g_SplashSetup;
SplashDrawer g_SplashDrawer;

namespace
{

constexpr double kLogoAspect = 1024.0 / 768.0;

std::vector<uint8_t> g_fileBytes;
bool g_fileRead = false;

bool BuiltinLogo()
{
    return g_SplashSetup.presentationMode == 1 || g_SplashSetup.presentationMode == 4;
}

bool BuiltinTexture()
{
    return g_SplashSetup.windowFlags & WINDOW_FLAG_BUILTIN_SPLASH;
}

std::string SplashPath()
{
    return g_SplashSetup.programDirectory + "splash.png";
}

// Reads "splash.png" once; a missing or unreadable file means no splash.
const std::vector<uint8_t>* SplashFile()
{
    if (!g_fileRead)
    {
        // Set before the open, so a failed read is not tried again until Splash_Draw(-1) resets
        // it.
        g_fileRead = true;
        std::ifstream in(SplashPath(), std::ios::binary);
        if (in) g_fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) g_fileBytes.clear();
    }
    return g_fileBytes.empty() ? nullptr : &g_fileBytes;
}

} // namespace

SplashQuad Splash_Fit(int windowWidth, int windowHeight, double imageAspect)
{
    SplashQuad q;
    q.right = float(windowWidth);
    q.bottom = float(windowHeight);
    // With no usable size the quad stays the whole window, which also avoids dividing by zero.
    if (windowWidth <= 0 || windowHeight <= 0 || imageAspect <= 0) return q;
    double r = double(windowWidth) / double(windowHeight);
    if (r > imageAspect)
    {
        // Window wider than the image: 1920 x 1080 with aspect 4/3 gives a margin of 240, so the
        // quad runs from 240 to 1680.
        double margin = (1.0 - imageAspect / r) / 2.0 * windowWidth;
        q.left = float(margin);
        q.right = float(windowWidth - margin);
    }
    else if (r < imageAspect)
    {
        // Window taller than the image: 600 x 800 with aspect 4/3 gives a margin of 175, so the
        // quad runs from 175 to 625.
        double margin = (1.0 - r / imageAspect) / 2.0 * windowHeight;
        q.top = float(margin);
        q.bottom = float(windowHeight - margin);
    }
    return q;
}

bool Splash_IsAvailable()
{
    if (BuiltinLogo() || BuiltinTexture()) return true;
    std::ifstream in(SplashPath(), std::ios::binary);
    return bool(in);
}

bool Splash_Draw(int frame)
{
    if (frame < 0)
    {
        g_fileBytes.clear();
        g_fileBytes.shrink_to_fit();
        g_fileRead = false;
        // The flag is true when a built-in image is in use.
        if (g_SplashDrawer.release) g_SplashDrawer.release(BuiltinLogo() || BuiltinTexture());
        return false;
    }
    SplashImage image;
    double aspect = kLogoAspect;
    if (BuiltinLogo())
        image.source = SplashImage::Source::BuiltinLogo;
    else
    {
        image.source = BuiltinTexture() ? SplashImage::Source::BuiltinTexture : SplashImage::Source::File;
        // SplashFile gives null for a missing or empty file, which ends the frame here.
        if (image.source == SplashImage::Source::File && !(image.bytes = SplashFile())) return false;
        int w = 0, h = 0;
        if (!g_SplashDrawer.imageSize || !g_SplashDrawer.imageSize(image, &w, &h) || w <= 0 || h <= 0) return false;
        aspect = double(w) / double(h);
    }
    if (!g_SplashDrawer.draw) return false;
    SplashQuad quad = Splash_Fit(g_SplashSetup.windowWidth, g_SplashSetup.windowHeight, aspect);
    // The logo fills 768 of 1,024 rows, hence 0.75.
    if (image.source == SplashImage::Source::BuiltinLogo) quad.v = 0.75f;
    g_SplashDrawer.draw(image, quad);
    if (frame >= 1) Timing_Sleep(500000, false);
    return true;
}
