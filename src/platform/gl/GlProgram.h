#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Uniform locations of a program that stands in for the fixed pipeline:
// transforms, vertex layout switches, lights, material, texture coordinate
// sets, alpha reference and fog. The states a program is made for (see
// GlFragmentKey) have no slot: they are constants of its fragment shader.
struct GlProgramSlots {
    int worldViewProjection = -1, world = -1, worldView = -1, cameraPosition = -1;
    int instances = -1, instanceWorldViewProjection = -1, instanceWorld = -1, instanceWorldView = -1;
    int parts = -1, partEnds = -1;
    int pretransformed = -1, viewport = -1, hasNormal = -1, hasDiffuse = -1, hasSpecular = -1;
    int lighting = -1, specularEnable = -1, globalAmbient = -1, materialSources = -1;
    int materialDiffuse = -1, materialAmbient = -1, materialSpecular = -1, materialEmissive = -1,
        materialPower = -1;
    int lightCount = -1, lightType = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1,
        lightPosition = -1, lightDirection = -1, lightRange = -1, lightAttenuation = -1, lightSpot = -1;
    int stageTexCoord = -1, sampler0 = -1, sampler1 = -1, effectShade = -1;
    int alphaRef = -1, fogParams = -1, fogColor = -1;
};

// The states that choose a program's fragment shader: the texture stages'
// operations and arguments, which stages have a texture, the alpha test's
// function (8: no test) and the fog mode. A software rasteriser runs every
// branch a uniform could take for every pixel, and cannot test depth
// before a shader that may discard; made constants, the branches fold away
// and draws without an alpha test keep the early depth test.
struct GlFragmentKey {
    int stageColor[2][3] = {}; // op, arg1, arg2
    int stageAlpha[2][3] = {};
    int stageTextured[2] = {};
    int alphaFunc = 8;
    int fogMode = 0; // 0 none, 1 exp, 2 exp2, 3 linear

    bool operator==(const GlFragmentKey& other) const;
    bool operator!=(const GlFragmentKey& other) const { return !(*this == other); }
};
static_assert(sizeof(GlFragmentKey) == 16 * sizeof(int), "keys compare as bytes: no padding");

constexpr int kGlProgramLights = 8;
constexpr int kGlProgramInstances = 8; // placements one draw takes
constexpr int kGlProgramStages = 2;

// Vertex attribute slots of the program.
enum GlAttribute : unsigned {
    kAttribPosition,
    kAttribNormal,
    kAttribDiffuse,
    kAttribSpecular,
    kAttribTex0,
    kAttribTex1
};

// Compiles and links the program for those states; 0, with the compiler's
// words in *error, on failure.
unsigned CompileFixedProgram(const GlFragmentKey& key, GlProgramSlots* slots, std::string* error);

} // namespace platform
