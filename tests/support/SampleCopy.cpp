/*
 * Copies the sample data over the scratch folder, replacing existing files, then deletes every
 * .sav file in Data/Saves.
 */
#include "support/SampleCopy.h"
#include "support/SourcePaths.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

SampleCopy::SampleCopy()
{
    fs::copy(std::string(RS_SOURCE_DIR) + "/data/sample", GetPath(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The error code keeps a missing Saves folder or a failed removal from throwing.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Path("Data/Saves"), ignored))
        if (entry.path().extension() == ".sav")
            fs::remove(entry.path(), ignored);
}
