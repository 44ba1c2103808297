#pragma once
// Reading the protected password of "config_mail.ini" without Qt (the sending run's side).
// settings.h protects it, on the dialog's side.
#include <string>
#include <string_view>

namespace sender {

// Line 6 of a protected password starts with this: "LSVAES1:" + base64(nonce | ciphertext | tag),
// AES-256-GCM under the per-user key, the marker as associated data.
inline constexpr std::string_view MarcaSenha = "LSVAES1:";
inline constexpr int TamanhoChave = 32, TamanhoNonce = 12, TamanhoTag = 16;

// Where the per-user key lives: LISTAVO_KEY_DIR when set (tests), else the user's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config) + "/listavo"; the file is "mail.key".
std::string keyFile();
// The key; false when it is missing or not of the key's size.
bool readKey(std::string* key);

// The password of a line 6; a line that is not ours is the password in clear. A line of ours
// that cannot be opened (its key was lost or replaced) gives "" and `readable` false: the
// password must be typed again.
std::string unprotect(std::string_view line, bool* readable = nullptr);

} // namespace sender
