/*
 * Turns the dialog's settings into the ordered lines of the settings file, and reads the return
 * mailbox back from such lines. Passwords pass through protectPassword(), which gets the per-user
 * key, making it if needed, and encrypts under a new nonce; unprotectPassword() leaves the opening
 * to unprotect(), so both directions must keep the same layout, sizes and marker. A line's
 * position is its only label, so settingsLines(), caixaRetorno() and the Linha constants have to
 * change together.
 */
#include "sender/settings.h"
#include "sender/senha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace sender {

namespace {

constexpr int kKeySize = TamanhoChave, kNonceSize = TamanhoNonce, kTagSize = TamanhoTag;

bool readKey(QByteArray* key) {
    std::string k;
    // Unqualified, the name would find only the QByteArray overload of this unnamed namespace,
    // which hides the outer one.
    if (!sender::readKey(&k)) return false;
    *key = QByteArray::fromStdString(k);
    return true;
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
    // The key could not be read although a file is there. The new key is then written beside it,
    // so the old file is removed only once a complete replacement exists.
    const bool damaged = QFileInfo::exists(path);
    QFile f(damaged ? path + QStringLiteral(".novo") : path);
    // A ".novo" left by an interrupted run would make the NewOnly open below fail.
    if (damaged) QFile::remove(f.fileName());
    // Created with owner-only rights from the start; never replaces a sound key another run made.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Writes are buffered, so a full disk may show only at the flush; both must succeed before
        // the file counts as a key.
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
            // QFile::rename does not overwrite an existing file, hence the removal just before it.
            if (!QFile::rename(f.fileName(), path)) QFile::remove(f.fileName());
        } else if (damaged) {
            QFile::remove(f.fileName());
        }
    }
    // The caller gets the key that is on disk, not `fresh`: when another run created the file
    // first, the open above fails and that run's key is the one used.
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
    return QFile::decodeName(QByteArray::fromStdString(keyFile()));
}

bool protectPassword(const QString& plain, QString* line, QString* error) {
    QByteArray key;
    if (!loadOrCreateKey(&key, error)) return false;
    const QByteArray data = plain.toUtf8();
    // One buffer holds all three parts, and GCM adds no padding. An 8-byte password takes 12 + 8 +
    // 16 = 36 bytes: ciphertext at 12, tag at 20. In base64 that is 48 characters, 56 with the
    // marker.
    QByteArray out(kNonceSize + data.size() + kTagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // GCM must not use a nonce twice under one key, so each call draws a new one; the same
    // password therefore gives a different line each time.
    if (RAND_bytes(nonce, kNonceSize) != 1) return false;
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    // The nonce length is set before key and nonce, the marker goes in with no output buffer as
    // associated data before the text, and the tag can be fetched only after the final step.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(MarcaSenha.data()),
                          int(MarcaSenha.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nonce + kNonceSize, &len,
                          reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), nonce + kNonceSize + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, nonce + kNonceSize + data.size()) == 1;
    if (!ok) {
        if (error) *error = QStringLiteral("Não foi possível proteger a senha.");
        return false;
    }
    *line =
        QLatin1String(MarcaSenha.data(), qsizetype(MarcaSenha.size())) + QString::fromLatin1(out.toBase64());
    return true;
}

QString unprotectPassword(const QString& line, bool* readable) {
    return QString::fromStdString(unprotect(line.toStdString(), readable));
}

bool settingsLines(const Configuracoes& c, QStringList* lines, QString* error) {
    QString senha;
    if (!c.senha.isEmpty() && !protectPassword(c.senha, &senha, error)) return false;
    const QString s = QStringLiteral("S"), n = QStringLiteral("N");
    const bool ssl = c.seguranca != Seguranca::Nenhuma;
    *lines = {c.smtp, c.mail,  c.nome,      c.autenticacao ? s : n,          c.usuario,
              senha,  c.porta, ssl ? s : n, QString::number(c.intervaloSeg), QString::number(c.maximoHora)};
    // The footer is one line of the file: a break typed or pasted into it would start another.
    *lines << (c.listUnsubscribe ? s : n) << (c.rodape ? s : n) << c.textoRodape.simplified();
    const std::string_view modo = nomeSeguranca(c.seguranca);
    *lines << QString::fromUtf8(modo.data(), qsizetype(modo.size()));
    // The mailbox's fields stay in the file when it is turned off, so turning it on again finds them.
    const Configuracoes::Retorno& r = c.retorno;
    QString senhaRetorno;
    // On failure here *lines already holds the first fourteen lines, so it is complete only when
    // the result is true.
    if (!r.mesmaConta && !r.senha.isEmpty() && !protectPassword(r.senha, &senhaRetorno, error)) return false;
    const std::string_view servico = nomeServico(r.servico), modoRetorno = nomeSeguranca(r.seguranca);
    *lines << (r.ativo ? QString::fromUtf8(servico.data(), qsizetype(servico.size())) : QString())
           << r.host.trimmed() << r.porta.trimmed()
           << QString::fromUtf8(modoRetorno.data(), qsizetype(modoRetorno.size()))
           << (r.mesmaConta ? QString() : r.usuario) << senhaRetorno << r.pasta.trimmed();
    *lines << c.seguintes;
    return true;
}

std::optional<Servico> servicoDoNome(const QString& nome) {
    const QString n = nome.trimmed().toUpper();
    if (n == QLatin1String("IMAP")) return Servico::Imap;
    if (n == QLatin1String("POP3")) return Servico::Pop3;
    return std::nullopt;
}

std::optional<CaixaRetorno> caixaRetorno(const QStringList& l) {
    const std::optional<Servico> servico = servicoDoNome(l.value(LinhaRetorno - 1));
    const QString host = l.value(LinhaRetorno).trimmed();
    if (!servico || host.isEmpty()) return std::nullopt;
    CaixaRetorno c;
    c.servico = *servico;
    c.host = host;
    c.seguranca = segurancaDoNome(l.value(LinhaRetorno + 2).toStdString()).value_or(Seguranca::SslTls);
    bool ok = false;
    const int porta = l.value(LinhaRetorno + 1).trimmed().toInt(&ok, 10);
    // An empty text, "abc", "0" or "70000" all fall back to the usual port, which depends on the
    // protocol and mode, so both are settled first.
    c.porta = ok && porta > 0 && porta <= 65535 ? porta : portaUsual(c.servico, c.seguranca);
    // Without a login of its own, the SMTP account's (lines 5 and 6), whether or not it logs in.
    const QString usuario = l.value(LinhaRetorno + 3).trimmed();
    const bool propria = !usuario.isEmpty();
    c.usuario = propria ? usuario : l.value(4).trimmed();
    c.senha = unprotectPassword(l.value(propria ? LinhaRetorno + 4 : 5).trimmed(), &c.senhaLegivel).trimmed();
    c.pasta = l.value(LinhaRetornoPasta - 1).trimmed();
    if (c.pasta.isEmpty()) c.pasta = QStringLiteral("INBOX");
    return c;
}

} // namespace sender
