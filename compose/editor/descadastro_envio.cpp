#include "compose/editor/descadastro_envio.h"

#include "compose/lista_envio.h"
#include "compose/nao_enviados.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_stream.h"
#include "compose/spool.h"
#include "contacts/descadastros_acoes.h"
#include "shell/messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>

namespace compose {

namespace {

QString motivoDescadastro(const descadastro::Entrada& d) {
    return QStringLiteral("Descadastrado em %1 (%2).")
        .arg(d.data.toString(QStringLiteral("dd/MM/yyyy")), d.motivo);
}

bool separaEnderecos(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char(',');
}

// A line of several addresses (a contact's e-mail field separates them by ";", "," or blanks; a
// line that is an address by now holds no blank) without those on the opt-out list, each of them
// named in `naoEnviados`. The addresses left keep the separators that followed them. Returns the
// line itself when none of its addresses is on the list, an empty text when all are.
QString semDescadastrados(const QString& l, const QHash<QString, descadastro::Entrada>& descadastros,
                          Separacao& s) {
    struct Parte {
        qsizetype inicio, fim, proxima; // the address, then the separators after it
    };
    QVarLengthArray<Parte, 8> ficam;
    bool mudou = false;
    for (qsizetype i = 0; i < l.size();) {
        qsizetype fim = i;
        while (fim < l.size() && !separaEnderecos(l.at(fim)))
            ++fim;
        qsizetype proxima = fim;
        while (proxima < l.size() && separaEnderecos(l.at(proxima)))
            ++proxima;
        if (fim > i) {
            const QString parte = l.mid(i, fim - i);
            const auto d = descadastros.constFind(descadastro::normaliza(parte));
            if (d == descadastros.cend()) {
                ficam.append({i, fim, proxima});
            } else {
                s.naoEnviados << spool::linhaMarcada(parte, motivoDescadastro(*d));
                ++s.descadastrados;
                mudou = true;
            }
        }
        i = proxima;
    }
    if (!mudou) return l;
    QString resto;
    for (qsizetype k = 0; k < ficam.size(); ++k) {
        if (k > 0) resto += QStringView(l).mid(ficam[k - 1].fim, ficam[k - 1].proxima - ficam[k - 1].fim);
        resto += QStringView(l).mid(ficam[k].inicio, ficam[k].fim - ficam[k].inicio);
    }
    return resto;
}

// `guarda`: the lines kept are copied into the result too (short lists).
Separacao separa(qsizetype n, const std::function<QString(qsizetype)>& linha,
                 const QHash<QString, descadastro::Entrada>& descadastros, bool guarda) {
    Separacao s;
    for (qsizetype i = 0; i < n; ++i) {
        QString l = linha(i);
        if (l.isEmpty()) {
            if (guarda) s.destinatarios << l;
            s.mantidas << i;
            continue;
        }
        const QString motivo = spool::motivoNaoEndereco(l);
        if (!motivo.isEmpty()) {
            s.naoEnviados << spool::linhaMarcada(l, motivo);
            ++s.invalidos;
            continue;
        }
        // The whole line first: the list may hold an entry made before it kept one address each.
        const auto d = descadastros.constFind(descadastro::normaliza(l));
        if (d != descadastros.cend()) {
            s.naoEnviados << spool::linhaMarcada(l, motivoDescadastro(*d));
            ++s.descadastrados;
            continue;
        }
        if (std::any_of(l.cbegin(), l.cend(), separaEnderecos)) {
            const QString resto = semDescadastrados(l, descadastros, s);
            if (resto.isEmpty()) continue;
            if (resto != l) {
                // What is left goes as any line; if it is no address, it is left out as one.
                const QString motivo = spool::motivoNaoEndereco(resto);
                if (!motivo.isEmpty()) {
                    s.naoEnviados << spool::linhaMarcada(resto, motivo);
                    ++s.invalidos;
                    continue;
                }
                s.reduzidas.insert(i, resto);
                l = resto;
            }
        }
        if (guarda) s.destinatarios << l;
        s.mantidas << i;
    }
    return s;
}

QHash<QString, descadastro::Entrada> descadastrosDaBase() {
    // A null base gives an empty table, not an error, so the caller cannot tell it from a table
    // without entries.
    db::Database* db = descadastro::base();
    return db ? descadastro::todos(*db) : QHash<QString, descadastro::Entrada>();
}

} // namespace

Separacao separa(const QStringList& linhas, const QHash<QString, descadastro::Entrada>& descadastros) {
    return separa(linhas.size(), [&linhas](qsizetype i) { return linhas.at(i); }, descadastros, true);
}

Separacao separaPelaBase(const QStringList& linhas) {
    return separa(linhas, descadastrosDaBase());
}

Separacao separa(const spool::ListaEnvio& lista, const QHash<QString, descadastro::Entrada>& descadastros) {
    // A million lines take a while: the window paints meanwhile (its input is held by the caller).
    QElapsedTimer pintura;
    return separa(
        lista.size(),
        [&lista, &pintura](qsizetype i) {
            if (i % 512 == 0) ListStream::paint(pintura, 50);
            return lista.at(i);
        },
        descadastros, false);
}

Separacao separaPelaBase(const spool::ListaEnvio& lista) {
    return separa(lista, descadastrosDaBase());
}

// With 3 lines kept, 2 opted out and 1 invalid the text is "3 destinatário(s) serão enviados; 3
// ficam de fora (2 descadastrado(s), 1 sem endereço válido)." Empty lines are among those kept, so
// the first number includes them.
QString resumo(const Separacao& s) {
    QString t = QStringLiteral("%1 destinatário(s) serão enviados").arg(s.mantidas.size());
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
        // No separation took place, so this counts the whole list, empty and invalid lines
        // included.
        return QStringLiteral("%1 destinatário(s) na lista de envio (a lista de descadastros não pôde ser lida).")
            .arg(linhas.size());
    }
}

