// Asset handles of game code: sprites, sounds, fonts and paths named by their index in the game data, each with what
// the code relies on (frame count, size). mkgamedata checks every handle against the manifest before it writes the
// data file, so a handle's index is valid from the start and nothing is looked up while the game runs.
#pragma once

#include <cstdint>

namespace pwl
{

enum class AssetKind : int32_t
{
    Sprite,
    Sound,
    Font,
    Path
};

// One registered handle. A need of 0 means "any".
struct AssetHandle
{
    AssetKind kind;
    const char* name;
    int32_t index;
    int32_t frames = 0; // sprites: at least this many frames; fonts: the point size; paths: at least this many points
    int32_t width = 0;  // sprites: exactly this width
    int32_t height = 0; // sprites: exactly this height
    const AssetHandle* next = nullptr;

    static const AssetHandle* First() { return Chain(); }
    static const AssetHandle*& Chain()
    {
        static const AssetHandle* head = nullptr;
        return head;
    }
};

namespace detail
{
template <AssetKind K> class Asset
{
  public:
    Asset(const char* name, int32_t index, int32_t need = 0, int32_t width = 0, int32_t height = 0)
        : m_handle{K, name, index, need, width, height, AssetHandle::Chain()}
    {
        AssetHandle::Chain() = &m_handle;
    }
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    int32_t index() const { return m_handle.index; }
    const char* name() const { return m_handle.name; }
    operator int32_t() const { return m_handle.index; }

  private:
    AssetHandle m_handle;
};
} // namespace detail

// pwl::Sprite spr_upgrade_icons{"spr_upgrade_icons", 433, 20}: index 433, at least 20 frames (any size);
// pwl::Sprite bar{"spr_bar", 12, 1, 428, 20}: also exactly 428 x 20 pixels.
using Sprite = detail::Asset<AssetKind::Sprite>;
using Sound = detail::Asset<AssetKind::Sound>;
// pwl::Font small{"fnt_small", 2}; a third argument asks for that point size.
using Font = detail::Asset<AssetKind::Font>;
// pwl::Path trail{"pth_trail", 60}; a third argument asks for at least that many points.
using Path = detail::Asset<AssetKind::Path>;

} // namespace pwl
