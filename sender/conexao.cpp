#include "sender/conexao.h"

#include "compose/spool_text.h"

#include <curl/curl.h>

#include <initializer_list>

namespace sender {

namespace {

std::string minusculas(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool contem(const std::string& texto, std::initializer_list<std::string_view> palavras) {
    for (std::string_view p : palavras)
        if (texto.find(p) != std::string::npos) return true;
    return false;
}

std::string entreParenteses(std::string_view tecnico) {
    const std::string t = spool::texto::simplified(spool::texto::validUtf8(tecnico));
    return t.empty() ? std::string() : " (" + t + ")";
}

} // namespace

std::string_view nomeSeguranca(Seguranca s) {
    switch (s) {
    case Seguranca::StartTls:
        return "STARTTLS";
    case Seguranca::SslTls:
        return "SSL/TLS";
    case Seguranca::Nenhuma:
        break;
    }
    return "Nenhuma";
}

std::optional<Seguranca> segurancaDoNome(std::string_view nome) {
    const std::string n = minusculas(spool::texto::trimmed(nome));
    for (Seguranca s : {Seguranca::Nenhuma, Seguranca::StartTls, Seguranca::SslTls})
        if (n == minusculas(nomeSeguranca(s))) return s;
    return std::nullopt;
}

Seguranca segurancaDaConta(std::string_view linhaModo, bool ssl, int porta) {
    if (const std::optional<Seguranca> s = segurancaDoNome(linhaModo)) return *s;
    if (!ssl) return Seguranca::Nenhuma;
    return porta == 465 ? Seguranca::SslTls : Seguranca::StartTls;
}

std::string_view nomeServico(Servico s) {
    switch (s) {
    case Servico::Imap:
        return "IMAP";
    case Servico::Pop3:
        return "POP3";
    case Servico::Smtp:
        break;
    }
    return "SMTP";
}

int portaUsual(Servico servico, Seguranca seguranca) {
    switch (servico) {
    case Servico::Imap:
        return seguranca == Seguranca::SslTls ? 993 : 143;
    case Servico::Pop3:
        return seguranca == Seguranca::SslTls ? 995 : 110;
    case Servico::Smtp:
        break;
    }
    return seguranca == Seguranca::SslTls ? 465 : seguranca == Seguranca::StartTls ? 587 : 25;
}

std::string mensagemDeConexao(const Tentativa& t) {
    const std::string servico(nomeServico(t.servico));
    const std::string h = "\"" + t.host + "\"", porta = std::to_string(t.porta);
    const std::string erro = minusculas(t.erroCurl);
    const std::string tecnico = entreParenteses(t.erroCurl);
    const std::string semConexao = "Não foi possível conectar-se ao servidor " + servico + ".";
    const std::string espera = std::to_string(EsperaConexaoSeg) + " segundos";
    const std::string portaStartTls = std::to_string(portaUsual(t.servico, Seguranca::StartTls));
    const std::string portaSsl = std::to_string(portaUsual(t.servico, Seguranca::SslTls));
    const std::string nadaEnviado = "a conexão foi interrompida sem que nada fosse enviado.";

    // The server heard the client and the connection was secure (or meant to be plain), yet it
    // refused something: its reply says what better than we could, but for the login.
    switch (t.codigoCurl) {
    case CURLE_LOGIN_DENIED:
        return "O servidor " + servico +
               " recusou o usuário ou a senha. Confira-os nas configurações da conta "
               "(alguns provedores exigem uma senha de aplicativo)." +
               entreParenteses(t.resposta.empty() ? t.erroCurl : t.resposta);
    case CURLE_USE_SSL_FAILED:
        if (!t.resposta.empty())
            return "O servidor " + h + " recusou o STARTTLS na porta " + porta +
                   ": a conexão não pôde ser protegida, e nada foi enviado." + entreParenteses(t.resposta);
        return "O servidor " + h + " não oferece STARTTLS na porta " + porta +
               ": a conexão não pôde ser protegida, e nada foi enviado." +
               " Se o provedor indica SSL/TLS, escolha esse modo de segurança (porta usual " + portaSsl +
               ")." + tecnico;
    default:
        break;
    }
    if (!t.resposta.empty()) return {};

    switch (t.codigoCurl) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return semConexao + " O nome " + h +
               " não foi encontrado: confira o nome do servidor e a conexão deste computador com a "
               "internet." +
               tecnico;
    case CURLE_COULDNT_CONNECT:
        if (contem(erro, {"refused"}))
            return semConexao + " O servidor " + h + " recusou a conexão na porta " + porta +
                   ": confira a porta (a usual é " + portaStartTls + " com STARTTLS e " + portaSsl +
                   " com SSL/TLS)." + tecnico;
        if (contem(erro, {"unreachable", "no route"}))
            return semConexao + " O servidor " + h + " não pode ser alcançado por esta rede." + tecnico;
        if (contem(erro, {"timed out", "timeout"})) break;
        return semConexao + tecnico;
    case CURLE_OPERATION_TIMEDOUT:
        if (t.conectou && !t.recebeu) {
            if (t.seguranca == Seguranca::SslTls)
                return "O servidor " + h + " não completou a conexão segura (TLS) em " + espera +
                       " na porta " + porta + ". Se a porta espera " + servico +
                       " sem TLS no início, escolha o modo de segurança STARTTLS (porta usual " +
                       portaStartTls + ")." + tecnico;
            return "O servidor " + h + " não respondeu em " + espera + " na porta " + porta +
                   ": ela parece esperar TLS desde o primeiro byte. Escolha o modo de segurança SSL/TLS "
                   "(porta usual " +
                   portaSsl + ")." + tecnico;
        }
        if (t.conectou) return "O servidor " + h + " parou de responder (nada em " + espera + ")." + tecnico;
        break;
    case CURLE_SSL_CONNECT_ERROR:
        if (t.seguranca == Seguranca::SslTls &&
            contem(erro, {"wrong version number", "unknown protocol", "packet length too long",
                          "http request", "record layer failure"}))
            return "O servidor " + h + " respondeu sem TLS na porta " + porta + ": ela espera " + servico +
                   " comum no início. Escolha o modo de segurança STARTTLS (porta usual " + portaStartTls +
                   ")." + tecnico;
        return "Não foi possível estabelecer a conexão segura (TLS) com o servidor " + h + " na porta " +
               porta + "; " + nadaEnviado + tecnico;
    case CURLE_PEER_FAILED_VERIFICATION:
        if (contem(erro, {"subject name", "does not match", "host name", "hostname", "common name"}))
            return "O certificado do servidor não é para o nome " + h + "; " + nadaEnviado +
                   " Use no campo do servidor o nome que o provedor indica (o nome do certificado)." +
                   tecnico;
        if (contem(erro, {"expired"}))
            return "O certificado do servidor " + h + " está vencido; " + nadaEnviado +
                   " Avise o provedor ou o administrador do servidor." + tecnico;
        return "O certificado do servidor " + h +
               " não é de uma autoridade certificadora em que este computador confia; " + nadaEnviado +
               " Se o servidor usa uma autoridade própria, instale-a no sistema." + tecnico;
    case CURLE_SSL_CACERT_BADFILE:
        return "Não foi possível ler os certificados das autoridades certificadoras deste computador, sem os "
               "quais o servidor não pode ser verificado; " +
               nadaEnviado + tecnico;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return "O servidor " + h + " encerrou a conexão na porta " + porta + " sem responder." + tecnico;
    case CURLE_WEIRD_SERVER_REPLY:
        return "O servidor " + h + " não respondeu como um servidor " + servico + " na porta " + porta + "." +
               tecnico;
    default:
        return semConexao + tecnico;
    }
    // No connection within the time limit.
    return semConexao + " O servidor " + h + " não respondeu na porta " + porta + " em " + espera +
           ": confira o nome, a porta e se a rede (ou um firewall) deixa sair por ela." + tecnico;
}

} // namespace sender
