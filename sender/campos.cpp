#include "sender/campos.h"

#include "compose/campos_text.h"
#include "compose/spool_text.h"

#include <cstdlib>

namespace sender {

namespace campos = spool::campos;

namespace {

std::string junta(const std::vector<std::string>& linhas) {
    std::string s;
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (i) s += '\n';
        s += linhas[i];
    }
    return s;
}

bool algumCampo(const std::vector<std::string>& linhas) {
    for (const std::string& l : linhas)
        if (l.find(campos::Inicio) != std::string::npos || l.find(campos::Fim) != std::string::npos)
            return true;
    return false;
}

} // namespace

void aplicaCampos(Mensagem& m, const std::string& pasta, const std::string& destinatario) {
    const bool noAssunto = m.assunto.find_first_of("\x01\x02") != std::string::npos;
    if (!noAssunto && !algumCampo(m.texto) && !algumCampo(m.html)) return;

    const char* teste = std::getenv(campos::AmbienteTeste);
    const bool ehTeste = teste && std::string_view(teste) == "1";
    const std::string base = pasta.empty() || pasta.back() == '/' ? pasta : pasta + '/';
    const campos::Tabela tabela =
        campos::leTabela(spool::texto::readLines(base + (ehTeste ? campos::ArquivoTeste : campos::Arquivo))
                             .value_or(std::vector<std::string>()));
    const char* linha = std::getenv(campos::AmbienteLinha);
    const int numero = linha ? std::atoi(linha) : 0;
    const campos::Valores valores = campos::valoresDe(tabela, numero, destinatario);

    m.assunto = campos::substitui(m.assunto, valores, campos::Modo::Assunto);
    if (algumCampo(m.texto))
        m.texto = campos::separa(campos::substitui(junta(m.texto), valores, campos::Modo::Texto), '\n');
    if (algumCampo(m.html))
        m.html = campos::separa(campos::substitui(junta(m.html), valores, campos::Modo::Html), '\n');
}

} // namespace sender
