// PNG writing of RGBA images (8 bits per channel, no interlace) for screen, surface and sprite saves.
#include "Support/Support_PNG.h"

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <png.h>

#include <cstdint>

namespace
{

struct Sink
{
    PNG_WriteFunc write;
    void* user;
};

void WriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (!sink->write(sink->user, data, length)) png_error(png, "write failed");
}

void FlushCallback(png_structp) {}

// libpng's messages stay off the console; each stage reports its own line instead.
void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void QuietWarning(png_structp, png_const_charp) {}

// Each stage runs under its own error return, as libpng requires of setjmp: nothing with a destructor
// lives in this frame.
int RunStages(png_structp png, png_infop info, Sink* sink, png_bytep* rows, int width, int height)
{
    if (setjmp(png_jmpbuf(png)))
    {
        g_DebugConsole->Output("[write_png_file] Error during init_io\n");
        return 0;
    }
    png_set_write_fn(png, sink, WriteCallback, FlushCallback);

    if (setjmp(png_jmpbuf(png)))
    {
        g_DebugConsole->Output("[write_png_file] Error during writing header\n");
        return 0;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    if (setjmp(png_jmpbuf(png)))
    {
        g_DebugConsole->Output("[write_png_file] Error during writing bytes");
        return 0;
    }
    png_write_image(png, rows);

    if (setjmp(png_jmpbuf(png)))
    {
        g_DebugConsole->Output("[write_png_file] Error during end of write");
        return 0;
    }
    png_write_end(png, nullptr);
    return 1;
}

} // namespace

int PNG_WriteRGBA(PNG_WriteFunc write, void* user, const void* pixels, int width, int height)
{
    if (write == nullptr || pixels == nullptr) return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (png == nullptr)
    {
        g_DebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        g_DebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return 0;
    }
    // Sizes libpng refuses fail at the header stage; only valid heights get row pointers.
    const int rowCount = height > 0 && width > 0 ? height : 0;
    png_bytep* rows = nullptr;
    if (rowCount > 0)
    {
        rows = static_cast<png_bytep*>(
            MemoryManager_Alloc(sizeof(png_bytep) * static_cast<size_t>(rowCount), __FILE__, __LINE__, false));
        if (rows == nullptr)
        {
            png_destroy_write_struct(&png, &info);
            return 0;
        }
        const size_t stride = static_cast<size_t>(width) * 4;
        for (int r = 0; r < rowCount; ++r)
            rows[r] = const_cast<png_bytep>(static_cast<const uint8_t*>(pixels) + static_cast<size_t>(r) * stride);
    }
    Sink sink{write, user};
    const int result = RunStages(png, info, &sink, rows, width, height);
    MemoryManager_Free(rows);
    png_destroy_write_struct(&png, &info);
    return result;
}
