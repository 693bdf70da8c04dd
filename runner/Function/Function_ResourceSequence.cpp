// The sequence and animation-curve members of the "Resource.." family, answered by the sequence manager.
#include "Function/Function_Resource.h"

#include "Scaffold/Scaffold_Sequences.h"

void F_SequenceLength(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_length", result, self, other, argc, args);
}

void F_SequenceFps(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_fps", result, self, other, argc, args);
}

void F_SequenceLoopmode(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_loopmode", result, self, other, argc, args);
}

void F_SequenceName(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_name", result, self, other, argc, args);
}

void F_SequenceGetLength(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get_length", result, self, other, argc, args);
}

void F_SequenceGetFps(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get_fps", result, self, other, argc, args);
}

void F_SequenceGetLoopmode(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get_loopmode", result, self, other, argc, args);
}

void F_SequenceGetName(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get_name", result, self, other, argc, args);
}

void F_SequenceGetTracks(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get_tracks", result, self, other, argc, args);
}

void F_SequenceTrackGetName(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_get_name", result, self, other, argc, args);
}

void F_SequenceTrackGetType(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_get_type", result, self, other, argc, args);
}

void F_SequenceTrackGetAnimcurves(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_get_animcurves", result, self, other, argc, args);
}

void F_SequenceTrackGetNumkeyframes(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_get_numkeyframes", result, self, other, argc, args);
}

void F_SequenceTrackGetKeyframe(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_get_keyframe", result, self, other, argc, args);
}

void F_SequenceTrackGetTracks(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_get_tracks", result, self, other, argc, args);
}

void F_AnimcurveGet(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_get", result, self, other, argc, args);
}

void F_AnimcurveGetChannel(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_get_channel", result, self, other, argc, args);
}

void F_AnimcurveGetChannelIndex(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_get_channel_index", result, self, other, argc, args);
}

void F_AnimcurveChannelEvaluate(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_channel_evaluate", result, self, other, argc, args);
}

void F_SequenceCreate(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_create", result, self, other, argc, args);
}

void F_SequenceDestroy(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_destroy", result, self, other, argc, args);
}

void F_SequenceGet(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get", result, self, other, argc, args);
}

void F_SequenceExists(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_exists", result, self, other, argc, args);
}

void F_AnimcurveCreate(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_create", result, self, other, argc, args);
}

void F_AnimcurveDestroy(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_destroy", result, self, other, argc, args);
}

void F_AnimcurveExists(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_exists", result, self, other, argc, args);
}

void F_AnimcurveChannelNew(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_channel_new", result, self, other, argc, args);
}

void F_AnimcurvePointNew(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("animcurve_point_new", result, self, other, argc, args);
}

void F_SequenceKeyframeNew(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_keyframe_new", result, self, other, argc, args);
}

void F_SequenceKeyframedataNew(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_keyframedata_new", result, self, other, argc, args);
}

void F_SequenceTrackNew(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_track_new", result, self, other, argc, args);
}

void F_SequenceGetObjects(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_get_objects", result, self, other, argc, args);
}

void F_SequenceInstanceOverrideObject(PW_BUILTIN_ARGS)
{
    g_SequencesScaffold.builtin("sequence_instance_override_object", result, self, other, argc, args);
}
