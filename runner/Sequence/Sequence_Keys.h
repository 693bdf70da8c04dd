// Track keys: the value one keyframe gives one channel of a track (a sprite, a sound, a number or colour that a curve
// may drive, a text, a nested sequence, an object, messages, a moment's function).
#pragma once

#include "Sequence/Sequence_Base.h"

#include <cstdint>

class CAnimCurve;

// The twelve key classes; a keyframe store and its keyframes hold keys of one class only.
enum class KeyClass : int32_t
{
    Audio,
    Bool,
    Colour,
    Graphic,
    Instance,
    MessageEvent,
    Moment,
    Real,
    Sequence,
    SpriteFrames,
    String,
    Text,
};
inline constexpr int32_t KEY_CLASS_COUNT = 12;

// A copy of the text in memory the caller owns (null for null); freed with Sequence_FreeText.
char* Sequence_CopyText(const char* text);
void Sequence_FreeText(char*& text);

class CTrackKeyBase : public CSequenceBaseClass
{
  public:
    explicit CTrackKeyBase(KeyClass keyClass);
    KeyClass keyClass;
    int32_t channel = -1;
};

class CAudioTrackKey : public CTrackKeyBase
{
  public:
    CAudioTrackKey() : CTrackKeyBase(KeyClass::Audio) {}
    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
};

class CBoolTrackKey : public CTrackKeyBase
{
  public:
    CBoolTrackKey() : CTrackKeyBase(KeyClass::Bool) {}
    bool value = false;
};

class CGraphicTrackKey : public CTrackKeyBase
{
  public:
    CGraphicTrackKey() : CTrackKeyBase(KeyClass::Graphic) {}
    int32_t spriteIndex = -1;
};

class CInstanceTrackKey : public CTrackKeyBase
{
  public:
    CInstanceTrackKey() : CTrackKeyBase(KeyClass::Instance) {}
    int32_t objectIndex = -1;
};

class CMessageEventKey : public CTrackKeyBase
{
  public:
    CMessageEventKey() : CTrackKeyBase(KeyClass::MessageEvent) {}
    ~CMessageEventKey() override;
    // Replaces the messages with copies of these (null entries stay null).
    void SetEvents(const char* const* texts, int32_t count);
    int32_t eventCount = 0;
    char** events = nullptr;
};

class CMomentEventKey : public CTrackKeyBase
{
  public:
    // Also holds the plain member "event" set to -1.
    CMomentEventKey();
    ~CMomentEventKey() override;
    char* scriptName = nullptr; // the function to call, kept until the game is prepared
};

// Real and colour keys hold a constant or are driven by a curve (their own, or an asset of the curve table).
class CCurveKeyBase : public CTrackKeyBase
{
  public:
    using CTrackKeyBase::CTrackKeyBase;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // The curve that drives the key: the embedded one when the flag is set, else the asset; null when neither.
    CAnimCurve* Curve() const;
    bool HasCurve() const;
    int32_t hasEmbeddedCurve = 0;
    int32_t curveIndex = -1;
    CAnimCurve* embeddedCurve = nullptr;
};

class CRealTrackKey : public CCurveKeyBase
{
  public:
    CRealTrackKey() : CCurveKeyBase(KeyClass::Real) {}
    float value = 0.0f;
};

class CColorTrackKey : public CCurveKeyBase
{
  public:
    CColorTrackKey() : CCurveKeyBase(KeyClass::Colour) {}
    int32_t colour = -1; // red in bits 0-7, green 8-15, blue 16-23, alpha 24-31
};

class CSequenceTrackKey : public CTrackKeyBase
{
  public:
    CSequenceTrackKey() : CTrackKeyBase(KeyClass::Sequence) {}
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    int32_t sequenceIndex = -1;
};

class CSpriteFramesTrackKey : public CTrackKeyBase
{
  public:
    CSpriteFramesTrackKey() : CTrackKeyBase(KeyClass::SpriteFrames) {}
    int32_t imageIndex = 0;
};

class CStringTrackKey : public CTrackKeyBase
{
  public:
    CStringTrackKey() : CTrackKeyBase(KeyClass::String) {}
    ~CStringTrackKey() override;
    char* value = nullptr;
};

class CTextTrackKey : public CTrackKeyBase
{
  public:
    CTextTrackKey() : CTrackKeyBase(KeyClass::Text) {}
    ~CTextTrackKey() override;
    char* text = nullptr;
    bool wrap = false;
    int32_t alignment = 0; // horizontal in the low 8 bits, vertical above
    int32_t fontIndex = -1;
};

// A new key of the class with its defaults.
CTrackKeyBase* TrackKey_Create(KeyClass keyClass);
