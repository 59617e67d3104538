// Generates the sample interface: the main menu, profile, shop, options,
// heads-up display, results and pause screens (.int), the picture they cut
// their windows from, and the font: a glyph picture drawn from a 5 x 7 dot
// table and the font file that tells where each glyph lies. The same bytes
// on every run.
//   sampleinterface TEXTURE_FOLDER INTERFACE_FOLDER
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleFiles.h"

namespace fs = std::filesystem;

namespace {

// Dots of the glyphs, one byte per row (bit 4 is the leftmost column).
struct Glyph {
    char code;
    std::uint8_t rows[7];
};

const Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},        {'.', {0, 0, 0, 0, 0, 12, 12}},
    {',', {0, 0, 0, 0, 12, 4, 8}},       {':', {0, 12, 12, 0, 12, 12, 0}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'+', {0, 4, 4, 31, 4, 4, 0}},
    {'/', {0, 1, 2, 4, 8, 16, 0}},       {'!', {4, 4, 4, 4, 4, 0, 4}},
    {'?', {14, 17, 1, 2, 4, 0, 4}},      {'%', {24, 25, 2, 4, 8, 19, 3}},
    {'(', {2, 4, 8, 8, 8, 4, 2}},        {')', {8, 4, 2, 2, 2, 4, 8}},
    {'\'', {4, 4, 8, 0, 0, 0, 0}},       {'_', {0, 0, 0, 0, 0, 0, 31}},
    {'#', {10, 10, 31, 10, 31, 10, 10}}, {'*', {0, 4, 21, 14, 21, 4, 0}},
    {'"', {10, 10, 0, 0, 0, 0, 0}},      {'=', {0, 0, 31, 0, 31, 0, 0}},
};

// Each glyph has a cell of 16 x 16 pixels: its dots are 2 x 2 pixels, with
// a pixel of margin left and top. 16 cells a row on a 256 x 64 picture.
constexpr int kCell = 16;
constexpr int kColumns = 16;
constexpr int kFontWidth = 256;
constexpr int kFontHeight = 64;

// Draws the glyph's dots, 2 x 2 pixels each, with its top left corner at
// (left, top) of a picture width pixels wide.
void DrawGlyph(std::vector<std::uint32_t>& pixels, int width, const Glyph& glyph, int left, int top,
               std::uint32_t colour)
{
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column) {
            if (!(glyph.rows[row] & (16 >> column)))
                continue;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    pixels[static_cast<std::size_t>((top + row * 2 + dy) * width + left + column * 2 + dx)] =
                        colour;
        }
}

std::string FontPicture()
{
    std::vector<std::uint32_t> pixels(kFontWidth * kFontHeight, 0x00FFFFFFu);
    int index = 0;
    for (const Glyph& glyph : kGlyphs) {
        DrawGlyph(pixels, kFontWidth, glyph, (index % kColumns) * kCell + 1, (index / kColumns) * kCell + 1,
                  0xFFFFFFFFu);
        ++index;
    }
    return sample::TgaBytes(kFontWidth, kFontHeight, pixels);
}

// Writes a word of capitals into a picture, a glyph every 14 pixels.
void DrawWord(std::vector<std::uint32_t>& pixels, int width, const char* word, int left, int top,
              std::uint32_t colour)
{
    for (; *word; ++word, left += 14)
        for (const Glyph& glyph : kGlyphs)
            if (glyph.code == *word)
                DrawGlyph(pixels, width, glyph, left, top, colour);
}

// The weapons the heads-up display names, each by its item name and the
// word it shows: bright when it is in hand, dim otherwise, in cells of
// 128 x 16 from the top of the picture's lower half.
struct WeaponLabel {
    const char* item;
    const char* word;
};
const WeaponLabel kWeaponLabels[] = {{"mgun", "GUN"}, {"rlauncher", "ROCKETS"}};
constexpr int kLabelTop = 160;
constexpr int kLabelHeight = 16;

std::string GlyphLine(char shown, int cell, int advance)
{
    const std::string code = std::to_string(static_cast<int>(static_cast<unsigned char>(shown)));
    return "glyph = " + code + "," + std::to_string(cell) + "," + std::to_string(advance) + "\n";
}

