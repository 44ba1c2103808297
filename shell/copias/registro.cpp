// The backup copies in the main window: the menu items, the status bar's last copy, the
// automatic copy and the warning at start, and the swap of a restored copy before start-up
// connects.
#include "shell/copias/copias.h"

#include "data/grid/entrada_suspensa.h"
#include "data/primeiro_uso.h"
#include "platform/process_state.h"
#include "shell/config_file.h"
#include "shell/copias/janela_copia.h"
#include "shell/copias/janela_restaurar.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace copias {
namespace {

// Without a copy for this long, the program says so once per start.
constexpr int kDiasSemCopia = 7;
// How long the start after a restore waits for the program that ordered it to end, and then
// for the attachments of the database to end.
constexpr int kEsperaDoPrograma = 30000;
constexpr int kEsperaDasConexoes = 5;

// Reads the date from the folder on each call, and so also clears the percentage that aoAndar
// leaves in the same label.
void mostraUltima(TFPrincipal& principal) {
    if (!principal.StatusMeio) return;
    const Estacao e = estacao(principal);
    principal.StatusMeio->setText(textoUltima(ultima(pastaDasCopias(e, leAjustes(e.ajustes)), e.base)));
}

// An invalid date picks the text for no copy at all. "Sete dias" is written out, so it has to
// change together with kDiasSemCopia.
QString avisoSemCopia(const QDateTime& ultimaCopia) {
    const QString como =
        QStringLiteral("\r\rFaça uma em Utilitários > Cópia de Segurança, ou ligue as cópias "
                       "automáticas nessa janela.");
    return ultimaCopia.isValid()
               ? QStringLiteral(
                     "A última cópia de segurança da base de dados foi feita em %1, há mais de sete dias.")
                         .arg(dataHora(ultimaCopia)) +
                     como
               : QStringLiteral("Não há cópia de segurança da base de dados.") + como;
}

// Start: the last copy in the status bar, and a copy made now when the settings ask for one.
void aoMostrar(TFPrincipal& principal) {
    mostraUltima(principal);
    const Estacao e = estacao(principal);
    const Ajustes a = leAjustes(e.ajustes);
    const QString pasta = pastaDasCopias(e, a);
    const QDateTime ultimaCopia = ultima(pasta, e.base);
    const QDateTime agora = QDateTime::currentDateTime();
    // A copy exactly seven days old already counts as old: one made on the 1st at 10:00 is old
    // from the 8th at 10:00. An invalid date means there is none.
    const bool velha = !ultimaCopia.isValid() || ultimaCopia.addDays(kDiasSemCopia) <= agora;
    // 0 turns automatic copies off. With the last copy three days old, a daily setting makes one
    // now and a weekly one does not.
    const int dias = a.automatica == Automatica::Diaria ? 1 : a.automatica == Automatica::Semanal ? 7 : 0;
    if (dias > 0 && (!ultimaCopia.isValid() || ultimaCopia.addDays(dias) <= agora)) {
        Copiador::instancia().inicia(e, pasta, a.manter, Copiador::Origem::Automatica);
        // No warning here: a copy is being tried, and aoTerminar adds the warning if it fails.
        return;
    }
    // With automatic copies on, the test above lets through only a copy newer than seven days, so
    // this warning shows only when they are off.
    shell::Avisa_Se(velha, avisoSemCopia(ultimaCopia), nullptr, shell::MessageKind::Aviso);
}

// The end of a copy: the status bar, and a message for a copy asked for from the window or an
// automatic one that failed.
void aoTerminar() {
    TFPrincipal* principal = FPrincipal();
    if (!principal) return;
    mostraUltima(*principal);
    const Copiador& c = Copiador::instancia();
    const Resultado& r = c.resultado();
    const bool automatica = c.origem() == Copiador::Origem::Automatica;
    // copiaERestaura reads the result and shows the error itself.
    if (c.origem() == Copiador::Origem::Comando) return;
    if (r.ok) {
        if (!automatica)
            shell::Avisa_Se(true,
                            QStringLiteral("Cópia de segurança feita e verificada (restaurada numa base "
                                           "provisória, com as mesmas linhas em cada tabela).\r\r%1")
                                .arg(QDir::toNativeSeparators(r.copia.arquivo)),
                            nullptr, shell::MessageKind::Informacao);
        return;
    }
    QString texto =
        (automatica ? QStringLiteral("A cópia de segurança automática não foi feita.\r\r") : QString()) +
        r.erro;
    const Estacao e = estacao(*principal);
    const QDateTime ultimaCopia = ultima(pastaDasCopias(e, leAjustes(e.ajustes)), e.base);
    // aoMostrar returned without its warning when it started this copy, so the age goes into the
    // same message as the failure.
    if (automatica &&
        (!ultimaCopia.isValid() || ultimaCopia.addDays(kDiasSemCopia) <= QDateTime::currentDateTime()))
        texto += QStringLiteral("\r\r") + avisoSemCopia(ultimaCopia);
    shell::Avisa_Se(true, texto, nullptr, shell::MessageKind::Erro);
}

// Whole division drops the tenths: 437 thousandths show as 43%.
void aoAndar(int milesimos) {
    TFPrincipal* principal = FPrincipal();
    if (principal && principal->StatusMeio)
        principal->StatusMeio->setText(QStringLiteral("Cópia de segurança: %1%").arg(milesimos / 10));
}

// Before start-up connects: a restored copy waiting to be put in place.
void antesDeConectar(TFPrincipal& principal) {
    const Estacao e = estacao(principal);
    Troca t;
    if (!lePedido(e.pedido, t)) return;
    // An order for another database (config.ini changed since) is dropped.
    if (t.base != e.base) {
        QFile::remove(e.pedido);
        return;
    }
    // The program that ordered it closes its attachments as it ends.
    QElapsedTimer espera;
    espera.start();
    // Waits at most 30 seconds, in steps of 50 ms, and then tries the swap anyway. The system
    // reuses process numbers, so the one in the order may by now be this very process; without
    // that test it would wait for itself until the time ran out.
    while (t.processo > 0 && t.processo != QCoreApplication::applicationPid() &&
           platform::processRunning(t.processo) && espera.elapsed() < kEsperaDoPrograma)
        QThread::msleep(50);
    const ResultadoTroca r =
        troca(t, e.login, QString::fromLatin1(shell::kDatabaseVersion), kEsperaDasConexoes);
    // Removed whatever the result, so a swap that failed is not tried again at each start.
    QFile::remove(e.pedido);
    if (r.ok && r.feita) {
        QString depois = QStringLiteral("A base que ela substituiu foi guardada como %1.")
                             .arg(QDir::toNativeSeparators(t.guardadaArquivo));
        // Erasing the replaced database is a separate step: it can fail after a swap that worked,
        // and r.erro then holds its reason.
        if (t.apagaGuardada)
            depois =
                r.guardadaApagada
                    ? QStringLiteral("A base que ela substituiu foi apagada (sobrescrita e removida).")
                    : QStringLiteral("A base que ela substituiu, %1, não pôde ser apagada: %2\rApague esse "
                                     "arquivo: ele ainda tem os dados excluídos.")
                          .arg(QDir::toNativeSeparators(t.guardadaArquivo), r.erro);
        // Informação when nothing had to be erased or the erasing worked, Aviso when the old data
        // is still on disk. depois is added after arg, so a percent sign in its path stays as it
        // is.
        shell::Avisa_Se(
            true, QStringLiteral("A base de dados foi substituída pela %1.\r\r").arg(t.descricao) + depois,
            nullptr,
            r.guardadaApagada || !t.apagaGuardada ? shell::MessageKind::Informacao
                                                  : shell::MessageKind::Aviso);
        return;
    }
    Restauracao sobra;
    sobra.provisoria = nomeNoMotor(t.base, t.provisoriaArquivo);
    sobra.provisoriaArquivo = t.provisoriaArquivo;
    // The provisional database is given up only with the working file in its place; with that file
    // missing, the restored data is kept.
    if (QFileInfo::exists(t.provisoriaArquivo) && QFileInfo::exists(t.baseArquivo)) descarta(sobra, e.login);
    shell::Avisa_Se(true,
                    QStringLiteral("A %1 não foi restaurada; a base de dados continua a mesma.\r\r%2")
                        .arg(t.descricao, r.conectados.isEmpty() ? r.erro : msgConectados(r.conectados)),
                    nullptr, shell::MessageKind::Erro);
}

// Does nothing without the Utilitários menu, or when the items are already there; the object name
// set below is what the second test looks for.
void montada(TFPrincipal& principal) {
    QMenu* menu = principal.findChild<QMenu*>(QStringLiteral("MiUtilitarios"));
    if (!menu || principal.findChild<QAction*>(QStringLiteral("MiCopia_Seguranca"))) return;
    menu->addSeparator()->setObjectName(QStringLiteral("MiLinha_Copias"));
    auto* copia = new QAction(QStringLiteral("Cópia de Segurança"), &principal);
    copia->setObjectName(QStringLiteral("MiCopia_Seguranca"));
    auto* restaura = new QAction(QStringLiteral("Restaurar Cópia"), &principal);
    restaura->setObjectName(QStringLiteral("MiRestaurar_Copia"));
    menu->addAction(copia);
    menu->addAction(restaura);
    QObject::connect(copia, &QAction::triggered, &principal, [&principal] {
        static QPointer<TFCopia> janela;
        primeiroUso(janela, [&principal] { return new TFCopia(&principal); })->exec();
    });
    QObject::connect(restaura, &QAction::triggered, &principal, [&principal] {
        static QPointer<TFRestaurar> janela;
        primeiroUso(janela, [&principal] { return new TFRestaurar(&principal); })->exec();
    });
}

} // namespace

