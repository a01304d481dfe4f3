/*
 * Scans the table up to its null-data entry and copies the first match.
 */
#include "app/program_resources.h"

std::vector<uint8_t> programResource(int id) {
    for (const ProgramResourceEntry* e = kProgramResources; e->data; ++e) {
        if (e->id == id) return std::vector<uint8_t>(e->data, e->data + e->size);
    }
    return {};
}
