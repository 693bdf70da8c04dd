// The audio front end over chunk-loaded sounds: sound records from SOND/AUDO,
// voices (choice, stealing, stops, pauses), gains and fades, pitch, emitters
// and falloff, channel counts and the listener's sides.
#include "FrontEndFixture.h"

#include <cmath>

namespace
{

// Sound ids are positions in the written list, and an empty slot keeps its place. The four pushes
// below therefore give ids 0 to 3, with nothing at 1 and mus_sea still found at 2.
TEST_F(AudioFrontEnd, SoundChunksBecomeRecordsWithTheirFlagsAndData)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd_plop", 0.1);
    w.sounds.push_back(std::nullopt);
    gamedata::SoundDesc stream;
    stream.name = "mus_sea";
    stream.kind = gamedata::SOUND_STREAMED;
    stream.fileName = "sea.ogg";
    stream.volume = 0.5f;
    w.sounds.push_back(stream);
    gamedata::SoundDesc old;
    old.name = "snd_old";
    old.kind = 3; // an older form: streamed and compressed
    w.sounds.push_back(old);
    Load(w);

    ASSERT_EQ(g_Audio.assets.size(), 4u);
    EXPECT_EQ(Audio_FindSoundByName("mus_sea"), 2);
    EXPECT_EQ(Audio_FindSoundByName("nothing"), -1);
    EXPECT_STREQ(Audio_GetName(0), "snd_plop");
    EXPECT_STREQ(Audio_GetName(1), ""); // an empty slot has no name
    EXPECT_FALSE(Audio_Exists(1));
    EXPECT_STREQ(Audio_GetName(100000), "<undefined>");
    EXPECT_GT(g_Audio.assets[0]->alBuffer, 0);
    EXPECT_TRUE(g_Audio.assets[2]->streamed && g_Audio.assets[2]->compressed);
    EXPECT_FLOAT_EQ(g_Audio.assets[2]->gain, 0.5f);
    EXPECT_TRUE(g_Audio.assets[3]->streamed);
    EXPECT_EQ(Audio_GetType(2), 1);
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_NEAR(Audio_SoundLength(0), 0.1, 1e-4);
}

// Two kinds of bad reference are covered: a sound whose audio index matches no entry, and an entry
// whose offset leads out of the file. Either costs only that sound its data, while a bad entry
// count fails the whole read.
TEST_F(AudioFrontEnd, AudioEntriesOutsideTheFileAreRefused)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd_a", 0.05);
    AddWavSound(w, "snd_b", 0.05);
    w.sounds[1]->audioIndex = 7; // no such entry
    Load(w, false);
    // Point entry 0 past the end of the file: it is refused, entry 1 was never
    // there.
    std::vector<uint8_t> bad = m_file;
    // The patches further down are written into bad after the chunk has been located, and
    // Audio_ReadAudo is expected to see them through this image, so the vector must not be resized
    // in between.
    DataImage image(bad.data(), bad.size());
    DataContainer container;
    DataError error;
    ASSERT_TRUE(DataFile_ReadContainer(image, container, error));
    const DataChunk* audo = container.Find(DataTag("AUDO"));
    ASSERT_NE(audo, nullptr);
    uint32_t huge = uint32_t(bad.size() - 2);
    // The payload starts with the 4-byte entry count, so +4 is the offset of entry 0. The new
    // offset lies two bytes before the end of the file: inside it, but without room for even a
    // 4-byte value.
    std::memcpy(&bad[size_t(audo->Payload()) + 4], &huge, 4);
    EXPECT_TRUE(Audio_ReadAudo(image, *audo, error));
    EXPECT_EQ(g_Audio.assets[0]->data, nullptr);
    EXPECT_EQ(g_Audio.assets[1]->data, nullptr);
    // A table that claims more entries than the chunk holds is refused whole.
    uint32_t many = 0x40000000;
    // At four bytes per entry this count comes to 2^32 bytes, which is 0 in 32-bit arithmetic, so
    // a size check done in 32 bits would let it through.
    std::memcpy(&bad[size_t(audo->Payload())], &many, 4);
    EXPECT_FALSE(Audio_ReadAudo(image, *audo, error));
}

TEST_F(AudioFrontEnd, PlayGivesGrowingVoiceIdsAndStopHidesTheVoiceAtOnce)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    Load(w);
    AudioPlayRequest r;
    r.InitPlain(0, 1, false);
    const int32_t first = r.Play();
    // The first id handed out is 400001, which keeps voice ids apart from sound ids such as 0.
    // Audio_IsPlaying takes either kind: a voice id asks about that voice, a sound id about the
    // voices playing that sound.
    EXPECT_EQ(first, 400001);
    AudioPlayRequest r2;
    r2.InitPlain(0, 1, false);
    EXPECT_EQ(r2.Play(), 400002);
    EXPECT_TRUE(Audio_IsPlaying(first));
    EXPECT_TRUE(Audio_IsPlaying(0));
    EXPECT_FALSE(Audio_IsPlaying(400000));

    Audio_StopSound(first);
    EXPECT_FALSE(Audio_IsPlaying(first)); // the countdown hides it
    ALsource* src = g_Audio.context->Source(g_Audio.sources[0]);
    EXPECT_EQ(src->state, AL_PLAYING);
    EXPECT_FLOAT_EQ(src->targetGain, 0.0f); // silent at once
    Tick();
    EXPECT_EQ(src->state, AL_PLAYING);
    Tick();
    EXPECT_EQ(src->state, AL_STOPPED); // released two ticks later
    EXPECT_FALSE(g_Audio.voices[0]->active);
}

