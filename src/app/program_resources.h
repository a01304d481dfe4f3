// The pictures built into the program (resources/rcdata_<id>_<name>.* in the source tree),
// numbered like the resources of the Windows build, so callers ask for "resource 10" the
// same way on every system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ProgramResourceEntry {
    int id;
    const unsigned char* data;
    size_t size;
};

// Generated at configure time; ends with an entry whose data is nullptr.
extern const ProgramResourceEntry kProgramResources[];

// The program's logo.
inline constexpr int kLogoResource = 2;

// A copy of resource `id`; empty when the program carries no such resource.
std::vector<uint8_t> programResource(int id);