// The font file: the picture, its size, the cell grid and one line per
// character: its code, its cell and its advance in pixels. Small letters
// share the capitals' cells.
std::string FontFile()
{
    std::string t = "// Sample font: glyph cells on font_main.tga\n[main]\ntexture = font_main.tga\n"
                    "effect = interface.fx\nsize = 256,64\ncell = 16,16\ncolumns = 16\nline_height = 16\n";
    int index = 0;
    for (const Glyph& glyph : kGlyphs) {
        const int advance = glyph.code == ' ' ? 10 : 14;
        t += GlyphLine(glyph.code, index, advance);
        if (glyph.code >= 'A' && glyph.code <= 'Z')
            t += GlyphLine(static_cast<char>(glyph.code - 'A' + 'a'), index, advance);
        ++index;
    }
    return t;
}

// The titles' font: the same glyphs half as large again.
std::string TitleFont()
{
    std::string t = "\n[big]\ntexture = font_main.tga\neffect = interface.fx\nsize = 256,64\ncell = 16,16\n"
                    "columns = 16\nline_height = 24\n";
    int index = 0;
    for (const Glyph& glyph : kGlyphs) {
        const int advance = glyph.code == ' ' ? 15 : 21;
        t += GlyphLine(glyph.code, index, advance);
        if (glyph.code >= 'A' && glyph.code <= 'Z')
            t += GlyphLine(static_cast<char>(glyph.code - 'A' + 'a'), index, advance);
        ++index;
    }
    return t;
}

// The screens' picture: a panel, a button in its three states, the cursor
// and the bars of the heads-up display, each in its own cell. The panels
// take their cell one texel in from its edges: the picture wraps, so a
// panel drawn from its outer texels would blend in the bars' colours from
// the far side of the picture along its own edge.
std::string ScreenPicture()
{
    const int w = 256;
    const int h = 256;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), 0);
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pixels[static_cast<std::size_t>(y * w + x)] = colour;
    };
    fill(0, 0, 128, 128, 0xC0101830u); // panel
    fill(2, 2, 126, 126, 0xC0203050u);
    fill(128, 0, 256, 32, 0xFF304870u);    // button
    fill(128, 32, 256, 64, 0xFF4870A8u);   // button, mouse over
    fill(128, 64, 256, 96, 0xFF203050u);   // button, pressed
    fill(128, 96, 256, 112, 0xFFD03020u);  // damage bar
    fill(128, 112, 256, 128, 0xFF2060E0u); // nitro bar
    for (int y = 0; y < 16; ++y)           // cursor: an arrow head
        fill(0, 128 + y, y + 1, 129 + y, 0xFFFFFFFFu);
    fill(128, 160, 136, 176, 0xFFF0C020u);           // a round of the ammunition bar
    DrawWord(pixels, w, "-", 128, 177, 0xFF808080u); // an empty weapon slot
    int top = kLabelTop;
    for (const WeaponLabel& label : kWeaponLabels) {
        fill(0, top, 128, top + 2 * kLabelHeight, 0x80000000u);
        DrawWord(pixels, w, label.word, 1, top + 1, 0xFFFFFFFFu);
        DrawWord(pixels, w, label.word, 1, top + kLabelHeight + 1, 0xFF707070u);
        top += 2 * kLabelHeight;
    }
    return sample::TgaBytes(w, h, pixels);
}

std::string Header(const std::string& owner) { return owner + "\nscreen.tga,256,256\nlight,off\n"; }

std::string Button(const std::string& name, int x, int y, int width = 256, int height = 48)
{
    const std::string at = name + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                           std::to_string(width) + "," + std::to_string(height) + ",";
    return "button\n" + at + "128,0,128,32,true,center\n" + at + "128,32,128,32,true,center\n" + at +
           "128,64,128,32,true,center\n";
}

std::string Text(const std::string& name, int x, int y, const std::string& key, const std::string& anchor)
{
    return "text\n" + name + " main," + std::to_string(x) + "," + std::to_string(y) + "," + key + "," +
           anchor + "\n";
}

std::string Cursor() { return "window\ncursor 0,0,16,16,0,128,16,16\n"; }

