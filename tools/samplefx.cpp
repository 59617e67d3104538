// Writes the sample's scenery of effects: a street lamp with its light and
// halo for the night circuit, a waving flag, a sign board whose parts each
// run one kind of vertex effect, a barrier whose arm rises and falls and a
// gate whose wings swing (each moved by a part animation); the sun's
// lens-flare screen; and the loading screen's picture.
//   samplefx MESH_SOURCES MESH_FOLDER INTERFACE_FOLDER TEXTURE_FOLDER ANIMATION_FOLDER
// The meshes go to MESH_SOURCES as descriptions for rsmesh; scenes without
// a mesh source of their own (the flag's) go to MESH_FOLDER; the part
// animations to ANIMATION_FOLDER.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "MeshText.h"
#include "SampleFiles.h"

namespace fs = std::filesystem;
using sample::MeshText;
using sample::Num;
using sample::Point;

namespace {

// A lamp post 6 m high whose arm reaches over the road (-y); the lamp
// throws a warm pool of light below its head, and a halo glows there.
std::string Lamp()
{
    MeshText mesh("plain");
    mesh.BeginNode("lamp");
    mesh.Block(Point{0, 0, 3.0}, Point{0.12, 0.12, 3.0});
    mesh.Block(Point{0, -1.0, 6.0}, Point{0.1, 1.1, 0.08});
    mesh.Block(Point{0, -1.9, 5.85}, Point{0.25, 0.25, 0.1});
    mesh.Box(Point{0, -0.9, 3.0}, Point{0.3, 1.2, 3.1});
    mesh.EndNode();
    mesh.Line("scene");
    // A metal pole: the environment effect gives it its sheen; lit by the
    // scene's values that the sign's frame shares.
    mesh.Line(sample::Section("lamp", "lit.fx,shared", "pole.tga") + "vertexeffect = environment 4");
    // name, x, y, z, size, parent, direction, cone limit (0: always shown)
    mesh.Line("sprite = halo,0,-1.9,5.6,1.4,,0,0,0,0");
    // The lamp's glow shivers a little, as a hot lamp's does.
    mesh.Line(sample::Section("halo", "glow_add.fx", "halo.tga") + "vertexeffect = flick 9,170,255");
    // name, parent, spare, x, y, z, red, green, blue, attenuation, range
    mesh.Line("light = lamplight,lamp,0,0,-1.9,5.2,1.0,0.85,0.55,0.12,16");
    return mesh.Text();
}

// The flag: a pole and a cloth of 6 x 3 cells, one animated mesh file per
// animation; "idle" hangs nearly still, "wave" ripples along the cloth.
// One frame's lines; each frame numbers its vertices from 0.
std::string FlagFrame(double amplitude, int frame, int frames)
{
    MeshText text("plain");
    text.BeginNode("frame");
    const std::string opened = text.Text();
    text.Block(Point{0, 0, 2.5}, Point{0.06, 0.06, 2.5});
    const int columns = 6, rows = 3;
    int first = -1;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const double along = c * 0.4;
            const double phase = 6.2831853 * frame / frames - along * 1.8;
            const double sway = amplitude * (along / 2.4) * std::sin(phase);
            const int index = text.Vertex(Point{sway, along, 5.0 - r * 0.45}, Point{1, 0, 0},
                                          double(c) / columns, double(r) / rows);
            if (first < 0)
                first = index;
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = first + r * (columns + 1) + c;
            const int b = a + columns + 1;
            // Both sides of the cloth show.
            text.Quad(a, a + 1, b + 1, b);
            text.Quad(a, b, b + 1, a + 1);
        }
    std::string lines = text.Text().substr(opened.size());
    lines.pop_back();
    return lines;
}

std::string FlagFrames(double amplitude, int frames)
{
    MeshText mesh("animated");
    mesh.BeginNode("flag");
    mesh.Line("rate 240");
    mesh.Line("ownpart 0.4 2.4 5 1");
    for (int f = 0; f < frames; ++f) {
        mesh.Line("frame");
        mesh.Line(FlagFrame(amplitude, f, frames));
    }
    mesh.EndNode();
    return mesh.Text();
}