// A second call would connect the signals twice and show each message twice.
void registerCopias() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    QObject::connect(&Copiador::instancia(), &Copiador::andamento, [](int m) { aoAndar(m); });
    QObject::connect(&Copiador::instancia(), &Copiador::terminou, [] { aoTerminar(); });
    // The three functions go in by position, so their order has to match the fields of the
    // extension.
    TFPrincipal::addExtensao({montada, antesDeConectar, aoMostrar});
}

// Makes a copy and restores it under one progress window of 2000 steps: the copy fills 0 to 1000
// and the restore adds 1000, so 250 thousandths of the restore show as 1250. False at a refusal or
// a failed copy; otherwise the answer of restauraEReinicia.
bool copiaERestaura(QWidget* janela, const QString& pergunta, bool apagaSubstituida) {
    TFPrincipal* principal = FPrincipal();
    if (!principal) return false;
    Copiador& c = Copiador::instancia();
    if (shell::Avisa_Se(c.rodando(),
                        QStringLiteral("Espere terminar a cópia de segurança que está sendo feita."), nullptr,
                        shell::MessageKind::Informacao))
        return false;
    QProgressDialog andamento(QStringLiteral("Fazendo a cópia de segurança..."), QString(), 0, 2000, janela);
    andamento.setObjectName(QStringLiteral("FAndamento_Copia"));
    andamento.setWindowTitle(QStringLiteral("Cópia de Segurança"));
    andamento.setAccessibleName(QStringLiteral("Andamento da cópia e da restauração"));
    andamento.setWindowModality(Qt::WindowModal);
    andamento.setMinimumDuration(0);
    // Both are on by default and would reset and hide the window at 2000, with the question still
    // to come.
    andamento.setAutoClose(false);
    andamento.setAutoReset(false);
    andamento.setValue(0);
    const Estacao e = estacao(*principal);
    const Ajustes a = leAjustes(e.ajustes);
    {
        QEventLoop fim;
        const auto ligacao = QObject::connect(&c, &Copiador::andamento, &andamento,
                                              [&andamento](int m) { andamento.setValue(m); });
        QObject::connect(&c, &Copiador::terminou, &fim, &QEventLoop::quit);
        c.inicia(e, pastaDasCopias(e, a), a.manter, Copiador::Origem::Comando);
        // If nothing is running by now, the loop would have no signal left to end it.
        if (c.rodando()) {
            const EntradaSuspensa suspensa;
            fim.exec();
        }
        QObject::disconnect(ligacao);
    }
    // A copy of the result, so nothing done to the Copiador during the restore changes its path
    // and date.
    const Resultado r = c.resultado();
    if (shell::Avisa_Se(!r.ok, r.erro, nullptr, shell::MessageKind::Erro)) return false;
    andamento.setLabelText(QStringLiteral("Restaurando a cópia numa base provisória..."));
    return restauraEReinicia(
        r.copia.arquivo, QStringLiteral("cópia de %1").arg(dataHora(r.copia.feitaEm)), pergunta,
        [&andamento](int m) { andamento.setValue(1000 + m); }, apagaSubstituida);
}

} // namespace copias
