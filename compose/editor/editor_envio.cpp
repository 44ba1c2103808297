// Sending: the spool, the runner it starts, the account settings and the attachments.
#include "compose/editor/campos.h"
#include "compose/editor/descadastro_envio.h"
#include "compose/editor/documento.h"
#include "compose/editor/editor_mail.h"
#include "compose/spool.h"
#include "data/grid/entrada_suspensa.h"
#include "platform/platform.h"
#include "returns/janela_retornos.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace compose {

namespace {

const QString ClasseLog = QStringLiteral("TFLog_Email");
const QString TituloLog = QStringLiteral("Log");

} // namespace

QString pastaDosDados(const QString& spoolFolder) {
    // The data folder every station of the office shares; without one (no main window), the spool.
    TFPrincipal* p = FPrincipal();
    const QString dados = p ? p->LsConfig.value(1).trimmed() : QString();
    return dados.isEmpty() ? spoolFolder : dados;
}

void TFEditor_Mail::envia(bool teste) {
    if (m_runner || !SendButton->isEnabled()) return;
    if (shell::Avisa_Se(
            platform::windowExists(ClasseLog, TituloLog),
            QStringLiteral("Você deve esperar terminar o envio de e-mail antes de começar outro.\r"
                           "Caso já tenha finalizado, feche a tela de log."),
            nullptr, shell::MessageKind::Informacao))
        return;
    // From here until the runner answers or ends, a second click cannot start another one.
    SendButton->setEnabled(false);

    // Refusals of the last run and the returns in the mailbox first, so that this send leaves
    // them out already.
    if (!teste) {
        ofereceRecusas(m_spool, this);
        if (retornos::caixaConfigurada(m_spool)) {
            const retornos::Verificacao v =
                retornos::Verificar_Retornos(m_spool, pastaDosDados(m_spool), this, true);
            if (!v.resumo.isEmpty()) StatusBar->showMessage(v.resumo);
        }
    }
    Preparo preparo;
    QString erro;
    if (!preparaEnvio(*this, teste, &preparo, &erro)) {
        shell::Avisa_Se(true, erro, nullptr, shell::MessageKind::Informacao);
        liberaEnvio();
        return;
    }
    Separacao separacao;
    if (!teste && !deixaDeFora(&preparo.mensagem, &separacao, this)) {
        liberaEnvio();
        return;
    }
    // Each row's Message-ID and token, from the send's identifier and key (none for a test).
    if (!teste) {
        spool::identificacao::Envio envio =
            spool::identificacao::novo(QDateTime::currentDateTime().toString(Qt::ISODate).toStdString(),
                                       preparo.mensagem.assunto.toStdString());
        if (!envio.id.empty()) preparo.mensagem.envio = std::move(envio);
    }
    const spool::Mensagem& m = preparo.mensagem;
    DocumentoEmail documento(*preparo.documento);
    bool gravado = false;
    {
        // A long list is written with the window painting (Mensagem::aoAndar), without input.
        EntradaSuspensa suspensa;
        gravado = spool::Salvar_Email(m_spool, m, documento, &erro);
    }
    if (!gravado) {
        shell::Avisa_Se(true,
                        QStringLiteral("Não foi possível gravar o e-mail na pasta de envio %1.\r%2")
                            .arg(QDir::toNativeSeparators(m_spool), erro),
                        nullptr, shell::MessageKind::Erro);
        liberaEnvio();
        return;
    }

    const QString programa = m_spool + spool::ProgramaLog;
    const QFileInfo info(programa);
    if (!info.isFile() || !info.isExecutable()) {
        shell::Avisa_Se(true,
                        QStringLiteral("Não foi possível iniciar o envio: o programa %1 não foi encontrado.")
                            .arg(QDir::toNativeSeparators(programa)),
                        nullptr, shell::MessageKind::Erro);
        liberaEnvio();
        return;
    }
    // The send's file goes where every station finds it, to tie the returns to their rows; a send
    // whose file cannot be kept still goes (its returns are only not recognised).
    QString aviso;
    if (!teste && !retornos::arquivaEnvio(m_spool, pastaDosDados(m_spool), &erro))
        aviso = QStringLiteral(" Os retornos deste envio não poderão ser reconhecidos: ") + erro;
    if (teste)
        StatusBar->showMessage(QStringLiteral("Teste enviado para %1.").arg(m.destinatarios.value(0)));
    else
        StatusBar->showMessage(QStringLiteral("Envio iniciado: ") + resumo(separacao) + aviso);
    auto* p = new QProcess(this);
    m_runner = p;
    p->setProgram(programa);
    p->setArguments(teste ? QStringList{QStringLiteral("open"), QStringLiteral("teste")}
                          : QStringList{QStringLiteral("open")});
    p->setWorkingDirectory(m_spool);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    connect(p, &QProcess::finished, this, [this, p] {
        if (m_runner == p) liberaEnvio();
        p->deleteLater();
        ofereceRecusas(m_spool, this);
        if (retornos::caixaConfigurada(m_spool)) {
            const retornos::Verificacao v =
                retornos::Verificar_Retornos(m_spool, pastaDosDados(m_spool), this, true);
            if (!v.resumo.isEmpty()) StatusBar->showMessage(v.resumo);
        }
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, programa, teste](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || m_runner != p) return;
        if (!teste) m_naoEnviado = true; // nothing went out after all
        liberaEnvio();
        p->deleteLater();
        shell::Avisa_Se(true,
                        QStringLiteral("Não foi possível iniciar o envio (%1): %2")
                            .arg(QDir::toNativeSeparators(programa), p->errorString()),
                        nullptr, shell::MessageKind::Erro);
    });
    if (!m_esperaRunner) {
        m_esperaRunner = new QTimer(this);
        m_esperaRunner->setInterval(100);
        connect(m_esperaRunner, &QTimer::timeout, this, [this] {
            if (m_runner && platform::windowExists(ClasseLog, TituloLog)) liberaEnvio();
        });
    }
    m_esperaRunner->start();
    p->start();
    // Handed to the runner: closing the editor now loses nothing unsent.
    if (!teste) m_naoEnviado = false;
}

void TFEditor_Mail::mostraDestinatarios() {
    StatusBar->showMessage(resumoDaLista(LsLista));
}

void TFEditor_Mail::liberaEnvio() {
    m_runner = nullptr;
    if (m_esperaRunner) m_esperaRunner->stop();
    SendButton->setEnabled(true);
}

void TFEditor_Mail::SetupButtonClick() {
    // The settings dialog runs on its own; the editor does not wait for it.
    QProcess::startDetached(m_spool + spool::ProgramaEmail, {QStringLiteral("config")}, m_spool);
}

void TFEditor_Mail::AttachButtonClick() {
    QFileDialog::Options o = QFileDialog::ReadOnly;
    adicionaAnexos(QFileDialog::getOpenFileNames(this, QStringLiteral("Anexar Arquivo"), QString(),
                                                 QStringLiteral("Todos os arquivos (*)"), nullptr, o));
}

void TFEditor_Mail::adicionaAnexos(const QStringList& files) {
    for (const QString& f : files)
        LsAnexos->addItem(QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath()));
}

void TFEditor_Mail::LsAnexosDblClick() {
    QListWidgetItem* it = LsAnexos->currentItem();
    if (!it || !it->isSelected()) return;
    const QString path = it->text().trimmed();
    if (path.isEmpty()) return;
    platform::shellOpen(path);
}

} // namespace compose
