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

} // namespace platform
