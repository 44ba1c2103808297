#include "sender/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace sender {

namespace {

constexpr char kMarker[] = "LSVAES1:";
constexpr int kKeySize = 32, kNonceSize = 12, kTagSize = 16;

bool readKey(QByteArray* key) {
    QFile f(keyFilePath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    *key = f.readAll();
    return key->size() == kKeySize;
}

// Reads the key, making it when there is none yet. A key file of the wrong size (a write cut
// short when it was made) can never open anything: it is replaced, and what it protected must be
// typed again.
bool loadOrCreateKey(QByteArray* key, QString* error) {
    if (readKey(key)) return true;
    const QString path = keyFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray fresh(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeySize) != 1) {
        if (error) *error = QStringLiteral("Não foi possível gerar a chave de proteção da senha.");
        return false;
    }
    const bool damaged = QFileInfo::exists(path);
    QFile f(damaged ? path + QStringLiteral(".novo") : path);
    if (damaged) QFile::remove(f.fileName());
    // Created with owner-only rights from the start; never replaces a sound key another run made.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const bool ok = f.write(fresh) == kKeySize && f.flush();
        f.close();
        if (!ok) {
            QFile::remove(f.fileName());
            if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
            return false;
        }
        if (damaged && !readKey(key)) {
            // Still damaged (no other run mended it meanwhile): the new key takes its place.
            QFile::remove(path);
            if (!QFile::rename(f.fileName(), path)) QFile::remove(f.fileName());
        } else if (damaged) {
            QFile::remove(f.fileName());
        }
    }
    if (readKey(key)) return true;
    if (error)
        *error =
            QStringLiteral("A chave de proteção da senha (%1) não pôde ser lida nem refeita. Apague esse "
                           "arquivo e informe a senha novamente.")
                .arg(QDir::toNativeSeparators(path));
    return false;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

QString keyFilePath() {
    QString dir = qEnvironmentVariable("LISTAVO_KEY_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/listavo");
    return dir + QStringLiteral("/mail.key");
}

bool protectPassword(const QString& plain, QString* line, QString* error) {
    QByteArray key;
    if (!loadOrCreateKey(&key, error)) return false;
    const QByteArray data = plain.toUtf8();
    QByteArray out(kNonceSize + data.size() + kTagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(nonce, kNonceSize) != 1) return false;
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMarker),
                          int(sizeof kMarker - 1)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nonce + kNonceSize, &len,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), nonce + kNonceSize + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, nonce + kNonceSize + data.size()) == 1;
    if (!ok) {
        if (error) *error = QStringLiteral("Não foi possível proteger a senha.");
        return false;
    }
    *line = QString::fromLatin1(kMarker) + QString::fromLatin1(out.toBase64());
    return true;
}

QString unprotectPassword(const QString& line, bool* readable) {
    if (readable) *readable = true;
    if (!line.startsWith(QLatin1String(kMarker))) return line;
    if (readable) *readable = false;
    const QByteArray raw = QByteArray::fromBase64(line.mid(int(sizeof kMarker - 1)).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    QByteArray key;
    if (raw.size() < kNonceSize + kTagSize || !readKey(&key)) return QString();
    const int n = int(raw.size()) - kNonceSize - kTagSize;
    const auto* in = reinterpret_cast<const unsigned char*>(raw.constData());
    QByteArray plain(n, '\0');
    QByteArray tag = raw.right(kTagSize);
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), in) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(kMarker),
                          int(sizeof kMarker - 1)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, in + kNonceSize,
                          n) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    if (!ok) return QString();
    if (readable) *readable = true;
    return QString::fromUtf8(plain);
}

bool settingsLines(const Configuracoes& c, QStringList* lines, QString* error) {
    QString senha;
    if (!c.senha.isEmpty() && !protectPassword(c.senha, &senha, error)) return false;
    const QString s = QStringLiteral("S"), n = QStringLiteral("N");
    *lines = {c.smtp, c.mail,  c.nome,        c.autenticacao ? s : n,          c.usuario,
              senha,  c.porta, c.ssl ? s : n, QString::number(c.intervaloSeg), QString::number(c.maximoHora)};
    return true;
}

} // namespace sender
