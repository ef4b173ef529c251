#pragma once
// A busy loop on every core, for the figures taken under load.

#include <sys/types.h>

#include <vector>

namespace bench {

// The number of cores online, at least one.
int coresOnline();

// One child process spinning per core until the end of its scope.
class Load {
public:
    explicit Load(int cores);
    ~Load();
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<pid_t> m_pids;
};

}  // namespace bench
