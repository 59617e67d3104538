/*
 * Connects the launcher's choices to the settings file. Writing goes through a CPSettings store
 * whose entries are bound to the game settings and the fullscreen choice, while reading fills the
 * same variables through ReadSettingsFile. LauncherStore uses any store already installed with
 * SetSettings; otherwise it makes, binds and installs its own, which ReleaseLauncherSettings later
 * removes.
 */
#include "launcher/LauncherSettings.h"

#include <memory>

#include "core/GameSettings.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "launcher/LauncherDialog.h"

const char* const kSettingsFileName = "config.cfg";

namespace {

std::unique_ptr<CPSettings> g_launcherStore;

void BindLauncherSettings(CPSettings& store)
{
    GameSettings& settings = GetGameSettings();
    store.SetValue("Bloom", std::make_unique<CPIntSetting>(settings.bloom));
    store.SetValue("MotionBlur", std::make_unique<CPIntSetting>(settings.motionBlur));
    store.SetValue("LensFlare", std::make_unique<CPIntSetting>(settings.lensFlare));
    store.SetValue("Smoke", std::make_unique<CPIntSetting>(settings.smoke));
    store.SetValue(kFullscreenKey, std::make_unique<CPIntSetting>(FullscreenChoice));
    store.SetValue(kScreenWidthKey, std::make_unique<CPIntSetting>(settings.screenWidth));
    store.SetValue(kScreenHeightKey, std::make_unique<CPIntSetting>(settings.screenHeight));
}

CPSettings& LauncherStore()
{
    if (CPSettings* store = GetSettings())
        return *store;
    // The store is made only on the first call with none installed, and it stays installed until
    // ReleaseLauncherSettings.
    g_launcherStore = std::make_unique<CPSettings>();
    BindLauncherSettings(*g_launcherStore);
    SetSettings(g_launcherStore.get());
    return *g_launcherStore;
}

} // namespace

HResult WriteLauncherSettings()
{
    HResult result = LauncherStore().UpdateSettingsFile(kSettingsFileName);
    if (Failed(result))
        LogLine(std::string("Launcher: the settings were not written to ") + kSettingsFileName);
    return result;
}

void LoadLauncherSettings(const std::string& path)
{
    ReadSettingsFile(path, GetGameSettings(), &FullscreenChoice);
}

void ReleaseLauncherSettings()
{
    // Does nothing if the launcher never made a store.
    if (!g_launcherStore)
        return;
    // A store installed by someone else after this one is left installed; only this store is
    // uninstalled before it is destroyed.
    if (GetSettings() == g_launcherStore.get())
        SetSettings(nullptr);
    g_launcherStore.reset();
}
