/*
 * Forks one endlessly counting child per requested core and keeps the pids, so that the destructor
 * can kill and reap them.
 */
#include "bench/load.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

int coresOnline() { return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))); }

Load::Load(int cores)
{
    for (int i = 0; i < cores; ++i) {
        const pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0) {
            // Gone with us, should we be killed before our end.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have died before the prctl took effect; no signal would then come.
            if (getppid() == 1)
                _exit(0);
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        m_pids.push_back(pid);
    }
}

Load::~Load()
{
    for (const pid_t pid : m_pids) {
        kill(pid, SIGKILL);
        // Waited for, so no zombie outlives the scope.
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace bench
