#pragma once
// "config_mail.ini": the eight-line SMTP account file beside `email`, and the protection of
// its password line.
#include "sender/conexao.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sender {

struct Configuracoes {
    QString smtp, mail, nome;
    bool autenticacao = false;
    QString usuario, senha;
    QString porta = QStringLiteral("25"); // the port field's text
    // Line 14; line 8 says "S" for either TLS mode, so that an older `email` still secures it.
    Seguranca seguranca = Seguranca::Nenhuma;
    int intervaloSeg = 0; // line 9: seconds between two senders of a mass e-mail
    int maximoHora = 0;   // line 10: senders per hour at most
    bool listUnsubscribe = false; // line 11: a List-Unsubscribe header to the sender's address
    bool rodape = false;          // line 12: the footer on both bodies
    QString textoRodape;          // line 13: the footer's text (empty: the usual one)
    // Lines 15 to 21: the mailbox where bounces and replies arrive ("Caixa de retorno").
    struct Retorno {
        bool ativo = false;            // line 15 names the protocol; empty: no such mailbox
        Servico servico = Servico::Imap;
        QString host;
        QString porta;                 // empty: the usual one of the mode
        Seguranca seguranca = Seguranca::SslTls;
        bool mesmaConta = true;        // lines 19 and 20 empty: the SMTP account's login
        QString usuario, senha;
        QString pasta;                 // empty: INBOX
    } retorno;
    // Lines after those this version knows, from a file a newer one wrote: kept as they were.
    QStringList seguintes;
};

// Where the optional lines are, from 1: the ones after these follow at the end as they come.
inline constexpr int LinhaSeguranca = 14;
inline constexpr int LinhaRetorno = 15;      // "IMAP" or "POP3"; missing or anything else: not set
inline constexpr int LinhaRetornoPasta = 21; // the last of the mailbox's lines

// The return mailbox as a check uses it: the SMTP account's login when it has none of its own,
// the mode's usual port when none is given, INBOX when no folder is. Nothing when the file does
// not set one. `senhaLegivel` false: the password is protected under a key that was lost.
struct CaixaRetorno {
    Servico servico = Servico::Imap;
    QString host;
    int porta = 0;
    Seguranca seguranca = Seguranca::SslTls;
    QString usuario, senha, pasta;
    bool senhaLegivel = true;
};
std::optional<CaixaRetorno> caixaRetorno(const QStringList& lines);
// The name of a protocol on line 15 ("IMAP", "POP3"), letter case and blanks ignored.
std::optional<Servico> servicoDoNome(const QString& nome);

// The lines as the dialog writes them: the eight account lines, the two pace lines, the three
// opt-out lines (flags, then the footer's text on one line), the security mode ("Nenhuma",
// "STARTTLS", "SSL/TLS"), the seven lines of the return mailbox, then `seguintes`: texts as typed, flags "S"/"N", password protected (an
// empty password stays an empty line). False with `error` when the password cannot be protected.
bool settingsLines(const Configuracoes& c, QStringList* lines, QString* error = nullptr);

// Line 6 for a password: "LSVAES1:" + base64(nonce | ciphertext | tag), AES-256-GCM under the
// per-user key. The key file is made on first use, readable by its owner only.
bool protectPassword(const QString& plain, QString* line, QString* error = nullptr);
// The password of a line 6; a line that is not ours is the password in clear. A line of ours
// that cannot be opened (its key was lost or replaced) gives "" and `readable` false: the
// password must be typed again.
QString unprotectPassword(const QString& line, bool* readable = nullptr);
// Where the per-user key lives; LISTAVO_KEY_DIR overrides the folder (tests).
QString keyFilePath();

} // namespace sender
