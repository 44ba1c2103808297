#include "data/modules/existentes.h"

#include "data/texto_busca.h"

namespace existentes {

namespace {

// `sql` selects a row whose search key equals the key of :texto, other than :exceto ("+ 0" keeps the
// primary key's index out: the search key's leads); `largura` is the key column's width, which no
// longer text can match (and TEXTO_BUSCA would refuse).
bool existe(db::Transaction& t, const QString& sql, const QString& texto, int exceto, int largura) {
    if (busca::caracteres(texto) > largura) return false;
    db::Query q(t, sql);
    q.bind(QStringLiteral("texto"), texto);
    q.bind(QStringLiteral("exceto"), exceto);
    q.open();
    const bool achou = q.next();
    q.close();
    return achou;
}

} // namespace

bool contatoComNome(db::Transaction& t, const QString& nome, int exceto) {
    return existe(
        t,
        QStringLiteral("select first 1 cod_contato from contatos where nome_busca = texto_busca(:texto) "
                       "and cod_contato + 0 <> :exceto and cod_contato + 0 > 0"),
        nome, exceto, 140);
}

bool contatoComEmail(db::Transaction& t, const QString& email, int exceto) {
    return existe(
        t,
        QStringLiteral("select first 1 cod_contato from contatos where email_busca = texto_busca(:texto) "
                       "and cod_contato + 0 <> :exceto and cod_contato + 0 > 0"),
        email, exceto, 200);
}

bool categoriaComNome(db::Transaction& t, const QString& nome, int exceto) {
    return existe(t,
                  QStringLiteral("select first 1 cod_categoria from categorias where nome_busca = "
                                 "texto_busca(:texto) and cod_categoria + 0 <> :exceto"),
                  nome, exceto, 140);
}

} // namespace existentes
