#include "transfer/export/ligacao.h"

#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "transfer/export/exportar_grid.h"

namespace exportacao {

void registraExportacao() {
    // The export lives above the shell, so the shell only signals and this folder answers.
    contacts::addContactsPageExtension([](TFrContatos* page) {
        TFPrincipal* principal = FPrincipal();
        if (!principal) return;
        QObject::connect(principal, &TFPrincipal::exportarContatos, page, [page] {
            TFPrincipal* p = FPrincipal();
            if (!p || p->FrContatos != page || !page->Qy || !page->Grid || page->Qy->isEmpty()) return;
            try {
                Exportar_DBGrid(page->Grid, true);
            } catch (const std::exception& e) {
                shell::Avisa_Se(true, QString::fromUtf8(e.what()), nullptr, shell::MessageKind::Erro);
            }
        });
    });
}

} // namespace exportacao
