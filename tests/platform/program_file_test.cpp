// The running program's file: its path, its replacement, the private staging folder, the restart.
#include "platform/program_file.h"

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed with its contents at the end. The random number keeps
// parallel runs apart, and the error code overload keeps the destructor from throwing.
struct Scratch {
    fs::path root;
    Scratch() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("rilo-program-file-" + std::to_string(rd()));
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// symlink_status looks at the path itself, so a link would show its own mode and not its target's.
fs::perms modeOf(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; }

// Runs restartProgram in a child and returns its exit status (99: restartProgram returned).
int childExit(const std::string& path, const std::vector<std::string>& args) {
    // The restart replaces the calling process, so it runs in a fork to keep the test runner
    // alive. _exit leaves the child without running the exit handlers it shares with the runner.
    pid_t pid = ::fork();
    if (pid == 0) {
        platform::restartProgram(path, args);
        ::_exit(99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ProgramFile, OwnPathIsThisTestProgram) {
    std::string own = platform::ownProgramPath();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), '/');
    EXPECT_NE(fs::path(own).filename().string().find("platform_unit_tests"), std::string::npos) << own;
    // Compares the files themselves, so the path must lead to the running binary and not just bear
    // its name.
    EXPECT_TRUE(fs::equivalent(own, "/proc/self/exe"));
}

TEST(ProgramFile, ReplacementKeepsTheAccessRightsAndNeedsAnExistingProgram) {
    Scratch s;
    fs::path f = s.root / "program";
    std::ofstream(f) << "lama";
    fs::permissions(f, fs::perms(0750));
    ASSERT_TRUE(platform::replaceProgramFile(f.string(), "baru"));
    std::ifstream in(f);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "baru");
    EXPECT_EQ(modeOf(f), fs::perms(0750));
    // A missing target is refused and not created, so replacing never installs a new program.
    EXPECT_FALSE(platform::replaceProgramFile((s.root / "none").string(), "baru"));
    EXPECT_FALSE(fs::exists(s.root / "none"));
    EXPECT_FALSE(platform::replaceProgramFile(s.root.string(), "baru"));
    EXPECT_FALSE(platform::replaceProgramFile("", "baru"));
}

TEST(ProgramFile, OnlyX64ElfProgramsAreNativeAndNoneIsSigned) {
    std::string own;
    {
        std::ifstream in(platform::ownProgramPath(), std::ios::binary);
        own.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    EXPECT_TRUE(platform::isNativeProgram(own));
    EXPECT_STREQ(platform::systemName(), "Linux") << "what the daily summary names";
    std::string other = own;
    // Bytes 18 and 19 of an ELF header hold the machine type, low byte first here. Changing this
    // one byte leaves the rest of the file a valid x64 program, so the refusal can only come from
    // the machine check.
    other[18] = 40;  // another machine (ARM)
    EXPECT_FALSE(platform::isNativeProgram(other));
    EXPECT_FALSE(platform::isNativeProgram("MZ" + std::string(200, '\0')));
    // Twenty bytes still include the magic and the machine type, so the length must be checked as
    // well.
    EXPECT_FALSE(platform::isNativeProgram(own.substr(0, 20)));
    EXPECT_FALSE(platform::programSignatureValid(platform::ownProgramPath()));
}

TEST(ProgramFile, PrivateDirIsMadeOrTightenedAndNeverALink) {
    Scratch s;
    fs::path nested = s.root / "a" / "b" / "staging";
    // Covers both missing parents and a trailing slash.
    EXPECT_TRUE(platform::makePrivateDir(nested.string() + "/"));
    EXPECT_EQ(modeOf(nested), fs::perms::owner_all);

    fs::path loose = s.root / "loose";
    fs::create_directory(loose);
    // Set explicitly, because the umask would narrow the mode given at creation.
    fs::permissions(loose, fs::perms(0777));
    EXPECT_TRUE(platform::makePrivateDir(loose.string()));
    EXPECT_EQ(modeOf(loose), fs::perms::owner_all);

    fs::path link = s.root / "link";
    fs::create_directory_symlink(loose, link);
    // The link's target is already a private folder, so it is the link itself that gets refused.
    EXPECT_FALSE(platform::makePrivateDir(link.string()));

    fs::path file = s.root / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(platform::makePrivateDir(file.string()));
    EXPECT_FALSE(platform::makePrivateDir((file / "under").string()));
}

TEST(ProgramFile, RestartReplacesTheProcessOrReportsFailure) {
    // The first argument is the program's own name (argv[0]), so sh sees only -c and the command.
    EXPECT_EQ(childExit("/bin/sh", {"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(childExit("/bin/true", {}), 0);
    EXPECT_EQ(childExit("/nonexistent/program", {"x"}), 99);
    // Runs without a fork, as an empty path has to return false to the caller.
    EXPECT_FALSE(platform::restartProgram("", {}));
}
