/*
 * Joins the import, export and opt-out modules at registration, handing the opt-out side its file
 * reader as a callback.
 */
#include "transfer/transfer.h"

#include "contacts/descadastros_arquivo.h"
#include "transfer/export/ligacao.h"
#include "transfer/import/fr_importar.h"
#include "transfer/import/texto.h"

namespace transfer {
void registerTransfer() {
    registerImportPage();
    exportacao::registraExportacao();
    registraLeitorDescadastros();
}

void registraLeitorDescadastros() {
    descadastro::defineLeitorDeArquivo([](const QString& arquivo, QList<QStringList>& linhas, QString& erro) {
        importacao::Leitura r = importacao::carregaTexto(arquivo);
        // Both outputs are overwritten whether or not the read succeeded, so nothing the caller
        // had in them survives.
        erro = r.erro;
        linhas = std::move(r.tabela.linhas);
        return r.ok();
    });
}
} // namespace transfer