// The records screen's button: a small one in the panel's strip right of
// the menu's buttons, where nothing else stands, its word in two lines.
// The strip is as wide as the longest such word ("Track", "Other"), so
// every word ends on its button.
constexpr int kStripX = 636;
constexpr int kStripWidth = 72;
constexpr int kStripTextX = kStripX + 4;

std::string StripButton(const std::string& name, int y) { return Button(name, kStripX, y, kStripWidth, 48); }

std::string MainMenuRecords()
{
    return StripButton("records", 300) + Text("records_text", kStripTextX, 308, "menu_records", "center") +
           Text("records_text2", kStripTextX, 324, "menu_records2", "center");
}

// The time trial's button, below the records' in the same strip; its
// words come from the script, which names the best run in them.
std::string MainMenuTrial()
{
    return StripButton("trial", 360) + Text("trial_text", kStripTextX, 368, "menu_trial", "center") +
           Text("trial_text2", kStripTextX, 384, "menu_trial2", "center");
}

// The circuits' chooser and the car's tuning, below the trial's button.
std::string MainMenuCircuitsAndTuning()
{
    return StripButton("circuits", 420) + Text("circuits_text", kStripTextX, 428, "menu_circuits", "center") +
           Text("circuits_text2", kStripTextX, 444, "menu_circuits2", "center") + StripButton("tuning", 480) +
           Text("tuning_text", kStripTextX, 488, "menu_tuning", "center") +
           Text("tuning_text2", kStripTextX, 504, "menu_tuning2", "center");
}

// The reversed race's button, below the car's tuning; its words come from
// the script too.
std::string MainMenuReverse()
{
    return StripButton("reverse", 540) + Text("reverse_text", kStripTextX, 548, "menu_reverse", "center") +
           Text("reverse_text2", kStripTextX, 564, "menu_reverse2", "center");
}

// The buttons of a screen stand 60 pixels apart. On the game's screen
// of 640 x 480 a centred screen's point (x, y) shows at (x - 192, y - 144):
// the middle of a button placed at (x, y) is at (x - 64, y - 120). Every
// panel, button and text therefore keeps within 192..832 by 144..624.
std::string MainMenu()
{
    std::string t = "// Main menu: start a race, choose a profile, the shop, or leave\n" + Header("gamemenu");
    t += "window\npanel 312,164,400,460,1,1,126,126,true,center\n";
    t += Text("title", 412, 200, "title_main", "center");
    t += Text("profile_name", 412, 250, "menu_profile", "center");
    const char* buttons[][2] = {{"start", "menu_start"},
                                {"profile", "menu_profile"},
                                {"shop", "menu_shop"},
                                {"exit", "menu_exit"},
                                {"options", "menu_options"}};
    for (int i = 0; i < 5; ++i) {
        const int y = 300 + 60 * i;
        t += Button(buttons[i][0], 384, y, kStripX - 4 - 384) +
             Text(std::string(buttons[i][0]) + "_text", 430, y + 16, buttons[i][1], "center");
    }
    // What went wrong with the last Start, such as a level that would not load.
    t += Text("message", 412, 592, "menu_message", "center");
    t += MainMenuRecords();
    t += MainMenuTrial();
    t += MainMenuCircuitsAndTuning();
    t += MainMenuReverse();
    // Help, small in the panel's top corner: the manual on the desktop.
    t += StripButton("manual", 180) + Text("manual_text", kStripTextX, 196, "menu_help", "center");
    return t + Cursor();
}

// A line under the slots: who drives in the profile in play, or whose
// save a new profile took when all six slots were taken.
std::string ProfilesNotice() { return Text("notice", 250, 570, "profile_notice", "center"); }

