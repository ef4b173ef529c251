// A second copy of the program's file work, for the tests that need another
// process: "append <path> <tag> <count>" appends count lines and exits;
// "save <path> <lines>" saves two versions of a file in turn until it is
// killed, and says "ready" after the first save; "settings <folder>"
// rebuilds the folder's settings file, then stores two sets of values in
// turn as the settings dialog does until it is killed, and says "ready"
// after the first of them.

#include <unistd.h>

#include <string>
#include <vector>

#include "file_store_helper.h"
#include "platform/application.h"
#include "platform/random.h"
#include "storage/file_locations.h"
#include "storage/key_value.h"
#include "storage/settings.h"
#include "storage/text_file_store.h"

namespace {

bool sayReady() { return ::write(STDOUT_FILENO, "ready\n", 6) == 6; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5)
        return 2;
    platform::seedRandomFromClock();
    const std::string mode = argv[1];
    const std::string path = argv[2];
    if (mode == "append" && argc == 5) {
        const char tag = argv[3][0];
        const int count = std::stoi(argv[4]);
        for (int i = 0; i < count; ++i)
            storage::appendLine(path, storage_test::appendedLine(tag, i));
        return 0;
    }
    if (mode == "save" && argc == 4) {
        const int lines = std::stoi(argv[3]);
        const std::vector<std::string> versions[] = {storage_test::version('A', lines),
                                                     storage_test::version('B', lines)};
        for (long n = 0;; ++n) {
            if (!storage::saveTextFile(versions[n % 2], path))
                return 1;
            if (n == 0 && !sayReady())
                return 1;
        }
    }
    if (mode == "settings" && argc == 3) {
        storage::Settings settings(storage::FileLocations(path).settingsPath());
        settings.rebuild();
        const std::string* keys[] = {&storage::KeyFieldWidth, &storage::KeyFieldHeight, &storage::KeyRecolorDelay,
                                     &storage::KeyReactionLimit};
        std::vector<std::string> lines = settings.lines();
        for (long n = 0;; ++n) {
            const storage_test::SettingsValues& values = storage_test::StoredSettings[n % 2];
            for (std::size_t k = 0; k < values.size(); ++k)
                storage::keyValueSet(lines, *keys[k], values[k]);
            if (!storage::saveTextFile(lines, settings.path()))
                return 1;
            if (n == 0 && !sayReady())
                return 1;
        }
    }
    return 2;
}
