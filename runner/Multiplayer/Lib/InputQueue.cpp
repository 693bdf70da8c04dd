// Per-player input queues.
#include "Multiplayer/Lib/InputQueue.h"

#include "Multiplayer/Lib/Log.h"

#include <algorithm>
#include <climits>

namespace Rollback
{

// A ring of inputs for one player, indexed by frame, which guesses inputs that have not arrived.
// AddInput shifts a frame by the delay, fills gaps and stores it through AddDelayedInput, which
// also checks it against a running prediction. GetInput returns the stored input or starts a
// prediction. The first wrong guess is kept in m_firstIncorrectFrame, and ResetPrediction must
// clear it before GetInput is called again.
static const char kFile[] = "multiplayer/lib/input_queue";

// The prediction gets the input size too, and that is the size later inputs are checked against.
void InputQueue::Init(int id, int inputSize)
{
    m_id = id;
    m_lastUserAddedFrame = GameInput::NullFrame;
    m_lastUserAddedGeneration = -1;
    m_lastAddedFrame = GameInput::NullFrame;
    m_lastAddedGeneration = -1;
    m_firstIncorrectFrame = GameInput::NullFrame;
    m_lastFrameRequested = GameInput::NullFrame;
    m_frameDelay = 0;
    for (GameInput& in : m_inputs)
        in.Init(nullptr, inputSize);
    m_prediction.Init(nullptr, inputSize);
}

int32_t InputQueue::GetLastConfirmedFrame() const
{
    Log("returning last confirmed frame %d.\n", m_lastAddedFrame);
    return m_lastAddedFrame;
}

// Makes the checks that AddInput and its helpers assert, but without changing anything, and
// returns the reason for a refusal. Null means the input can be passed on, which includes a late
// one that will be dropped.
const char* InputQueue::CheckInput(const GameInput& input) const
{
    if (input.size != m_prediction.size) return "input size";
    if (input.generation < 0 || input.frame < 0) return "unassigned frame";
    // Leaves room for the additions of the delay and the queue length further on, which could
    // otherwise overflow.
    if (input.frame > INT32_MAX - 2 * kInputQueueLength) return "frame out of range";
    if (input.frame > m_lastUserAddedFrame + 1) return "frame after a gap";
    if (input.generation < m_lastAddedGeneration) return "old generation";
    // A generation's number is also its first frame: generation 40 expects frame 40 first,
    // whatever was added before.
    const int32_t expected = input.generation == m_lastAddedGeneration ? m_lastAddedFrame + 1 : input.generation;
    const int32_t target = input.frame + m_frameDelay;
    if (expected > target) return nullptr; // dropped as late
    // Limits the padding, which would otherwise run round the ring and overwrite itself.
    if (target - expected >= kInputQueueLength) return "frame too far ahead";
    if (expected != 0)
    {
        // The first frame stored must follow what its slot's predecessor holds.
        const GameInput& before = m_inputs[Slot(expected - 1)];
        if (before.generation == input.generation && before.frame != expected - 1) return "queue out of step";
        if (expected == target && before.frame != target - 1) return "queue out of step";
    }
    // AddDelayedInput asserts that no stored frame lies past the prediction. Checking the first
    // one is enough, as the prediction moves on with each frame stored.
    if (m_prediction.generation == input.generation && m_prediction.frame != GameInput::NullFrame &&
        expected > m_prediction.frame)
        return "frame past the prediction";
    return nullptr;
}

std::vector<GameInput> InputQueue::AddInput(const GameInput& input)
{
    Log("adding input frame number (%d, %d) to queue.\n", input.generation, input.frame);
    RB_ASSERT(kFile, input.frame <= m_lastUserAddedFrame + 1);
    // Recorded before the late check, so a dropped frame still counts as added and the next one
    // does not look like a gap.
    m_lastUserAddedFrame = input.frame;
    m_lastUserAddedGeneration = input.generation;
    std::vector<GameInput> stored;
    const int32_t target = PrepareForFrame(input.generation, input.frame, &stored);
    if (target == GameInput::NullFrame) return stored;
    AddDelayedInput(input, target);
    GameInput placed = input;
    placed.frame = target;
    stored.push_back(placed);
    return stored;
}

// Returns the frame at which the input belongs, or NullFrame to drop it. With delay 2, the first
// input of generation 0 at frame 0 has target 2: frames 0 and 1 are padded, and AddInput returns
// three inputs in frame order.
int32_t InputQueue::PrepareForFrame(int32_t generation, int32_t frame, std::vector<GameInput>* padding)
{
    Log("Prepare queue for frame (%d, %d).\n", generation, frame);
    const bool newGeneration = generation != m_lastAddedGeneration;
    const int32_t expected = newGeneration ? generation : m_lastAddedFrame + 1;
    const int32_t target = frame + m_frameDelay;
    // Happens after the delay was lowered. If frame 5 was stored at 8 with delay 3 and the delay
    // is now 1, frames 6 and 7 aim at 7 and 8 and are dropped, and frame 8 fits at 9.
    if (expected > target)
    {
        Log("Dropping input frame %d (expected next frame to be %d).\n", target, expected);
        return GameInput::NullFrame;
    }
    for (int32_t i = expected; i < target; ++i)
    {
        Log("Adding padding frame (%d, %d), is_new_generation: %d.\n", generation, i,
            generation != m_lastAddedGeneration ? 1 : 0);
        GameInput pad;
        // The first frame of a new generation is padded with a blank input, so nothing leaks over
        // from the old one. Storing it updates m_lastAddedGeneration, and later padding repeats
        // the frame before.
        if (generation != m_lastAddedGeneration)
        {
            pad.Init(nullptr, m_prediction.size);
            pad.generation = generation;
        }
        else
        {
            pad = m_inputs[Slot(i - 1)];
        }
        pad.frame = i;
        AddDelayedInput(pad, i);
        padding->push_back(pad);
    }
    // Adding the queue length less one finds the preceding slot without a negative index when
    // target is 0.
    const int lastIndex = Slot(target + kInputQueueLength - 1);
    RB_ASSERT(kFile, target == 0 || target == m_inputs[lastIndex].frame + 1);
    return target;
}

void InputQueue::AddDelayedInput(const GameInput& input, int32_t frameNumber)
{
    Log("adding delayed input frame number (%d, %d) to queue.\n", input.generation, frameNumber);
    RB_ASSERT(kFile, input.size == m_prediction.size);
    RB_ASSERT(kFile, input.generation != m_lastAddedGeneration || frameNumber == m_lastAddedFrame + 1);
    const int indexLastFrame = Slot(frameNumber + kInputQueueLength - 1);
    RB_ASSERT(kFile, frameNumber == 0 || m_inputs[indexLastFrame].generation != input.generation ||
                         m_inputs[indexLastFrame].frame == frameNumber - 1);
    GameInput& slot = m_inputs[Slot(frameNumber)];
    slot = input;
    slot.frame = frameNumber;
    m_lastAddedFrame = frameNumber;
    m_lastAddedGeneration = input.generation;

    if (m_prediction.generation == input.generation && m_prediction.frame != GameInput::NullFrame)
    {
        RB_ASSERT(kFile, frameNumber <= m_prediction.frame);
        // Only the first wrong frame is kept, since the game has to be replayed from the earliest
        // one.
        if (m_firstIncorrectFrame == GameInput::NullFrame && !m_prediction.Equal(input, true))
        {
            Log("frame %d does not match prediction.  marking error.\n", frameNumber);
            m_firstIncorrectFrame = frameNumber;
        }
        // The prediction ends once each frame handed out is confirmed. Guessed from 5 and
        // requested up to 7, matching inputs for 5 and 6 move m_prediction.frame to 6 and 7, and
        // the one for 7 ends it. After a wrong guess it keeps moving on until ResetPrediction.
        if (m_prediction.frame == m_lastFrameRequested && m_firstIncorrectFrame == GameInput::NullFrame)
        {
            Log("prediction is correct!  dumping out of prediction mode.\n");
            m_prediction.frame = GameInput::NullFrame;
        }
        else if (frameNumber == m_prediction.frame)
        {
            m_prediction.frame++;
        }
    }
}

// Returns true for a stored input and false for a guess. A running prediction is reused for later
// frames, with only the frame number changed in the copy handed out.
bool InputQueue::GetInput(int32_t generation, int32_t requestedFrame, GameInput* out)
{
    Log("requesting input frame (%d, %d).\n", generation, requestedFrame);
    RB_ASSERT(kFile, m_firstIncorrectFrame == GameInput::NullFrame);
    m_lastFrameRequested = requestedFrame;
    if (m_prediction.frame == GameInput::NullFrame)
    {
        const GameInput& slot = m_inputs[Slot(requestedFrame)];
        if (slot.generation == generation && slot.frame == requestedFrame)
        {
            *out = slot;
            Log("returning confirmed frame number (%d, %d).\n", slot.generation, slot.frame);
            return true;
        }
        // A new generation has no input to repeat, so the guess is blank; otherwise the player is
        // taken to go on with the last input added.
        if (generation != m_lastAddedGeneration)
        {
            Log("basing new prediction frame from nothing, since we have no frames yet for generation: %d.\n",
                generation);
            m_prediction.Erase();
            m_prediction.generation = generation;
        }
        else
        {
            const int index = Slot(m_lastAddedFrame);
            m_prediction = m_inputs[index];
            Log("basing new prediction frame from previously added frame (index: %d, frame: (%d, %d)).\n", index,
                m_prediction.generation, m_prediction.frame);
        }
        // Stays at the first frame still to be confirmed, while m_lastFrameRequested follows the
        // latest request.
        m_prediction.frame = requestedFrame;
    }
    RB_ASSERT(kFile, m_prediction.frame >= 0);
    *out = m_prediction;
    out->frame = requestedFrame;
    Log("returning prediction frame number %d (%d, %d).\n", requestedFrame, m_prediction.generation,
        m_prediction.frame);
    return false;
}

bool InputQueue::GetConfirmedInput(int32_t requestedFrame, GameInput* out) const
{
    RB_ASSERT(kFile, m_firstIncorrectFrame == GameInput::NullFrame || requestedFrame < m_firstIncorrectFrame);
    if (requestedFrame < 0) return false;
    const GameInput& slot = m_inputs[Slot(requestedFrame)];
    // Slots are reused, so the frame number tells whether this one still holds, or already holds,
    // the frame asked for. No guess is ever returned here.
    if (slot.frame != requestedFrame) return false;
    *out = slot;
    return true;
}

void InputQueue::ResetPrediction(int32_t frame)
{
    RB_ASSERT(kFile, m_firstIncorrectFrame == GameInput::NullFrame || frame <= m_firstIncorrectFrame);
    Log("resetting all prediction errors back to frame %d.\n", frame);
    // A prediction that starts before `frame` is left as it is. Otherwise all three marks are
    // cleared, and the next GetInput looks in the slots again.
    if (m_prediction.frame == GameInput::NullFrame || m_prediction.frame >= frame)
    {
        m_prediction.frame = GameInput::NullFrame;
        m_firstIncorrectFrame = GameInput::NullFrame;
        m_lastFrameRequested = GameInput::NullFrame;
    }
}

void InputQueue::DiscardFrames(int32_t startFrame, int32_t generation)
{
    Log("Discard frame in queue %d, start_frame: %d, current_generation: %d.\n", m_id, startFrame, generation);
    for (int32_t i = startFrame; i < startFrame + kInputQueueLength; ++i)
    {
        GameInput& slot = m_inputs[Slot(i)];
        // Delayed input of the new generation first lands m_frameDelay frames after the start, so
        // the frames before it become blank inputs of that generation. With start 20 and delay 2
        // these are 20 and 21; from 22 on, old inputs are emptied.
        if (i < startFrame + m_frameDelay)
        {
            Log("Reset input before frame_delay offset in queue: %d, %d.\n", m_id, i);
            slot.Erase();
            slot.generation = generation;
            slot.frame = i;
            continue;
        }
        // Stops at the first slot that holds another frame or already belongs to this generation.
        if (slot.frame != i || slot.generation == generation) break;
        // Thirty bytes take 270 characters at nine per byte, which leaves enough room for the
        // heading.
        char text[400];
        slot.Describe(text, sizeof text, true);
        Log("Discarding input in queue: %d, %s.\n", m_id, text);
        slot.Erase();
        slot.frame = GameInput::NullFrame;
    }
}

// A negative request stands for the default of 5, and 0 becomes 1.
static int MapDelay(int frames)
{
    if (frames < 0) return 5;
    if (frames == 0) return 1;
    return std::min(frames, kMaxFrameDelay);
}

void InputQueue::SetFrameDelay(int frames)
{
    if (frames == m_frameDelay) return;
    m_frameDelay = MapDelay(frames);
    Log("frame delay set to %d.\n", m_frameDelay);
}

void InputQueue::AdjustFrameDelay(int target)
{
    if (target == m_frameDelay) return;
    // One call moves the delay by at most 5, and differences up to 2 are ignored so that it does
    // not keep wavering. At delay 3, a target of 5 changes nothing and a target of 12 becomes 8
    // before the upper limit is applied.
    target = std::clamp(target, m_frameDelay - 5, m_frameDelay + 5);
    if (std::abs(target - m_frameDelay) <= 2) return;
    m_frameDelay = MapDelay(target);
    Log("frame delay set to %d.\n", m_frameDelay);
}

} // namespace Rollback
