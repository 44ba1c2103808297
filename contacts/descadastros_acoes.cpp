#include "contacts/descadastros_acoes.h"

#include "data/cp1252.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/util.h"

namespace descadastro {

db::Database* base() {
    TDmDB* dm = DmDB();
    return dm && dm->Db.connected() ? &dm->Db : nullptr;
}

QString estacao() {
    return shell::Get_Nome_Computador();
}

QString listaParaPergunta(const QStringList& linhas, int maximo) {
    QStringList mostradas = linhas.mid(0, maximo);
    if (linhas.size() > maximo) mostradas << QStringLiteral("... e mais %1.").arg(linhas.size() - maximo);
    return mostradas.join(QLatin1Char('\r'));
}

namespace {

// The texts of the requests that are not one address (never added), as the question lists them.
QStringList deFora(const QList<Pedido>& pedidos) {
    QStringList r;
    for (const Pedido& p : pedidos)
        if (!ehEndereco(p.email)) r << p.email.trimmed();
    return r;
}

// The question that lists the requests that are addresses, and apart those left out; false on
// "Não". With no address among them it says so instead, and answers false.
bool confirma(const QList<Pedido>& pedidos, const QString& pergunta, bool comMotivo, QWidget* foco) {
    QStringList linhas;
    for (const Pedido& p : pedidos)
        if (ehEndereco(p.email))
            linhas << (comMotivo ? p.email + QStringLiteral(" (") + p.motivo + QLatin1Char(')') : p.email);
    const QStringList fora = deFora(pedidos);
    const QString foraDaLista =
        fora.isEmpty()
            ? QString()
            : QStringLiteral("Não são um endereço de e-mail e ficam de fora:\r") + listaParaPergunta(fora);
    if (linhas.isEmpty()) {
        shell::Avisa_Se(true, foraDaLista, foco, shell::MessageKind::Informacao);
        return false;
    }
    QString texto = pergunta + QStringLiteral("\r\r") + listaParaPergunta(linhas);
    if (!foraDaLista.isEmpty()) texto += QStringLiteral("\r\r") + foraDaLista;
    return shell::Confirmar(texto, foco);
}

} // namespace

QString motivoGuardavel(const QString& motivo) {
    const QString simples = motivo.simplified();
    QString out;
    out.reserve(simples.size());
    for (qsizetype i = 0; i < simples.size() && out.size() < TamanhoMotivo; ++i) {
        const bool par =
            simples.at(i).isHighSurrogate() && i + 1 < simples.size() && simples.at(i + 1).isLowSurrogate();
        const QString c = simples.mid(i, par ? 2 : 1);
        if (par) ++i;
        out += cp1252::canEncode(c) ? c : QStringLiteral("?");
    }
    return out;
}

int adicionaOsQuePuder(const QList<Pedido>& pedidos, const QString& pergunta, bool comMotivo, QWidget* foco,
                       QList<NaoGuardado>* naoGuardados) {
    db::Database* db = base();
    if (pedidos.isEmpty() || !db || !confirma(pedidos, pergunta, comMotivo, foco)) return -1;
    const QString quem = estacao();
    int novos = 0;
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        const Pedido& p = pedidos.at(i);
        if (!ehEndereco(p.email)) continue; // listed as left out
        QString erro;
        try {
            if (adiciona(*db, p.email, p.motivo, quem)) ++novos;
            continue;
        } catch (const db::Error& e) {
            erro = e.text();
        }
        // The reason comes from outside (a server's reply): in the form the table can keep it, when
        // that is another.
        const QString guardavel = motivoGuardavel(p.motivo);
        if (guardavel != p.motivo.simplified()) {
            try {
                if (adiciona(*db, p.email, guardavel, quem)) ++novos;
                continue;
            } catch (const db::Error& e) {
                erro = e.text();
            }
        }
        if (naoGuardados) naoGuardados->push_back({i, erro});
    }
    return novos;
}

int adicionaComConfirmacao(const QList<Pedido>& pedidos, const QString& pergunta, bool comMotivo,
                           QWidget* foco) {
    db::Database* db = base();
    if (pedidos.isEmpty() || !db) return -1;
    if (!confirma(pedidos, pergunta, comMotivo, foco)) return -1;
    int novos = 0;
    try {
        const QString quem = estacao();
        for (const Pedido& p : pedidos)
            if (ehEndereco(p.email) && adiciona(*db, p.email, p.motivo, quem)) ++novos;
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), foco, shell::MessageKind::Erro);
        return novos > 0 ? novos : -1;
    }
    return novos;
}

} // namespace descadastro
