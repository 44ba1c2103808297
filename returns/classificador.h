#pragma once
// What a message found in the return mailbox is: a delivery status notification (RFC 3464, or one
// of the common non-standard bounce texts of Exim, qmail, Exchange and web mail), a request to
// stop receiving mail ("SAIR", "descadastrar", the List-Unsubscribe token), an automatic reply,
// or nothing of ours. A pure function over the message's bytes: it opens no attachment, follows
// MIME only as deep as the limits allow and keeps only bounded texts, so a hostile message costs
// at most what the limits say. Tying what it finds to a send's recipients is the caller's (it
// knows the sends): this gives the addresses, status and the texts where a send's identifiers
// may stand. No Qt.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace retornos {

struct Limites {
    size_t mensagem = 4 * 1024 * 1024; // bytes of one message looked at (the rest is left unread)
    int profundidade = 8;              // multipart nesting
    int partes = 200;                  // MIME parts in all
    size_t texto = 256 * 1024;         // text kept from the readable parts
    size_t campos = 1000;              // header fields of one header block
    size_t destinatarios = 100;        // recipients of one report
};

enum class Tipo {
    Nada,        // not a return of ours (or a success notice): left alone
    Permanente,  // the mailbox does not exist or refuses for good (5.x.x)
    Temporario,  // delayed, mailbox full, try later (4.x.x)
    Descadastro, // the person asks to receive no more mail
    Automatica,  // an automatic reply (out of office, auto-responder): left alone
};

struct Classificacao {
    Tipo tipo = Tipo::Nada;
    bool relatorio = false; // a standard report (multipart/report; delivery-status) was read
    // The recipients that failed, as the report names them: each Original-Recipient first (the
    // address the sender gave), then Final-Recipient, X-Failed-Recipients, and the addresses of a
    // non-standard bounce's text. Lower case, without brackets.
    std::vector<std::string> enderecos;
    std::string status;      // "5.1.1", "4.2.2"; empty when the message gives none
    std::string diagnostico; // the remote server's words (Diagnostic-Code or the text's line)
    // Texts where a send's Message-ID or token may stand: the envelope identifier, the returned
    // message's Message-ID and List-Unsubscribe, In-Reply-To, References, the subject.
    std::vector<std::string> referencias;
    std::string remetente;       // the From address (lower case)
    std::string assunto;         // the Subject, decoded
    std::string data;            // the Date header as written
    std::string assuntoOriginal; // the returned message's Subject, decoded
    std::string dataOriginal;    // the returned message's Date
    bool truncada = false;       // longer than Limites::mensagem: only its start was read
};

Classificacao classifica(std::string_view mensagem, const Limites& limites = {});

// Helpers the classification uses, here for their tests.
// Encoded words (RFC 2047, B and Q; UTF-8, ISO-8859-1, Windows-1252, US-ASCII) decoded to UTF-8.
std::string decodificaCabecalho(std::string_view valor);
// The addresses of a header or text ("Nome <a@b>", "a@b, c@d"), lower case, at most `maximo`.
std::vector<std::string> enderecosEm(std::string_view texto, size_t maximo = 20);
// The words a request to stop is made of, with letter case, accents, blanks and punctuation
// ignored: "SAIR", "descadastrar", "descadastre-me", "unsubscribe"...
bool pedeDescadastro(std::string_view texto);

} // namespace retornos
