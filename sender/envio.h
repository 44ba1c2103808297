#pragma once
// A sending run of `email`: load the settings and the message folder, build the message,
// deliver it, and send one result report to the runner.
#include <QString>
#include <QStringList>
#include <functional>

namespace sender {

inline const QString ErroPastaEmail =
    QStringLiteral("Não foi possível localizar a pasta que contem os arquivos do e-mail redigido.");
inline const QString ErroConfiguracoes = QStringLiteral("Configurações do servidor SMTP não encontradas.");
inline const QString ErroConexao = QStringLiteral("Não foi possível conectar-se ao servidor SMTP.");
inline const QString SenhaIlegivel = QStringLiteral(
    "A senha salva nas configurações do e-mail não pôde ser lida (a chave de proteção foi refeita). Abra as "
    "configurações da conta e informe a senha novamente.");
inline const QString JanelaLogClasse = QStringLiteral("TFLog_Email");
inline const QString JanelaLogTitulo = QStringLiteral("Log");

// The deadline of every `email` process: LISTAVO_EMAIL_DEADLINE_MS, else 600000 ms.
qint64 prazoProcessoMs();
// Ends the process when the deadline passes, whatever the main thread is blocked in.
void iniciarPrazo(qint64 ms);

class Envio {
public:
    // `pasta`: the folder of the executable (the spool folder); `argumentos`: the command-line
    // arguments after the program name.
    Envio(const QString& pasta, const QStringList& argumentos);

    // Shows the settings dialog; true when it was confirmed, with the saved lines in `linhas`.
    std::function<bool(QStringList* linhas)> pedirConfiguracoes;
    // Shows a report in a message box (second argument "show").
    std::function<void(const QString&)> mostrarMensagem;

    // The whole sending run (everything after the "config" test). Sends at most one report.
    void executar();

    bool Carrega();
    void Cria_Email();
    void Envia_Mensagem(const QString& msg);

    QString pastaEmail() const { return m_pastaEmail; }

    QStringList LsConfig_Email, LsAnexos, LsEmail, LsAssunto;

private:
    QString destinatario() const { return m_args.value(0); }
    QString m_pasta, m_pastaEmail;
    QStringList m_args;
    bool m_relatado = false;
    qint64 m_inicio = 0;
};

} // namespace sender
