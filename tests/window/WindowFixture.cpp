/*
 * Opens one window and GL device per test, presents frames and reads them back as packed colours.
 * SetUp skips the test when no device can be had; Pixel indexes the bytes that PresentAndRead last
 * filled, so it needs a read first.
 */
#include "WindowFixture.h"

#include <cstdlib>

#if RS_HAVE_WINDOW
#include "platform/gl/SdlWindow.h"
#endif

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    // Only the low three bytes are compared, so a top byte is ignored; 0x102030 against 0x122030
    // differs by 2 in red, within the default tolerance of 3.
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 255), cb = static_cast<int>((b >> shift) & 255);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

void WindowTest::SetUp()
{
#if RS_HAVE_WINDOW
    PreferOffscreenVideo();
    platform::PresentParameters screen;
    screen.backBufferWidth = kWidth;
    screen.backBufferHeight = kHeight;
    std::string error;
    // Made before the window opens, so that every driver call is covered.
    ignoreLeaks = std::make_unique<IgnoreDriverLeaks>();
    auto window = platform::SdlWindow::Open("test", kWidth, kHeight, true, &error);
    if (window)
        device = platform::GlGraphicsDevice::Create(std::move(window), screen, &error);
    if (!device)
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << error;
#else
    GTEST_SKIP() << "this build has no window device (SDL2 and libepoxy were missing)";
#endif
}

void WindowTest::TearDown()
{
#if RS_HAVE_WINDOW
    // The device goes before the leak guard, so its teardown calls stay covered.
    device.reset();
#endif
    ignoreLeaks.reset();
}

void WindowTest::PresentAndRead()
{
#if RS_HAVE_WINDOW
    ASSERT_EQ(device->Present(), S_OK);
    ASSERT_TRUE(device->ReadFrame(&frame, &frameWidth, &frameHeight));
#endif
}

std::uint32_t WindowTest::Pixel(std::uint32_t x, std::uint32_t y)
{
    // Outside the frame the result has a non-zero top byte, which no read pixel has.
    if (x >= frameWidth || y >= frameHeight)
        return 0xDEADBEEF;
    // Three bytes a pixel, row by row: (2, 1) in a 320-wide frame starts at (320 + 2) * 3 = 966.
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * frameWidth + x) * 3];
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}
