// Fuzz target: the second pass's own chunk readers (options, languages, backgrounds, scripts, code lists, objects
// with their parents and inherited events, tags, timelines, shaders, the old-opcode remap, variable and function
// patches, extension packages, sequences and animation curves, fonts, sprites).
#include "VM/VM_FunctionTable.h"
#include "Collector/MemberNames.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "DataFile/DataFile.h"
#include "Extension/Extension_Package.h"
#include "Drawing/Draw_Shaders.h"
#include "Effect/Effect_Info.h"
#include "Font/Font_Class.h"
#include "Font/Font_Table.h"
#include "Graphics/ShaderProgram.h"
#include "Resource/Texture_Backgrounds.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_Load.h"
#include "Run/Run_Options.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Chunks.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Tags/Tags_Manager.h"
#include "TimeLine/TimeLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

DummyConsole g_quiet;

// Names the function chunk can resolve besides the scripts the file itself defines.
void Stub(RValue&, QoObjectBase*, QoObjectBase*, int, RValue*) {}

bool Setup()
{
    // The readers log refusals on the main and error consoles; a run of millions of inputs keeps them quiet.
    g_MainConsole = &g_quiet;
    g_ErrorConsole = &g_quiet;
    g_DebugConsole = &g_quiet;
    for (const char* name : {"floor", "show_debug_message", "instance_create_depth", "array_length"})
        Builtin_Register(name, &Stub, -1);
    return true;
}

// Everything the readers fill, emptied as the start of a second pass empties it (and again after each input, since
// the tables point into the input's bytes).
void EmptyTables()
{
    Background_Clear();
    Script_Init();
    TimeLine_Init();
    Object_Init();
    EventLists_Free();
    Options_Reset();
    // The reset keeps the options' data offset, a pointer into the image it was read from: dropped here, since
    // the next input is another image.
    g_GameOptions.data = nullptr;
    Language_Clear();
    TagManager_Clear();
    Extension_ClearPackages();
    // Sequences and curves are collectable objects: the tables let go of them and every object is released.
    Sequence_FreeAll();
    GC_ReleaseAllObjects();
    Variable_ResetNames();
    g_ObjectSomeManaged = false;
    g_ObjectSpriteNote = false;
    Shader_ClearAll();
    Font_Init();
    Sprite_Reset();
    EffectsManager_ClearInfos();
}

// A refusal must say why; when it names a chunk, it names the one being read.
void CheckRefusal(const DataChunk& chunk, const DataError& error)
{
    if (error.message.empty()) std::abort();
    if (!error.chunk.empty() && error.chunk != DataTag_Text(chunk.tag)) std::abort();
}

size_t Length(const char* text)
{
    return text ? std::strlen(text) : 0;
}

