// The compiled game linked into this program, as mkgamedata checks it: the compiled-code table in code-index order
// and the object and asset handles of game code. Shared by mkgamedata and the tests that link the game the same way.
#pragma once

#include "GameBuild.h"

#include "VM/VM_Descriptor.h"
#include "VM/VM_CodeObject.h"
#include "pwl/pwl.h"

namespace manifest
{

inline CompiledGame CollectCompiledGame()
{
    CompiledGame game;
    CompiledGameDescriptor descriptor;
    char error[512] = {};
    if (!CompiledGameDescriptor_Init(&descriptor, error, sizeof error))
        throw ManifestError(std::string("compiled game: ") + error);
    for (int32_t i = 0; i < descriptor.codeCount; ++i)
        game.code.push_back(descriptor.codeTable[i].name);
    CompiledGameDescriptor_Free(&descriptor);
    for (const pwl::Object* o = pwl::Object::First(); o; o = o->Next())
        game.objects.push_back({o->name(), o->stated()});
    for (const pwl::AssetHandle* a = pwl::AssetHandle::First(); a; a = a->next)
        game.assets.push_back(
            {CompiledGame::AssetKind(int32_t(a->kind)), a->name, a->index, a->frames, a->width, a->height});
    return game;
}

} // namespace manifest
