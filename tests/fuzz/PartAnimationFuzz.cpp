// Part-animation files: the tracks, each then played (looping and not)
// for a few frames on an object with a script, as the game plays them.
#include "FuzzSupport.h"

#include "Render/PartAnimation.h"
#include "Render/PartAnimationFile.h"
#include "core/GameObject.h"
#include "support/CommandDrain.h"

namespace {

// Builds one track as the loader reads it: a 4-byte name length, the name, a 4-byte key count,
// then for each key a 4-byte duration and twelve floats. Every value is copied in host byte order.
// The fourth float is the key index k, so no two keys are alike.
std::string Track(const std::string& name, const std::vector<float>& durations)
{
    std::string bytes;
    auto put = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const std::int32_t nameSize = static_cast<std::int32_t>(name.size());
    put(&nameSize, 4);
    bytes += name;
    const std::int32_t keys = static_cast<std::int32_t>(durations.size());
    put(&keys, 4);
    for (std::size_t k = 0; k < durations.size(); ++k) {
        put(&durations[k], 4);
        const float columns[12] = {1, 0, 0, static_cast<float>(k), 0, 1, 0, 0, 0, 0, 1, 0};
        put(columns, sizeof(columns));
    }
    return bytes;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // The file starts with a 4-byte track count of 2, followed by "door" with three keys and "lid"
    // with four.
    const std::int32_t two = 2;
    std::string file(reinterpret_cast<const char*>(&two), 4);
    file += Track("door", {1.0f, 1.0f, 1.0f}) + Track("lid", {0.25f, 0.5f, 0.75f, 1.0f});
    return {file};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzRenderWorld world;
    WriteFuzzFile("Data/Animations/input.pan", data, size);
    PartAnimationTracks tracks;
    // An input the loader refuses ends the run here, before any object is made.
    if (!LoadPartAnimationFile("input.pan", tracks))
        return 0;
    CPScriptObject script;
    script.Begin();
    CPGameObject owner("part");
    // The script object is the owner's owner, so the commands a track sends during play land in
    // it, and they are drained after each track.
    owner.SetOwnerObject(CPObjectPtr(&script));
    bool looping = false;
    for (auto& entry : tracks) {
        CPPartAnimation& animation = *entry.second;
        animation.SetOwner(&owner);
        animation.SetLooping(looping);
        // Tracks alternate: the first plays once, the second loops, and so on.
        looping = !looping;
        CPObjectPtr task(&animation);
        // A track the kernel does not accept is skipped without stepping.
        if (!world.kernel.AddTask(task))
            continue;
        // One ordinary frame, then two large steps, so playback also meets dt far above a frame's
        // length.
        for (float dt : {0.016f, 0.5f, 3.0f})
            world.kernel.StepTasks(dt);
        // Removed before the next track, so the kernel never steps a track that is no longer being
        // watched.
        world.kernel.RemoveTask(&animation);
        DrainCommands(script);
    }
    return 0;
}
