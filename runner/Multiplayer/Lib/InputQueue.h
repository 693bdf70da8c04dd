// The inputs of one player: frame delay with padding, prediction of inputs that have not arrived, and detection of
// an arriving input that contradicts its prediction (which makes the synchroniser roll back). Frames are numbered in
// generations: a generation's number is its first frame.
#pragma once

#include "Multiplayer/Lib/GameInput.h"

#include <vector>

namespace Rollback
{

inline constexpr int kInputQueueLength = 128;
inline constexpr int kMaxFrameDelay = 20;

class InputQueue
{
  public:
    void Init(int id, int inputSize);

    // Adds the player's input for its frame (before delay). Answers every input stored, in frame order: padding
    // first, then the input at its delayed frame; empty when the input came too late and was dropped.
    std::vector<GameInput> AddInput(const GameInput& input);
    // Why `input`, coming from outside, would break the queue's rules (null when it may be added).
    const char* CheckInput(const GameInput& input) const;

    bool GetInput(int32_t generation, int32_t frame, GameInput* out);
    bool GetConfirmedInput(int32_t frame, GameInput* out) const;
    int32_t GetFirstIncorrectFrame() const { return m_firstIncorrectFrame; }
    int32_t GetLastConfirmedFrame() const;
    void ResetPrediction(int32_t frame);
    void DiscardFrames(int32_t startFrame, int32_t generation);

    void SetFrameDelay(int frames);
    void AdjustFrameDelay(int target);
    int GetFrameDelay() const { return m_frameDelay; }

    int32_t LastAddedFrame() const { return m_lastAddedFrame; }
    int32_t LastAddedGeneration() const { return m_lastAddedGeneration; }
    int32_t LastUserAddedFrame() const { return m_lastUserAddedFrame; }
    const GameInput& Prediction() const { return m_prediction; }

  private:
    // The delayed frame of (generation, frame) and the padding before it; -1 when the input is dropped.
    int32_t PrepareForFrame(int32_t generation, int32_t frame, std::vector<GameInput>* padding);
    void AddDelayedInput(const GameInput& input, int32_t frameNumber);
    static int Slot(int32_t frame) { return int(frame % kInputQueueLength); }

    int m_id = 0;
    int32_t m_lastUserAddedFrame = GameInput::NullFrame;
    int32_t m_lastUserAddedGeneration = -1;
    int32_t m_lastAddedFrame = GameInput::NullFrame;
    int32_t m_lastAddedGeneration = -1;
    int32_t m_firstIncorrectFrame = GameInput::NullFrame;
    int32_t m_lastFrameRequested = GameInput::NullFrame;
    int m_frameDelay = 0;
    GameInput m_inputs[kInputQueueLength];
    GameInput m_prediction;
};

} // namespace Rollback
