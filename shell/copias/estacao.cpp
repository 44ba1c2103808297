#include "shell/copias/estacao.h"

#include "data/grid/entrada_suspensa.h"
#include "shell/config_file.h"
#include "shell/dm_db.h"
#include "shell/principal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <memory>
#include <thread>

namespace copias {

Estacao estacao(const TFPrincipal& principal) {
    Estacao e;
    e.base = principal.LsConfig.value(0);
    e.pastaDados = principal.LsConfig.value(1);
    const shell::StationPaths caminhos = shell::stationPaths();
    // The program's own login once connected; before (the swap at start), the installation's.
    TDmDB* dm = DmDB();
    e.login = dm && dm->Db.connected() ? dm->Db.login : db::loadLogin(caminhos.loginFolder);
    e.ajustes = principal.savePath() + QStringLiteral("copias.ini");
    e.pedido = principal.savePath() + QStringLiteral("restauracao.ini");
    e.pastaPadrao = pastaPadrao(e.pastaDados, caminhos.installed, caminhos.dataFolder);
    return e;
}

QString pastaDasCopias(const Estacao& e, const Ajustes& a) {
    return a.pasta.trimmed().isEmpty() ? e.pastaPadrao : a.pasta;
}

QString dataHora(const QDateTime& quando) {
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString textoUltima(const QDateTime& quando) {
    return quando.isValid() ? QStringLiteral("Última cópia: %1").arg(dataHora(quando))
                            : QStringLiteral("Última cópia: nenhuma");
}

void poeAndamento(QBoxLayout* layout, const QString& nomeAcessivel, QProgressBar*& barra, QLabel*& situacao) {
    barra = new QProgressBar;
    barra->setObjectName(QStringLiteral("PbAndamento"));
    barra->setAccessibleName(nomeAcessivel);
    barra->setRange(0, 1000);
    barra->setValue(0);
    barra->setTextVisible(false);
    layout->addWidget(barra);
    situacao = new QLabel;
    situacao->setObjectName(QStringLiteral("LbSituacao"));
    situacao->setWordWrap(true);
    layout->addWidget(situacao);
}

// ---------------------------------------------------------------------------------------------

void Trabalho::inicia(Fazer fazer) {
    m_rodando = true;
    // Posted to the application object, which outlives any window; the QPointer is read on the
    // window thread only.
    const QPointer<Trabalho> alvo(this);
    std::thread([alvo, fazer = std::move(fazer)] {
        auto ultimo = std::make_shared<std::pair<int, int>>(-1, -1);
        const Andamento andamento = [alvo, ultimo](Fase f, int m) {
            // Only what the bar would show differently crosses over.
            if (ultimo->first == int(f) && ultimo->second == m) return;
            *ultimo = {int(f), m};
            QMetaObject::invokeMethod(
                qApp,
                [alvo, f, m] {
                    if (alvo) emit alvo->andamento(int(f), m);
                },
                Qt::QueuedConnection);
        };
        try {
            fazer(andamento);
        } catch (...) {
            // The work reports its failures in its result; nothing may leave the thread.
        }
        QMetaObject::invokeMethod(
            qApp,
            [alvo] {
                if (!alvo) return;
                alvo->m_rodando = false;
                emit alvo->terminado();
            },
            Qt::QueuedConnection);
    }).detach();
}

void Trabalho::espera() {
    if (!m_rodando) return;
    QEventLoop loop;
    connect(this, &Trabalho::terminado, &loop, &QEventLoop::quit);
    const EntradaSuspensa suspensa;
    loop.exec();
}

// ---------------------------------------------------------------------------------------------

Copiador& Copiador::instancia() {
    static Copiador* c = new Copiador;
    return *c;
}

bool Copiador::inicia(const Estacao& e, const QString& pasta, int manter, Origem origem) {
    if (m_trabalho.rodando()) return false;
    m_origem = origem;
    m_milesimos = 0;
    m_resultado = {};
    auto resultado = std::make_shared<Resultado>();
    disconnect(&m_trabalho, nullptr, this, nullptr);
    connect(&m_trabalho, &Trabalho::andamento, this, [this](int fase, int m) {
        // The verification (a restore) takes about twice the backup's time.
        m_milesimos = fase == int(Fase::Copiando) ? m * 3 / 10 : 300 + m * 7 / 10;
        emit andamento(m_milesimos);
    });
    connect(&m_trabalho, &Trabalho::terminado, this, [this, resultado] {
        m_resultado = *resultado;
        emit terminou();
    });
    m_trabalho.inicia([e, pasta, manter, resultado](const Andamento& andamento) {
        *resultado = faz(e.base, e.login, pasta, manter, andamento);
    });
    return true;
}

} // namespace copias
