#pragma once

#include <cstdint>
#include <vector>

namespace videofiles {

// A RIFF "AVI " file: the "hdrl" list with its 56-byte main header
// (frame time, frame count, width, height) and an empty "movi" list.
std::vector<std::uint8_t> Avi(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                              std::uint32_t microsecondsPerFrame);

// An uncompressed one: `frames` frames of `bitsPerPixel` (16, 24 or 32)
// rows, top-down when asked, and with `soundFrames` frames of 16-bit mono
// PCM at 22050 Hz after each picture when that is not 0. Pixel (x, y) of
// frame f has the colour PixelColour(x, y, f); sample i is SampleValue(i).
std::vector<std::uint8_t> UncompressedAvi(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                                          std::uint16_t bitsPerPixel, bool topDown,
                                          std::uint32_t soundFrames);
// 0xRRGGBB; in 16-bit files each channel keeps its top five bits.
std::uint32_t PixelColour(std::uint32_t x, std::uint32_t y, std::uint32_t frame);
std::int16_t SampleValue(std::uint32_t index);

} // namespace videofiles
