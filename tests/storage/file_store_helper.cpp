// A second copy of the program's file work, for the tests that need another
// process: "append <path> <tag> <count>" appends count lines and exits;
// "save <path> <lines>" saves two versions of a file in turn until it is
// killed, and says "ready" after the first save.

#include <unistd.h>

#include <string>

#include "file_store_helper.h"
#include "platform/random.h"
#include "storage/text_file_store.h"

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    platform::Randomize();
    const std::string mode = argv[1];
    const std::string path = argv[2];
    if (mode == "append" && argc == 5) {
        const char tag = argv[3][0];
        const int count = std::stoi(argv[4]);
        for (int i = 0; i < count; ++i)
            storage::AppendLine(path, storage_test::AppendedLine(tag, i));
        return 0;
    }
    if (mode == "save") {
        const int lines = std::stoi(argv[3]);
        const platform::TStringList versions[] = {storage_test::Version('A', lines), storage_test::Version('B', lines)};
        for (long n = 0;; ++n) {
            if (!storage::SaveTextFile(versions[n % 2], path))
                return 1;
            if (n == 0 && ::write(STDOUT_FILENO, "ready\n", 6) != 6)
                return 1;
        }
    }
    return 2;
}
