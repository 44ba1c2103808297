#include "compose/editor/descadastro_envio.h"

#include "compose/nao_enviados.h"
#include "compose/spool.h"
#include "contacts/descadastros_acoes.h"
#include "shell/messages.h"
#include "shell/util.h"

#include <QDir>
#include <QFile>

namespace compose {

Separacao separa(const QStringList& linhas, const QHash<QString, descadastro::Entrada>& descadastros) {
    Separacao s;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas.at(i);
        if (l.isEmpty()) {
            s.destinatarios << l;
            s.mantidas << i;
            continue;
        }
        const QString motivo = spool::motivoNaoEndereco(l);
        if (!motivo.isEmpty()) {
            s.naoEnviados << spool::linhaMarcada(l, motivo);
            ++s.invalidos;
            continue;
        }
        const auto d = descadastros.constFind(descadastro::normaliza(l));
        if (d != descadastros.cend()) {
            s.naoEnviados << spool::linhaMarcada(
                l, QStringLiteral("Descadastrado em %1 (%2).")
                       .arg(d->data.toString(QStringLiteral("dd/MM/yyyy")), d->motivo));
            ++s.descadastrados;
            continue;
        }
        s.destinatarios << l;
        s.mantidas << i;
    }
    return s;
}

Separacao separaPelaBase(const QStringList& linhas) {
    db::Database* db = descadastro::base();
    return separa(linhas, db ? descadastro::todos(*db) : QHash<QString, descadastro::Entrada>());
}

QString resumo(const Separacao& s) {
    QString t = QStringLiteral("%1 destinatário(s) serão enviados").arg(s.destinatarios.size());
    if (s.naoEnviados.isEmpty()) return t + QLatin1Char('.');
    t += QStringLiteral("; %1 ficam de fora").arg(s.naoEnviados.size());
    QStringList partes;
    if (s.descadastrados) partes << QStringLiteral("%1 descadastrado(s)").arg(s.descadastrados);
    if (s.invalidos) partes << QStringLiteral("%1 sem endereço válido").arg(s.invalidos);
    return t + QStringLiteral(" (") + partes.join(QStringLiteral(", ")) + QStringLiteral(").");
}

QString resumoDaLista(const QStringList& linhas) {
    try {
        return resumo(separaPelaBase(linhas));
    } catch (const db::Error&) {
        return QStringLiteral("%1 destinatário(s) na lista de envio (a lista de descadastros não pôde ser lida).")
            .arg(linhas.size());
    }
}

bool deixaDeFora(spool::Mensagem* m, Separacao* s, QWidget* foco) {
    try {
        *s = separaPelaBase(m->destinatarios);
    } catch (const db::Error& e) {
        FUtil()->Avisa_Se(true,
                          QStringLiteral("A lista de descadastros não pôde ser lida; nada foi enviado.\r%1")
                              .arg(e.text()),
                          foco, shell::Erro);
        return false;
    }
    m->destinatarios = s->destinatarios;
    m->naoEnviados = s->naoEnviados;
    // The values file has a row per list line: a line left out takes its row with it.
    if (!m->valores.isEmpty()) {
        QList<QStringList> valores;
        for (qsizetype i : s->mantidas)
            valores << m->valores.value(i);
        m->valores = valores;
    }
    return true;
}

int ofereceRecusas(const QString& spoolFolder, QWidget* foco) {
    const QString arquivo = QDir(spoolFolder).filePath(spool::RecusasPermanentes);
    if (!QFile::exists(arquivo) || !descadastro::base()) return 0;
    const QStringList linhas = spool::readLines(arquivo).value_or(QStringList{});
    QList<descadastro::Pedido> pedidos;
    for (const QString& l : linhas) {
        const spool::Marcado m = spool::leLinhaMarcada(l);
        if (spool::motivoNaoEndereco(m.endereco).isEmpty())
            pedidos << descadastro::Pedido{m.endereco, descadastro::motivoRecusa(m.texto)};
    }
    // Asked once: a "Não" is an answer too.
    QFile::remove(arquivo);
    const int n = descadastro::adicionaComConfirmacao(
        pedidos,
        QStringLiteral("O servidor recusou permanentemente os endereços abaixo no último envio. Deseja "
                       "incluí-los nos Descadastros, para que não recebam mais e-mails?"),
        true, foco);
    return n < 0 ? 0 : n;
}

} // namespace compose
