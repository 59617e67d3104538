// Writes the special sounds, the car sounds and the shots' sounds of the
// sample data as short synthesised WAVE files (22050 Hz, mono, 16-bit), the
// same bytes on every run.
//   samplesounds FOLDER
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/FileWriter.h"
#include "platform/Random.h"

namespace {

constexpr int kRate = 22050;

enum class Wave { kSine, kSquare, kSaw };

struct Voice {
    const char* file;
    float seconds;
    float startHz; // the pitch glides from start to end
    float endHz;
    float noise; // share of noise in the mix, 0..1
    Wave wave = Wave::kSine;
    float decay = 1.0f;   // power of the fade to the end; 0 keeps the level: a loop
    float pulseHz = 0.0f; // beats a second the level throbs at; 0 for none
};

// One distinct voice per sound, so each can be told apart by ear.
const Voice kVoices[] = {
    {"change_weapon.wav", 0.12f, 660.0f, 880.0f, 0.0f},
    {"undo_weapon.wav", 0.12f, 440.0f, 330.0f, 0.0f},
    {"fast.wav", 0.30f, 300.0f, 900.0f, 0.1f},
    {"bonus_plus.wav", 0.25f, 523.0f, 784.0f, 0.0f},
    {"bonus_minus.wav", 0.25f, 784.0f, 523.0f, 0.0f},
    {"bonus_slow.wav", 0.35f, 400.0f, 200.0f, 0.0f},
    {"bonus_fast.wav", 0.35f, 400.0f, 1200.0f, 0.0f},
    {"enter_sumrak.wav", 0.60f, 110.0f, 55.0f, 0.3f},
    {"chik.wav", 0.05f, 2000.0f, 2000.0f, 0.5f},
    {"slam.wav", 0.40f, 80.0f, 40.0f, 0.8f},
    // The race's moments and the menus' buttons.
    {"checkpoint.wav", 0.30f, 988.0f, 988.0f, 0.0f, Wave::kSquare, 0.5f, 10.0f},
    {"lap.wav", 0.50f, 523.0f, 1046.0f, 0.0f, Wave::kSquare, 0.7f, 8.0f},
    {"finish.wav", 1.20f, 392.0f, 784.0f, 0.05f, Wave::kSaw, 0.8f, 4.0f},
    {"click.wav", 0.03f, 1500.0f, 1200.0f, 0.3f, Wave::kSquare, 4.0f},
    // The cars: an engine that loops seamlessly (whole cycles of its tone
    // and of its firing beat in the second), so its pitch and its beat
    // both follow the frequency it is played at; tyres skidding; the nitro.
    {"main.wav", 1.00f, 110.0f, 110.0f, 0.1f, Wave::kSaw, 0.0f, 25.0f},
    {"vizg.wav", 0.60f, 1200.0f, 1100.0f, 0.7f},
    {"nitro.wav", 0.80f, 200.0f, 600.0f, 0.6f},
    // What is fired, one voice for each family of weapons.
    {"gun.wav", 0.12f, 180.0f, 120.0f, 0.6f, Wave::kSquare, 2.0f},
    {"heavy_gun.wav", 0.18f, 110.0f, 70.0f, 0.6f, Wave::kSquare, 2.0f},
    {"shotgun.wav", 0.28f, 200.0f, 80.0f, 0.85f, Wave::kSine, 3.0f},
    {"rocket.wav", 0.60f, 200.0f, 600.0f, 0.5f, Wave::kSaw, 1.0f},
    {"plasma.wav", 0.30f, 1400.0f, 300.0f, 0.05f, Wave::kSine, 1.5f},
    {"gauss.wav", 0.35f, 300.0f, 2400.0f, 0.1f, Wave::kSaw, 0.5f},
    {"flame.wav", 0.50f, 150.0f, 100.0f, 0.9f, Wave::kSine, 0.7f},
    {"morvath.wav", 0.45f, 60.0f, 40.0f, 0.7f, Wave::kSquare, 1.0f, 30.0f},
    {"mine.wav", 0.15f, 500.0f, 500.0f, 0.1f, Wave::kSquare, 1.0f},
    {"super.wav", 1.20f, 80.0f, 30.0f, 0.5f, Wave::kSaw, 1.0f, 6.0f},
    // What the shots do where they land.
    {"hit.wav", 0.08f, 2500.0f, 1800.0f, 0.5f, Wave::kSquare, 3.0f},
    {"explosion.wav", 0.90f, 70.0f, 30.0f, 0.85f, Wave::kSine, 2.0f},
    {"plasma_exp.wav", 0.40f, 600.0f, 100.0f, 0.4f, Wave::kSaw, 2.0f},
    {"pickup.wav", 0.20f, 1046.0f, 1568.0f, 0.0f, Wave::kSine, 1.0f},
    {"splat.wav", 0.20f, 150.0f, 60.0f, 0.5f, Wave::kSine, 2.0f},
    {"gib.wav", 0.12f, 220.0f, 90.0f, 0.3f, Wave::kSine, 2.0f},
    {"oil.wav", 0.30f, 250.0f, 120.0f, 0.3f, Wave::kSine, 1.0f, 20.0f},
    // A wreck's fire, a loop: a low roar of noise that flickers.
    {"fire.wav", 1.00f, 90.0f, 90.0f, 0.85f, Wave::kSine, 0.0f, 7.0f},
};

void WriteShort(CPFileWriter& writer, std::int16_t value)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                   static_cast<std::uint8_t>((value >> 8) & 0xFF)};
    writer.WriteBytes(bytes, 2);
}

