/*
 * Tests how interface windows, buttons and edit boxes are read from layout lines and how they
 * answer the mouse and keys. A window line is a name, then comma-separated position, size and
 * texture rectangle, then optional visibility and anchor or stretch words. LoadFrom passes the
 * lines and a texture size to Load, which turns pixels into texture coordinates. Each element
 * belongs to a CPInterface owned by the world's menu, so mouse results show up as messages queued
 * on the menu and on the listener. A button reads three lines and switches between their pictures
 * by state.
 */
#include <string>

#include <gtest/gtest.h>

#include "InterfaceTestWorld.h"
#include "core/TextReader.h"
#include "interface/Anchor.h"
#include "interface/Button.h"
#include "interface/EditBox.h"
#include "interface/Interface.h"
#include "interface/Window.h"

namespace {

// Loads a window (or button) from the lines on a texture of the size.
template <class T>
bool LoadFrom(T& element, const std::string& lines, float width = 256.0f, float height = 256.0f)
{
    // The reader is given the string's length, so the lines need no terminator and may hold
    // several newline-separated lines.
    CPTextReader reader(lines.data(), static_cast<std::int32_t>(lines.size()));
    return element.Load(reader, width, height);
}

class WindowTest : public ::testing::Test {
  protected:
    InterfaceWorld world;
    CPInterface screen; // the owner of the elements below; owned by "menu"

