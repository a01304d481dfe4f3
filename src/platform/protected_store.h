// Per-user protection of small secrets at rest (the remembered login, plug keys):
// AES-256-GCM under a random 32-byte key kept in a 0600 file in the user's config folder.
// The description text is bound as associated data. There is no plaintext fallback.
#pragma once
#include <string>

namespace platform {

// Encrypts `plain`; false when the key cannot be made or read.
bool protectData(const std::string& plain, const std::string& description, std::string& blob);
// Decrypts a blob made by protectData with the same description; false for another key,
// a tampered or truncated blob, or a different description.
bool unprotectData(const std::string& blob, const std::string& description, std::string& plain);

// Receives one line for each repair of the key file: a key file that other users could read
// (a copy restored with the wrong mode, a too open umask) is set back to 0600 before use.
// The log sits above this layer, so it installs itself here.
using ProtectedStoreNotice = void (*)(const std::string& line);
void setProtectedStoreNotice(ProtectedStoreNotice notice);

} // namespace platform
