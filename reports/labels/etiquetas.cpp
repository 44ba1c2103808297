#include "reports/labels/etiquetas.h"

#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "reports/labels/configurar_etiquetas.h"
#include "reports/labels/etiquetas_impressao.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/util.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSet>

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
    QObject::connect(selecionados, &QAction::triggered, p, [p] { Imprime_Etiquetas(p, false); });
    QObject::connect(todos, &QAction::triggered, p, [p] { Imprime_Etiquetas(p, true); });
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

QVector<QStringList> Etiquetas_Da_Lista(TFrContatos* pagina, bool todos, const Configuracao& c) {
    ListQuery* q = pagina->Grid->query();
    QVector<QStringList> out;
    if (!q || !q->isOpen()) return out;
    const QString chave = QStringLiteral("cod_contato");
    QSet<int> codigos;
    if (!todos) {
        const QList<int> marcadas = pagina->Grid->markedRows();
        for (int r : marcadas)
            codigos.insert(q->value(r, chave).toInt());
        if (marcadas.isEmpty() && q->currentRow() >= 0)
            codigos.insert(q->value(q->currentRow(), chave).toInt());
    }
    q->fetchAll();
    for (int r = 0; r < q->fetchedCount(); ++r) {
        // Unselected records take no place on the sheet.
        if (!todos && !codigos.contains(q->value(r, chave).toInt())) continue;
        out << linhasEtiqueta(c.layout, [&](const QString& campo) { return q->value(r, campo).toString(); });
    }
    return out;
}

void Imprime_Etiquetas(TFrContatos* pagina, bool todos) {
    TFUtil* u = FUtil();
    if (u->Avisa_Se(listaVazia(pagina), ListaVazia, nullptr, shell::Informacao)) return;
    ListQuery* q = pagina->Grid->query();
    const int atual = q->currentRow();
    const Configuracao c = Carrega_Configuracao(Arquivo_Configuracao());
    // A file from elsewhere may hold sizes that cannot make a sheet.
    if (const auto r = Verifica(c)) {
        u->Avisa_Se(true, r->texto, nullptr, r->tipo);
        return;
    }
    QVector<QStringList> lista;
    try {
        lista = Etiquetas_Da_Lista(pagina, todos, c);
    } catch (const db::Error& e) {
        u->Avisa_Se(true, e.text(), nullptr, shell::Erro);
        return;
    }
    Visualiza(c, lista, false, pagina);
    if (atual >= 0) pagina->Grid->goToRow(atual);
}

} // namespace etiquetas