    // The owner must be set before elements send mouse messages; the orphan case below shows that
    // a screen without an owner sends nothing.
    void SetUp() override { screen.SetOwnerObject(CPObjectPtr(&world.menu)); }
};

TEST_F(WindowTest, WindowLineGivesPositionQuadAndTextureRectangle)
{
    CPWindow window(&screen);
    // The texture rectangle 0,0,200,40 on a 256 texture gives u 200/256 = 0.78125 and v 40/256 =
    // 0.15625; the position loses half a pixel, 100 to 99.5, while the quad itself starts at 0.
    ASSERT_TRUE(LoadFrom(window, "title 100,50,200,40,0,0,200,40"));
    EXPECT_EQ(window.GetName(), "title");
    EXPECT_FLOAT_EQ(window.GetX(), 99.5f);
    EXPECT_FLOAT_EQ(window.GetY(), 49.5f);
    const auto& q = window.GetVertices();
    const float expected[4][4] = {
        {0, 0, 0, 0}, {200, 0, 0.78125f, 0}, {200, 40, 0.78125f, 0.15625f}, {0, 40, 0, 0.15625f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(q[i].position.x, expected[i][0]);
        EXPECT_FLOAT_EQ(q[i].position.y, expected[i][1]);
        EXPECT_FLOAT_EQ(q[i].position.z, 0.0f);
        EXPECT_FLOAT_EQ(q[i].uv1.x, expected[i][2]);
        EXPECT_FLOAT_EQ(q[i].uv1.y, expected[i][3]);
    }
    EXPECT_EQ(window.GetIndices(), (std::array<std::uint16_t, 6>{{0, 1, 2, 0, 2, 3}}));
    EXPECT_TRUE(window.IsVisible());
}

TEST_F(WindowTest, OptionalValuesOfTheWindowLine)
{
    struct Case {
        const char* line;
        bool visible;
        float x, y, right, bottom;
    };
    // A 2048 by 1536 screen is twice a 1024 by 768 layout, as the stretch and anchor cases need:
    // rd moves 1000,700 by 1024,768 to 2024,1468, then the half pixel is taken off.
    InterfaceWorld::SetScreenSize(2048, 1536);
    const Case cases[] = {
        {"a 10,20,30,40,0,0,0,0,false", false, 9.5f, 19.5f, 30, 40},
        {"a 10,20,30,40,0,0,0,0,true", true, 9.5f, 19.5f, 30, 40},
        // stretch doubles the size on a screen twice the layout's size
        {"a 10,20,30,40,0,0,0,0,yes,stretch", true, 9.5f, 19.5f, 60, 80},
        // an anchor moves the position (with the half pixel taken off)
        {"a 1000,700,30,40,0,0,0,0,true,rd", true, 2023.5f, 1467.5f, 30, 40},
        {"a 10,20,30,40,0,0,0,0,false,nowhere", false, 9.5f, 19.5f, 30, 40},
        // missing values are 0; what follows a further blank is not read
        {"a 10,20", true, 9.5f, 19.5f, 0, 0},
        {"a 10,20,30,40,0,0,0,0 ,false", true, 9.5f, 19.5f, 30, 40},
        {"a", true, -0.5f, -0.5f, 0, 0},
        // numbers that are not finite read as 0
        {"a inf,nan,30,40", true, -0.5f, -0.5f, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CPWindow window(&screen);
        // A fresh window for each case, so one line's values cannot carry into the next; Load
        // succeeds even when values are missing.
        ASSERT_TRUE(LoadFrom(window, c.line));
        EXPECT_EQ(window.IsVisible(), c.visible);
        EXPECT_FLOAT_EQ(window.GetX(), c.x);
        EXPECT_FLOAT_EQ(window.GetY(), c.y);
        // Vertex 2 is the bottom-right corner, so its position is the drawn width and height.
        EXPECT_FLOAT_EQ(window.GetVertices()[2].position.x, c.right);
        EXPECT_FLOAT_EQ(window.GetVertices()[2].position.y, c.bottom);
    }
}

TEST_F(WindowTest, StretchKeepsTheLayoutSizeOnTheLayoutScreen)
{
    CPWindow window(&screen);
    // On the layout screen, stretching scales by one, so odd sizes come back exact; EXPECT_EQ
    // checks that no rounding creeps in.
    ASSERT_TRUE(LoadFrom(window, "a 0,0,333,577,0,0,0,0,true,stretch"));
    EXPECT_EQ(window.GetVertices()[2].position.x, 333.0f);
    EXPECT_EQ(window.GetVertices()[2].position.y, 577.0f);
    EXPECT_EQ(window.GetStretchedWidth(), 333.0f);
    EXPECT_EQ(window.GetStretchedHeight(), 577.0f);
}

TEST_F(WindowTest, TextureWithoutSizeGivesZeroCoordinates)
{
    CPWindow window(&screen);
    // A zero texture size makes every texture coordinate zero.
    ASSERT_TRUE(LoadFrom(window, "a 0,0,10,10,5,5,10,10", 0.0f, 0.0f));
    for (const CPMeshVertex& corner : window.GetVertices()) {
        EXPECT_EQ(corner.uv1.x, 0.0f);
        EXPECT_EQ(corner.uv1.y, 0.0f);
    }
    CPTextReader empty("", 0);
    // A reader with no line makes Load return false.
    EXPECT_FALSE(window.Load(empty, 256.0f, 256.0f));
}

TEST(Anchor, MovesPointsToTheScreenSize)
{
    InterfaceWorld world;
    // 1280 by 1024 exceeds the 1024 by 768 layout by 256 on both axes: right and down anchors add
    // 256, centre anchors add half of that, 128, and lu adds nothing.
    InterfaceWorld::SetScreenSize(1280, 1024);
    struct Case {
        const char* anchor;
        float x, y; // from (1000, 700)
    };
    const Case cases[] = {
        {"rd", 1256, 956}, {"center", 1128, 828}, {"lu", 1000, 700}, {"ld", 1000, 956},
        {"ru", 1256, 700}, {"cu", 1128, 700},     {"cd", 1128, 956}, {"Center", 1000, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        float x = 1000.0f;
        float y = 700.0f;
        // Anchor names are matched exactly, so "Center" leaves the point where it was; ApplyAnchor
        // itself takes no half pixel off.
        ApplyAnchor(x, y, c.anchor);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
    float x = 512.0f;
    float y = 384.0f;
    // Centring maps the layout centre 512,384 to the screen centre 640,512.
    ApplyAnchor(x, y, "center");
    EXPECT_FLOAT_EQ(x, 640.0f);
    EXPECT_FLOAT_EQ(y, 512.0f);
}

TEST_F(WindowTest, HitTestIncludesTheEdges)
{
    CPWindow window(&screen);
    ASSERT_TRUE(LoadFrom(window, "a 10.5,20.5,100,50,0,0,0,0")); // spans 10..110, 20..70
    struct Case {
        float x, y;
        bool hit;
    };
    // Both edges count as inside: 10 and 110 hit, while 9.99 and 110.01 miss.
    const Case cases[] = {{10, 20, true},       {110, 70, true},     {60, 45, true},     {9.99f, 45, false},
                          {110.01f, 45, false}, {60, 19.99f, false}, {60, 70.01f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(window.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(WindowTest, WindowsTellTheInterfaceAndTheOwnerAboutTheMouse)
{
    CPWindow window(&screen);
    ASSERT_TRUE(LoadFrom(window, "logo 0.5,0.5,100,50,0,0,0,0"));
    // Every mouse handler of a plain window returns false, whatever the button. Over and out go to
    // the listener, a release inside goes to the menu with the name and coordinates to two
    // decimals, and a press sends nothing.
    EXPECT_FALSE(window.OnMouseOver(1, 1));
    EXPECT_FALSE(window.OnMouseOut(1, 1));
    EXPECT_FALSE(window.OnMouseDown(0, 1, 1));
    EXPECT_FALSE(window.OnMouseUp(2, 12.345f, 40)); // any mouse button
    EXPECT_FALSE(window.OnMouseUp(0, 101, 40));     // outside: nothing
    EXPECT_EQ(InterfaceWorld::Drain(world.listener),
              (std::vector<std::string>{"mouse_window_over(logo)", "mouse_window_out(logo)"}));
    EXPECT_EQ(InterfaceWorld::Drain(world.menu), std::vector<std::string>{"window(logo|12.35|40.00)"});

    // A screen without an owner script sends nothing.
    CPInterface orphan;
    CPWindow lost(&orphan);
    ASSERT_TRUE(LoadFrom(lost, "lost 0,0,100,50,0,0,0,0"));
    // This release is inside the orphan's window, but with no owner the menu queue stays empty.
    lost.OnMouseUp(0, 5, 5);
    EXPECT_EQ(world.menu.GetQueuedCount(), 0u);
}

class ButtonTest : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The lines are the normal, over and pressed pictures, at texture rows 0, 20 and 40; the
        // button takes its name and place from the first line.
        ASSERT_TRUE(LoadFrom(button, "ok 100.5,100.5,50,20,0,0,50,20\n"
                                     "ok_over 0,0,50,20,0,20,50,20\n"
                                     "ok_down 0,0,60,30,0,40,50,20\n"));
    }
    // Turns the first corner's v back into a texture row in pixels, 0, 20 or 40, to tell which
    // picture is shown.
    float PictureV() const { return button.GetVertices()[0].uv1.y * 256.0f; }

    CPButton button{&screen};
};

TEST_F(ButtonTest, TakesNameAndPlaceOfItsNormalPicture)
{
    EXPECT_EQ(button.GetName(), "ok");
    EXPECT_FLOAT_EQ(button.GetX(), 100.0f);
    EXPECT_FLOAT_EQ(button.GetY(), 100.0f);
    EXPECT_EQ(button.GetState(), CPButton::kNormal);
    EXPECT_FLOAT_EQ(PictureV(), 0.0f);

    CPButton hidden(&screen);
    // false on the first line hides the button.
    ASSERT_TRUE(LoadFrom(hidden, "h 0,0,1,1,0,0,0,0,false\nh2 0,0,1,1,0,0,0,0\nh3 0,0,1,1,0,0,0,0"));
    EXPECT_FALSE(hidden.IsVisible());
    CPButton cut(&screen);
    // Two lines are too few for a button, so Load fails.
    EXPECT_FALSE(LoadFrom(cut, "c 0,0,1,1,0,0,0,0\nc2 0,0,1,1,0,0,0,0"));
}

TEST_F(ButtonTest, StatesFollowTheMouse)
{
    struct Step {
        const char* what;
        bool (*act)(CPButton&);
        bool result;
        CPButton::State state;
        float pictureV;
    };
    // The steps run in order on the same button, and each depends on the state the one before
    // left.
    const Step steps[] = {
        {"over", [](CPButton& b) { return b.OnMouseOver(110, 110); }, true, CPButton::kOver, 20},
        {"right button down", [](CPButton& b) { return b.OnMouseDown(1, 110, 110); }, false, CPButton::kOver,
         20},
        {"down", [](CPButton& b) { return b.OnMouseDown(0, 110, 110); }, true, CPButton::kPressed, 40},
        {"right button up", [](CPButton& b) { return b.OnMouseUp(1, 110, 110); }, false, CPButton::kPressed,
         40},
        {"up inside", [](CPButton& b) { return b.OnMouseUp(0, 150, 120); }, true, CPButton::kOver, 20},
        {"down again", [](CPButton& b) { return b.OnMouseDown(0, 110, 110); }, true, CPButton::kPressed, 40},
        {"up outside", [](CPButton& b) { return b.OnMouseUp(0, 151, 110); }, true, CPButton::kNormal, 0},
        {"over again", [](CPButton& b) { return b.OnMouseOver(110, 110); }, true, CPButton::kOver, 20},
        {"out", [](CPButton& b) { return b.OnMouseOut(0, 0); }, true, CPButton::kNormal, 0},
        {"pressed then hidden",
         [](CPButton& b) {
             b.OnMouseDown(0, 1, 1);
             b.SetVisible(true);
             return true;
         },
         true, CPButton::kNormal, 0},
        {"pressed then disabled",
         [](CPButton& b) {
             b.OnMouseDown(0, 1, 1);
             b.SetEnabled(false);
             return true;
         },
         true, CPButton::kNormal, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Right-button presses and releases return false and keep the state. A left release at
        // 150,120, on the edge, returns to kOver and sends button(ok); a release at 151 returns to
        // kNormal and sends nothing.
        EXPECT_EQ(s.act(button), s.result);
        EXPECT_EQ(button.GetState(), s.state);
        EXPECT_FLOAT_EQ(PictureV(), s.pictureV);
    }
    // Only the release inside reaches the menu; the listener hears each over and the out, but
    // nothing for the release outside.
    EXPECT_EQ(InterfaceWorld::Drain(world.menu), std::vector<std::string>{"button(ok)"});
    EXPECT_EQ(
        InterfaceWorld::Drain(world.listener),
        (std::vector<std::string>{"mouse_button_over(ok)", "mouse_button_over(ok)", "mouse_button_out(ok)"}));
}

TEST_F(ButtonTest, HitAreaIsTheNormalPictureWhereTheButtonIs)
{
    // The pressed picture is larger; the hit area stays the normal one.
    EXPECT_TRUE(button.HitTest(150, 120));
    // 155,125 lies inside the 60 by 30 pressed picture but outside the 50 by 20 normal one, which
    // spans 100..150 and 100..120.
    EXPECT_FALSE(button.HitTest(155, 125));
    // Moved, the button is hit where it is drawn.
    button.SetPosition(300, 300);
    EXPECT_FALSE(button.HitTest(110, 110));
    // The hit area follows SetPosition: at 300,300 it spans 300..350 and 300..320.
    EXPECT_TRUE(button.HitTest(310, 310));
    button.OnMouseDown(0, 310, 310);
    button.OnMouseUp(0, 310, 310);
    EXPECT_EQ(InterfaceWorld::Drain(world.menu), std::vector<std::string>{"button(ok)"});
}

class EditBoxTest : public WindowTest {
  protected:
    EditBoxTest()
    {
        // The edit box draws through the text item at construction, so the font and the text
        // object's mesh render object must be in place before any box is made.
        world.AddPlainFont("small");
        text.Parts().SetRenderObject(CPObjectPtr(render), CPGameObject::kMeshObject);
        item.textObject = CPObjectPtr(&text);
        item.font = "small";
        item.x = 10.5f;
        item.y = 20.5f;
    }
    // Each character and the caret is one quad of four vertices.
    std::size_t Quads() const { return render->GetVertices().size() / 4; }

    CPGameObject text{"text"};
    CPRenderObject* render = new CPRenderObject(&text);
    CPTextItem item;
};

TEST_F(EditBoxTest, KeysFillTheBoxUpToItsLength)
{
    CPEditBox box(item, 8);
    EXPECT_EQ(Quads(), 1u); // the caret alone
    EXPECT_FLOAT_EQ(render->GetVertices()[0].position.x, 10.5f);
    for (char c : std::string("ab 1-x?yz9"))
        box.ProcessKey(static_cast<std::uint8_t>(c));
    EXPECT_EQ(box.GetText(), "AB 1XYZ9"); // "-" and "?" are no keys; "9" is the ninth
    // Eight characters plus the caret make nine quads.
    EXPECT_EQ(Quads(), 9u);
    // At full length a space is ignored too.
    box.ProcessKey(' ');
    box.ProcessKey(0xC4); // bytes above 127 are no letters here
    EXPECT_EQ(box.GetText(), "AB 1XYZ9");
    // Key 8 removes the last character; further presses on an empty box change nothing.
    box.ProcessKey(8);
    EXPECT_EQ(box.GetText(), "AB 1XYZ");
    EXPECT_EQ(Quads(), 8u);
    for (int i = 0; i < 10; ++i)
        box.ProcessKey(8);
    EXPECT_EQ(box.GetText(), "");
    EXPECT_EQ(Quads(), 1u);
}

TEST_F(EditBoxTest, SetTextIsCutButTheInitialTextIsNot)
{
    // The initial text is kept whole though longer than 4: eight letters and the caret make nine
    // quads.
    CPEditBox box(item, 4, "LONGNAME");
    EXPECT_EQ(box.GetText(), "LONGNAME");
    EXPECT_EQ(Quads(), 9u);
    // SetText cuts to the length and keeps lowercase, unlike typed letters, which are stored
    // uppercase.
    box.SetText("abcdefg");
    EXPECT_EQ(box.GetText(), "abcd");
    EXPECT_EQ(box.GetTextLength(), 4u);
    EXPECT_EQ(Quads(), 5u);
    // At full length a typed key is dropped.
    box.ProcessKey('x');
    EXPECT_EQ(box.GetText(), "abcd");

    // A negative length accepts nothing, from SetText or from keys.
    CPEditBox none(item, -3);
    none.SetText("abc");
    none.ProcessKey('a');
    EXPECT_EQ(none.GetText(), "");
}

} // namespace
