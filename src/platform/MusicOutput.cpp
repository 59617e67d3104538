/*
 * Keeps the current music output in the shared system object. ScopedMusicOutput installs one for
 * its lifetime and clears it only if it is still installed.
 */
#include "platform/MusicOutput.h"

#include "platform/System.h"

namespace platform {

MusicOutput* GetMusicOutput() { return GetSystem().musicOutput; }

ScopedMusicOutput::ScopedMusicOutput(MusicOutput* output) : m_output(output)
{
    if (m_output)
        GetSystem().musicOutput = m_output;
}

ScopedMusicOutput::~ScopedMusicOutput()
{
    if (m_output && GetSystem().musicOutput == m_output)
        GetSystem().musicOutput = nullptr;
}

} // namespace platform
