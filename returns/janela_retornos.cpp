#include "returns/janela_retornos.h"

#include "compose/spool.h"
#include "contacts/descadastros_acoes.h"
#include "data/grid/list_read.h"
#include "sender/settings.h"
#include "shell/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace retornos {

namespace {

QString tipoDe(const Achado& a) {
    switch (a.tipo) {
    case Achado::Descadastro:
        return a.adicionado ? QStringLiteral("Pedido de descadastro: incluído nos Descadastros")
                            : QStringLiteral("Pedido de descadastro (já estava nos Descadastros)");
    case Achado::Temporario:
        return QStringLiteral("Retorno temporário (%1 seguido(s))").arg(a.seguidos);
    case Achado::Permanente:
        break;
    }
    return QStringLiteral("Endereço inexistente");
}

// The network work on a thread of its own, the windows painting meanwhile (without input).
void emThread(const std::function<void()>& trabalho) {
    if (!QCoreApplication::instance()) {
        trabalho();
        return;
    }
    std::atomic<bool> pronto{false};
    std::thread t([&] {
        trabalho();
        pronto = true;
    });
    QEventLoop espera;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &espera, [&] {
        if (pronto) espera.quit();
    });
    vigia.start(20);
    listread::esperaPintando(espera);
    t.join();
}

std::optional<sender::CaixaRetorno> caixaDe(const QString& spoolFolder) {
    const std::optional<QStringList> linhas = spool::readLines(QDir(spoolFolder).filePath(spool::ConfigMail));
    return linhas ? sender::caixaRetorno(*linhas) : std::nullopt;
}

} // namespace

