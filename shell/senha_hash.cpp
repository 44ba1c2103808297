/*
 * Turns a password into one text holding the algorithm, iteration count, salt and hash, parted by
 * '$', and checks typed passwords against such a text. Checking parses the stored text, repeats
 * the derivation with its salt and count and compares the results. A stored value without the
 * prefix is compared as a plain password, and a match asks the caller to replace it.
 */
#include "shell/senha_hash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace shell::senha {

namespace {

const QLatin1String Prefixo("pbkdf2-sha256$");
constexpr int TamSal = 16;
constexpr int TamHash = 32;
// A stored count above this is refused rather than run: a forged row must not stall the login.
constexpr int MaxIteracoes = 10000000;

QByteArray deriva(const QByteArray& senha, const QByteArray& sal, int iteracoes) {
    QByteArray out(TamHash, '\0');
    if (PKCS5_PBKDF2_HMAC(senha.constData(), senha.size(),
                          reinterpret_cast<const unsigned char*>(sal.constData()), sal.size(), iteracoes,
                          EVP_sha256(), out.size(), reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 falhou");
    return out;
}

struct Partes {
    int iteracoes = 0;
    QByteArray sal, hash;
};

// What follows the prefix must be exactly count, salt and hash; the Base64 alphabet has no '$', so
// the split is unambiguous. On false, p may be partly filled and must not be used.
bool separa(const QString& guardado, Partes& p) {
    if (!guardado.startsWith(Prefixo)) return false;
    const QStringList partes = guardado.mid(Prefixo.size()).split(QLatin1Char('$'));
    if (partes.size() != 3) return false;
    bool ok = false;
    p.iteracoes = partes[0].toInt(&ok);
    if (!ok || p.iteracoes < 1 || p.iteracoes > MaxIteracoes) return false;
    const auto b64 = [](const QString& s, QByteArray& out) {
        auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r) return false;
        out = *r;
        return true;
    };
    if (!b64(partes[1], p.sal) || !b64(partes[2], p.hash)) return false;
    return p.sal.size() >= 8 && p.hash.size() == TamHash;
}

// CRYPTO_memcmp needs equal lengths, and its running time does not depend on where the bytes
// differ.
bool iguais(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString Gera_Hash(const QString& senha) {
    QByteArray sal(TamSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), sal.size()) != 1)
        throw std::runtime_error("RAND_bytes falhou");
    const QByteArray hash = deriva(senha.toUtf8(), sal, Iteracoes);
    // The 16 salt bytes give 24 Base64 characters and the 32 hash bytes give 44.
    return Prefixo + QString::number(Iteracoes) + QLatin1Char('$') + QString::fromLatin1(sal.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool E_Hash(const QString& guardado) {
    Partes p;
    return separa(guardado, p);
}

bool Confere(const QString& digitada, const QString& guardado, bool* trocarPorHash) {
    if (trocarPorHash) *trocarPorHash = false;
    if (guardado.isEmpty()) return false;
    Partes p;
    // The count comes from the stored text, not from Iteracoes, so hashes made with another count
    // still match.
    if (separa(guardado, p)) return iguais(deriva(digitada.toUtf8(), p.sal, p.iteracoes), p.hash);
    // Something that starts like a hash but is damaged is no password anyone can type.
    if (guardado.startsWith(Prefixo)) return false;
    const bool ok = iguais(digitada.toUtf8(), guardado.toUtf8());
    if (ok && trocarPorHash) *trocarPorHash = true;
    return ok;
}

} // namespace shell::senha
