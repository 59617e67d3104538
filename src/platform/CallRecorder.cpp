/*
 * Appends each call to the recorder attached to System, and does nothing when none is attached.
 */
#include "platform/CallRecorder.h"

#include "platform/System.h"

namespace platform {

void RecordCall(const std::string& call)
{
    if (auto* calls = GetSystem().callRecorder)
        calls->push_back(call);
}

} // namespace platform