std::string FlagScene()
{
    // The checks drift along the cloth as the wind pulls it.
    return "mesh = x\ndescription = anim;idle,flag_idle.an;wave,flag_wave.an\n" +
           sample::Section("flag", "diffuse.fx", "flag.tga") + "vertexeffect = movingtex 0.15,0\n";
}

// A sign board by the road, 4 m wide on two legs: a chrome frame (the
// environment effect), a board of chevrons that run along it (moving
// texture), a lamp that blinks (flick), a screen that steps through the
// cells of an atlas (anim) and a welcome banner that fades out (fade).
std::string Sign()
{
    MeshText mesh("plain");
    const struct {
        const char* name;
        Point centre, half;
    } parts[] = {
        {"frame", {0, 0, 2.0}, {2.2, 0.1, 2.0}},         {"board", {0, -0.15, 3.0}, {2.0, 0.05, 0.6}},
        {"blinker", {0, -0.15, 4.2}, {0.3, 0.08, 0.3}},  {"screen", {-1.2, -0.15, 1.6}, {0.7, 0.05, 0.6}},
        {"banner", {1.2, -0.15, 1.6}, {0.7, 0.05, 0.6}},
    };
    for (const auto& part : parts) {
        mesh.BeginNode(part.name);
        mesh.Block(part.centre, part.half);
        mesh.EndNode();
    }
    mesh.Line("scene");
    const struct {
        const char* name;
        const char* effect;
        const char* texture;
        const char* vertexEffect;
    } looks[] = {
        {"frame", "lit.fx,shared", "chrome.tga", "environment 6"},
        {"board", "diffuse.fx", "sign.tga", "movingtex 0.6,0"},
        {"blinker", "glow_add.fx", "lamp.tga", "flick 5,40,255"},
        {"screen", "diffuse.fx", "puffs.tga", "anim 2,2,3"},
        {"banner", "interface.fx", "flag.tga", "fade 25"},
    };
    for (const auto& look : looks)
        mesh.Line(sample::Section(look.name, look.effect, look.texture) +
                  "vertexeffect = " + look.vertexEffect);
    return mesh.Text();
}

// A part-animation key: the part's place on its parent, turned by `angle`
// about the z axis (`aboutZ`) or lifting its x axis towards z, about the
// hinge `at`.
struct Key {
    double duration;
    double angle;
};

// A key's transform as the part-animation file stores it: the three
// columns of the row-vector matrix, four floats each.
void AppendKey(std::string& bytes, const Key& key, bool aboutZ, const Point& at)
{
    const double c = std::cos(key.angle), s = std::sin(key.angle);
    // Rows: where the part's x, y and z axes go, then the hinge.
    const double m[4][3] = {
        {c, aboutZ ? s : 0.0, aboutZ ? 0.0 : s},
        {aboutZ ? -s : 0.0, aboutZ ? c : 1.0, 0.0},
        {aboutZ ? 0.0 : -s, 0.0, aboutZ ? 1.0 : c},
        {at.x, at.y, at.z},
    };
    sample::AppendFloat(bytes, key.duration);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            sample::AppendFloat(bytes, m[row][column]);
}

struct Track {
    const char* part;
    bool aboutZ;
    Point hinge;
    std::vector<Key> keys;
};

// A part-animation file: the track count, then per track the part's name,
// the key count and the keys.
std::string PartAnimations(const std::vector<Track>& tracks)
{
    std::string bytes;
    sample::AppendInt(bytes, static_cast<std::int32_t>(tracks.size()));
    for (const Track& track : tracks) {
        sample::AppendString(bytes, track.part);
        sample::AppendInt(bytes, static_cast<std::int32_t>(track.keys.size()));
        for (const Key& key : track.keys)
            AppendKey(bytes, key, track.aboutZ, track.hinge);
    }
    return bytes;
}

// A looping track plays every segment but the last: the last key only
// closes the file's track, so it repeats the one before.
constexpr double kHalfPi = 1.5707963;

