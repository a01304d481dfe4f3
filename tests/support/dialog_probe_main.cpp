// rilo-dialog-probe: runs one of the program's file dialogs with the real provider (zenity),
// counting the frames that keep running while it is open, and prints what came back.
//   rilo-dialog-probe csv    save a small CSV through saveCsvDialog
//   rilo-dialog-probe pick   read a picture through pickImageBase64
// Output: "ok <path or base64> frames=<n>", "cancel frames=<n>" or "error <message>".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/json_value.h"
#include "foundation/printing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rilo-dialog-probe csv|pick\n");
        return 2;
    }
    int frames = 0;
    platform::setModalFrameCallback([&frames] {
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    });
    if (std::strcmp(argv[1], "csv") == 0) {
        std::wstring path;
        if (saveCsvDialog(0, L"laporan.csv", L"Nama;Total\nAn\u00e9;5000\n", path))
            std::printf("ok %s frames=%d\n", toUtf8(path).c_str(), frames);
        else
            std::printf("cancel frames=%d\n", frames);
        return 0;
    }
    if (std::strcmp(argv[1], "pick") == 0) {
        std::string base64;
        std::wstring error;
        if (pickImageBase64(0, L"Pilih Foto Profil", base64, error))
            std::printf("ok %s frames=%d\n", base64.c_str(), frames);
        else if (error.empty())
            std::printf("cancel frames=%d\n", frames);
        else
            std::printf("error %s\n", toUtf8(error).c_str());
        return 0;
    }
    return 2;
}
