#include "sender/envio.h"

#include "compose/campos_text.h"
#include "compose/identificacao_text.h"
#include "compose/spool_text.h"
#include "platform/report_channel.h"
#include "runner/report_text.h"
#include "sender/campos.h"
#include "sender/mime.h"
#include "sender/senha.h"
#include "sender/smtp.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace sender {

namespace texto = spool::texto;

// The whole value must be a positive number: "5000" gives 5000, while "5000ms", "0", "-5", an
// empty value or an unset variable give 600000. `end` stays null when nothing was parsed, hence
// the test before it is dereferenced.
int64_t prazoProcessoMs() {
    const char* v = std::getenv("LISTAVO_EMAIL_DEADLINE_MS");
    char* end = nullptr;
    const long long ms = v && *v ? std::strtoll(v, &end, 10) : 0;
    return end && *end == '\0' && ms > 0 ? ms : 600000;
}

void iniciarPrazo(int64_t ms) {
    // A thread of its own, so a connection that hangs inside the network library cannot hold it.
    std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // _Exit runs no destructors or exit handlers, so it cannot wait on the blocked main
        // thread. The exit status is 0 even though the run was cut short.
        std::_Exit(0);
    }).detach();
}

// m_pasta is declared before m_pastaEmail and so is initialised first; swapping the two
// declarations would pass an unset folder to messageFolder.
Envio::Envio(std::string pasta, Linhas argumentos)
    : m_pasta(std::move(pasta)), m_pastaEmail(texto::messageFolder(m_pasta)), m_args(std::move(argumentos)) {}

void Envio::Envia_Mensagem(const std::string& msg) {
    // The flag is set before sending, so a second call returns here without a report or a message
    // box.
    if (m_relatado) return;
    m_relatado = true;
    platform::sendReport(JanelaLogClasse, JanelaLogTitulo, texto::toUtf16(msg));
    if (argumento(1) == "show" && mostrarMensagem) mostrarMensagem(msg);
}

void Envio::executar() {
    std::error_code ec;
    if (!std::filesystem::is_directory(m_pastaEmail, ec)) {
        Envia_Mensagem(report::texto::failureWithoutRecipient(ErroPastaEmail));
        return;
    }
    if (!Carrega()) return;
    Cria_Email();
}

bool Envio::Carrega() {
    const std::string pasta = m_pasta.empty() || m_pasta.back() == '/' ? m_pasta : m_pasta + '/';
    // Without a readable settings file the lines come from the dialog callback; an unset callback
    // or an unconfirmed dialog ends the run with a report.
    if (std::optional<Linhas> config = texto::readLines(pasta + texto::ConfigMail)) {
        LsConfig_Email = std::move(*config);
    } else {
        Linhas linhas;
        if (!pedirConfiguracoes || !pedirConfiguracoes(&linhas)) {
            Envia_Mensagem(report::texto::failureWithoutRecipient(ErroConfiguracoes));
            return false;
        }
        LsConfig_Email = std::move(linhas);
    }
    // These three files may be missing and then count as empty lists. The HTML file is different:
    // Cria_Email stops when it cannot be read.
    LsAnexos = texto::readLines(m_pastaEmail + texto::Anexos).value_or(Linhas());
    LsEmail = texto::readLines(m_pastaEmail + texto::EmailTxt).value_or(Linhas());
    LsAssunto = texto::readLines(m_pastaEmail + texto::Assunto).value_or(Linhas());
    return true;
}

// Needs the sender, text and HTML already in `m`, since it copies the first and appends to the
// others.
void Envio::descadastroDasConfiguracoes(Mensagem* m) const {
    // Optional lines after the pace: 11 "S" for the List-Unsubscribe header, 12 "S" for the
    // footer, 13 its text (empty: the usual one). A shorter file has neither.
    auto linha = [&](size_t n) {
        return n <= LsConfig_Email.size() ? texto::trimmed(LsConfig_Email[n - 1]) : std::string();
    };
    if (linha(11) == "S") m->descadastro = m->remetente;
    if (linha(12) == "S") {
        const std::string rodape = linha(13);
        acrescentaRodape(m, rodape.empty() ? RodapePadrao : std::string_view(rodape));
    }
}

