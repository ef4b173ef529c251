/*
 * Moves the four game parameters between Parameters and the text lines of the settings file, with
 * one table pairing each field with its key. RebuildSettingsFile must run first: it sets the path
 * and makes the lines that ReadGameParameters reads and SaveGameParameters updates.
 */
#include "storage/settings_file.h"

#include "common/parse_int_digits.h"
#include "platform/application.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "storage/file_paths.h"
#include "storage/files_folder.h"
#include "storage/game_parameters.h"
#include "storage/key_value.h"
#include "storage/text_file_store.h"

namespace storage {

platform::TStringList SettingsLines;

namespace {

struct Parameter {
    std::int32_t GameParameters::*Field;
    const std::string& Key;
};

// The order here is the order of the value lines in the file and of any error boxes.
const Parameter ParameterKeys[] = {
    {&GameParameters::FieldWidth, KeyFieldWidth},
    {&GameParameters::FieldHeight, KeyFieldHeight},
    {&GameParameters::RecolorDelayMs, KeyRecolorDelay},
    {&GameParameters::ReactionLimitMs, KeyReactionLimit},
};

}  // namespace

void RebuildSettingsFile() { RebuildSettingsFile(FilesFolder()); }

void RebuildSettingsFile(const std::string& folder)
{
    // No folder, no file: the run keeps the defaults and saves nothing.
    Paths.SettingsPath = folder.empty() ? folder : folder + "/" + SettingsFileName;
    // Emptied first, so a load that leaves the lines alone gives defaults and not values from an
    // earlier rebuild.
    SettingsLines.Clear();
    const bool present = platform::EntryExists(Paths.SettingsPath);
    const bool loaded = LoadTextFile(SettingsLines, Paths.SettingsPath);

    // An alias, not a copy: the old lines must stay untouched until the loop below has taken every
    // value from them.
    const platform::TStringList& stored = SettingsLines;
    platform::TStringList rebuilt;
    rebuilt.Add("[Программа: " + platform::ApplicationTitle + "]");
    rebuilt.Add("");
    rebuilt.Add("[Настройки пользователя программы]");
    for (const Parameter& p : ParameterKeys)
        rebuilt.Add(KeyValueLine(stored, p.Key, std::to_string(DefaultParameters.*p.Field)));
    SettingsLines = rebuilt;

    // A file that is there but could not be read keeps its values for the
    // next start; this run goes on with the defaults.
    if (loaded || !present)
        SaveTextFile(SettingsLines, Paths.SettingsPath);
}

void ReadGameParameters()
{
    for (const Parameter& p : ParameterKeys) {
        const std::int32_t fallback = DefaultParameters.*p.Field;
        // Caught inside the loop, so one bad value costs only its own parameter and the rest are
        // still read.
        try {
            const std::string text = KeyValueGet(SettingsLines, p.Key, std::to_string(fallback));
            Parameters.*p.Field = common::LowBits32(common::ParseIntDigits(text));
        } catch (const platform::EConvertError& error) {
            platform::ShowErrorBox(error.what());
            Parameters.*p.Field = fallback;
        }
    }
}

bool SaveGameParameters()
{
    for (const Parameter& p : ParameterKeys)
        KeyValueSet(SettingsLines, p.Key, std::to_string(Parameters.*p.Field));
    return SaveTextFile(SettingsLines, Paths.SettingsPath);
}

}  // namespace storage