TEST_F(AudioFrontEnd, AFullVoiceTableStealsTheLowestPriorityBelowTheRequest)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    Load(w);
    Audio_SetChannelCount(8);
    ASSERT_EQ(g_Audio.sourceCount, 8);
    for (int i = 0; i < 8; ++i)
    {
        AudioPlayRequest r;
        // The voices loop, so none can end and free its slot. Only slot 3 holds priority 4, which
        // leaves a single possible victim.
        r.InitPlain(0, i == 3 ? 4.0f : 5.0f, true);
        ASSERT_GT(r.Play(), 0);
    }
    AudioPlayRequest same;
    same.InitPlain(0, 4.0f, false);
    EXPECT_EQ(same.Play(), -1); // nothing strictly below 4
    AudioPlayRequest higher;
    higher.InitPlain(0, 6.0f, false);
    const int32_t id = higher.Play();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Audio_FindVoice(id)->sourceIndex, 3); // the priority-4 voice
}

TEST_F(AudioFrontEnd, ChannelCountsRoundAsTheFrontEndAsksAndEveryVoiceHasAnOggChannel)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 0.1);
    Load(w);
    // Each pair is the count asked for and the count obtained, for example 3 gives 6. The last
    // pair has to leave 10 sources, because the loop after it walks slots 0 to 9.
    const int32_t cases[][2] = {{1, 4}, {2, 4}, {3, 6}, {5, 6}, {8, 8}, {7, 10}};
    for (const auto& c : cases)
    {
        Audio_SetChannelCount(c[0]);
        EXPECT_EQ(g_Audio.sourceCount, c[1]) << c[0];
    }
    // 10 sources over 4 streaming threads: voices 8 and 9 still find a channel.
    for (int32_t slot = 0; slot < 10; ++slot)
    {
        g_OggAudio.StopSound(slot);
        EXPECT_NE(g_OggAudio.FindChannel(slot, -1), nullptr) << slot;
    }
}

TEST_F(AudioFrontEnd, GainFadesFollowTheTickTimeAndEndOnTheTarget)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 5.0);
    Load(w);
    Tick();
    AudioPlayRequest r;
    r.InitPlain(0, 1, true);
    const int32_t id = r.Play();
    Audio_SoundGain(id, 0.0f, 1000);
    // Tick takes microseconds and the fade milliseconds: 500000 is half of 1000 ms, so the gain is
    // halfway from 1 to 0. The next tick brings the total to 1100 ms, and the gain has to stop at
    // 0 instead of running on to -0.1.
    Tick(500000);
    EXPECT_NEAR(Audio_GetGain(id), 0.5f, 1e-5);
    EXPECT_NEAR(SourceOf(id)->targetGain, 0.5f, 1e-5);
    Tick(600000);
    EXPECT_FLOAT_EQ(Audio_GetGain(id), 0.0f);
    // A sound's own gain multiplies in; setting the same gain again pushes
    // nothing.
    Audio_SoundGain(id, 1.0f, 0);
    // Id 0 names the sound, not a voice, so this sets the factor its voices are multiplied by: 1 *
    // 0.25 = 0.25. A time of 0 ms applies it at once.
    Audio_SoundGain(0, 0.25f, 0);
    EXPECT_FLOAT_EQ(SourceOf(id)->targetGain, 0.25f);
    // A marker planted directly in the source: if the repeated call below pushed its gain again,
    // this would turn back into 0.25.
    SourceOf(id)->targetGain = 0.9f;
    Audio_SoundGain(0, 0.25f, 0);
    EXPECT_FLOAT_EQ(SourceOf(id)->targetGain, 0.9f);
}

TEST_F(AudioFrontEnd, PitchIsClampedAndPauseCountsAsPlaying)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    Load(w);
    AudioPlayRequest r;
    r.InitPlain(0, 1, false);
    const int32_t id = r.Play();
    Audio_SoundPitch(id, 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(id), 0.0039f);
    Audio_SoundPitch(id, 1000.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(id), 256.0f);
    Audio_PauseSound(id);
    EXPECT_TRUE(Audio_IsPaused(id));
    EXPECT_TRUE(Audio_IsPlaying(id));
    // The pause was made with the voice id and is lifted with the sound id, which has to reach the
    // sound's paused voice.
    Audio_ResumeSound(0);
    EXPECT_FALSE(Audio_IsPaused(id));
}

