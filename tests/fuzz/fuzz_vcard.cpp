// A vCard file as the import page reads it, its telephones split as the import splits them.
#include "arquivo.h"
#include "contacts/numero_telefone.h"
#include "transfer/import/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const importacao::Leitura r = importacao::carregaVCard(arquivoDaEntrada(data, size, "entrada.vcf"));
    for (const QStringList& linha : r.tabela.linhas)
        telefone::daCelula(linha.value(importacao::VcTelefones));
    return 0;
}
