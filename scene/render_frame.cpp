#include "scene/render_frame.h"

#include "engine/counter_gems.h"
#include "engine/pair_moves.h"
#include "engine/resets.h"
#include "scene/own_well_step.h"

namespace {

bool DelayDone(std::int16_t delay) {
    return delay >= -1 && delay <= 1;
}

void RoundEnd(EngineState& e, SceneState& s) {
    const bool quiet = e.otherEventQueue.count == 0 && e.otherDropState == DropIdle;
    if (quiet && e.endSequence == 1) {
        e.scene.ownDelay = 60;
        e.scene.otherDelay = 60;
        s.endDelayFrames = 60;
        e.endSequence = 2;
    }
    if (s.endDelayFrames > 0)
        --s.endDelayFrames;
    if (e.resetPending == 1 && e.endSequence == 2 && s.endDelayFrames == 0 &&
        DelayDone(e.scene.ownDelay) && DelayDone(e.scene.otherDelay) && quiet) {
        ResetGameState(e);
        e.resetPending = 2;
    }
}

} // namespace

void RenderFrame(SceneContext& ctx) {
    RoundEnd(ctx.engine, ctx.scene);
    StepOwnBoard(ctx);
    if (ctx.stepOtherBoard != nullptr)
        ctx.stepOtherBoard(ctx);
}

std::int32_t FrameIntervalAfter(std::uint32_t elapsedMs) {
    // Repaired: the difference of two tick readings is taken unsigned, so a
    // wrap of the counter cannot overflow it.
    return elapsedMs >= FramePeriodMs ? 0 : static_cast<std::int32_t>(FramePeriodMs - elapsedMs);
}

std::uint32_t HuatuSelfTick(SceneContext& ctx, const Clock& clock) {
    const std::uint32_t start = clock.Now();
    ctx.nowMs = start;
    RenderFrame(ctx);
    ctx.scene.frameInterval = FrameIntervalAfter(ElapsedMs(start, clock.Now()));
    if (ctx.engine.pairState == PairStateSettle)
        ctx.scene.splitDropFast = 0;
    if (ctx.scene.splitDropFast == 1)
        ctx.scene.frameInterval = 0;
    return ctx.scene.frameInterval > 0 ? static_cast<std::uint32_t>(ctx.scene.frameInterval) : 1;
}
