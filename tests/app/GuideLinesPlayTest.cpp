// The recorded playthrough scripts/play/guides.input on the real host: F3
// in the race draws red lines round the player's car's box and those of
// the rivals in view, and a cross where the camera aims; F3 again takes
// them away.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "game/Player.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "Render/MeshVertex.h"
#include "support/RaceCars.h"
#include "support/SampleHost.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
// F3 goes down before these frames.
constexpr int kOn = 600, kOff = 900;

struct Line {
    Vector3 from, to;
};

// The red lines the last frame drew.
std::vector<Line> RedLines(const platform::HeadlessGraphicsDevice& device)
{
    std::vector<Line> lines;
    const std::vector<std::uint8_t>& bytes = device.GetLastFrameUserBytes();
    for (const platform::DrawRecord& draw : device.GetLastFrameDraws()) {
        if (draw.kind != platform::DrawRecord::Kind::UserPrimitive ||
            draw.type != platform::PrimitiveType::LineList)
            continue;
        for (std::uint32_t i = 0; i + 1 < draw.vertexCount; i += 2) {
            CPMeshVertex a, b;
            std::memcpy(&a, bytes.data() + draw.userOffset + i * draw.stride, sizeof a);
            std::memcpy(&b, bytes.data() + draw.userOffset + (i + 1) * draw.stride, sizeof b);
            if (a.diffuse == kRed)
                lines.push_back({a.position, b.position});
        }
    }
    return lines;
}

// Whether one of the boxes, twelve edges each from the first line on,
// stands round the point seen from above.
bool Boxed(const std::vector<Line>& lines, const Vector3& point)
{
    for (std::size_t first = 0; first + 12 <= lines.size(); first += 12) {
        float lowX = 1e9f, lowY = 1e9f, highX = -1e9f, highY = -1e9f;
        for (std::size_t i = first; i < first + 12; ++i)
            for (const Vector3& end : {lines[i].from, lines[i].to}) {
                lowX = std::min(lowX, end.x);
                highX = std::max(highX, end.x);
                lowY = std::min(lowY, end.y);
                highY = std::max(highY, end.y);
            }
        if (lowX <= point.x && point.x <= highX && lowY <= point.y && point.y <= highY)
            return true;
    }
    return false;
}

class GuideLinesPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("guides.input")); }
    std::vector<Line> Lines() const { return RedLines(*host->GetHeadlessDevice()); }
};

TEST_F(GuideLinesPlay, F3DrawsTheCarsBoxesInViewAndTheCamerasAimUntilPressedAgain)
{
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RunTo(kOn - 5));
    const CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(Lines().empty());

    ASSERT_TRUE(RunTo(kOn + 30));
    const std::vector<Line> lines = Lines();
    // Twelve edges a box, the player's and some rivals', and the cross's
    // three arms.
    ASSERT_GE(lines.size(), 2u * 12 + 3);
    EXPECT_EQ((lines.size() - 3) % 12, 0u) << lines.size();
    const std::vector<CPPlayer*> cars = RaceCars(*level);
    ASSERT_GT(cars.size(), 1u);
    EXPECT_TRUE(Boxed(lines, cars[0]->GetPosition())) << "the player's car has no box";
    std::size_t boxed = 0;
    for (std::size_t i = 1; i < cars.size(); ++i)
        boxed += Boxed(lines, cars[i]->GetPosition()) ? 1 : 0;
    EXPECT_EQ(boxed + 1, (lines.size() - 3) / 12);
    // Those behind the camera have none.
    EXPECT_LT(boxed, cars.size() - 1);
    // The player's box is the car's size, not a point.
    float length = 0.0f;
    for (std::size_t i = 0; i < 12; ++i)
        length =
            std::max(length, std::hypot(lines[i].to.x - lines[i].from.x, lines[i].to.y - lines[i].from.y));
    EXPECT_GT(length, 2.0f);
    // The cross stands at the car the camera chases.
    const Line& arm = lines.back();
    const Vector3 car = cars[0]->GetPosition();
    EXPECT_LT(std::hypot((arm.from.x + arm.to.x) * 0.5f - car.x, (arm.from.y + arm.to.y) * 0.5f - car.y),
              10.0f);

    ASSERT_TRUE(RunTo(kOff + 5));
    EXPECT_TRUE(Lines().empty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("script: guide lines on"), std::string::npos) << out;
    EXPECT_NE(out.find("script: guide lines off"), std::string::npos) << out;
}

} // namespace
