// Track keys: construction, what real, colour and sequence keys keep alive, and the texts keys own.
#include "Sequence/Sequence_Keys.h"
#include "Sequence/Sequence_View.h"

#include "Platform/MemoryManager.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Sequence.h"

#include <cstring>

// The caller owns the copy and releases it with Sequence_FreeText; null stays null, while an empty
// text gets its own one-byte block.
char* Sequence_CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc_Here(n + 1, false));
    std::memcpy(copy, text, n + 1);
    return copy;
}

void Sequence_FreeText(char*& text)
{
    MemoryManager_Free(text);
    text = nullptr;
}

CTrackKeyBase::CTrackKeyBase(KeyClass k) : CSequenceBaseClass(SequenceKind::Key), keyClass(k)
{
    SequenceView_Apply(this);
}

CMessageEventKey::~CMessageEventKey()
{
    // A count of 0 makes SetEvents free the old texts and their array, then return before
    // allocating.
    SetEvents(nullptr, 0);
}

// The old texts are freed before the new ones are copied, so the argument must not point into this
// key's own events. A null array with count 3 gives three null entries, so readers must allow for
// null.
void CMessageEventKey::SetEvents(const char* const* texts, int32_t count)
{
    for (int32_t i = 0; i < eventCount; ++i)
        MemoryManager_Free(events[i]);
    MemoryManager_Free(events);
    events = nullptr;
    eventCount = 0;
    if (count <= 0) return;
    events = static_cast<char**>(MemoryManager_Alloc_Here(sizeof(char*) * size_t(count), true));
    for (int32_t i = 0; i < count; ++i)
        events[i] = Sequence_CopyText(texts ? texts[i] : nullptr);
    eventCount = count;
}

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(KeyClass::Moment)
{
    SetMemberReal("event", -1.0, 1);
}

CMomentEventKey::~CMomentEventKey()
{
    Sequence_FreeText(scriptName);
}

CStringTrackKey::~CStringTrackKey()
{
    Sequence_FreeText(value);
}

CTextTrackKey::~CTextTrackKey()
{
    Sequence_FreeText(text);
}

// The embedded curve wins only when both the flag and the pointer are set; otherwise the curve
// asset is looked up by index, and the result may be null.
CAnimCurve* CCurveKeyBase::Curve() const
{
    if (hasEmbeddedCurve && embeddedCurve) return embeddedCurve;
    return AnimCurve_Get(curveIndex);
}

bool CCurveKeyBase::HasCurve() const
{
    return Curve() != nullptr;
}

bool CCurveKeyBase::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    // Both curves are kept alive whatever the flag says, so changing hasEmbeddedCurve later does
    // not leave Curve with a collected object.
    Sequence_PushGray(AnimCurve_Get(curveIndex));
    Sequence_PushGray(embeddedCurve);
    return true;
}

bool CSequenceTrackKey::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    // The key stores an index rather than a pointer, so the sequence is looked up anew at each
    // marking.
    Sequence_PushGray(Sequence_Get(sequenceIndex));
    return true;
}

// The caller picks the class that matches the keyframe's keyClass, since Keyframe::SetKey refuses
// another.
CTrackKeyBase* TrackKey_Create(KeyClass keyClass)
{
    switch (keyClass)
    {
    case KeyClass::Audio:
        return new CAudioTrackKey();
    case KeyClass::Bool:
        return new CBoolTrackKey();
    case KeyClass::Colour:
        return new CColorTrackKey();
    case KeyClass::Graphic:
        return new CGraphicTrackKey();
    case KeyClass::Instance:
        return new CInstanceTrackKey();
    case KeyClass::MessageEvent:
        return new CMessageEventKey();
    case KeyClass::Moment:
        return new CMomentEventKey();
    case KeyClass::Real:
        return new CRealTrackKey();
    case KeyClass::Sequence:
        return new CSequenceTrackKey();
    case KeyClass::SpriteFrames:
        return new CSpriteFramesTrackKey();
    case KeyClass::String:
        return new CStringTrackKey();
    case KeyClass::Text:
        return new CTextTrackKey();
    }
    // Reached for a value outside the listed classes, for example one cast from loaded data, so
    // callers should test for null.
    return nullptr;
}