// The barrier by the road: a post with a striped arm 6 m long along the
// road, hinged at the post's top over the wall. The arm rises (1.5 s),
// stands up a while, falls and lies a while.
std::string Barrier()
{
    MeshText mesh("plain");
    mesh.BeginNode("barrier");
    mesh.Block(Point{0, 0, 1.3}, Point{0.2, 0.2, 1.3});
    mesh.Box(Point{3.0, 0, 4.0}, Point{6.2, 0.3, 4.0});
    mesh.BeginNode("arm");
    mesh.Block(Point{3.0, 0, 0}, Point{3.0, 0.18, 0.18});
    mesh.Box(Point{3.0, 0, 0}, Point{3.1, 0.2, 0.2});
    mesh.EndNode();
    mesh.EndNode();
    mesh.Line("scene");
    // A warning lamp on the post's top shines back along the road, a
    // little across it, at the cars that come: they see it glow; from past
    // it, it is dark.
    // name, x, y, z, size, parent, direction, cone limit (radians)
    mesh.Line("sprite = warning,0,-0.25,2.75,0.45,barrier,1,0.3,0,1.2");
    mesh.Line(sample::Section("barrier", "diffuse.fx", "pole.tga") + "animation = idle,barrier.pan");
    mesh.Line(sample::Section("arm", "diffuse.fx", "stripes.tga"));
    mesh.Line(sample::Section("warning", "glow_add.fx", "halo.tga"));
    return mesh.Text();
}

std::string BarrierAnimation()
{
    const double up = kHalfPi * 0.95;
    return PartAnimations(
        {{"arm", false, Point{0, 0, 2.5}, {{1.5, 0}, {1.5, up}, {1.5, up}, {1.5, 0}, {1.0, 0}, {1.0, 0}}}});
}

// The gate by the road: two posts 6 m apart, as tall as a van, whose
// wings swing open together (away from the road) and shut again.
std::string Gate()
{
    MeshText mesh("plain");
    mesh.BeginNode("gate");
    mesh.Block(Point{-3.1, 0, 1.6}, Point{0.15, 0.15, 1.6});
    mesh.Block(Point{3.1, 0, 1.6}, Point{0.15, 0.15, 1.6});
    mesh.Box(Point{0, 1.5, 1.6}, Point{3.3, 3.2, 1.6});
    for (const char* wing : {"wingl", "wingr"}) {
        const double side = wing[4] == 'l' ? 1.0 : -1.0;
        mesh.BeginNode(wing);
        mesh.Block(Point{side * 1.45, 0, 0}, Point{1.45, 0.05, 1.1});
        mesh.Box(Point{side * 1.45, 0, 0}, Point{1.5, 0.1, 1.15});
        mesh.EndNode();
    }
    mesh.EndNode();
    mesh.Line("scene");
    mesh.Line(sample::Section("gate", "diffuse.fx", "pole.tga") + "animation = idle,gate.pan");
    mesh.Line(sample::Section("wingl", "diffuse.fx", "stripes.tga"));
    mesh.Line(sample::Section("wingr", "diffuse.fx", "stripes.tga"));
    return mesh.Text();
}

std::string GateAnimation()
{
    const double open = kHalfPi * 0.9;
    return PartAnimations({
        {"wingl",
         true,
         Point{-3.0, 0, 1.8},
         {{1.8, 0}, {1.2, open}, {1.8, open}, {1.2, 0}, {1.0, 0}, {1.0, 0}}},
        {"wingr",
         true,
         Point{3.0, 0, 1.8},
         {{1.8, 0}, {1.2, -open}, {1.8, -open}, {1.2, 0}, {1.0, 0}, {1.0, 0}}},
    });
}