// The six save slots on the left, what to do with the chosen one and the
// name of a new one on the right.
std::string Profiles()
{
    std::string t = "// Profiles: the six save slots; new, load, delete\n" + Header("profile");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 165, "title_profile", "center");
    for (int i = 1; i <= 6; ++i) {
        const int y = 140 + 60 * i;
        t += Button("slot" + std::to_string(i), 250, y) +
             Text("slot" + std::to_string(i) + "_text", 296, y + 16, "profile_empty", "center");
    }
    const char* buttons[][2] = {
        {"new", "menu_new"}, {"load", "menu_load"}, {"delete", "menu_delete"}, {"back", "menu_back"}};
    for (int i = 0; i < 4; ++i) {
        const int y = 200 + 60 * i;
        t += Button(buttons[i][0], 540, y) +
             Text(std::string(buttons[i][0]) + "_text", 586, y + 16, buttons[i][1], "center");
    }
    t += Text("chosen", 540, 470, "profile_chosen", "center");
    // The name a new profile takes, typed in; left empty, the profile
    // gets a name of its slot.
    t += Text("name_label", 540, 510, "profile_name_label", "center");
    t += "textedit\nname 612,510,main,12,center\n";
    t += ProfilesNotice();
    return t + Cursor();
}

// One item at a time: its name, price and text, stepped through with
// Previous and Next; Buy fits it with the money won. Auto, small in the
// panel's corner, fits the best kit the money pays for; the engine's
// badge beside the car's line shows once the car has the engine.
std::string Shop()
{
    std::string t = "// Shop: the items on offer, one at a time, and what the car carries\n" + Header("shop");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 165, "title_shop", "center");
    t += Text("money", 260, 190, "shop_money", "center");
    t += Text("item", 260, 250, "shop_item", "center");
    t += Text("price", 260, 290, "shop_price", "center");
    t += Text("text", 260, 330, "shop_text", "center");
    t += Text("fitted", 260, 390, "shop_fitted", "center");
    t += Text("message", 260, 430, "shop_message", "center");
    t += "window\nengine1 744,380,48,48,1,1,126,126,false,center\n";
    const char* buttons[][2] = {
        {"prev", "menu_prev"}, {"next", "menu_next_item"}, {"buy", "menu_buy"}, {"back", "menu_back"}};
    for (int i = 0; i < 4; ++i) {
        const int x = i % 2 == 0 ? 250 : 540;
        const int y = 500 + 60 * (i / 2);
        t += Button(buttons[i][0], x, y) +
             Text(std::string(buttons[i][0]) + "_text", x + 46, y + 16, buttons[i][1], "center");
    }
    t += Button("auto", 736, 176, 64, 48) + Text("auto_text", 744, 192, "menu_auto", "center");
    return t + Cursor();
}

// The actions with their keys down the left, one button each, that wait for
// a key when clicked; the settings down the right, each button stepping its
// value (the levels up, their "-" down); Back below.
std::string Options()
{
    std::string t = "// Options: keys, volumes, mouse, picture, difficulty and camera\n" + Header("options");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 160, "title_options", "center");
    for (int i = 1; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        const int y = 166 + 24 * i;
        t += Button("action" + n, 224, y, 330, 22) +
             Text("action" + n + "_text", 230, y + 5, "options_key", "center");
    }
    const char* settings[] = {"sound", "music", "mouse", "motion_blur", "lens_flare", "difficulty", "camera"};
    int y = 190;
    for (const char* setting : settings) {
        const std::string name = setting;
        // A level has a small button at its end that takes a step back,
        // so the mouse turns it down without going round through full.
        const bool level = name == "sound" || name == "music" || name == "mouse";
        t += Button(name, 566, y, level ? 200 : 236, 24) +
             Text(name + "_text", 572, y + 5, "options_setting", "center");
        if (level)
            t += Button(name + "_less", 770, y, 32, 24) +
                 Text(name + "_less_text", 781, y + 5, "tuning_less", "center");
        y += 28;
    }
    t += Text("brightness", 572, y + 5, "options_setting", "center");
    t += Text("screen", 572, y + 33, "options_setting", "center");
    // Every key back where the game shipped it.
    y += 56;
    t += Button("default_keys", 566, y, 236, 24) +
         Text("default_keys_text", 572, y + 5, "options_default_keys", "center");
    t += Text("message", 230, 480, "options_hint", "center");
    t += Button("back", 384, 560) + Text("back_text", 430, 576, "menu_back", "center");
    return t + Cursor();
}

