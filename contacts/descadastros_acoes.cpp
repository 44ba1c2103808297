#include "contacts/descadastros_acoes.h"

#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/util.h"

namespace descadastro {

db::Database* base() {
    TDmDB* dm = DmDB();
    return dm && dm->Db.connected() ? &dm->Db : nullptr;
}

QString estacao() {
    return FUtil() ? FUtil()->Get_Nome_Computador() : QString();
}

QString listaParaPergunta(const QStringList& linhas, int maximo) {
    QStringList mostradas = linhas.mid(0, maximo);
    if (linhas.size() > maximo) mostradas << QStringLiteral("... e mais %1.").arg(linhas.size() - maximo);
    return mostradas.join(QLatin1Char('\r'));
}

int adicionaComConfirmacao(const QList<Pedido>& pedidos, const QString& pergunta, bool comMotivo,
                           QWidget* foco) {
    db::Database* db = base();
    if (pedidos.isEmpty() || !db) return -1;
    QList<Pedido> validos;
    QStringList linhas, deFora;
    for (const Pedido& p : pedidos) {
        if (!ehEndereco(p.email)) {
            deFora << p.email.trimmed();
            continue;
        }
        validos << p;
        linhas << (comMotivo ? p.email + QStringLiteral(" (") + p.motivo + QLatin1Char(')') : p.email);
    }
    const QString foraDaLista =
        deFora.isEmpty()
            ? QString()
            : QStringLiteral("Não são um endereço de e-mail e ficam de fora:\r") + listaParaPergunta(deFora);
    if (validos.isEmpty()) {
        FUtil()->Avisa_Se(true, foraDaLista, foco, shell::Informacao);
        return -1;
    }
    QString texto = pergunta + QStringLiteral("\r\r") + listaParaPergunta(linhas);
    if (!foraDaLista.isEmpty()) texto += QStringLiteral("\r\r") + foraDaLista;
    if (!FUtil()->Confirmar(texto, foco)) return -1;
    int novos = 0;
    try {
        const QString quem = estacao();
        for (const Pedido& p : validos)
            if (adiciona(*db, p.email, p.motivo, quem)) ++novos;
    } catch (const db::Error& e) {
        FUtil()->Avisa_Se(true, e.text(), foco, shell::Erro);
        return novos > 0 ? novos : -1;
    }
    return novos;
}

} // namespace descadastro
