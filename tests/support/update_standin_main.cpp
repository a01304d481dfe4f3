// rilo-update-standin: the "new version" a self-update test publishes. Once the program has
// installed it over itself and started it, it writes one line to the file named by
// RILO_STANDIN_REPORT and ends:
//   pid=<process id> exe=<its own program file> lock=<free|held> args=<arguments after argv[0]>
// lock tells whether the single-instance lock was let go before the start (a copy that still
// held it would make every new start a "second copy").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/program_file.h"
#include "platform/single_instance.h"

#include <unistd.h>

int main(int argc, char** argv) {
    const char* report = std::getenv("RILO_STANDIN_REPORT");
    if (!report || !*report) {
        std::fprintf(stderr, "rilo-update-standin: RILO_STANDIN_REPORT is not set\n");
        return 2;
    }
    platform::SingleInstance instance;
    const bool first = instance.acquire(platform::instanceLockDir()) == platform::SingleInstance::Role::First;

    std::string line = "pid=" + std::to_string(::getpid()) + " exe=" + platform::ownProgramPath() +
                       " lock=" + (first ? "free" : "held") + " args=";
    for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
    line += "\n";

    // Written under another name and renamed, so a reader never sees half a line.
    const std::string tmp = std::string(report) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return 1;
    std::fputs(line.c_str(), f);
    if (std::fclose(f) != 0) return 1;
    return std::rename(tmp.c_str(), report) == 0 ? 0 : 1;
}