std::string HeadsUp()
{
    std::string t = "// Heads-up display: place, lap, time, speed, the rule to win, damage, nitro, weapons, "
                    "ammunition\n" +
                    Header("game_interface");
    t += "window\ntop_panel 0,0,1024,40,0,0,128,16,true,stretch\n";
    t += Text("place", 16, 12, "hud_place", "lu") + Text("lap", 200, 12, "hud_lap", "lu");
    t += Text("time", 512, 12, "hud_time", "cu") + Text("speed", 860, 12, "hud_speed", "ru");
    t += Text("rule", 380, 60, "hud_rule", "cu");
    // "R" right of the speed while the car backs up.
    t += Text("gear", 872, 12, "hud_gear", "lu");
    // Under the place: how many pick-ups still lie on the road this lap.
    t += Text("pickups", 16, 44, "hud_pickups", "lu");
    t += "window\ndamage_bar 16,720,200,16,128,96,128,16,true,ld\n";
    t += "window\nnitro_bar 16,742,200,16,128,112,128,16,true,ld\n";
    // Over the health bar while the nitro burns.
    t += Text("nitro_label", 16, 700, "hud_nitro_label", "ld");
    // The weapons in the car's three slots, the one in hand bright, and the
    // ammunition left in it as a row of rounds; the game fills them in.
    for (int k = 1; k <= 3; ++k)
        t += "window\nslot" + std::to_string(k) + " 240," + std::to_string(654 + 22 * k) +
             ",16,16,128,176,16,16,false,ld\n";
    int top = kLabelTop;
    for (const WeaponLabel& label : kWeaponLabels) {
        for (const char* state : {"", "_off"}) {
            t += "window\n" + std::string(label.item) + state + " 240,676,128,16,0," + std::to_string(top) +
                 ",128,16,false,ld\n";
            top += kLabelHeight;
        }
    }
    for (int i = 1; i <= 17; ++i)
        t += "window\nbullet" + std::to_string(i) + " " + std::to_string(230 + 10 * i) +
             ",742,8,16,128,160,8,16,false,ld\n";
    t += Text("message", 412, 340, "hud_message", "center");
    return t;
}

// Under the display's top strip on the right: the time left of the lap,
// which runs out into a lost race, and the enemies brought down. A screen
// of its own, as the game writes its "time" in its own format.
std::string LapClock()
{
    std::string t = "// Lap clock: the lap's time left and the enemies brought down\n" + Header("screens");
    t += "window\nclock_panel 724,40,300,48,0,0,128,16,true,ru\n";
    // Texts run rightward from where they stand: the labels leave room for
    // the values, which end inside the panel.
    t += Text("time_label", 736, 44, "hud_lap_left", "ru") + Text("time", 940, 44, "hud_lap_left_time", "ru");
    t += Text("kills_label", 736, 66, "hud_kills", "ru") + Text("kills", 940, 66, "hud_kills_count", "ru");
    return t;
}

// The radar on the right under the lap clock: the rivals round the
// player's car as dots, red for the other side and blue for the player's
// own, the car itself white in the middle; "N" on its rim shows north as
// the view turns. The dots are placed by the script every few frames.
std::string Radar()
{
    std::string t = "// Radar: the rivals round the player's car\n" + Header("radar");
    t += "window\nradar_panel 819,96,192,192,1,1,126,126,true,ru\n";
    for (int k = 1; k <= 5; ++k) {
        const std::string n = std::to_string(k);
        t += "window\nfoe" + n + " 912,189,6,6,130,98,4,4,false,ru\n";
        t += "window\nally" + n + " 912,189,6,6,130,114,4,4,false,ru\n";
    }
    t += "window\nplayer_dot 912,189,6,6,1,140,2,2,true,ru\n";
    t += Text("north", 911, 100, "radar_north", "ru");
    t += Text("range", 823, 292, "radar_range", "ru");
    return t;
}

// Health bars over the nearest rivals: a dark frame with the red of what
// is left in it, and the rival's speed beside; the script places each over
// its car and hides those not needed.
std::string RivalBars()
{
    std::string t = "// Rival bars: the health and speed of the nearest rivals\n" + Header("rival_bars");
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        t += "window\nbar" + n + "_frame 0,0,49,7,1,1,126,126,false,lu\n";
        t += "window\nbar" + n + " 0,0,47,5,128,96,128,16,false,lu\n";
        t += Text("speed" + n, 0, 0, "rival_speed", "lu");
    }
    return t;
}

