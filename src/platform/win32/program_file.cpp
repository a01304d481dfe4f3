// The program file on Windows (being filled in: signature check, replacement and restart).
#include "platform/program_file.h"

namespace platform {

bool programSignatureValid(const std::string&) { return false; }

} // namespace platform
