#include "reports/labels/etiquetas.h"

#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_query.h"
#include "data/grid/list_stream.h"
#include "reports/labels/configurar_etiquetas.h"
#include "reports/labels/etiquetas_impressao.h"
#include "reports/preview/registros.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>

namespace etiquetas {

namespace {

const QString ListaVazia =
    QStringLiteral("Você deve ter pelo menos um contato listado para realizar esta função.");

bool listaVazia(TFrContatos* p) {
    ListQuery* q = p->Grid->query();
    return !q || !q->isOpen() || q->isEmpty();
}

void anexaPagina(TFrContatos* p) {
    QMenu* m = p->Popup_etiquetas;
    const auto item = [&](const char* nome, const QString& texto) {
        QAction* a = m->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        return a;
    };
    QAction* selecionados = item("MiEtiquetas_Selecionados",
                                 QStringLiteral("Imprimir etiquetas do(s) contato(s) selecionado(s)"));
    QAction* todos =
        item("MiEtiquetas_Todos", QStringLiteral("Imprimir etiquetas de todos contatos listados"));
    m->addSeparator();
    QAction* configurar =
        item("MiConfigurar_Impresso_Etiquetas", QStringLiteral("Configurar impressão de etiquetas"));
    // Nothing the printout runs into may end the program.
    const auto imprime = [p](bool todos) {
        try {
            Imprime_Etiquetas(p, todos);
        } catch (const std::exception& e) {
            shell::Avisa_Se(true, QString::fromLocal8Bit(e.what()), nullptr, shell::MessageKind::Erro);
        }
    };
    QObject::connect(selecionados, &QAction::triggered, p, [imprime] { imprime(false); });
    QObject::connect(todos, &QAction::triggered, p, [imprime] { imprime(true); });
    QObject::connect(configurar, &QAction::triggered, p, [] {
        TFPrincipal* principal = FPrincipal();
        if (principal && principal->MiConfigurar_Etiquetas)
            principal->MiConfigurar_Etiquetas->trigger();
        else
            MiConfigurar_EtiquetasClick();
    });

    // The main window builds its menus before its pages: its item is there to be wired, once.
    TFPrincipal* principal = FPrincipal();
    if (principal && principal->MiConfigurar_Etiquetas &&
        !principal->MiConfigurar_Etiquetas->property("ligado").toBool()) {
        principal->MiConfigurar_Etiquetas->setProperty("ligado", true);
        QObject::connect(principal->MiConfigurar_Etiquetas, &QAction::triggered, principal,
                         [] { MiConfigurar_EtiquetasClick(); });
    }
}

} // namespace

void registerLabels() {
    contacts::addContactsPageExtension(anexaPagina);
}

namespace {

// The labels' lines of every row (`todos`) or every marked row, in list order, each handed to
// `cada` (false stops the walk). Ctrl+T's marks are walked from the list's statement a batch at a
// time; the window paints (without input) meanwhile. Database errors are thrown.
qint64 paraCadaEtiqueta(TFrContatos* pagina, bool todos, const Configuracao& c,
                        const std::function<bool(const QStringList&)>& cada) {
    EntradaSuspensa suspensa;
    QElapsedTimer pintura;
    pintura.start();
    return listrows::forEach(pagina->Grid, todos, [&](const ListQuery& q, int r) {
        const bool segue = cada(
            linhasEtiqueta(c.layout, [&](const QString& campo) { return q.value(r, campo).toString(); }));
        ListStream::paint(pintura, 50);
        return segue;
    });
}

} // namespace

QVector<QStringList> Etiquetas_Da_Lista(TFrContatos* pagina, bool todos, const Configuracao& c) {
    QVector<QStringList> out;
    ListQuery* q = pagina->Grid->query();
    if (!q || !q->isOpen()) return out;
    paraCadaEtiqueta(pagina, todos, c, [&](const QStringList& linhas) {
        out << linhas;
        return true;
    });
    return out;
}

void Imprime_Etiquetas(TFrContatos* pagina, bool todos) {
    if (shell::Avisa_Se(listaVazia(pagina), ListaVazia, nullptr, shell::MessageKind::Informacao)) return;
    ListQuery* q = pagina->Grid->query();
    const int atual = q->currentRow();
    const Configuracao c = Carrega_Configuracao(Arquivo_Configuracao());
    // A file from elsewhere may hold sizes that cannot make a sheet.
    if (const auto r = Verifica(c)) {
        shell::Avisa_Se(true, r->texto, nullptr, r->tipo);
        return;
    }
    // The labels go to a record file, not to memory: a million of them are printed from there.
    reports::Registros registros;
    QString erro;
    if (!registros.abre(&erro)) {
        shell::Avisa_Se(true, erro, nullptr, shell::MessageKind::Erro);
        return;
    }
    try {
        paraCadaEtiqueta(pagina, todos, c,
                         [&](const QStringList& linhas) { return registros.acrescenta(linhas); });
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return;
    }
    if (!registros.termina(&erro)) {
        shell::Avisa_Se(true, erro, nullptr, shell::MessageKind::Erro);
        return;
    }
    Visualiza(c, registros, false, pagina);
    if (atual >= 0) pagina->Grid->goToRow(atual);
}

} // namespace etiquetas