// The circuits one above the other, each a button with its name and its
// best lap, those not yet reached held; Back below.
std::string Circuits()
{
    std::string t = "// Circuits: the circuit the next Start races\n" + Header("circuits");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 165, "title_circuits", "center");
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        const int y = 150 + 60 * i;
        t += Button("circuit" + n, 240, y, 544, 40) +
             Text("circuit" + n + "_text", 256, y + 12, "circuits_row", "center");
    }
    t += Text("message", 260, 500, "circuits_message", "center");
    t += Button("back", 384, 560) + Text("back_text", 430, 576, "menu_back", "center");
    return t + Cursor();
}

// The car's tuning: a row for each setting with its value between a
// button that takes a step off and one that adds a step; Back below.
std::string Tuning()
{
    std::string t = "// Tuning: the player's car's settings, a step at a time\n" + Header("tuning");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 165, "title_tuning", "center");
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        const int y = 170 + 60 * i;
        t += Text("row" + n, 240, y + 12, "tuning_row", "center");
        t += Button("less" + n, 620, y, 64, 40) +
             Text("less" + n + "_text", 644, y + 12, "tuning_less", "center");
        t += Button("more" + n, 700, y, 64, 40) +
             Text("more" + n + "_text", 724, y + 12, "tuning_more", "center");
    }
    t += Text("message", 260, 500, "tuning_message", "center");
    t += Button("back", 384, 560) + Text("back_text", 430, 576, "menu_back", "center");
    return t + Cursor();
}

std::string Results()
{
    std::string t = "// Results: places and times of the race\n" + Header("results");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 165, "title_results", "center");
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        t += Text("place" + n, 260, 200 + 36 * i, "results_place" + n, "center");
        t += Text("name" + n, 320, 200 + 36 * i, "results_name" + n, "center");
        t += Text("time" + n, 620, 200 + 36 * i, "results_time" + n, "center");
    }
    // Continue goes on to the next circuit (or back to the menu after the
    // last one), Menu straight back.
    t += Button("continue", 250, 570) + Text("continue_text", 296, 586, "menu_continue", "center");
    t += Button("menu", 540, 570) + Text("menu_text", 586, 586, "menu_menu", "center");
    return t + Cursor();
}

// The best laps of a circuit, best first, with place, name and time; the
// player's score and the last race's laps below; Circuit steps to the
// next circuit's table, Back to the menu.
std::string Records()
{
    std::string t = "// Records: the best laps of each circuit and the player's score\n" + Header("records");
    t += "window\npanel 212,150,600,470,1,1,126,126,true,center\n";
    t += Text("title", 412, 165, "title_records", "center");
    t += Text("circuit", 260, 200, "records_circuit", "center");
    for (int i = 1; i <= 7; ++i) {
        const std::string n = std::to_string(i);
        const int y = 204 + 32 * i;
        t += Text("place" + n, 260, y, "records_place", "center");
        t += Text("name" + n, 320, y, "records_name", "center");
        t += Text("time" + n, 620, y, "records_time", "center");
    }
    t += Text("last", 260, 480, "records_last", "center");
    t += Text("score_label", 260, 520, "records_score_label", "center");
    t += Text("score", 560, 520, "records_score", "center");
    t += Button("circuit", 250, 570) + Text("circuit_text", 296, 586, "menu_circuit", "center");
    t += Button("back", 540, 570) + Text("back_text", 586, 586, "menu_back", "center");
    return t + Cursor();
}

// The race held: go on, the options, or leave the race (which asks first,
// on the screen below).
std::string Pause()
{
    std::string t =
        "// Pause: the race held; resume it, the options, or quit to the menu\n" + Header("pause");
    t += "window\npanel 312,214,400,300,1,1,126,126,true,center\n";
    t += Text("title", 412, 240, "pause_title", "center");
    const char* buttons[][2] = {
        {"resume", "pause_resume"}, {"options", "pause_options"}, {"quit", "pause_quit"}};
    for (int i = 0; i < 3; ++i) {
        const int y = 300 + 60 * i;
        t += Button(buttons[i][0], 384, y) +
             Text(std::string(buttons[i][0]) + "_text", 430, y + 16, buttons[i][1], "center");
    }
    return t + Cursor();
}

