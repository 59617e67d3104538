/*
 * Counts start calls in counters shared through System. Only the first start of each kind returns
 * S_OK; later ones return S_FALSE. An embedding start also counts as a component start, and ending
 * it takes one from both counts. An end call at zero is ignored.
 */
#include "platform/Component.h"

#include "platform/CallRecorder.h"
#include "platform/System.h"

namespace platform {

namespace {
int& ComponentStarts() { return GetSystem().componentStarts; }
int& EmbeddingStarts() { return GetSystem().embeddingStarts; }
} // namespace

HResult StartComponents()
{
    RecordCall("StartComponents");
    ++ComponentStarts();
    return ComponentStarts() == 1 ? S_OK : S_FALSE;
}

void EndComponents()
{
    RecordCall("EndComponents");
    if (ComponentStarts() > 0)
        --ComponentStarts();
}

HResult StartEmbedding()
{
    RecordCall("StartEmbedding");
    ++EmbeddingStarts();
    ++ComponentStarts();
    return EmbeddingStarts() == 1 ? S_OK : S_FALSE;
}

void EndEmbedding()
{
    RecordCall("EndEmbedding");
    if (EmbeddingStarts() == 0)
        return;
    --EmbeddingStarts();
    --ComponentStarts();
}

bool IsEmbeddingStarted() { return EmbeddingStarts() > 0; }

} // namespace platform
