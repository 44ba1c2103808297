#include "contacts/descadastros_pagina.h"

#include "contacts/descadastros_acoes.h"
#include "contacts/fr_contatos.h"
#include "contacts/fr_descadastros.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/util.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace contacts {

void DescadastrarSelecionados(TFrContatos* page) {
    if (!page->Qy || !page->Qy->isOpen() || page->Qy->isEmpty()) return;
    QList<int> linhas = page->Grid->markedRows();
    if (linhas.isEmpty()) linhas << page->Grid->currentRowNumber();
    QList<descadastro::Pedido> pedidos;
    QStringList vistos;
    for (int r : linhas) {
        const QString e = descadastro::normaliza(page->Qy->value(r, QStringLiteral("EMAIL")).toString());
        if (e.isEmpty() || vistos.contains(e)) continue;
        vistos << e;
        pedidos << descadastro::Pedido{e, descadastro::MotivoPedido};
    }
    if (FUtil()->Avisa_Se(pedidos.isEmpty(), QStringLiteral("Nenhum dos contatos selecionados tem e-mail."),
                          page->Grid, shell::Informacao))
        return;
    const int n = descadastro::adicionaComConfirmacao(
        pedidos,
        QStringLiteral("Deseja que os endereços abaixo não recebam mais e-mails (Descadastros)?"), false,
        page->Grid);
    if (n >= 0)
        FUtil()->Avisa_Se(true, QStringLiteral("%1 endereço(s) incluído(s) nos descadastros.").arg(n), page->Grid,
                          shell::Informacao);
}

void registerDescadastros() {
    addContactsPageExtension([](TFrContatos* page) {
        page->Popup_Email->addSeparator();
        QAction* a = page->Popup_Email->addAction(QStringLiteral("Descadastrar contato(s) selecionado(s)"));
        a->setObjectName(QStringLiteral("MiDescadastrar_Selecionados"));
        QObject::connect(a, &QAction::triggered, page, [page] { DescadastrarSelecionados(page); });

        // The main window builds its menus before its pages: the item goes in once.
        TFPrincipal* principal = FPrincipal();
        QMenu* utilitarios = principal ? principal->findChild<QMenu*>(QStringLiteral("MiUtilitarios")) : nullptr;
        if (utilitarios && !utilitarios->findChild<QAction*>(QStringLiteral("MiDescadastros"))) {
            auto* item = new QAction(QStringLiteral("Descadastros"), utilitarios);
            item->setObjectName(QStringLiteral("MiDescadastros"));
            utilitarios->addAction(item);
            QObject::connect(item, &QAction::triggered, principal, [] { MiDescadastrosClick(); });
        }
    });
}

} // namespace contacts
