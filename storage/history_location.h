#pragma once
// Where the game keeps its history file. The statistics window and
// tirzelya-stats read it from here; everything that asks for the path
// goes through this one function.

#include <string>

#include "storage/game_parameters.h"
#include "storage/text_file_store.h"

namespace storage {

inline std::string HistoryFilePath() { return ProgramFolder() + "/" + HistoryFileName; }

}  // namespace storage
