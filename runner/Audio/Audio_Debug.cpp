// The audio views of the debug overlay: every source of the current context with its buffers, and the sync-group
// view of the Ogg layer.
#include "Audio/Audio_Main.h"
#include "Audio/Audio_Ogg.h"
#include "Audio/Audio_Records.h"
#include "Audio/ReVovoDI/ALInternal.h"
#include "Drawing/Draw_Overlay.h"

namespace
{

// Draws the audio state as text and boxes on the debug overlay. Audio_DebugDraw walks the sources
// of the current OpenAL context under its lock and prints one row for each that has left the
// initial state, coloured by StateColour. ActiveVoiceOf links a source back to the front end's
// voice table, which decides whether a row shows a buffer name or -1. The sync-group view is left
// to the Ogg layer.
uint32_t StateColour(int32_t state)
{
    switch (state)
    {
    case AL_PLAYING:
        return 0xFFFFFFFFu;
    case AL_PAUSED:
        return 0xFF00FFFFu;
    default:
        return 0xFF0000FFu;
    }
}

// The voice playing on the source, when one is active.
const CNoise* ActiveVoiceOf(const ALCcontext& context, const ALsource& source)
{
    // A voice holds an index into g_Audio.sources, and that entry holds an OpenAL name, which the
    // context resolves to the source object to compare. The range checks come first because a
    // voice without a source has a negative index.
    for (const auto& v : g_Audio.voices)
        if (v && v->active && v->sourceIndex >= 0 && size_t(v->sourceIndex) < g_Audio.sources.size() &&
            context.Source(g_Audio.sources[size_t(v->sourceIndex)]) == &source)
            return v.get();
    return nullptr;
}

} // namespace

void Audio_DebugDraw()
{
    ALCcontext* context = alcGetCurrentContext();
    if (!context) return;
    // Held for the whole draw, so code that takes the same lock cannot change the source list or
    // the queues during the walk.
    MutexGuard guard(context->lock);
    const float line = float(DebugOverlay_LineHeight());
    const uint32_t outline = 0x0FF00000u;
    float y = 100.0f;
    DebugOverlay_DrawTextOutlined(10, y, outline, 0xFFFFFFFFu, "Audio Debug!");
    y += line;
    DebugOverlay_DrawTextOutlined(10, y, outline, 0xFFFFFFFFu, "Active Sources");
    y += line;
    const float narrow = float(DebugOverlay_TextWidth("MMM", 3));
    const float middle = float(DebugOverlay_TextWidth("MMMMM", 5));
    const float wide = float(DebugOverlay_TextWidth("MMMMMMMM", 8));
    for (const ALsource* s : context->sources)
    {
        if (!s || s->state == AL_INITIAL) continue;
        const uint32_t colour = StateColour(s->state);
        const ALbuffer* playing = ActiveVoiceOf(*context, *s) ? s->current : nullptr;
        float x = 10.0f;
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%u", s->name);
        x += narrow;
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%d", playing ? int32_t(playing->name) : -1);
        x += middle;
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%d", s->Queued());
        x += narrow;
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%d", s->processed);
        x += narrow;
        // Shows the pitch as 16.16 fixed point: 1.0 prints as 00010000 and 1.5 as 00018000.
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%08x", uint32_t(int64_t(s->pitch * 65536.0f)));
        x += wide;
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%-10s",
                                      s->current && !s->current->label.empty() ? s->current->label.c_str() : "none");
        x += wide + narrow;
        DebugOverlay_DrawTextOutlined(x, y, outline, colour, "%08x", s->positionFrames);
        x += wide;
        // One box per queued buffer (or the single buffer set on the source), the one playing marked at its offset.
        std::vector<const ALbuffer*> boxes(s->queue.begin(), s->queue.end());
        // A source with a buffer set directly has an empty queue, so its one buffer is added to
        // get a box as well.
        if (boxes.empty() && s->current) boxes.push_back(s->current);
        for (const ALbuffer* b : boxes)
        {
            DebugOverlay_DrawRect(x, y, 100.0f, line - 2.0f, 0xFF303030u);
            DebugOverlay_DrawTextFormatted(x + 2.0f, y, 0xFF0000FFu, "%u", b ? b->name : 0u);
            // A box is 100 units wide, so frame 11025 of 44100 puts the marker 25 units in. The
            // frameCount test keeps an empty buffer from dividing by zero.
            if (b && b == s->current && b->frameCount > 0)
                DebugOverlay_DrawRect(x + float(s->positionFrames) * 100.0f / float(b->frameCount), y, 2.0f,
                                      line - 2.0f, 0xFFFFFFFFu);
            x += 105.0f;
        }
        y += line;
    }
}

void Audio_SyncGroupDebugDraw()
{
    g_OggAudio.DrawDebug();
}
