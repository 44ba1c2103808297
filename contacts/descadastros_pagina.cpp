#include "contacts/descadastros_pagina.h"

#include "contacts/descadastros_acoes.h"
#include "contacts/fr_contatos.h"
#include "contacts/fr_descadastros.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/grid/list_stream.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace contacts {

void DescadastrarSelecionados(TFrContatos* page) {
    if (!page->Qy || !page->Qy->isOpen() || page->Qy->isEmpty()) return;
    // Ctrl+T's marks are walked from the list, not read into it; an address seen once is enough.
    // A field may hold several addresses: each goes on the list, and what is not one is shown as
    // left out.
    QList<descadastro::Pedido> pedidos;
    QSet<QString> vistos;
    try {
        listrows::forEach(page->Grid, false, [&](const ListQuery& q, int r) {
            QStringList naoEnderecos;
            const QStringList enderecos =
                descadastro::enderecosDoCampo(q.value(r, QStringLiteral("EMAIL")).toString(), &naoEnderecos);
            for (const QString& e : enderecos + naoEnderecos) {
                if (vistos.contains(e)) continue;
                vistos.insert(e);
                pedidos << descadastro::Pedido{e, descadastro::MotivoPedido};
            }
            return true;
        });
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), page->Grid, shell::MessageKind::Erro);
        return;
    }
    if (shell::Avisa_Se(pedidos.isEmpty(), QStringLiteral("Nenhum dos contatos selecionados tem e-mail."),
                        page->Grid, shell::MessageKind::Informacao))
        return;
    const int n = descadastro::adicionaComConfirmacao(
        pedidos,
        QStringLiteral("Deseja que os endereços abaixo não recebam mais e-mails (Descadastros)?"), false,
        page->Grid);
    if (n >= 0)
        shell::Avisa_Se(true, QStringLiteral("%1 endereço(s) incluído(s) nos descadastros.").arg(n),
                        page->Grid, shell::MessageKind::Informacao);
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
