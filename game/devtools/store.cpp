// The scrambled store: a key-value store shaped like an INI file (sections, keys, text and number values), held in
// one engine map and saved as one secure map file in the save area, which only the machine that wrote it loads.
//
// It is obfuscation only and holds no secrets: every value is Base64 of the value, shifted by a key made from the
// entry's name and a fixed extra key, and Base64 again; anyone with the game can undo it. While `vkt_sini_debug` is
// on (open turns it on) its traces print every value read and written, plain and scrambled, to the debug output.
//
// The store's state is five globals: `vkt_sini_map` (the map, -1 while closed), `vkt_sini_file` (the file name),
// `vkt_sini_encoding` (1 for the current scheme, anything else for the older Base64-only scheme), `vkt_sini_debug`
// (the traces) and `vkt_ini_extra_key`; and `vkt_sini_unreadable`, set while the open store stands in for a file that
// was there but did not load, which close then keeps aside as "<file>.corrupt" rather than overwrite.
//
// A section or key holding ":" is refused (it would share its map key with another pair): a read gives the default,
// nothing is written or deleted, and one debug line says so. A value holding a character above U+00FF, which would
// not read back, is refused in the same way.
#include "devtools/Store.h"

#include <cstdlib>
#include <string>

#ifndef BRINEMOOR_STORE_EXTRA_KEY
#define BRINEMOOR_STORE_EXTRA_KEY "PEQ_LRA"
#endif

namespace game::devtools::store
{
namespace
{
pwl::Function file_exists{"file_exists"}, file_rename{"file_rename"}, ds_map_create{"ds_map_create"},
    ds_map_destroy{"ds_map_destroy"}, ds_map_secure_load{"ds_map_secure_load"},
    ds_map_secure_save{"ds_map_secure_save"}, ds_map_find_value{"ds_map_find_value"}, ds_map_add{"ds_map_add"},
    ds_map_replace{"ds_map_replace"}, sha1_string_unicode{"sha1_string_unicode"};
pwl::Global vkt_sini_file{"vkt_sini_file"}, vkt_sini_encoding{"vkt_sini_encoding"}, vkt_sini_debug{"vkt_sini_debug"},
    vkt_ini_extra_key{"vkt_ini_extra_key"}, vkt_sini_unreadable{"vkt_sini_unreadable"};

constexpr const char* kReserved = "VKT_SINI";

void Trace(const pwl::Value& text)
{
    if (static_cast<bool>(vkt_sini_debug)) show_debug_message(text);
}

// The scrambler key of an entry: the SHA-1 of its map key and the extra key, in lower-case hexadecimal.
pwl::Value KeyOf(const pwl::Value& mapKey)
{
    return sha1_string_unicode(mapKey + vkt_ini_extra_key);
}

// Whether a text holds a character above U+00FF (a lead byte of 0xC4 or more in its UTF-8 form).
bool Wide(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0xC4) return true;
    return false;
}

// Whether the text reads as a number the way `real` reads it.
bool Numeric(const pwl::Value& text)
{
    const std::string t = TextOf(text);
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end != t.c_str();
}
} // namespace

bool Open()
{
    return static_cast<bool>(ds_exists(vkt_sini_map, 1));
}

bool Refused(const pwl::Value& section, const pwl::Value& key)
{
    const std::string s = TextOf(string(section)), k = TextOf(string(key));
    if (s.find(':') == std::string::npos && k.find(':') == std::string::npos) return false;
    show_debug_message(("SINI REFUSED (\":\" in the section or key): " + s + " / " + k).c_str());
    return true;
}

bool RefusedSection(const pwl::Value& section)
{
    const std::string s = TextOf(string(section));
    if (s.find(':') == std::string::npos) return false;
    show_debug_message(("SINI REFUSED (\":\" in the section): " + s).c_str());
    return true;
}

pwl::Value MapKey(const pwl::Value& section, const pwl::Value& key)
{
    return string(section) + ":" + string(key);
}

void Closed()
{
    vkt_sini_map = -1;
    vkt_sini_unreadable = 0;
}

} // namespace game::devtools::store

// (file): opens the store on a file of the save area; a store still open is dropped unsaved and its map freed.
PWL_SCRIPT(vkt_sini_open)
{
    using namespace game::devtools;
    using namespace game::devtools::store;
    const pwl::Value file = args[0];
    if (Open()) ds_map_destroy(vkt_sini_map);
    vkt_ini_extra_key = BRINEMOOR_STORE_EXTRA_KEY;
    vkt_sini_file = file;
    vkt_sini_map = -1;
    vkt_sini_encoding = 1;
    vkt_sini_debug = 1;
    vkt_sini_unreadable = 0;
    if (file_exists(file))
    {
        vkt_sini_map = ds_map_secure_load(file);
        vkt_sini_encoding = vkt_sini_read_real(kReserved, "ENCODING", 0);
        Trace(pwl::Value("OPEN INI FOUND: ") + string(file));
        if (!Open()) vkt_sini_unreadable = 1;
    }
    if (!Open())
    {
        vkt_sini_map = ds_map_create();
        Trace(pwl::Value("OPEN INI NOT FOUND: ") + string(file));
    }
    return {};
}

