// Settings of run-time fonts: the glyph cache's starting texture size (font_texture_page_size) and the system font
// folders searched for font files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int32_t Font_TexturePageSize();
void Font_SetTexturePageSize(int32_t size);
// The folders (and their subfolders) searched after the save area and the program's folder.
void Font_SetSystemFolders(std::vector<std::string> folders);
// Page size 1024 and the default folders (/usr/share/fonts, /usr/local/share/fonts).
void Font_ResetSettings();
// The 0-255 coverage of pixel x of a bitmap row in a FreeType pixel mode (mono, 2-, 4- and 8-bit grey).
uint8_t Font_BitmapCoverage(int pixelMode, const uint8_t* row, uint32_t x);

// Whether fonts added from files are anti-aliased (on at start-up; font_add_enable_aa sets it).
bool Font_AddAntiAlias();
void Font_SetAddAntiAlias(bool on);
