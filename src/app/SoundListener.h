#pragma once

class CPLevel;

namespace platform {
class SoundDevice;
}

// Puts the sound device's listener where the level's game camera looks
// from, facing where it looks, z up: the shots, blasts and pick-ups that
// sound in 3D are heard from the player's view, near ones loud and far
// ones quiet, fading more gently with distance than the device's default.
// Without a level or its camera the listener stays where it is.
void PlaceSoundListener(platform::SoundDevice& device, CPLevel* level);
