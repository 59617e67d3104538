#pragma once

#include "core/Task.h"

// The task the scripts start and stop as their clock of the race: while it
// runs the kernel lists it, and stopping it also clears the frame time so
// the next frame's steps start from rest. Once stopped it holds the game's
// time (the scripts' pause): the frames go on, drawn and answering the
// keys and the mouse, but no game time passes in them until the scripts
// start it again. A timer never started holds nothing.
class CPGlobalTimer : public CPTask {
  public:
    static constexpr int kTaskType = 0;

    std::uint32_t GetObjectSize() const override { return sizeof(CPGlobalTimer); }
    std::string GetTypeName() const override { return "CPGlobalTimer - "; }
    bool Begin() override;
    void End() override;
    // The frame time itself is kept by the kernel; the timer has nothing
    // to add per frame.
    void Step() override {}
    int GetTaskType() const override { return kTaskType; }

    // Whether the game's time stands still: stopped by the scripts and not
    // started since.
    bool HoldsTime() const { return m_holding; }

  private:
    bool m_holding = false;
};

// The one timer of the game, made with the engine's services; null
// without them.
CPGlobalTimer* GetGlobalTimer();
void SetGlobalTimer(CPGlobalTimer* timer);
