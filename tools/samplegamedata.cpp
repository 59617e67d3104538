// Generates the sample game data: the starting car configuration
// (player.dat), the difficulty coefficients (coeff.dat), a best-time table
// (scores.dat, scrambled as the game writes it), the texts of the screens
// (texts.txt), what the shop sells (shop.txt), the save folder, and beside the data folder the key
// bindings (Actions.cfg). The same bytes on every run.
//   samplegamedata DATA_FOLDER
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "SampleFiles.h"
#include "core/FileWriter.h"

namespace fs = std::filesystem;

namespace {

// Eleven lines: weapons 1 to 3, mine, armour, bumper, engine, super weapon,
// its count, equipment 1 and 2. The sample car starts with the roof gun
// and one super weapon; the rest is bought in the shop.
const char kPlayer[] = "mgun\nnone\nnone\nnone\nnone\nnone\nnone\nsmartbomb\n1\nnone\nnone\n";

// First, damage, bonus and level-time coefficients of the normal game (the
// sample's rules.lua weighs its health bar by the same damage share): the
// player's car takes half the damage (the hard game takes it whole).
const char kCoefficients[] = "1.0\n0.5\n1.0\n1.0\n";

// What the shop sells: one item a line, its kind, its key and its record's
// fields in order. A weapon's are its name text, price, pellets a shot,
// (a value, a count, the damage of a pellet), (a value, shots a full load
// lasts, shots a second), a value, its description text and the mission
// it is first on offer from. The cars carry the guns by name: "mgun" on
// the roof and "rlauncher" behind it. The other weapons are on offer from
// the second race on, so a new profile's shop shows what it always did;
// "lightning" is no gun of the car's: the scripts throw its strike.
const char kShop[] =
    "// kind key name price fields... description first-mission\n"
    "weapon mgun mgun_name 400 1 0.0 0 6.0 0.0 200 10.0 0.0 mgun_text 1\n"
    "weapon rlauncher rlauncher_name 1200 1 0.0 0 40.0 0.0 20 1.5 0.0 rlauncher_text 1\n"
    "weapon lgun2x lgun2x_name 300 1 0.0 0 5.0 0.0 300 14.0 0.0 lgun2x_text 2\n"
    "weapon hmgun hmgun_name 700 1 0.0 0 9.0 0.0 150 12.0 0.0 hmgun_text 2\n"
    "weapon ssrlauncher ssrlauncher_name 600 1 0.0 0 20.0 0.0 30 3.0 0.0 ssrlauncher_text 2\n"
    "weapon plasma plasma_name 800 1 0.0 0 25.0 0.0 40 4.0 0.0 plasma_text 2\n"
    "weapon shotgun shotgun_name 500 6 0.0 0 4.0 0.0 180 2.0 0.0 shotgun_text 2\n"
    "weapon gauss gauss_name 900 1 0.0 0 40.0 0.0 15 1.0 0.0 gauss_text 2\n"
    "weapon firethrower firethrower_name 650 1 0.0 0 6.0 0.0 600 30.0 0.0 firethrower_text 2\n"
    "weapon lightning lightning_name 750 1 0.0 0 10.0 0.0 20 1.0 0.0 lightning_text 2\n"
    "mine mine1 mine1_name 300 5 1.0 1.0 5 1.0 1.0 1.0 mine1_text 1\n"
    "super smartbomb smartbomb_name 500 smartbomb_text 1\n"
    "bumper bumper1 bumper1_name 250 0.8 bumper1_text 1\n"
    "equipment nitro1 nitro1_name 350 1.0 nitro1_text 1\n"
    "armour armour1 armour1_name 600 0.7 armour1_text 1\n"
    "engine engine1 engine1_name 900 1.1 1.1 1.0 1.0 1.0 engine1_text 2\n"
    // What the shop's Auto chooses from, three a mission: the dearest one
    // the money and the car's own kit pay for. A new profile's 1500 and
    // its starting kit buy the second, the engine with it.
    "// preset key weapon1 weapon2 weapon3 equipment1 equipment2 bumper engine armour super count mine\n"
    "preset starter mgun - - - - - - - - 0 -\n"
    "preset runner mgun - - - - - engine1 - - 0 -\n"
    "preset raider mgun rlauncher - nitro1 - - engine1 armour1 - 0 mine1\n"
    "preset gunner hmgun mgun - - - bumper1 engine1 - - 0 -\n"
    "preset bomber hmgun plasma - nitro1 - bumper1 engine1 armour1 smartbomb 1 mine1\n"
    "preset tank gauss plasma hmgun nitro1 - bumper1 engine1 armour1 smartbomb 2 mine1\n";

// The texts the screens show by key; what changes during a race the
// scripts set themselves.
const char kTexts[] = "// Texts of the screens, by the keys their files name\n"
                      "title_main = Road Sprint\n"
                      "menu_start = Start\n"
                      "menu_profile = Profile\n"
                      "menu_shop = Shop\n"
                      "menu_exit = Exit\n"
                      "title_results = Results\n"
                      "menu_continue = Continue\n"
                      "menu_next = Next race\n"
                      "menu_menu = Menu\n"
                      "pause_title = Paused\n"
                      "pause_resume = Resume\n"
                      "pause_options = Options\n"
                      "pause_quit = Quit to menu\n"
                      "pause_question = Quit the race?\n"
                      "pause_yes = Yes\n"
                      "pause_no = No\n"
                      "title_profile = Profiles\n"
                      "menu_new = New\n"
                      "menu_load = Load\n"
                      "menu_delete = Delete\n"
                      "menu_back = Back\n"
                      "profile_name_label = Name\n"
                      "title_shop = Shop\n"
                      "menu_buy = Buy\n"
                      "menu_auto = Auto\n"
                      "menu_help = Help\n"
                      "menu_prev = Previous\n"
                      "menu_next_item = Next\n"
                      "title_options = Options\n"
                      "menu_options = Options\n"
                      "options_hint = Click an action, then press its key\n"
                      "options_default_keys = Default keys\n"
                      "menu_records = Best\n"
                      "menu_records2 = laps\n"
                      "title_records = Best laps\n"
                      "menu_circuit = Circuit\n"
                      "menu_circuits = Pick\n"
                      "menu_circuits2 = track\n"
                      "title_circuits = Circuits\n"
                      "menu_tuning = Tune\n"
                      "menu_tuning2 = car\n"
                      "title_tuning = Tuning\n"
                      "tuning_less = -\n"
                      "tuning_more = +\n"
                      "title1 = Sunny Ring\n"
                      "title2 = Gloom Loop\n"
                      "mgun_name = Roof gun\n"
                      "mgun_text = Ten shots a second\n"
                      "rlauncher_name = Rockets\n"
                      "rlauncher_text = Twenty rockets\n"
                      "lgun2x_name = Twin gun\n"
                      "lgun2x_text = Two barrels, fourteen shots a second\n"
                      "hmgun_name = Heavy gun\n"
                      "hmgun_text = Spinning barrels, heavy rounds\n"
                      "ssrlauncher_name = Small rockets\n"
                      "ssrlauncher_text = Thirty quick rockets\n"
                      "plasma_name = Plasma\n"
                      "plasma_text = Bolts that burst\n"
                      "shotgun_name = Shotgun\n"
                      "shotgun_text = Six pellets a shot\n"
                      "gauss_name = Gauss gun\n"
                      "gauss_text = One slow, hard shot\n"
                      "firethrower_name = Flame thrower\n"
                      "firethrower_text = Burns what is close ahead\n"
                      "lightning_name = Lightning\n"
                      "lightning_text = Strikes the car ahead\n"
                      "mine1_name = Mines\n"
                      "mine1_text = Five mines\n"
                      "smartbomb_name = Smart bomb\n"
                      "smartbomb_text = Hits everything near\n"
                      "bumper1_name = Ram bumper\n"
                      "bumper1_text = Hits harder\n"
                      "nitro1_name = Nitro\n"
                      "nitro1_text = A push of speed\n"
                      "armour1_name = Armour\n"
                      "armour1_text = Takes less damage\n"
                      "engine1_name = Big engine\n"
                      "engine1_text = More speed\n";

// Driving on the arrow keys, the hand brake on the space bar, firing on
// the left Ctrl key, the next weapon on Tab, the super weapon on X, a mine
// on Z, Escape for the menu ("menu", which the sample scripts handle), an
// ability used on A and the nitro on N; written as the game writes the file.
// The player's manual the main menu's Help opens on the desktop.
const char kManual[] = "Road Sprint: how to play\n"
                       "\n"
                       "Start races the next circuit: three laps against five rivals.\n"
                       "Finish first, second or third to win the prize money.\n"
                       "Profile keeps your money and records in one of six slots.\n"
                       "Shop sells guns, mines, armour and more; Auto fits the best kit\n"
                       "your money pays for, selling back what the car carries.\n"
                       "Options sets the keys, the volumes and the picture.\n"
                       "\n"
                       "Keys as shipped: Up and Down drive and brake, Left and Right steer,\n"
                       "Space is the hand brake, Left Ctrl fires, Tab picks the next weapon,\n"
                       "X fires the super weapon, Z lays a mine, N burns nitro, Escape pauses.\n";

const char kActions[] = "accelerate;Accelerate;Up;false\r\n"
                        "brake;Brake;Down;false\r\n"
                        "left;Steer left;Left;false\r\n"
                        "right;Steer right;Right;false\r\n"
                        "handbrake;Hand brake;Space;false\r\n"
                        "fire;Fire;LCtrl;false\r\n"
                        "next_weapon;Next weapon;Tab;false\r\n"
                        "super;Super weapon;X;false\r\n"
                        "mine;Mine;Z;false\r\n"
                        "menu;Menu;Esc;false\r\n"
                        "ability;Ability;A;false\r\n"
                        "nitro;Nitro;N;false\r\n";

struct BestTime {
    std::int32_t track;
    const char* name;
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t hundredths;
};

// The best laps of the first circuit, in the order they came (a table
// that is not full keeps that order).
const BestTime kBestTimes[] = {
    {0, "Ada", 1, 49, 20},  {0, "Boris", 2, 1, 40}, {0, "Chen", 1, 52, 5},
    {0, "Dana", 1, 58, 77}, {0, "Emil", 2, 5, 0},
};

bool WriteScores(const fs::path& path)
{
    CPFileWriter writer(path.string(), true);
    for (const BestTime& time : kBestTimes) {
        writer.WriteInt(time.track);
        writer.WriteString(time.name);
        writer.WriteInt(time.minutes);
        writer.WriteInt(time.seconds);
        writer.WriteInt(time.hundredths);
    }
    if (writer.Save() == 0)
        return true;
    std::fprintf(stderr, "Cannot write \"%s\"\n", path.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (argc != 2) {
        std::fprintf(stderr, "Usage: samplegamedata DATA_FOLDER\n");
        return 2;
    }
    const fs::path data = argv[1];
    // The game writes its saves into Saves; the empty file keeps the folder.
    const bool ok = sample::WriteFile(data / "player.dat", kPlayer) &&
                    sample::WriteFile(data / "coeff.dat", kCoefficients) &&
                    WriteScores(data / "scores.dat") && sample::WriteFile(data / "texts.txt", kTexts) &&
                    sample::WriteFile(data / "shop.txt", kShop) &&
                    sample::WriteFile(data / "manual.txt", kManual) &&
                    sample::WriteFile(data / ".." / "Actions.cfg", kActions) &&
                    // The keys as shipped, which the options screen can put back.
                    sample::WriteFile(data / ".." / "ActionsDefault.cfg", kActions) &&
                    sample::WriteFile(data / "Saves" / ".keep", "");
    return ok ? 0 : 1;
}