// Whether the race is really to be left.
std::string PauseQuit()
{
    std::string t =
        "// Quit the race? Yes leaves it for the menu, No goes back to the pause\n" + Header("pause");
    t += "window\npanel 312,264,400,240,1,1,126,126,true,center\n";
    t += Text("title", 412, 290, "pause_question", "center");
    t += Button("yes", 384, 330) + Text("yes_text", 430, 346, "pause_yes", "center");
    t += Button("no", 384, 390) + Text("no_text", 430, 406, "pause_no", "center");
    return t + Cursor();
}

// The intro video over the whole game screen (640 x 480 in the middle
// of the screen the files are made for), one button so that a click
// anywhere on it skips the video. Its picture is the second video
// player's frame: the 64 x 48 video in its 128 x 64 texture, a texel in
// from its edges, where filtering would blend in the texture's unused rest.
std::string Intro()
{
    std::string t =
        "// Intro: the opening video; a key or a click skips it\nvideo\nvideo1,128,64\nlight,off\n";
    const std::string at = "skip 192,144,640,480,1,1,62,46,true,center\n";
    return t + "button\n" + at + at + at;
}

// The main menu's preview: the first video player's frame (32 x 24 in a
// 64 x 32 texture) in the free strip right of the menu's panel.
std::string MenuVideo()
{
    return "// Main menu's video: a small picture beside the panel\nvideo\nvideo,64,32\nlight,off\n"
           "window\npreview 716,170,112,84,1,1,30,22,true,center\n";
}

// The demo race: one button over the whole game screen, drawn with
// texels the picture leaves clear, so that a click anywhere ends the demo
// without hiding the race; the line on top is the script's.
std::string Demo()
{
    std::string t = "// Demo: a race the computer drives; a click or a key ends it\n" + Header("demo");
    const std::string at = "leave 192,144,640,480,200,232,16,16,true,center\n";
    t += "button\n" + at + at + at;
    return t + Text("title", 274, 160, "demo_title", "center");
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 3) {
        std::fprintf(stderr, "Usage: sampleinterface TEXTURE_FOLDER INTERFACE_FOLDER\n");
        return 2;
    }
    const fs::path textures = argv[1];
    const fs::path screens = argv[2];
    const bool ok = sample::WriteFile(textures / "font_main.tga", FontPicture()) &&
                    sample::WriteFile(textures / "screen.tga", ScreenPicture()) &&
                    sample::WriteFile(screens / "fonts.txt", FontFile() + TitleFont()) &&
                    sample::WriteFile(screens / "mainmenu1024.int", MainMenu()) &&
                    sample::WriteFile(screens / "hud1024.int", HeadsUp()) &&
                    sample::WriteFile(screens / "hudclock1024.int", LapClock()) &&
                    sample::WriteFile(screens / "radar1024.int", Radar()) &&
                    sample::WriteFile(screens / "rivalbars1024.int", RivalBars()) &&
                    sample::WriteFile(screens / "circuits1024.int", Circuits()) &&
                    sample::WriteFile(screens / "tuning1024.int", Tuning()) &&
                    sample::WriteFile(screens / "results1024.int", Results()) &&
                    sample::WriteFile(screens / "profile1024.int", Profiles()) &&
                    sample::WriteFile(screens / "shop1024.int", Shop()) &&
                    sample::WriteFile(screens / "pause1024.int", Pause()) &&
                    sample::WriteFile(screens / "pausequit1024.int", PauseQuit()) &&
                    sample::WriteFile(screens / "options1024.int", Options()) &&
                    sample::WriteFile(screens / "records1024.int", Records()) &&
                    sample::WriteFile(screens / "intro1024.int", Intro()) &&
                    sample::WriteFile(screens / "menuvideo1024.int", MenuVideo()) &&
                    sample::WriteFile(screens / "demo1024.int", Demo());
    return ok ? 0 : 1;
}
