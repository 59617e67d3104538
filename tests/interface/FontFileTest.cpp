// Fonts come from a font file: glyph cells on a picture, advances and line
// height; a file that cannot be used loads no font and says why.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "InterfaceTestWorld.h"
#include "core/GameObject.h"
#include "interface/FontFile.h"
#include "support/SourcePaths.h"

namespace {

// Two font sections, each opened by a bracketed name, with "glyph = code,cell,advance" lines. The
// leading "//" line sits before any section yet is accepted. In "main", 16 columns of 16-pixel
// cells span the 256-pixel width, so cell 17 is row 1, column 1. Only "small" names an effect.
const char kTwoFonts[] = "// two fonts\n"
                         "[main]\n"
                         "texture = font.tga\n"
                         "size = 256,64\n"
                         "cell = 16,16\n"
                         "columns = 16\n"
                         "line_height = 18\n"
                         "glyph = 65,17,14\n"
                         "glyph = 32,0,10\n"
                         "[small]\n"
                         "texture = small.tga\n"
                         "effect = interface2.fx\n"
                         "size = 64,32\n"
                         "cell = 8,8\n"
                         "columns = 8\n"
                         "line_height = 9\n"
                         "glyph = 48,31,6\n";

TEST(FontFile, PlacesEachGlyphInItsCell)
{
    InterfaceWorld world;
    CPInterfaceManager fonts; // goes before the world's material library
    world.folder.Write("Data/Interface/fonts.txt", kTwoFonts);
    // This succeeds only if kDefaultFile resolves to the "Data/Interface/fonts.txt" just written
    // into the world's folder.
    ASSERT_TRUE(CPFontFile::Load(CPFontFile::kDefaultFile, fonts));
    EXPECT_EQ(fonts.GetFontCount(), 2u);

    const CPFont& main = fonts.GetFont("main");
    // Cell 17 is the second of the second row: x 16..32 of 256, y 16..32 of 64.
    const CPFont::GlyphRect& a = main.glyphs['A'];
    // Cell 17 at 16 x 16 gives left 16/256 = 0.0625, right 32/256 = 0.125, top 16/64 = 0.25 and
    // bottom 32/64 = 0.5.
    EXPECT_FLOAT_EQ(a.left, 0.0625f);
    EXPECT_FLOAT_EQ(a.right, 0.125f);
    EXPECT_FLOAT_EQ(a.top, 0.25f);
    EXPECT_FLOAT_EQ(a.bottom, 0.5f);
    // Widths hold each glyph line's advance. 'B' has no glyph line, so its width stays 0.
    EXPECT_FLOAT_EQ(main.widths['A'], 14.0f);
    EXPECT_FLOAT_EQ(main.widths[' '], 10.0f);
    EXPECT_FLOAT_EQ(main.widths['B'], 0.0f);
    EXPECT_FLOAT_EQ(main.lineHeight, 18.0f);
    // A material is made from the section's texture.
    EXPECT_TRUE(main.material);

    // The last cell of an 8 x 4 grid on 64 x 32.
    const CPFont& small = fonts.GetFont("small");
    // Cell 31 in 8 columns is row 3, column 7. That gives left 7 x 8 / 64 = 0.875, top 3 x 8 / 32
    // = 0.75 and bottom 32/32 = 1.0.
    EXPECT_FLOAT_EQ(small.glyphs['0'].left, 0.875f);
    EXPECT_FLOAT_EQ(small.glyphs['0'].top, 0.75f);
    EXPECT_FLOAT_EQ(small.glyphs['0'].bottom, 1.0f);
    EXPECT_FLOAT_EQ(small.lineHeight, 9.0f);
}

TEST(FontFile, LaidOutTextUsesTheLoadedFont)
{
    InterfaceWorld world;
    CPInterfaceManager fonts; // goes before the world's material library
    world.folder.Write("Data/Interface/fonts.txt", kTwoFonts);
    ASSERT_TRUE(CPFontFile::Load(CPFontFile::kDefaultFile, fonts));
    // LayoutText writes into the object's mesh render object, so one is attached here first.
    CPGameObject text("text");
    text.Parts().SetRenderObject(CPObjectPtr(new CPRenderObject(&text)), CPGameObject::kMeshObject);
    fonts.LayoutText(CPObjectPtr(&text), 100.0f, 50.0f, "main", "A A");
    auto* render = text.Parts().GetRenderObject().As<CPRenderObject>();
    // Three characters at four corners each give 12 vertices; the space gets a quad too.
    ASSERT_EQ(render->GetVertices().size(), 12u);
    // Advances overlap by two pixels: A (14), space (10), A.
    EXPECT_FLOAT_EQ(render->GetVertices()[4].position.x, 112.0f);
    EXPECT_FLOAT_EQ(render->GetVertices()[8].position.x, 120.0f);
    // The bottom edge is 50 + 18 = 68, which follows the line height of 18 rather than the
    // 16-pixel cell.
    EXPECT_FLOAT_EQ(render->GetVertices()[2].position.y, 68.0f);
    // The first corner samples the left edge of 'A', 0.0625.
    EXPECT_FLOAT_EQ(render->GetVertices()[0].uv1.x, 0.0625f);
}

// "what" labels the trace, and "logged" is a piece of text the log must contain.
struct BadFont {
    const char* what;
    const char* text; // nullptr: no file at all
    const char* logged;
};

// Each entry fails for a single reason. A value cut off or given as text reads as out of range. In
// the overflow cases, 144444446 x 16 = 2311111136 passes 2147483647, and cell row 3000 x 1000000
// passes it as well, so the checks must work without the wrapped product.
const BadFont kBadFonts[] = {
    {"missing file", nullptr, "cannot be read"},
    {"empty file", "", "cannot be"},
    {"cut after the header", "[main]\ntexture = font.tga\nsize = 256,", "out of range"},
    {"cut before the glyphs",
     "[main]\ntexture = font.tga\nsize = 256,64\ncell = 16,16\ncolumns = 16\n"
     "line_height = 16\n",
     "has no glyph"},
    {"no line height",
     "[main]\ntexture = font.tga\nsize = 256,64\ncell = 16,16\ncolumns = 16\nglyph = 65,0,8\n", "lacks"},
    {"value before a section", "texture = font.tga\n[main]\n", "before the first font section"},
    {"line without value", "[main]\ntexture\n", "no key = value"},
    {"unknown key", "[main]\ncolour = red\n", "unknown key"},
    {"text for a number", "[main]\ncolumns = many\n", "out of range"},
    {"glyph code past 255", "[main]\nglyph = 300,0,8\n", "out of range"},
    {"glyph with two fields", "[main]\nglyph = 65,0\n", "needs a code"},
    {"cell below the picture",
     "[main]\ntexture = font.tga\nsize = 256,64\ncell = 16,16\ncolumns = 16\n"
     "line_height = 16\nglyph = 65,64,8\n",
     "below its picture"},
    {"columns wider than the picture",
     "[main]\ntexture = font.tga\nsize = 64,64\ncell = 16,16\ncolumns = 16\n"
     "line_height = 16\nglyph = 65,0,8\n",
     "more columns"},
    // Columns times the cell width passes the largest int.
    {"columns so many their width overflows",
     "[main]\ntexture = font.tga\nsize = 256,64\ncell = 16,16\ncolumns = 144444446\n"
     "line_height = 16\nglyph = 65,0,8\n",
     "more columns"},
    {"cell row so low its bottom overflows",
     "[main]\ntexture = font.tga\nsize = 256,64\ncell = 16,1000000\ncolumns = 1\n"
     "line_height = 16\nglyph = 65,3000,8\n",
     "below its picture"},
};

TEST(FontFile, UnusableFileLoadsNoFontAndSaysWhy)
{
    // A fresh world, manager and log in each pass keep one case's file and messages out of the
    // next. The missing-file case writes nothing at all.
    for (const BadFont& bad : kBadFonts) {
        SCOPED_TRACE(bad.what);
        InterfaceWorld world;
        CPInterfaceManager fonts;
        LogCapture log;
        if (bad.text)
            world.folder.Write("Data/Interface/fonts.txt", bad.text);
        EXPECT_FALSE(CPFontFile::Load(CPFontFile::kDefaultFile, fonts));
        // No font may survive from the sections read before the failure.
        EXPECT_EQ(fonts.GetFontCount(), 0u);
        EXPECT_TRUE(log.Contains(bad.logged)) << log.Text();
        // Each failure logs both its specific reason and the common closing summary.
        EXPECT_TRUE(log.Contains("no font was loaded")) << log.Text();
    }
}

// A later good font does not rescue a file whose first font is broken.
TEST(FontFile, OneBrokenFontLoadsNoneOfTheFile)
{
    InterfaceWorld world;
    CPInterfaceManager fonts; // goes before the world's material library
    // The broken section comes first and stops after its texture line, ahead of both good
    // sections.
    world.folder.Write("Data/Interface/fonts.txt", std::string("[broken]\ntexture = x.tga\n") + kTwoFonts);
    EXPECT_FALSE(CPFontFile::Load(CPFontFile::kDefaultFile, fonts));
    // Neither "main" nor "small" is kept, although both are complete.
    EXPECT_EQ(fonts.GetFontCount(), 0u);
}

TEST(FontFile, SampleFontHasEveryLetterInBothCases)
{
    // The shipped sample file is read byte for byte and copied into the test folder, so it is
    // parsed exactly like a game file.
    std::ifstream in(std::string(RS_SOURCE_DIR) + "/data/sample/Data/Interface/fonts.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing sample file gives an empty string, and the test stops here.
    ASSERT_FALSE(text.empty());
    InterfaceWorld world;
    CPInterfaceManager fonts; // goes before the world's material library
    world.folder.Write("Data/Interface/fonts.txt", text);
    ASSERT_TRUE(CPFontFile::Load(CPFontFile::kDefaultFile, fonts));
    const CPFont& font = fonts.GetFont("main");
    // Each capital must have an advance and must share its cell, by left and top, with its
    // lower-case letter.
    for (char c = 'A'; c <= 'Z'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_GT(font.widths[static_cast<unsigned char>(c)], 0.0f);
        EXPECT_EQ(font.glyphs[static_cast<unsigned char>(c)].left,
                  font.glyphs[static_cast<unsigned char>(c - 'A' + 'a')].left);
        EXPECT_EQ(font.glyphs[static_cast<unsigned char>(c)].top,
                  font.glyphs[static_cast<unsigned char>(c - 'A' + 'a')].top);
    }
    // Digits, the space and the punctuation used by menus also need a positive advance.
    for (char c : std::string("0123456789 .:-"))
        EXPECT_GT(font.widths[static_cast<unsigned char>(c)], 0.0f) << c;
}

} // namespace
