#pragma once
// The stored state back to how the program starts: no parameters, no paths,
// no settings lines.

#include "storage/file_paths.h"
#include "storage/game_parameters.h"
#include "storage/settings_file.h"

inline void ResetStorage()
{
    storage::Parameters = {};
    storage::Paths = {};
    storage::SettingsLines.Clear();
}