double Tone(Wave wave, double phase)
{
    constexpr double kTurn = 2.0 * 3.14159265358979;
    switch (wave) {
    case Wave::kSquare:
        return std::sin(phase) < 0.0 ? -0.7 : 0.7;
    case Wave::kSaw:
        return std::fmod(phase / kTurn, 1.0) * 1.6 - 0.8;
    case Wave::kSine:
        break;
    }
    return std::sin(phase);
}

double Envelope(const Voice& voice, double t)
{
    if (voice.decay <= 0.0f)
        return 1.0;
    const double fade = voice.decay == 1.0f ? 1.0 - t : std::pow(1.0 - t, voice.decay);
    return std::min(1.0, t * 50.0) * fade;
}

std::vector<std::int16_t> Synthesise(const Voice& voice)
{
    const int count = static_cast<int>(voice.seconds * kRate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double hz = voice.startHz + (voice.endHz - voice.startHz) * t;
        phase += 2.0 * 3.14159265358979 * hz / kRate;
        const double tone = Tone(voice.wave, phase);
        const double noise = platform::Rand() / 16383.5 - 1.0;
        double level = Envelope(voice, t);
        if (voice.pulseHz > 0.0f)
            level *= 0.6 + 0.4 * std::sin(2.0 * 3.14159265358979 * voice.pulseHz * i / kRate);
        const double mix = ((1.0 - voice.noise) * tone + voice.noise * noise) * level;
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(mix * 20000.0));
    }
    return samples;
}

bool WriteWave(const std::string& path, const std::vector<std::int16_t>& samples)
{
    const std::int32_t dataBytes = static_cast<std::int32_t>(samples.size() * 2);
    CPFileWriter writer(path, false);
    writer.WriteBytes("RIFF", 4);
    writer.WriteInt(36 + dataBytes);
    writer.WriteBytes("WAVEfmt ", 8);
    writer.WriteInt(16);
    WriteShort(writer, 1); // PCM
    WriteShort(writer, 1); // mono
    writer.WriteInt(kRate);
    writer.WriteInt(kRate * 2);
    WriteShort(writer, 2);
    WriteShort(writer, 16);
    writer.WriteBytes("data", 4);
    writer.WriteInt(dataBytes);
    for (std::int16_t sample : samples)
        WriteShort(writer, sample);
    return writer.Save() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 2) {
        std::fprintf(stderr, "Usage: samplesounds FOLDER\n");
        return 2;
    }
    platform::SeedRand(1);
    for (const Voice& voice : kVoices) {
        const std::string path = std::string(argv[1]) + "/" + voice.file;
        if (!WriteWave(path, Synthesise(voice))) {
            std::fprintf(stderr, "Cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