QString resumoDaLista(const spool::ListaEnvio& lista) {
    try {
        EntradaSuspensa suspensa;
        return resumo(separaPelaBase(lista));
    } catch (const db::Error&) {
        return QStringLiteral("%1 destinatário(s) na lista de envio (a lista de descadastros não pôde ser lida).")
            .arg(lista.size());
    }
}

bool deixaDeFora(spool::Mensagem* m, Separacao* s, QWidget* foco) {
    try {
        // The window paints during a long separation, without input.
        EntradaSuspensa suspensa;
        *s = m->lista ? separaPelaBase(*m->lista) : separaPelaBase(m->destinatarios);
    } catch (const db::Error& e) {
        shell::Avisa_Se(
            true,
            QStringLiteral("A lista de descadastros não pôde ser lida; nada foi enviado.\r%1").arg(e.text()),
            foco, shell::MessageKind::Erro);
        return false;
    }
    m->naoEnviados = s->naoEnviados;
    if (m->lista) {
        // The lines stay in the list; the spool takes those kept, by their numbers.
        m->linhasDaLista = s->mantidas;
        m->linhasReduzidas = s->reduzidas;
        return true;
    }
    m->destinatarios = s->destinatarios;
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
    QString erro;
    const std::optional<QStringList> linhas = spool::readLines(arquivo, &erro);
    if (!linhas) {
        // Kept: what cannot be read now may be read at the next offer.
        shell::Avisa_Se(
            true,
            QStringLiteral("As recusas permanentes do último envio não puderam ser lidas.\r%1").arg(erro),
            foco, shell::MessageKind::Erro);
        return 0;
    }
    QList<descadastro::Pedido> pedidos;
    QStringList deCada; // the file's line of each request
    for (const QString& l : *linhas) {
        const spool::Marcado m = spool::leLinhaMarcada(l);
        if (!spool::motivoNaoEndereco(m.endereco).isEmpty()) continue;
        pedidos << descadastro::Pedido{m.endereco, descadastro::motivoRecusa(m.texto)};
        deCada << l;
    }
    QList<descadastro::NaoGuardado> falhas;
    const int n = descadastro::adicionaOsQuePuder(
        pedidos,
        QStringLiteral("O servidor recusou permanentemente os endereços abaixo no último envio. Deseja "
                       "incluí-los nos Descadastros, para que não recebam mais e-mails?"),
        true, foco, &falhas);
    // Asked once: a "Não" is an answer too. After a "Sim" the file keeps the lines not recorded,
    // for the next offer.
    if (falhas.isEmpty()) {
        QFile::remove(arquivo);
        return n < 0 ? 0 : n;
    }
    QStringList resto, motivos;
    for (const descadastro::NaoGuardado& f : falhas) {
        resto << deCada.at(f.indice);
        motivos << pedidos.at(f.indice).email + QStringLiteral(": ") + f.erro;
    }
    QString texto = QStringLiteral("Não foi possível incluir nos Descadastros os endereços abaixo.");
    if (spool::writeLines(arquivo, resto, &erro))
        texto += QStringLiteral(" Eles serão oferecidos de novo após o próximo envio.");
    else
        texto +=
            QStringLiteral(" Eles também não puderam ser guardados para uma próxima vez (%1).").arg(erro);
    shell::Avisa_Se(true, texto + QStringLiteral("\r\r") + descadastro::listaParaPergunta(motivos), foco,
                    shell::MessageKind::Erro);
    return n;
}

} // namespace compose
