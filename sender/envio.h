#pragma once
// A sending run of `email`: load the settings and the message folder, build the message,
// deliver it, and send one result report to the runner. Texts are UTF-8; no Qt, so that a run
// starts without loading it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sender {

inline constexpr std::string_view ErroPastaEmail =
    "Não foi possível localizar a pasta que contem os arquivos do e-mail redigido.";
inline constexpr std::string_view ErroConfiguracoes = "Configurações do servidor SMTP não encontradas.";
inline constexpr std::string_view SenhaIlegivel =
    "A senha salva nas configurações do e-mail não pôde ser lida (a chave de proteção foi refeita). Abra as "
    "configurações da conta e informe a senha novamente.";
inline constexpr std::string_view JanelaLogClasse = "TFLog_Email";
inline constexpr std::string_view JanelaLogTitulo = "Log";

// The deadline of every `email` process: LISTAVO_EMAIL_DEADLINE_MS, else 600000 ms.
int64_t prazoProcessoMs();
// Ends the process when the deadline passes, whatever the main thread is blocked in.
void iniciarPrazo(int64_t ms);

using Linhas = std::vector<std::string>;
struct Mensagem;
struct Entrega;

class Envio {
public:
    // `pasta`: the folder of the executable (the spool folder); `argumentos`: the command-line
    // arguments after the program name.
    Envio(std::string pasta, Linhas argumentos);

    // Shows the settings dialog; true when it was confirmed, with the saved lines in `linhas`.
    std::function<bool(Linhas* linhas)> pedirConfiguracoes;
    // Shows a report in a message box (second argument "show").
    std::function<void(const std::string&)> mostrarMensagem;

    // The whole sending run (everything after the "config" test). Sends at most one report.
    void executar();

    bool Carrega();
    void Cria_Email();
    void Envia_Mensagem(const std::string& msg);

    Linhas LsConfig_Email, LsAnexos, LsEmail, LsAssunto;

private:
    // The opt-out header and footer the settings ask for.
    void descadastroDasConfiguracoes(Mensagem* m) const;
    // This row's Message-ID, unsubscribe token and envelope identifier, from the run's file.
    void identificaLinha(const std::string& para, Mensagem* m, Entrega* e) const;
    std::string argumento(size_t i) const { return i < m_args.size() ? m_args[i] : std::string(); }
    std::string m_pasta, m_pastaEmail;
    Linhas m_args;
    bool m_relatado = false;
};

} // namespace sender
