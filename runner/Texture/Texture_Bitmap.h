// CPU-side bitmaps for sprites and surfaces made while the game runs: TBitmap (a pixel block with a 52-byte header
// behind the IBitmap interface), BitmapLoader (copies of one decoded image), CBitmap32 (32-bit pixels with the
// background, bounds, part, resize and alpha operations), and the GIF and JPEG decoders.
#pragma once

#include <cstddef>
#include <cstdint>

class IBitmap
{
  public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() = 0;
    // Pixels of the row (the block is made, cleared, when there is none); stride in bytes.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) = 0;
    virtual void Unlock() = 0;
    virtual void CopyFrom(IBitmap* other) = 0;
    virtual void FreeData() = 0;
    virtual void* GetSecondPointer() = 0;
    // Takes a block (new uint8_t[]) with its 52-byte header.
    virtual void SetData(uint8_t* block, int32_t size) = 0;
};

inline constexpr int32_t BITMAP_HEADER = 52;

class TBitmap final : public IBitmap
{
  public:
    ~TBitmap() override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) override;
    void Unlock() override {}
    void CopyFrom(IBitmap* other) override;
    void FreeData() override;
    void* GetSecondPointer() override { return nullptr; }
    void SetData(uint8_t* block, int32_t size) override;

    const uint8_t* Block() const { return m_block; }
    int32_t DataSize() const { return m_size; }
    int32_t Changes() const { return m_changes; }

  private:
    void Restride();
    uint8_t* m_block = nullptr;
    uint8_t* m_pixels = nullptr;
    int32_t m_size = 0;
    int32_t m_format = 7;
    int32_t m_width = 0, m_height = 0, m_stride = 0;
    int32_t m_changes = -1;
};

TBitmap* TBitmap_Create();

class IBitmapLoader
{
  public:
    virtual ~IBitmapLoader() = default;
    virtual bool Unused() = 0;
    virtual int32_t GetCount() = 0;
    virtual TBitmap* CreateBitmap(int32_t index) = 0;
};

class BitmapLoader final : public IBitmapLoader
{
  public:
    BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height);
    ~BitmapLoader() override;
    bool Unused() override { return false; }
    int32_t GetCount() override { return m_count; }
    TBitmap* CreateBitmap(int32_t index) override;

  private:
    uint8_t* m_block = nullptr;
    int32_t m_size = 0;
    int32_t m_count = 0;
};

BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int32_t width, int32_t height);

struct OpaqueBounds
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

class CBitmap32
{
  public:
    CBitmap32() = default;
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    static CBitmap32* CreateFilled(int32_t width, int32_t height, uint32_t colour);
    static CBitmap32* CreateFromTBitmap(TBitmap* bitmap, bool removeBackground, bool soften, bool keepAlpha);
    static CBitmap32* CreateFromTBitmapFormat(TBitmap* bitmap, bool removeBackground, bool soften);
    static CBitmap32* CreateFromTBitmapPixels(TBitmap* bitmap, bool removeBackground, bool soften);
    static CBitmap32* CreateFromTBitmapRemoveBack(TBitmap* bitmap, bool removeBackground, bool soften);
    static CBitmap32* CreateCopy(const CBitmap32* other);
    static CBitmap32* CreatePart(const CBitmap32* other, int32_t x, int32_t y, int32_t width, int32_t height);
    // Takes the pixels (new uint32_t[]); a null or empty image gives an invalid bitmap.
    static CBitmap32* Adopt(uint32_t* pixels, int32_t width, int32_t height);

    void Assign(const CBitmap32* other);
    OpaqueBounds GetOpaqueBounds() const;
    TBitmap* ToTBitmap() const;
    void ApplyAlphaFrom(const CBitmap32* other);
    void Resize(int32_t newWidth, int32_t newHeight);
    void RemoveBackground(bool soften);

    bool valid = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dataSize = 0;
    uint32_t* pixels = nullptr;
};

// 32-bit pixels (bytes red, green, blue, alpha; new uint32_t[], the caller frees) or null.
uint32_t* ReadGIF(const void* data, size_t length, int32_t& width, int32_t& height);
uint32_t* ReadJPEG(const void* data, size_t length, int32_t& width, int32_t& height);

// -1 for null or an invalid bitmap; else Texture_CreateFromData with the bitmap's pixels.
int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap);