// What the runner does with the tables once they are read, so that every pointer a reader kept is followed.
size_t UseTables()
{
    size_t touched = 0;
    for (const auto& [name, value] : g_GameOptions.constants)
        touched += name.size() + value.size();
    touched += Options_FindConstant("VersionMajor") != nullptr;

    for (const char* n : g_LanguageEntryNames)
        touched += Length(n);
    for (const LanguageRecord& l : g_Languages)
    {
        touched += Length(l.name) + Length(l.region);
        for (const char* t : l.texts)
            touched += Length(t);
    }

    for (int32_t i = 0; i < Background_Count(); ++i)
        if (CBackground* b = Background_Get(i))
        {
            touched += uint32_t(b->Frame(0)) + uint32_t(b->Frame(b->FrameCount() - 1)) + uint32_t(b->width);
            if (b->texturePage) touched += b->texturePage[19];
            touched += uint32_t(Background_Find(b->name.c_str()));
        }

    for (int32_t i = 0; i < Script_Count(); ++i)
        if (CScript* s = Script_Get(i))
        {
            touched += Length(s->name) + s->source.size() + uint32_t(s->CodeIndex());
            touched += uint32_t(Script_FindIdByName(Script_GetName(i)));
            if (s->name) touched += uint32_t(Script_Find(s->name));
        }
    for (int32_t code : Script_GlobalInitCodes())
        touched += uint32_t(code);
    for (int32_t code : Script_GameEndCodes())
        touched += uint32_t(code);

    // Sequences: every track's store through its links, every curve evaluated once.
    for (int32_t i = 0; i < Sequence_TableCapacity(); ++i)
        if (CSequence* q = Sequence_Get(i))
        {
            touched += Length(q->name) + uint32_t(q->messageEventKeyframes->GetKeyframeCount());
            std::vector<CSequenceBaseTrack*> todo;
            for (CSequenceBaseTrack* t = q->firstTrack; t && todo.size() < 4096; t = t->next)
                todo.push_back(t);
            while (!todo.empty())
            {
                CSequenceBaseTrack* t = todo.back();
                todo.pop_back();
                touched += uint32_t(t->GetKeyframeCount()) + Length(t->name);
                for (CSequenceBaseTrack* c = t->firstChild; c && todo.size() < 4096; c = c->next)
                    todo.push_back(c);
            }
        }
    for (CAnimCurve* c : CAnimCurveManager.curves)
        if (c)
            for (CAnimCurveChannel* ch : c->channels)
                touched += uint32_t(ch->Evaluate(0.5f) == 0.0f);

    const int32_t objects = Object_Count();
    for (int32_t i = 0; i < objects; ++i)
        if (CObject* o = Object_Get(i))
        {
            touched += o->name.size() + uint32_t(Object_Find(o->name.c_str()));
            for (CObject* a = o->parent; a; a = a->parent)
                touched += uint32_t(a->index);
            touched += o->HasAncestor(0);
            o->events.ForEach([&](uint64_t key, CEvent* e) { touched += key + uint32_t(e->codeIndex); });
            for (int32_t t = -1; t <= objects && t < 64; ++t)
                if (CEvent* e = o->GetEvent(uint32_t(EventType::Collision), t)) touched += uint32_t(e->objectIndex);
        }
    // Every sprite's masks, nine-slice settings and a precise test against itself.
    for (int32_t i = 0; i < Sprite_TableSize(); ++i)
        if (CSprite* sp = Sprite_Get(i);
            sp && sp->m_width > 0 && sp->m_height > 0 && int64_t(sp->m_width) * sp->m_height <= 65536)
        {
            touched += uint32_t(Sprite_Find(Sprite_GetName(i)));
            SpritePose pose;
            pose.bbox[2] = float(sp->m_width);
            pose.bbox[3] = float(sp->m_height);
            for (int32_t f = 0; f < 2; ++f)
                if (const uint8_t* m = sp->GetMask(f))
                    touched += m[size_t(sp->MaskStride()) * size_t(sp->m_height > 0 ? sp->m_height - 1 : 0)];
            touched += sp->CollisionSprite(pose, sp, pose) + sp->CollisionSpriteInteger(pose, sp, pose);
            if (sp->m_nineSlice) touched += uint32_t(sp->m_nineSlice->tileModes[4]);
        }
    for (int32_t i = 0; i < Font_Count(); ++i)
        if (CFontPW* f = Font_Get(i))
        {
            touched += f->name.size() + uint32_t(Font_Find(Font_GetName(i)));
            const uint32_t text[] = {'A', 'V', 9647, 0x10041, 32, 0};
            touched += uint32_t(f->TextWidth(text, 1)) + uint32_t(f->GetLineHeight());
            for (const FontGlyph* g : f->glyphs)
                if (const FontKerning* k = CFontPW_FindKerning(f, g->code, g))
                    touched += uint32_t(k->amount);
                else if (g->kerningCount > 0)
                    touched += uint32_t(g->Kerning()[g->kerningCount - 1].other);
        }
    // The event lists walk every (type, subtype) of every object: kept to small tables so each input stays quick.
    if (objects <= 64)
        CreateEventLists();
    else
        CreateColPairs();
    touched += uint32_t(EventLists_ColPairCount());

    for (int32_t i = 0; i < TimeLine_Count(); ++i)
    {
        touched += Length(TimeLine_GetName(i));
        if (CTimeLine* t = TimeLine_Get(i))
        {
            const int32_t n = t->GetMomentCount();
            if (const char* name = TimeLine_GetName(i)) touched += uint32_t(TimeLine_Find(name));
            for (int32_t m = 0; m < n && m < 256; ++m)
                touched += uint32_t(t->GetMomentTime(m)) + uint32_t(t->GetMomentEntry(m).index);
            touched += uint32_t(t->FirstMomentAtOrAfter(10.5)) + uint32_t(t->LastMomentAtOrBefore(10.5));
            if (n > 0)
            {
                t->AddScriptMoment(t->GetMomentTime(n - 1) + 1, 0);
                t->ClearMoment(t->GetMomentTime(0));
            }
        }
    }
    (void)TimeLine_Prepare();
    if (TimeLine_Count() > 0) (void)TimeLine_Delete(0);

    int32_t tagCount = 0;
    for (int32_t type = 0; type < 4; ++type)
        for (int32_t index = 0; index < 4; ++index)
            if (const TagList* list = TagManager_GetTags(index, uint32_t(type)))
            {
                tagCount += int32_t(list->tags.size());
                if (list->tags.empty()) continue;
                const char* first = list->tags.front();
                touched += Length(first);
                touched += TagManager_GetAssets(&first, 1).size() + TagManager_GetAssetIds(&first, -1, 1).size();
                touched += TagManager_HasTags(index, uint32_t(type), &first, 1, true);
                const char* added = "fuzz-added";
                touched += TagManager_AddTags(index, uint32_t(type), &added, 1);
                touched += TagManager_RemoveTags(index, uint32_t(type), &first, 1);
            }
    touched += uint32_t(tagCount + TagManager_TagCount());

    for (int32_t i = 0; i < Shader_Count(); ++i)
        if (const ShaderRecord* s = Shader_Get(i))
            touched += Length(Shader_GetName(i)) + s->vertexText.size() + s->fragmentText.size() + s->errorText.size();

    for (int32_t i = 0; i < Variable_CodeLocalsCount(); ++i)
        if (const CodeLocals* l = Variable_GetCodeLocals(i))
        {
            touched += Length(l->codeName);
            for (int32_t k = 0; k < l->count; ++k)
                touched += Length(l->names[k]);
        }
    for (int32_t i = 0; i < Extension_PackageCount(); ++i)
        if (const CExtensionPackage* p = Extension_GetPackage(i))
        {
            touched += p->name.size() + p->version.size() + uint32_t(Extension_FindPackage(p->name.c_str()));
            for (const auto& file : p->files)
                for (const auto& f : file->functions)
                    touched += f->externalName.size() + uint32_t(Extension_FindFunctionId(f->name.c_str())) +
                               uint32_t(f->ArgumentType(f->argumentCount > 0 ? f->argumentCount - 1 : 0));
            for (const auto& o : p->options)
            {
                RValue value;
                Extension_DecodeOption(*o, value);
                touched += value.kind;
                value.Free();
            }
        }
    for (int32_t i = 0; i < Variable_InstanceNameCount() && i < 256; ++i)
        touched += Length(Variable_GetName(0, VARIABLE_ID_BASE + i));
    return touched;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;

    DataImage image(data, size);
    DataFirstPass pass;
    DataError firstError;
    if (!DataFile_ReadFirstPass(image, pass, firstError)) return 0;
    const uint8_t version = pass.hasHeader ? pass.header.formatVersion : 15;
    const bool version2 = !pass.hasHeader || pass.header.Version2();

    // The variable and function chunks and the old-opcode remap patch the code in place, as the runner does in its
    // own copy of the file; they get a private copy of the input here, so the read-only readers still see the input.
    std::vector<uint8_t> bytes(data, data + size);

    EmptyTables();

    // The header pass reads the variables before anything else.
    for (const DataChunk& chunk : pass.container.chunks)
        if (chunk.tag == DataTags::VARI && chunk.length > 0)
        {
            DataError error;
            if (!VARI_Load(bytes.data(), bytes.size(), chunk, version, error)) CheckRefusal(chunk, error);
        }

    for (const DataChunk& chunk : pass.container.chunks)
    {
        if (chunk.length == 0) continue;
        DataError error;
        bool ok = true;
        switch (chunk.tag)
        {
        case DataTag("OPTN"):
            ok = ReadOptionsChunk(image, chunk, version, false, error);
            break;
        case DataTag("LANG"):
            ok = ReadLanguageChunk(image, chunk, error);
            break;
        case DataTag("BGND"):
            ok = ReadBackgroundChunk(image, chunk, version2, error);
            break;
        case DataTag("SCPT"):
            ok = ReadScriptChunk(image, chunk, pass.hasCode, error);
            break;
        case DataTag("GLOB"):
            ok = ReadGlobalInitChunk(image, chunk, error);
            break;
        case DataTag("GMEN"):
            ok = ReadGameEndChunk(image, chunk, error);
            break;
        case DataTag("TMLN"):
        {
            DataReader r = chunk.Reader(image);
            ok = ReadTimelineChunk(r);
            if (!ok) error = r.Error();
            break;
        }
        case DataTag("OBJT"):
            ok = ReadObjectChunk(image, chunk, version, error);
            break;
        case DataTag("TAGS"):
            ok = ReadTagsChunk(image, chunk, error);
            break;
        case DataTag("EXTN"):
            ok = ReadExtensionChunk(image, chunk, error);
            break;
        case DataTag("SHDR"):
            ok = ReadShaderChunk(image, chunk, error);
            break;
        case DataTag("FEDS"):
            ok = ReadFilterEffectChunk(image, chunk, error);
            break;
        case DataTag("ACRV"):
            ok = ReadAnimCurveChunk(image, chunk, error);
            break;
        case DataTag("SEQN"):
            ok = ReadSequenceChunk(image, chunk, error);
            break;
        case DataTag("FONT"):
            ok = ReadFontChunk(image, chunk, version, error);
            break;
        case DataTag("SPRT"):
            ok = Sprite_ReadChunk(image, chunk, version2, error);
            break;
        case DataTag("CODE"):
            ok = Code_RemapOldOpcodes(bytes.data(), bytes.size(), chunk, version, error);
            break;
        case DataTag("FUNC"):
            ok = FUNC_Load(bytes.data(), bytes.size(), chunk, version, error);
            break;
        default:
            break;
        }
        if (!ok) CheckRefusal(chunk, error);
    }

    volatile size_t sink = UseTables();
    (void)sink;
    EmptyTables();
    return 0;
}
