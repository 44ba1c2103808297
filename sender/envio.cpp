#include "sender/envio.h"

#include "compose/spool.h"
#include "platform/report_channel.h"
#include "runner/report.h"
#include "sender/mime.h"
#include "sender/settings.h"
#include "sender/smtp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace sender {

qint64 prazoProcessoMs() {
    bool ok = false;
    const qint64 v = qEnvironmentVariable("LISTAVO_EMAIL_DEADLINE_MS").toLongLong(&ok);
    return ok && v > 0 ? v : 600000;
}

void iniciarPrazo(qint64 ms) {
    // A thread of its own, so a connection that hangs inside the network library cannot hold it.
    std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::_Exit(0);
    }).detach();
}

Envio::Envio(const QString& pasta, const QStringList& argumentos)
    : m_pasta(pasta), m_pastaEmail(spool::messageFolder(pasta)), m_args(argumentos),
      m_inicio(QDateTime::currentMSecsSinceEpoch()) {}

void Envio::Envia_Mensagem(const QString& msg) {
    if (m_relatado) return;
    m_relatado = true;
    platform::sendReport(JanelaLogClasse, JanelaLogTitulo, msg);
    if (m_args.value(1) == QLatin1String("show") && mostrarMensagem) mostrarMensagem(msg);
}

void Envio::executar() {
    if (!QFileInfo(m_pastaEmail).isDir()) {
        Envia_Mensagem(report::failureWithoutRecipient(ErroPastaEmail));
        return;
    }
    if (!Carrega()) return;
    Cria_Email();
}

bool Envio::Carrega() {
    const std::optional<QStringList> config = spool::readLines(QDir(m_pasta).filePath(spool::ConfigMail));
    if (config) {
        LsConfig_Email = *config;
    } else {
        QStringList linhas;
        if (!pedirConfiguracoes || !pedirConfiguracoes(&linhas)) {
            Envia_Mensagem(report::failureWithoutRecipient(ErroConfiguracoes));
            return false;
        }
        LsConfig_Email = linhas;
    }
    LsAnexos = spool::readLines(m_pastaEmail + spool::Anexos).value_or(QStringList());
    LsEmail = spool::readLines(m_pastaEmail + spool::EmailTxt).value_or(QStringList());
    LsAssunto = spool::readLines(m_pastaEmail + spool::Assunto).value_or(QStringList());
    return true;
}

void Envio::Cria_Email() {
    const QString para = destinatario();
    auto falha = [&](const QString& texto) { Envia_Mensagem(report::failure(para, texto)); };

    if (LsConfig_Email.size() < 8) {
        falha(QStringLiteral("O arquivo %1 está incompleto: tem %2 de 8 linhas.")
                  .arg(spool::ConfigMail)
                  .arg(LsConfig_Email.size()));
        return;
    }
    auto linha = [&](int n) { return LsConfig_Email.at(n - 1).trimmed(); };
    Entrega e;
    e.usuario = linha(5);
    bool senhaLegivel = true;
    e.senha = unprotectPassword(linha(6), &senhaLegivel).trimmed();
    e.host = linha(1);
    e.autenticar = linha(4) == QLatin1String("S");
    e.ssl = linha(8) == QLatin1String("S");
    if (e.autenticar && !e.usuario.isEmpty() && !senhaLegivel) {
        falha(SenhaIlegivel);
        return;
    }
    if (e.ssl) {
        bool ok = false;
        e.porta = linha(7).toInt(&ok, 10);
        if (!ok || e.porta < 1 || e.porta > 65535) {
            falha(QStringLiteral("\"%1\" não é um número de porta válido.").arg(linha(7)));
            return;
        }
    } else {
        e.porta = 25;
    }
    e.destinatario = para;
    e.remetente = linha(2);
    // Each address goes between angle brackets in an SMTP command; one that cannot stand there
    // would change the command itself.
    if (!isUsableAddress(para)) {
        falha(QStringLiteral("Endereço de destinatário inválido."));
        return;
    }
    if (!isUsableAddress(e.remetente)) {
        falha(QStringLiteral("Endereço de remetente inválido: \"%1\".").arg(e.remetente));
        return;
    }

    Mensagem m;
    m.remetente = e.remetente;
    m.nomeRemetente = linha(3);
    m.destinatario = para;
    m.assunto = LsAssunto.value(0);
    m.texto = LsEmail;
    QString erro;
    const std::optional<QStringList> html = spool::readLines(m_pastaEmail + spool::EmailHtm, &erro);
    if (!html) {
        falha(erro);
        return;
    }
    m.html = *html;
    for (const QString& nome : spool::jpegPictures(m_pastaEmail))
        m.figuras << m_pastaEmail + nome;
    m.anexos = LsAnexos;
    if (!buildMessage(m, &e.mensagem, &erro)) {
        falha(erro);
        return;
    }

    // Enviar_Email: the library connects, secures, logs in, sends and says QUIT in one go. It has
    // no time limit of its own: the process deadline ends a hung connection, without a report.
    const Resultado r = enviar(e);
    switch (r.tipo) {
    case Resultado::Enviado:
        Envia_Mensagem(report::success(para));
        break;
    case Resultado::SemConexao:
        falha(ErroConexao);
        break;
    case Resultado::Falhou:
        falha(r.texto);
        break;
    }
}

} // namespace sender