// (): records the scheme, saves the map to the store's file and frees it. A file that was there but did not load is
// first kept as "<file>.corrupt" (or "<file>.corrupt2", ... when that name is taken).
PWL_SCRIPT(vkt_sini_close)
{
    using namespace game::devtools;
    using namespace game::devtools::store;
    if (!Open()) return {};
    vkt_sini_write_real(kReserved, "ENCODING", vkt_sini_encoding);
    if (static_cast<bool>(vkt_sini_unreadable) && file_exists(vkt_sini_file))
    {
        pwl::Value aside = string(vkt_sini_file) + ".corrupt";
        for (int32_t n = 2; file_exists(aside); ++n)
            aside = string(vkt_sini_file) + ".corrupt" + string(n);
        file_rename(vkt_sini_file, aside);
        show_debug_message(pwl::Value("CLOSE INI KEPT UNREADABLE FILE AS: ") + aside);
    }
    ds_map_secure_save(vkt_sini_map, vkt_sini_file);
    ds_map_destroy(vkt_sini_map);
    Closed();
    Trace("CLOSE INI: ");
    return {};
}

// (section, key, default): the value's text; the default's text when the store is closed or holds no such entry.
PWL_SCRIPT(vkt_sini_read_string)
{
    using namespace game::devtools;
    using namespace game::devtools::store;
    const pwl::Value section = args[0], key = args[1];
    pwl::Value r = string(args[2]);
    if (!Open() || Refused(section, key)) return r;
    const pwl::Value m = MapKey(section, key);
    if (!ds_map_exists(vkt_sini_map, m)) return r;
    r = string(ds_map_find_value(vkt_sini_map, m));
    if (TextOf(r).empty()) return r;
    if (TextOf(string(section)) == kReserved)
    {
        Trace(pwl::Value("READ VKT_SINI: ") + m + "=" + r);
        return r;
    }
    if (vkt_sini_encoding == 1)
    {
        Trace(pwl::Value("READ ENCODED: ") + m + "=" + r);
        r = vkt_sini_b64_to_bytes(vkt_sini_vigenere_ascii(vkt_sini_b64_to_bytes(r), KeyOf(m), 0));
        Trace(pwl::Value("READ DECODED: ") + m + "=" + r);
    }
    else
    {
        Trace(pwl::Value("OLD READ ENCODED: ") + m + "=" + r);
        r = vkt_sini_b64_to_bytes(r);
        Trace(pwl::Value("OLD READ DECODED: ") + m + "=" + r);
    }
    return r;
}

// (section, key, value): stores the value's text, scrambled unless it is empty or in the store's own section.
PWL_SCRIPT(vkt_sini_write_string)
{
    using namespace game::devtools;
    using namespace game::devtools::store;
    const pwl::Value section = args[0], key = args[1];
    if (!Open() || Refused(section, key)) return {};
    const pwl::Value m = MapKey(section, key);
    pwl::Value t = string(args[2]);
    if (!TextOf(t).empty())
    {
        if (TextOf(string(section)) == kReserved)
            Trace(pwl::Value("WRITE VKT_SINI: ") + m + "=" + t);
        else if (Wide(TextOf(t)))
        {
            show_debug_message(pwl::Value("SINI REFUSED (a character above U+00FF would not read back): ") + m);
            return {};
        }
        else if (vkt_sini_encoding == 1)
        {
            Trace(pwl::Value("WRITE VAL: ") + m + "=" + t);
            t = vkt_sini_bytes_to_b64(vkt_sini_vigenere_ascii(vkt_sini_bytes_to_b64(t), KeyOf(m), 1));
            Trace(pwl::Value("WRITE ENCODED VAL: ") + m + "=" + t);
        }
        else
        {
            Trace(pwl::Value("OLD WRITE VAL: ") + m + "=" + t);
            t = vkt_sini_bytes_to_b64(t);
            Trace(pwl::Value("OLD WRITE VAL DECODED: ") + m + "=" + t);
        }
    }
    if (ds_map_exists(vkt_sini_map, m))
        ds_map_replace(vkt_sini_map, m, t);
    else
        ds_map_add(vkt_sini_map, m, t);
    return {};
}

// (section, key, default): the value as a number. A text that is no number (a damaged file, a missing entry read
// without a default) gives the default's number, else 0, with a debug line.
PWL_SCRIPT(vkt_sini_read_real)
{
    using namespace game::devtools;
    using namespace game::devtools::store;
    const pwl::Value r = vkt_sini_read_string(args[0], args[1], args[2]);
    if (Numeric(r)) return real(r);
    show_debug_message(pwl::Value("SINI READ NOT A NUMBER: ") + MapKey(args[0], args[1]) + "=" + r);
    const pwl::Value fallback = string(args[2]);
    return Numeric(fallback) ? real(fallback) : pwl::Value(0);
}

// (section, key, value): stores the number's text (two decimals unless it is whole).
PWL_SCRIPT(vkt_sini_write_real)
{
    vkt_sini_write_string(args[0], args[1], args[2]);
    return {};
}

// Each asset's body binds its function and starts the store closed, so that a call before the first open finds a
// closed store.
#define PW_STORE_ASSET(fn)                                                                                             \
    PWL_GLOBAL_SCRIPT(fn)                                                                                              \
    {                                                                                                                  \
        game::devtools::store::Closed();                                                                               \
        game::devtools::BindGlobal(#fn, pwl_Script_##fn);                                                              \
        return {};                                                                                                     \
    }
PW_STORE_ASSET(vkt_sini_open)
PW_STORE_ASSET(vkt_sini_close)
PW_STORE_ASSET(vkt_sini_read_string)
PW_STORE_ASSET(vkt_sini_write_string)
PW_STORE_ASSET(vkt_sini_read_real)
PW_STORE_ASSET(vkt_sini_write_real)