void Envio::identificaLinha(const std::string& para, Mensagem* m, Entrega* e) const {
    // The test send goes to the sender's own address, outside any run's list.
    const char* teste = std::getenv(spool::campos::AmbienteTeste);
    if (teste && std::string_view(teste) == "1") return;
    const std::string pasta = m_pasta.empty() || m_pasta.back() == '/' ? m_pasta : m_pasta + '/';
    const std::string arquivo = pasta + spool::identificacao::Arquivo;
    const std::optional<spool::identificacao::Envio> envio = spool::identificacao::leDoArquivo(arquivo);
    if (!envio) return;
    // `log` names the row of the run's list; a resend of failures does not, and the first row of
    // the address is taken then.
    const char* v = std::getenv(spool::campos::AmbienteLinha);
    long linha = v ? std::atol(v) : 0;
    if (linha < 1) linha = spool::identificacao::linhaDe(arquivo, para);
    if (linha < 1) return;
    m->messageId = spool::identificacao::messageId(*envio, linha, m->remetente);
    m->assuntoDescadastro = spool::identificacao::assuntoDescadastro(*envio, linha);
    e->envid = spool::identificacao::idMensagem(*envio, linha);
}

void Envio::Cria_Email() {
    const std::string para = argumento(0);
    auto falha = [&](std::string_view texto) { Envia_Mensagem(report::texto::failure(para, texto)); };

    if (LsConfig_Email.size() < 8) {
        falha("O arquivo " + std::string(texto::ConfigMail) + " está incompleto: tem " +
              std::to_string(LsConfig_Email.size()) + " de 8 linhas.");
        return;
    }
    auto linha = [&](int n) { return texto::trimmed(LsConfig_Email[size_t(n - 1)]); };
    Entrega e;
    e.usuario = linha(5);
    bool senhaLegivel = true;
    e.senha = texto::trimmed(unprotect(linha(6), &senhaLegivel));
    e.host = linha(1);
    e.autenticar = linha(4) == "S";
    if (e.autenticar && !e.usuario.empty() && !senhaLegivel) {
        falha(SenhaIlegivel);
        return;
    }
    // Line 14, when it names a mode, says how to secure the connection on the port of line 7. A
    // file without it means what it always did: SSL on port 465 is TLS from the first byte, SSL
    // elsewhere STARTTLS on line 7's port, no SSL plain text on port 25 whatever line 7 says.
    const std::string linhaModo = LsConfig_Email.size() >= 14 ? LsConfig_Email[13] : std::string();
    const bool comModo = segurancaDoNome(linhaModo).has_value();
    const bool ssl = linha(8) == "S";
    if (comModo || ssl) {
        const std::string porta = linha(7);
        char* end = nullptr;
        const long n = porta.empty() ? 0 : std::strtol(porta.c_str(), &end, 10);
        if (!end || *end != '\0' || n < 1 || n > 65535) {
            falha("\"" + porta + "\" não é um número de porta válido.");
            return;
        }
        e.porta = int(n);
    } else {
        e.porta = 25;
    }
    e.seguranca = segurancaDaConta(linhaModo, ssl, e.porta);
    e.destinatario = para;
    e.remetente = linha(2);
    // Each address goes between angle brackets in an SMTP command; one that cannot stand there
    // would change the command itself.
    if (!isUsableAddress(para)) {
        falha("Endereço de destinatário inválido.");
        return;
    }
    if (!isUsableAddress(e.remetente)) {
        falha("Endereço de remetente inválido: \"" + e.remetente + "\".");
        return;
    }

    Mensagem m;
    m.remetente = e.remetente;
    m.nomeRemetente = linha(3);
    m.destinatario = para;
    m.assunto = LsAssunto.empty() ? std::string() : LsAssunto.front();
    m.texto = LsEmail;
    std::string erro;
    std::optional<Linhas> html = texto::readLines(m_pastaEmail + texto::EmailHtm, &erro);
    if (!html) {
        falha(erro);
        return;
    }
    m.html = std::move(*html);
    for (const std::string& nome : texto::jpegPictures(m_pastaEmail))
        m.figuras.push_back(m_pastaEmail + nome);
    m.anexos = LsAnexos;
    aplicaCampos(m, m_pasta, para);
    descadastroDasConfiguracoes(&m);
    identificaLinha(para, &m, &e);
    if (!buildMessage(m, &e.mensagem, &erro, true, &e.oitoBits)) {
        falha(erro);
        return;
    }
    // For a server that does not take 8-bit text: the same message, its text quoted-printable.
    e.seteBits = [&m](std::string* mensagem, std::string* falhaTexto) {
        return buildMessage(m, mensagem, falhaTexto, false);
    };

    // Enviar_Email: connect, secure, log in, send and say QUIT. Connecting has a time limit of its
    // own, and so has each reply; the process deadline ends anything else that hangs, without a
    // report.
    const Resultado r = enviar(e);
    switch (r.tipo) {
    case Resultado::Enviado:
        Envia_Mensagem(report::texto::success(para));
        break;
    case Resultado::Falhou:
        falha(r.texto);
        break;
    case Resultado::Espera:
        Envia_Mensagem(report::texto::pause(para, r.texto));
        break;
    }
}

} // namespace sender
