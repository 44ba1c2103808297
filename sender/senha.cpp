#include "sender/senha.h"

#include "compose/spool_text.h"
#include "sender/codificacao.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace sender {

namespace {
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
} // namespace

std::string keyFile() {
    std::string dir = environment("LISTAVO_KEY_DIR");
    if (dir.empty()) {
        dir = environment("XDG_CONFIG_HOME");
        // XDG allows no relative folder there: the default applies.
        if (dir.empty() || dir[0] != '/') {
            const std::string home = environment("HOME");
            dir = (home.empty() ? std::string("/") : home) + "/.config";
        }
        dir += "/listavo";
    }
    return dir + "/mail.key";
}

bool readKey(std::string* key) {
    const std::optional<std::string> bytes = spool::texto::readFile(keyFile());
    if (!bytes || bytes->size() != size_t(TamanhoChave)) return false;
    *key = *bytes;
    return true;
}

std::string unprotect(std::string_view line, bool* readable) {
    if (readable) *readable = true;
    if (line.substr(0, MarcaSenha.size()) != MarcaSenha) return std::string(line);
    if (readable) *readable = false;
    const std::optional<std::string> raw = fromBase64(line.substr(MarcaSenha.size()));
    std::string key;
    if (!raw || raw->size() < size_t(TamanhoNonce + TamanhoTag) || !readKey(&key)) return {};
    const int n = int(raw->size()) - TamanhoNonce - TamanhoTag;
    const auto* in = reinterpret_cast<const unsigned char*>(raw->data());
    std::string plain(size_t(n), '\0');
    std::string tag = raw->substr(raw->size() - TamanhoTag);
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, TamanhoNonce, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           in) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(MarcaSenha.data()),
                          int(MarcaSenha.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, in + TamanhoNonce,
                          n) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TamanhoTag, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    if (!ok) return {};
    if (readable) *readable = true;
    return spool::texto::validUtf8(plain);
}

} // namespace sender