TFRetornos::TFRetornos(const Resultado& r, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFRetornos"));
    setWindowTitle(QStringLiteral("Retornos dos e-mails"));
    setSizeGripEnabled(true);
    auto* raiz = new QVBoxLayout(this);
    LbResumo = new QLabel(this);
    LbResumo->setObjectName(QStringLiteral("LbResumo"));
    LbResumo->setWordWrap(true);
    int permanentes = 0, temporarios = 0, pedidos = 0;
    for (const Achado& a : r.achados)
        (a.tipo == Achado::Permanente ? permanentes : a.tipo == Achado::Temporario ? temporarios : pedidos)++;
    QString resumo =
        QStringLiteral("%1 mensagem(ns) nova(s) lida(s): %2 endereço(s) inexistente(s), %3 retorno(s) "
                       "temporário(s), %4 pedido(s) de descadastro.")
            .arg(r.novas)
            .arg(permanentes)
            .arg(temporarios)
            .arg(pedidos);
    if (r.pendentes > 0)
        resumo += QStringLiteral(" %1 mensagem(ns) ficaram para a próxima verificação.").arg(r.pendentes);
    if (!r.erro.isEmpty()) resumo += QStringLiteral("\n") + r.erro;
    LbResumo->setText(resumo);
    raiz->addWidget(LbResumo);

    LsRetornos = new QTreeWidget(this);
    LsRetornos->setObjectName(QStringLiteral("LsRetornos"));
    LsRetornos->setAccessibleName(QStringLiteral("Lista de retornos"));
    LsRetornos->setHeaderLabels({QStringLiteral("Endereço"), QStringLiteral("Retorno"),
                                 QStringLiteral("Data da mensagem"), QStringLiteral("Assunto da mensagem"),
                                 QStringLiteral("Detalhe")});
    LsRetornos->setRootIsDecorated(true);
    LsRetornos->setAlternatingRowColors(true);
    // One branch per send, in the order their returns came.
    QHash<QString, QTreeWidgetItem*> envios;
    for (const Achado& a : r.achados) {
        QTreeWidgetItem*& envio = envios[a.destino.envio];
        if (!envio) {
            envio = new QTreeWidgetItem(LsRetornos);
            envio->setText(0, QStringLiteral("Envio de %1")
                                  .arg(a.destino.data.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
            envio->setText(3, a.destino.assunto);
            envio->setFirstColumnSpanned(false);
            envio->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(envio);
        item->setText(0, a.endereco);
        item->setText(1, tipoDe(a));
        item->setText(2, a.dataOriginal);
        item->setText(3, a.assuntoOriginal);
        QString detalhe = a.status;
        if (!a.diagnostico.isEmpty())
            detalhe += (detalhe.isEmpty() ? QString() : QStringLiteral(" ")) + a.diagnostico;
        item->setText(4, detalhe);
        item->setToolTip(4, detalhe);
    }
    for (QTreeWidgetItem* e : envios)
        e->setExpanded(true);
    LsRetornos->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < 4; ++c)
        LsRetornos->resizeColumnToContents(c);
    raiz->addWidget(LsRetornos, 1);

    auto* botoes = new QHBoxLayout;
    BtFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtFechar->setObjectName(QStringLiteral("BtFechar"));
    botoes->addStretch(1);
    botoes->addWidget(BtFechar);
    raiz->addLayout(botoes);
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 420);
}

bool caixaConfigurada(const QString& spoolFolder) {
    return caixaDe(spoolFolder).has_value();
}

Verificacao Verificar_Retornos(const QString& spoolFolder, const QString& dataFolder, QWidget* foco,
                               bool automatica) {
    Verificacao v;
    const std::optional<sender::CaixaRetorno> caixa = caixaDe(spoolFolder);
    if (!caixa) {
        if (!automatica)
            shell::Avisa_Se(
                true,
                QStringLiteral("A caixa de retorno não está configurada. Informe-a em \"Configurar "
                               "Conta de E-mail\", no grupo \"Caixa de retorno\"."),
                foco, shell::MessageKind::Informacao);
        return v;
    }
    db::Database* db = descadastro::base();
    if (!db) return v;
    Opcoes opcoes;
    opcoes.aParte = emThread;
    const QString estacao = descadastro::estacao();
    const Resultado r = verifica(*caixa, dataFolder, *db, estacao, opcoes);
    if (!r.ok && r.achados.isEmpty()) {
        v.resumo = QStringLiteral("Retornos não verificados: ") + r.erro;
        if (!automatica) shell::Avisa_Se(true, r.erro, foco, shell::MessageKind::Erro);
        return v;
    }
    QList<Achado> ofertas;
    for (const Achado& a : r.achados)
        if (a.oferecer) ofertas << a;
    if (!ofertas.isEmpty()) {
        QStringList linhas;
        for (const Achado& a : ofertas)
            linhas << a.endereco + QStringLiteral(" (") + motivoDe(a) + QLatin1Char(')');
        const bool sim = shell::Confirmar(
            QStringLiteral(
                "Os e-mails enviados aos endereços abaixo voltaram sem ser entregues. Deseja incluí-los "
                "nos Descadastros, para que não recebam mais e-mails?\r\r") +
                descadastro::listaParaPergunta(linhas),
            foco);
        try {
            aceitaOfertas(*db, ofertas, sim, estacao);
        } catch (const db::Error& e) {
            shell::Avisa_Se(true, e.text(), foco, shell::MessageKind::Erro);
        }
    }
    v.resumo = QStringLiteral("Retornos verificados: %1 mensagem(ns) nova(s), %2 retorno(s) reconhecido(s).")
                   .arg(r.novas)
                   .arg(r.achados.size());
    if (r.achados.isEmpty() && r.ok) {
        if (!automatica)
            shell::Avisa_Se(
                true,
                QStringLiteral("Nenhum retorno novo na caixa de retorno (%1 mensagem(ns) nova(s) lida(s)).")
                    .arg(r.novas),
                foco, shell::MessageKind::Informacao);
        return v;
    }
    v.janela = new TFRetornos(r, foco ? foco->window() : nullptr);
    v.janela->setAttribute(Qt::WA_DeleteOnClose);
    v.janela->show();
    return v;
}

} // namespace retornos
