#include "storage/file_paths.h"

namespace storage {

FilePaths Paths;

}  // namespace storage
