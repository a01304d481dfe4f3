// The running program's file on Windows: PE checks, the signature, the private staging
// folder, replacing a program while it runs, restarting into another program and the
// command line that carries its arguments.
#include "platform/program_file.h"

#include <windows.h>
// The access-list reads need windows.h first.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/win32/command_line.h"
#include "platform/win32/program_file_steps.h"
#include "platform/win32/wide_path.h"
#include "support/temp_home.h"
#include "support/wine_check.h"

namespace fs = std::filesystem;
using platform::win32::widePath;

namespace {

std::string bytesOf(const std::string& path) {
    std::string bytes;
    platform::readFile(path, bytes, int64_t(1) << 30);
    return bytes;
}

// The helper program is looked for beside the running test program, so the working directory does
// not matter.
std::string probePath() {
    return (fs::path(widePath(platform::ownProgramPath())).parent_path() / "rilo_program_probe.exe").string();
}

// Starts `args` (args[0] the program) and returns its process handle; null on failure.
HANDLE start(const std::vector<std::wstring>& args) {
    // CreateProcessW may write into the command line it is given, so the line must be a modifiable
    // string that lives through the call.
    std::wstring line = platform::win32::buildCommandLine(args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(args[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // Only the process handle goes back to the caller, who owns it; waitExit closes it.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Takes over the handle and closes it in every case, so the caller must not use it afterwards. The
// starting value 1000 is returned when the process has not ended within two minutes, and differs
// from the exit codes the tests expect.
DWORD waitExit(HANDLE process) {
    DWORD code = 1000;
    if (WaitForSingleObject(process, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// Polls with a generous limit: the restarted program writes after its parent has ended.
bool waitForFile(const std::string& path) {
    for (int i = 0; i < 1200; ++i) {
        if (platform::fileExists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Writes the low byte first, as PE fields are stored: 0x014C becomes 4C 01. Both positions must
// already exist in the string.
void putLe16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

} // namespace

TEST(Win32ProgramFile, OwnPathIsThisTestProgram) {
    const std::string own = platform::ownProgramPath();
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own.find("rilo_system_windows_tests.exe"), std::string::npos) << own;
    EXPECT_TRUE(fs::is_regular_file(widePath(own)));
}

TEST(Win32ProgramFile, OnlyX64ExecutableImagesAreNative) {
    const std::string own = bytesOf(platform::ownProgramPath());
    ASSERT_TRUE(platform::isNativeProgram(own)) << "this test program is a PE32+ x64 image";
    EXPECT_STREQ(platform::nativeProgramKind(), "Windows 64-bit (x64)");
    EXPECT_STREQ(platform::systemName(), "Windows");
    // The four bytes at 0x3C give the offset of the PE signature. The assertion above has already
    // accepted the image, so the offsets built on it lie inside the file. From the signature, the
    // machine is at +4, the optional header's size at +20, the characteristics at +22 and the
    // optional header's magic at +24.
    uint32_t pe = 0;
    std::memcpy(&pe, own.data() + 0x3C, 4);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Works on a fresh copy, so each altered image differs from the accepted program in one field,
    // and a refusal can only come from that field.
    auto changed = [&](size_t at, unsigned v) {
        std::string b = own;
        putLe16(b, at, v);
        return b;
    };
    std::string brokenSignature = own;
    brokenSignature[pe + 2] = 'X';
    std::string farHeader = own;
    // The two halves together make the offset 0xFFFFFFF0. Adding 24 to it in 32 bits would wrap to
    // 8, which looks like a valid position.
    putLe16(farHeader, 0x3C, 0xFFF0);
    putLe16(farHeader, 0x3E, 0xFFFF);  // e_lfanew far past the end: no overflow, no read
    // The casts to unsigned bytes matter: a plain char above 0x7F would be sign-extended and set
    // all the higher bits.
    const unsigned characteristics = uint8_t(own[pe + 22]) | uint8_t(own[pe + 23]) << 8;
    // The image cut at pe + 4 still has its whole signature but nothing of the header after it.
    // The ELF literal is split in two because E is a hexadecimal digit and would otherwise become
    // part of the \x7F escape.
    const Case cases[] = {
        {"32-bit x86 machine", changed(pe + 4, 0x014C)},
        {"ARM64 machine", changed(pe + 4, 0xAA64)},
        {"PE32 optional header", changed(pe + 24, 0x010B)},
        {"a library, not a program", changed(pe + 22, characteristics | 0x2000)},
        {"not an executable image", changed(pe + 22, characteristics & ~0x0002u)},
        {"no optional header", changed(pe + 20, 0)},
        {"PE signature broken", brokenSignature},
        {"header offset past the end", farHeader},
        {"cut after the DOS header", own.substr(0, pe + 4)},
        {"MZ and nothing else", "MZ" + std::string(200, '\0')},
        {"an ELF program", std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(120, '\0')},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_FALSE(platform::isNativeProgram(c.bytes)) << c.what;
}

TEST(Win32ProgramFile, AnUnsignedOrMissingFileHasNoValidSignature) {
    ScratchDir dir("rilo-sig");
    EXPECT_FALSE(platform::programSignatureValid(platform::ownProgramPath())) << "test programs are not signed";
    EXPECT_FALSE(platform::programSignatureValid(dir.file("tidak-ada.exe")));
    EXPECT_FALSE(platform::programSignatureValid(""));
}

TEST(Win32ProgramFile, PrivateDirIsMadeForThisUserOnlyAndNeverAFile) {
    ScratchDir dir("rilo-private");
    const std::string nested = dir.file("a/b/staging");
    // Neither parent folder exists yet, so this also covers making the whole chain, and a trailing
    // slash on the path.
    ASSERT_TRUE(platform::makePrivateDir(nested + "/"));
    EXPECT_TRUE(fs::is_directory(widePath(nested)));
    EXPECT_TRUE(platform::makePrivateDir(nested)) << "an existing private folder is fine";

    // A file in the way must be refused both as the folder itself and as a parent of it.
    platform::atomicWriteFile(dir.file("file"), "x");
    EXPECT_FALSE(platform::makePrivateDir(dir.file("file")));
    EXPECT_FALSE(platform::makePrivateDir(dir.file("file/under")));
    EXPECT_FALSE(platform::makePrivateDir(""));

    if (runningUnderWine())
        GTEST_SKIP() << "Wine keeps no access list on a folder: it turns a new list into Unix mode bits and "
                        "reports a list made from them";
    // The folder's list is protected (nothing inherited) and names this user alone.
    PACL dacl = nullptr;
    // The list pointer returned by the call below points into this descriptor. Only the descriptor
    // is freed, and only after the last look at the list.
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(widePath(nested).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &sd),
              DWORD(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    LocalFree(sd);
}

TEST(Win32ProgramFile, PrivateDirIsNeverALink) {
    ScratchDir dir("rilo-private-link");
    // The link's target is a real folder, so a check that followed the link would find a good
    // folder and accept it.
    ASSERT_TRUE(fs::create_directory(widePath(dir.file("real"))));
    const std::wstring link = widePath(dir.file("link"));
    if (!CreateSymbolicLinkW(link.c_str(), widePath(dir.file("real")).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system makes no folder links here (error " << GetLastError() << ")";
    // This call reports on the link itself and not on its target, so the reparse flag tells
    // whether a link was really made.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no folder link was made although the call succeeded (Wine 8 does so)";
    EXPECT_FALSE(platform::makePrivateDir(dir.file("link")));
}

TEST(Win32ProgramFile, ReplacesAProgramWhileItRunsAndFailuresKeepTheOld) {
    ScratchDir dir("rilo-replace");
    const std::string original = bytesOf(probePath());
    ASSERT_TRUE(platform::isNativeProgram(original)) << probePath();
    const std::string program = dir.file("Rilo Billing.exe");
    ASSERT_TRUE(platform::atomicWriteFile(program, original));

    // Windows does not let a running program's file be overwritten, though it can be renamed.
    // Starting the copy first puts the replacement under that condition.
    HANDLE running = start({widePath(program), L"sleep"});
    ASSERT_NE(running, nullptr);
    // Zero bytes added at the end change the content, so old and new can be told apart, and leave
    // the headers as they were.
    const std::string newer = original + std::string(512, '\0');
    ASSERT_TRUE(platform::replaceProgramFile(program, newer));
    EXPECT_EQ(bytesOf(program), newer);
    // A wait of zero only asks for the state; a timeout means the process has not ended.
    EXPECT_EQ(WaitForSingleObject(running, 0), DWORD(WAIT_TIMEOUT)) << "the old program runs on";
    EXPECT_FALSE(platform::fileExists(program + ".new"));
    TerminateProcess(running, 0);
    // TerminateProcess only begins the ending. Waiting here makes sure the old file is no longer
    // in use when a later replacement has to clear it.
    waitExit(running);

    // A step the system refuses leaves the path naming the whole program it named before.
    for (int step : {1, 2, 3}) {
        // The chosen step stays set until it is put back to 0, so it is reset right after the
        // call; otherwise the later replacements would fail as well.
        platform::win32::failProgramReplaceStepForTests(step);
        EXPECT_FALSE(platform::replaceProgramFile(program, "MZ-baru")) << "step " << step;
        platform::win32::failProgramReplaceStepForTests(0);
        EXPECT_EQ(bytesOf(program), newer) << "step " << step;
        EXPECT_FALSE(platform::fileExists(program + ".new")) << "step " << step;
    }

    // The earlier update's old file, no longer running, is cleared by the next one.
    ASSERT_TRUE(platform::replaceProgramFile(program, original));
    EXPECT_EQ(bytesOf(program), original);
    EXPECT_FALSE(platform::fileExists(program + ".old"));

    // A replacement needs an existing file: a missing target is refused and not created, and a
    // folder or an empty path is refused too.
    EXPECT_FALSE(platform::replaceProgramFile(dir.file("tidak-ada.exe"), original));
    EXPECT_FALSE(platform::fileExists(dir.file("tidak-ada.exe")));
    EXPECT_FALSE(platform::replaceProgramFile(dir.path(), original));
    EXPECT_FALSE(platform::replaceProgramFile("", original));
}

TEST(Win32ProgramFile, RestartStartsTheProgramWithItsArgumentsAndEnds) {
    ScratchDir dir("rilo-restart");
    const std::string out = dir.file("args.txt");
    // The first entry is what the new program sees as its own name, deliberately not a path, so
    // the file to start must come from the separate path argument. The others cover spaces,
    // quotes, trailing backslashes and an empty argument, which quoting could split, change or
    // lose.
    const std::vector<std::string> args = {"nama program", "write", out, "dua kata", "kutip \"dalam\"",
                                           "garis\\miring\\", "", "ujung\\\\", "rupiah Rp1.500"};
    // The probe is started in its restart mode, then told which program to start, here itself, and
    // with which arguments. The second run takes the write mode from those arguments and puts all
    // of them into the output file, one a line.
    std::vector<std::wstring> line = {widePath(probePath()), L"restart", widePath(probePath())};
    for (const std::string& a : args) line.push_back(widePath(a));
    HANDLE restarter = start(line);
    ASSERT_NE(restarter, nullptr);
    EXPECT_EQ(waitExit(restarter), 0u) << "the restarting process ends with 0 once the new one started";
    ASSERT_TRUE(waitForFile(out));
    std::string expected;
    for (const std::string& a : args) expected += a + "\n";
    EXPECT_EQ(bytesOf(out), expected);

    HANDLE failing = start({widePath(probePath()), L"restart", widePath(dir.file("tidak-ada.exe")), L"x"});
    ASSERT_NE(failing, nullptr);
    EXPECT_EQ(waitExit(failing), 99u) << "restartProgram returns when the start fails";
    // Called in the test process itself, which a successful restart would end, so the refusal has
    // to come back as a plain false.
    EXPECT_FALSE(platform::restartProgram("", {}));
}

TEST(Win32ProgramFile, CommandLineQuotingRoundTrips) {
    struct Case {
        std::wstring arg, quoted;
    };
    // Backslashes double only before a quote, the closing one included. In back\"quote the single
    // backslash becomes two and the quote adds its own, making three before it. In "a b" with two
    // backslashes at the end, the closing quote follows them, so they become four; the same ending
    // without a space needs no quotes and stays at two.
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"tab\there", L"\"tab\there\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\Program Files\\", L"\"C:\\Program Files\\\\\""},
        {L"C:\\dir\\file", L"C:\\dir\\file"},  // backslashes not before a quote stand
        {L"back\\\"quote", L"\"back\\\\\\\"quote\""},
        {L"end\\\\", L"end\\\\"},
        {L"a b\\\\", L"\"a b\\\\\\\\\""},
    };
    std::vector<std::wstring> all;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::win32::quoteArgument(c.arg), c.quoted);
        all.push_back(c.arg);
    }
    // The system's own splitter gives every argument back (argv[0] first, as a program).
    std::vector<std::wstring> withProgram = {L"C:\\prog.exe"};
    // The splitter reads the first argument by simpler rules, without backslash escapes, so a
    // plain program path goes there and the cases follow it.
    withProgram.insert(withProgram.end(), all.begin(), all.end());
    const std::wstring line = platform::win32::buildCommandLine(withProgram);
    int count = 0;
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    // The strings lie in the same block as the pointer array, so they are copied before the block
    // is freed.
    std::vector<std::wstring> back(split, split + count);
    LocalFree(split);
    EXPECT_EQ(back, withProgram) << platform::win32::utf8Path(line);
}
