// Generates the circuits' maps the circuits' chooser shows: for each
// circuit a top-down picture of its path spline, read from the circuit's
// level text, drawn at one scale for all so that a longer circuit gives a
// larger picture, with its start marked; and a screen for each that shows
// the picture whole, for the script to place and size by the picture's own
// size. The same bytes on every run.
//   samplemaps LEVEL_FOLDER TEXTURE_FOLDER INTERFACE_FOLDER
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SampleFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMetresPerPixel = 8.0;
constexpr int kMargin = 6;
constexpr int kBezierSteps = 8;
constexpr std::uint32_t kGround = 0xC0182838u;
constexpr std::uint32_t kRoad = 0xFFE8E8E0u;
constexpr std::uint32_t kStart = 0xFFFF4030u;

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The centre line's points, each segment's cubic curve cut in steps; empty
// when the level has no path spline.
std::vector<Point> PathPoints(const fs::path& level)
{
    std::ifstream in(level);
    std::vector<Point> points;
    bool inPath = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("spline c_path", 0) == 0) {
            inPath = true;
            continue;
        }
        if (!inPath)
            continue;
        if (line.rfind("segment", 0) != 0)
            break;
        std::istringstream values(line.substr(7));
        double v[12] = {};
        for (double& value : v)
            values >> value;
        const Point p[4] = {{v[0], v[1]}, {v[3], v[4]}, {v[6], v[7]}, {v[9], v[10]}};
        for (int step = 0; step < kBezierSteps; ++step) {
            const double t = static_cast<double>(step) / kBezierSteps;
            const double u = 1.0 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            points.push_back({a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                              a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y});
        }
    }
    return points;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void Dot(double cx, double cy, int radius, std::uint32_t colour)
    {
        const int x0 = static_cast<int>(std::lround(cx));
        const int y0 = static_cast<int>(std::lround(cy));
        for (int y = y0 - radius; y <= y0 + radius; ++y)
            for (int x = x0 - radius; x <= x0 + radius; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height)
                    pixels[static_cast<std::size_t>(y * width + x)] = colour;
    }
};

// The picture of the closed path: the world's y up the picture.
Picture DrawMap(const std::vector<Point>& points)
{
    double left = points[0].x, right = left, bottom = points[0].y, top = bottom;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    Picture picture;
    picture.width = static_cast<int>(std::ceil((right - left) / kMetresPerPixel)) + 2 * kMargin;
    picture.height = static_cast<int>(std::ceil((top - bottom) / kMetresPerPixel)) + 2 * kMargin;
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), kGround);
    auto column = [&](const Point& p) { return kMargin + (p.x - left) / kMetresPerPixel; };
    auto row = [&](const Point& p) { return kMargin + (top - p.y) / kMetresPerPixel; };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        const double length = std::hypot(column(b) - column(a), row(b) - row(a));
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
        for (int s = 0; s < steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            picture.Dot(column(a) + (column(b) - column(a)) * t, row(a) + (row(b) - row(a)) * t, 1, kRoad);
        }
    }
    picture.Dot(column(points[0]), row(points[0]), 3, kStart);
    return picture;
}

// A screen of one window showing the picture whole: its texture size is
// given as 1 x 1, so the cut does not depend on the picture's size. The
// window stands where the map's box is, across the chooser's panel below
// its two circuits' rows (the rows of a third and a fourth stay hidden);
// the script moves and sizes it.
std::string MapScreen(const std::string& level)
{
    return "// Map of " + level + " on the circuits' chooser\ncircuits\nmap_" + level +
           ".tga,1,1\nlight,off\nwindow\nmap 240,318,544,170,0,0,1,1,true,center\n";
}

bool WriteMap(const fs::path& levels, const fs::path& textures, const fs::path& screens,
              const std::string& level)
{
    const std::vector<Point> points = PathPoints(levels / (level + ".lvl.txt"));
    if (points.size() < 3) {
        std::fprintf(stderr, "No path spline in \"%s\"\n", (levels / (level + ".lvl.txt")).string().c_str());
        return false;
    }
    const Picture picture = DrawMap(points);
    return sample::WriteFile(textures / ("map_" + level + ".tga"),
                             sample::TgaBytes(picture.width, picture.height, picture.pixels)) &&
           sample::WriteFile(screens / (level + "map1024.int"), MapScreen(level));
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 4) {
        std::fprintf(stderr, "Usage: samplemaps LEVEL_FOLDER TEXTURE_FOLDER INTERFACE_FOLDER\n");
        return 2;
    }
    bool ok = true;
    for (const char* level : {"level1", "level2"})
        ok = WriteMap(argv[1], argv[2], argv[3], level) && ok;
    return ok ? 0 : 1;
}
