#include "contacts/condicao.h"

#include "data/texto_busca.h"

#include <QStringList>

namespace contacts {

namespace {

// Widths of the search keys (data/schema.sql): a longer text occurs in none.
constexpr int Chave_Nome = 140, Chave_Email = 200, Chave_Empresa = 140, Chave_Endereco = 140,
              Chave_Bairro = 120, Chave_Cidade = 80, Cep = 20, Estado = 2, Telefone = 40, Digitos = 50;

bool preenchido(const QString& texto) {
    return !busca::textoDigitado(texto).trimmed().isEmpty();
}

QString telefone(const QString& digitado) {
    const QStringList formas = busca::digitosProcurados(digitado);
    QString teste;
    if (formas.isEmpty()) {
        // No digit: the number as typed, as the stored text has it.
        teste = busca::textoContem(QStringLiteral("t.telefone"), digitado, Telefone);
    } else {
        QStringList partes;
        for (const QString& f : formas)
            partes << busca::textoContem(QStringLiteral("t.digitos"), f, Digitos);
        teste = partes.size() == 1 ? partes.first()
                                   : QStringLiteral("(") + partes.join(QStringLiteral(" or ")) + ')';
    }
    return QStringLiteral(" and c.cod_contato in ( select t.cod_contato from contatos_telefones t where "
                          "t.cod_contato=c.cod_contato and ") +
           teste + ')';
}

} // namespace

QString condicaoContatos(const FiltrosContatos& f) {
    using busca::chaveContem;
    QString c;
    if (preenchido(f.nome))
        c += QStringLiteral(" and ") + chaveContem(QStringLiteral("c.nome_busca"), f.nome, Chave_Nome);
    if (preenchido(f.email))
        c += QStringLiteral(" and ") + chaveContem(QStringLiteral("c.email_busca"), f.email, Chave_Email);
    if (preenchido(f.empresa))
        c += QStringLiteral(" and ") +
             chaveContem(QStringLiteral("c.empresa_busca"), f.empresa, Chave_Empresa);
    if (preenchido(f.endereco)) {
        const QString& t = f.endereco;
        // The postal code and the state have no key: digits and two capitals need only lower case.
        c += QStringLiteral(" and ( (") + chaveContem(QStringLiteral("c.endereco_busca"), t, Chave_Endereco) +
             QStringLiteral(") or (") + chaveContem(QStringLiteral("c.bairro_busca"), t, Chave_Bairro) +
             QStringLiteral(") or (") + chaveContem(QStringLiteral("c.cidade_busca"), t, Chave_Cidade) +
             QStringLiteral(") or (") + chaveContem(QStringLiteral("lower(c.cep)"), t, Cep) +
             QStringLiteral(") or (") + chaveContem(QStringLiteral("lower(c.estado)"), t, Estado) +
             QStringLiteral("))");
    }
    if (preenchido(f.telefone)) c += telefone(f.telefone);
    // Each contact's own links are checked ("+ 0"): through the category's index the engine
    // would gather the whole category again for every contact.
    if (f.categoria != -1)
        c += QStringLiteral(" and c.cod_contato in ( select t.cod_contato from contatos_categorias t where "
                            "t.cod_contato=c.cod_contato and t.cod_categoria + 0 =") +
             QString::number(f.categoria) + ')';
    return c;
}

QString condicaoCategorias(const QString& nome) {
    if (!preenchido(nome)) return {};
    return QStringLiteral(" and ") + busca::chaveContem(QStringLiteral("nome_busca"), nome, Chave_Nome);
}

} // namespace contacts