// The arm's and the wings' red and white stripes.
std::string Stripes()
{
    std::vector<std::uint32_t> pixels(64 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[static_cast<std::size_t>(y * 64 + x)] = (x / 8) % 2 ? 0xFFF0F0F0u : 0xFFD02020u;
    return sample::TgaBytes(64, 8, pixels);
}

// The sun's lens flare: a glow on the sun and rings and discs along the
// line from it through the middle of the screen, each the whole halo
// picture. The flare reads its pictures' places in pixels of a 512-pixel
// sheet whatever the picture's own size, so the whole picture is 512 by
// 512 there; drawn, that is 768 pixels of a 640 by 480 screen at scale 1.
// texture, axis factor (fiftieths), x and y scale, colour, width, height,
// texture x, texture y; tab-separated.
std::string LensFlare()
{
    const struct {
        int factor;
        double scale;
        int colour;
    } elements[] = {
        {0, 0.4, -1},
        {20, 0.1, -1862314376},
        {45, 0.06, -1866947504},
        {70, 0.16, -2013195776},
        {100, 0.09, -1868365825},
        {130, 0.22, -2015950593},
    };
    std::string text;
    for (const auto& e : elements)
        text += "halo.tga\t" + std::to_string(e.factor) + "\t" + Num(e.scale) + "\t" + Num(e.scale) + "\t" +
                std::to_string(e.colour) + "\t512\t512\t0\t0\n";
    return text;
}

// The loading screen's picture: a road running to a night horizon under
// lamps, in the top three quarters of a square (the screen shows those).
std::vector<unsigned char> LoadingPicture(int size)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(size * size * 3));
    const double horizon = size * 0.36;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r, g, b;
            if (y < horizon) {
                const double t = y / horizon;
                r = 10 + 30 * t;
                g = 12 + 30 * t;
                b = 40 + 60 * t;
            } else {
                // The road narrows to the middle of the horizon.
                const double depth = (y - horizon) / (size * 0.75 - horizon);
                const double half = 0.04 * size + depth * 0.45 * size;
                const double across = std::abs(x - size / 2.0);
                const bool road = across < half;
                const bool line = across < half * 0.03 && static_cast<int>(depth * 12) % 2 == 0;
                r = road ? (line ? 230 : 70) : 20;
                g = road ? (line ? 230 : 70) : 45;
                b = road ? (line ? 210 : 78) : 25;
            }
            // Two lamps' glows over the road.
            for (const double lx : {0.3, 0.7}) {
                const double dx = x - size * lx, dy = y - horizon + size * 0.08;
                const double glow = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (size * 0.12));
                r += 255 * glow * glow;
                g += 220 * glow * glow;
                b += 150 * glow * glow;
            }
            unsigned char* pixel = &rgb[static_cast<std::size_t>((y * size + x) * 3)];
            pixel[0] = static_cast<unsigned char>(std::min(255.0, r));
            pixel[1] = static_cast<unsigned char>(std::min(255.0, g));
            pixel[2] = static_cast<unsigned char>(std::min(255.0, b));
        }
    return rgb;
}

bool WriteJpeg(const fs::path& path, int size, const std::vector<unsigned char>& rgb)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(size);
    info.image_height = static_cast<JDIMENSION>(size);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<unsigned char*>(&rgb[info.next_scanline * static_cast<std::size_t>(size) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 6) {
        std::fprintf(
            stderr,
            "Usage: samplefx MESH_SOURCES MESH_FOLDER INTERFACE_FOLDER TEXTURE_FOLDER ANIMATION_FOLDER\n");
        return 2;
    }
    const fs::path sources = argv[1];
    const fs::path meshes = argv[2];
    const bool ok = sample::WriteFile(sources / "lamp.msh.txt", Lamp()) &&
                    sample::WriteFile(sources / "sign.msh.txt", Sign()) &&
                    sample::WriteFile(sources / "barrier.msh.txt", Barrier()) &&
                    sample::WriteFile(sources / "gate.msh.txt", Gate()) &&
                    sample::WriteFile(fs::path(argv[5]) / "barrier.pan", BarrierAnimation()) &&
                    sample::WriteFile(fs::path(argv[5]) / "gate.pan", GateAnimation()) &&
                    sample::WriteFile(fs::path(argv[4]) / "stripes.tga", Stripes()) &&
                    sample::WriteFile(sources / "flag_idle.an.txt", FlagFrames(0.08, 4)) &&
                    sample::WriteFile(sources / "flag_wave.an.txt", FlagFrames(0.45, 8)) &&
                    sample::WriteFile(meshes / "flag.rdf", FlagScene()) &&
                    sample::WriteFile(fs::path(argv[3]) / "lensflare2.int", LensFlare()) &&
                    WriteJpeg(fs::path(argv[4]) / "back2.jpg", 256, LoadingPicture(256));
    return ok ? 0 : 1;
}
