// A message from the return mailbox as "Verificar retornos" classifies it, with the limits the
// check uses and with tight ones (deep nesting and many parts reached quickly), and the send
// identifiers looked for in what it found.
#include "compose/identificacao_text.h"
#include "returns/classificador.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const retornos::Classificacao c = retornos::classifica(bytes);
    for (const std::string& t : c.referencias)
        spool::identificacao::referencias(t);
    retornos::Limites apertados;
    apertados.mensagem = 4096;
    apertados.profundidade = 2;
    apertados.partes = 4;
    apertados.texto = 256;
    retornos::classifica(bytes, apertados);
    retornos::decodificaCabecalho(bytes.substr(0, 2048));
    retornos::pedeDescadastro(bytes.substr(0, 256));
    return 0;
}