TEST_F(AudioFrontEnd, AFinishedVoiceIsFreedAndItsIdFindsNothingOnceReused)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 0.02); // 960 frames
    Load(w);
    AudioPlayRequest r;
    r.InitPlain(0, 1, false);
    const int32_t id = r.Play();
    // The 1024 frames run past the 960 of the sound, so the voice ends within this one block. No
    // tick follows, so the end has to show without one.
    Mix(1024);
    EXPECT_FALSE(Audio_IsPlaying(id));
    AudioPlayRequest again;
    again.InitPlain(0, 1, false);
    const int32_t next = again.Play();
    EXPECT_EQ(Audio_FindVoice(next)->sourceIndex,
              0); // the finished voice was taken again
    EXPECT_EQ(Audio_FindVoice(id), nullptr);
}

TEST_F(AudioFrontEnd, EmittersAreReusedGrowByEightAndMoveTheirVoicesOnTheNextTick)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    Load(w);
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    EXPECT_EQ(Audio_EmitterCreate(), 1);
    EXPECT_EQ(Audio_EmitterCreate(), 2);
    Audio_EmitterFree(1);
    EXPECT_FALSE(Audio_EmitterExists(1));
    EXPECT_EQ(Audio_EmitterCreate(), 1);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(Audio_EmitterCreate(), i);
    // Indices 0 to 7 fill the first eight places, so the ninth emitter makes the table grow to 16.
    EXPECT_EQ(Audio_EmitterCreate(), 8);
    EXPECT_EQ(g_Audio.emitters.size(), 16u);

    Audio_EmitterPitch(2, -1.0f);
    EXPECT_FLOAT_EQ(Audio_EmitterGetPitch(2), 1.0f);
    Audio_EmitterGain(2, -1.0f);
    EXPECT_FLOAT_EQ(Audio_EmitterGetGain(2), 0.0f);
    Audio_EmitterGain(2, 0.5f);

    AudioPlayRequest r;
    r.InitOnEmitter(2, 0, 1, true);
    const int32_t id = r.Play();
    ALsource* src = SourceOf(id);
    EXPECT_FLOAT_EQ(src->targetGain, 0.5f);
    Audio_EmitterPosition(2, 50, 0, 0);
    EXPECT_FLOAT_EQ(src->position[0], 0.0f); // not pushed by the setter
    Tick();
    EXPECT_FLOAT_EQ(src->position[0], 50.0f);
    Audio_EmitterFalloff(2, 10, 500, 2);
    EXPECT_FLOAT_EQ(src->referenceDistance, 10.0f); // at once
    EXPECT_FLOAT_EQ(src->rolloffFactor, 2.0f);

    AudioPlayRequest off;
    off.InitOnEmitter(20, 0, 1, false);
    EXPECT_EQ(off.Play(), -1);
}

TEST_F(AudioFrontEnd, FalloffModelsSelectTheDeviceModelOfTheirNumber)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    Load(w);
    EXPECT_EQ(Audio_GetFalloffModel(), AL_NONE);
    Audio_SetFalloffModel(3);
    EXPECT_EQ(Audio_GetFalloffModel(), AL_LINEAR_DISTANCE);
    AudioPlayRequest r;
    r.InitAt(0, 30, 0, 0, 10, 100, 1, 1, false);
    const int32_t id = r.Play();
    EXPECT_EQ(SourceOf(id)->distanceModel, AL_LINEAR_DISTANCE);
    // A number without a model is not ignored: the query then answers -1 instead of keeping the
    // linear model.
    Audio_SetFalloffModel(12);
    EXPECT_EQ(Audio_GetFalloffModel(), -1);
}

// A voice at +x must be louder on the right than on the left with the listener
// as audio starts it.
TEST_F(AudioFrontEnd, ASoundToTheRightOfTheListenerIsLouderOnTheRight)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    Load(w);
    Tick(); // the listener reaches the device
    AudioPlayRequest r;
    r.InitAt(0, 100, 0, 0, 10, 1000, 1, 1, true);
    const int32_t id = r.Play();
    ASSERT_GT(id, 0);
    Mix(256);
    const ALsource* src = SourceOf(id);
    // channelGains is indexed by output channel, so index 0 means left only while this holds. The
    // factor of 2 below asks for a clear pan, not a rounding difference.
    ASSERT_EQ(g_Audio.device->channelTable[0], FRONT_LEFT);
    EXPECT_GT(src->channelGains[1], 2.0f * src->channelGains[0]);
}

TEST_F(AudioFrontEnd, NoAudioOpensNothingAndDisabledAudioAnswersDefaults)
{
    gamedata::GameDataWriter w;
    AddWavSound(w, "snd", 1.0);
    // Has to be set before Load, which would otherwise open the device. Sound 0 is in the file all
    // the same, yet it is reported as not existing.
    g_CommandLine.audioOff = true;
    Load(w);
    EXPECT_EQ(g_Audio.device, nullptr);
    EXPECT_FALSE(Audio_IsEnabled());
    AudioPlayRequest r;
    r.InitPlain(0, 1, false);
    EXPECT_EQ(r.Play(), -1);
    EXPECT_FALSE(Audio_Exists(0));
}

} // namespace
