/*
 * Averages a frame's colour over a rectangle and prepares the sample data with a chosen screen
 * size.
 */
#include "support/ReadBackFrame.h"

#include <filesystem>
#include <string>
#include <fstream>

#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

Rgb Frame::Mean(const Rect& r) const
{
    long long sum[3] = {};
    int count = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x, ++count) {
            const Rgb c = At(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    // An empty rectangle gives a count of 0, which becomes 1, so the mean is black rather than a
    // division by zero. Integer division truncates: pixel values 1 and 2 average to 1.
    count = std::max(count, 1);
    return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
            static_cast<int>(sum[2] / count)};
}

void PrepareSampleData(ScratchFolder& data, int width, int height, bool fullscreen)
{
    // No overwrite option is given, so std::filesystem::copy throws if a file already exists in
    // the target.
    std::filesystem::copy(std::string(RS_SOURCE_DIR) + "/data/sample", data.GetPath(),
                          std::filesystem::copy_options::recursive);
    // The temporary stream is flushed and closed at the end of the statement; lines end in CRLF.
    std::ofstream(data.Path("config.cfg"), std::ios::binary)
        << "Fullscreen = " << (fullscreen ? 1 : 0) << "\r\nScreenHeight = " << height
        << "\r\nScreenWidth = " << width << "\r\n";
}
