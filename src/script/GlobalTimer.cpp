/*
 * Begin and End switch the timer task's held-time flag around the base task's start and stop, and
 * a file-level pointer keeps the game's timer.
 */
#include "script/GlobalTimer.h"

namespace {
CPGlobalTimer* g_globalTimer = nullptr;
}

bool CPGlobalTimer::Begin()
{
    // A failed base start returns false and leaves the held-time flag as it was.
    if (!CPTask::Begin())
        return false;
    m_holding = false;
    return true;
}

void CPGlobalTimer::End()
{
    CPTask::End();
    m_holding = true;
}

CPGlobalTimer* GetGlobalTimer() { return g_globalTimer; }

void SetGlobalTimer(CPGlobalTimer* timer) { g_globalTimer = timer; }
