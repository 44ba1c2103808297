/*
 * Saves and deletes contacts by comparing the stored contact with the wanted one and running
 * prepared SQL for the difference. An instance works on its caller's transaction: le() reads,
 * gravaSobre() merges, and escreve() writes and puts the database's new keys into the contact it
 * returns. The statements in Comandos are shared by these calls and rebound for each use, while
 * colunas() fixes the column order that the SQL and the reading loop must agree on. Both sides of
 * a comparison go through normalizado() first. The static grava() wraps one save in its own
 * transaction and retries it when another transaction holds the row.
 */
#include "contacts/gravacao_contato.h"

#include "contacts/exclusao_contatos.h"

#include <QSet>
#include <QThread>
#include <algorithm>

namespace contacts {

namespace {

const QDate Limite_Aniversario(1900, 1, 1);

constexpr long Gds_Deadlock = 335544336;      // "deadlock / update conflicts with concurrent update"
constexpr long Gds_Lock_Conflict = 335544345; // "lock conflict on no wait transaction"
// Another station's save holds a contact for a few milliseconds: about two seconds of short pauses
// outlast it, while a contact held for long (an open change) still reports soon.
constexpr int Tentativas_Trava = 40;

// The contact's columns as read and written: every column of every field, in the fields' order.
QStringList colunas() {
    // The order matters: le() takes result column i as the i-th name of this list, and the insert
    // pairs its columns and parameters from it.
    QStringList l;
    for (const DefinicaoCampo& d : camposContato())
        for (const char* c : d.colunas)
            l << QString::fromLatin1(c);
    return l;
}

// Makes null and empty text the same non-null empty string.
QString texto(const QString& s) {
    return s.isNull() ? QString("") : s;
}

// What is stored for what the caller gave: no null texts, no birthday up to 01/01/1900.
Contato normalizado(Contato c) {
    // The limit itself is included: 01/01/1900 becomes no date, 02/01/1900 stays.
    if (c.aniversario.isValid() && c.aniversario <= Limite_Aniversario) c.aniversario = QDate();
    // Fields without a text member pointer are skipped here; the consent's three texts are handled
    // by name below.
    for (const DefinicaoCampo& d : camposContato())
        if (d.texto) c.*d.texto = texto(c.*d.texto);
    for (QString* s : {&c.consentimento.base, &c.consentimento.origem, &c.consentimento.texto})
        *s = texto(*s);
    for (Telefone& t : c.telefones) {
        t.ddd = texto(t.ddd);
        t.numero = texto(t.numero);
    }
    // Each category once.
    QSet<int> vistas;
    // The first occurrence wins and the order stays: codes 3, 5, 3 give 3, 5.
    QList<Categoria> categorias;
    for (const Categoria& k : c.categorias)
        if (!vistas.contains(k.codigo)) {
            vistas.insert(k.codigo);
            categorias << k;
        }
    c.categorias = categorias;
    return c;
}

// Every column of the contact's row, bound from `c`.
void ligaCampos(db::Query& q, const Contato& c) {
    // An invalid date is bound as an empty QVariant, so that the column gets no date.
    auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    // The insert and the update have a parameter for every name in colunas(). This loop covers
    // just the first column of the text fields, so a new field of another kind needs its own bind
    // below.
    for (const DefinicaoCampo& d : camposContato())
        if (d.texto) q.bind(QString::fromLatin1(d.colunas.front()), texto(c.*d.texto));
    q.bind(QStringLiteral("DATA_ANIVERSARIO"), data(c.aniversario));
    q.bind(QStringLiteral("BASE_LEGAL"), texto(c.consentimento.base));
    q.bind(QStringLiteral("DATA_CONSENTIMENTO"), data(c.consentimento.data));
    q.bind(QStringLiteral("ORIGEM_CONSENTIMENTO"), texto(c.consentimento.origem));
    q.bind(QStringLiteral("TEXTO_CONSENTIMENTO"), texto(c.consentimento.texto));
}

} // namespace

// Goes by the engine's code, not the message. The static grava() tries again when this is true and
// reports other database errors at once.
bool ehConflitoDeTrava(const db::Error& e) {
    return e.gdsCode() == Gds_Lock_Conflict || e.gdsCode() == Gds_Deadlock;
}

// The prepared statements of one GravadorContatos, all on the same transaction. The select, insert
// and update are built from one column list, so they can't drift apart.
struct GravadorContatos::Comandos {
    explicit Comandos(db::Transaction& t)
        : le(t), leTravado(t), telefones(t), categorias(t), insere(t), altera(t), insTel(t), upTel(t),
          delTel(t), insCat(t), delCat(t), apagaTels(t), exclusao(t) {
        const QStringList cols = colunas();
        const QString lista = cols.join(QStringLiteral(", "));
        const QString selecao =
            QStringLiteral("select ") + lista + QStringLiteral(" from contatos where cod_contato = :c");
        le.setSql(selecao);
        // Firebird holds a row read this way until the transaction ends, so nobody can change it
        // between the merge and the write.
        leTravado.setSql(selecao + QStringLiteral(" with lock"));
        // The left join keeps a telephone whose kind has no row in tipos_telefones; its kind name
        // then comes back null.
        telefones.setSql(QStringLiteral(
            "select ct.cod_telefone, ct.ddd_ddi, ct.telefone, ct.cod_tipo, ct.principal, tt.nome "
            "from contatos_telefones ct left join tipos_telefones tt on tt.cod_tipo = ct.cod_tipo "
            "where ct.cod_contato = :c order by ct.cod_telefone"));
        // "+ 0": by the contact's few links, not the category's many.
        categorias.setSql(
            QStringLiteral("select cc.cod_categoria, c.nome from contatos_categorias cc join categorias c "
                           "on c.cod_categoria = cc.cod_categoria + 0 where cc.cod_contato = :c "
                           "order by c.nome, cc.cod"));
        // DATA_ANIVERSARIO, for example, becomes ":DATA_ANIVERSARIO" for the insert and
        // "DATA_ANIVERSARIO = :DATA_ANIVERSARIO" for the update.
        QStringList params, sets;
        for (const QString& n : cols) {
            params << QLatin1Char(':') + n;
            sets << n + QStringLiteral(" = :") + n;
        }
        insere.setSql(QStringLiteral("insert into contatos (") + lista + QStringLiteral(") values (") +
                      params.join(QStringLiteral(", ")) + QStringLiteral(") returning cod_contato"));
        altera.setSql(QStringLiteral("update contatos set ") + sets.join(QStringLiteral(", ")) +
                      QStringLiteral(" where cod_contato = :cod_contato"));
        insTel.setSql(QStringLiteral(
            "insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, "
            "principal) values (:c, :telefone, :ddd, :tipo, :principal) returning cod_telefone"));
        // The contact's key in the condition keeps a telephone key of another contact from
        // matching: no row changes, and escreve() turns that into an error.
        upTel.setSql(
            QStringLiteral("update contatos_telefones set telefone = :telefone, ddd_ddi = :ddd, cod_tipo = "
                           ":tipo, principal = :principal where cod_telefone = :t and cod_contato = :c"));
        delTel.setSql(
            QStringLiteral("delete from contatos_telefones where cod_telefone = :t and cod_contato = :c"));
        // A category another station deleted meanwhile is simply not linked.
        insCat.setSql(
            QStringLiteral("insert into contatos_categorias (cod_contato, cod_categoria) select cast(:c as "
                           "integer), cod_categoria from categorias where cod_categoria = :k"));
        delCat.setSql(QStringLiteral(
            "delete from contatos_categorias where cod_contato = :c and cod_categoria + 0 = :k"));
        apagaTels.setSql(QStringLiteral(
            "update contatos_telefones set telefone = '', ddd_ddi = '' where cod_contato = :c"));
    }
    db::Query le, leTravado, telefones, categorias, insere, altera, insTel, upTel, delTel, insCat, delCat,
        apagaTels;
    // The rows of a deleted contact go as every deletion of contacts deletes them.
    Exclusao_Contatos exclusao;
};

GravadorContatos::GravadorContatos(db::Transaction& t) : m_t(t), m_c(std::make_unique<Comandos>(t)) {}

// Defined here because unique_ptr needs the complete Comandos to destroy it, and the header only
// declares that type.
GravadorContatos::~GravadorContatos() = default;

std::optional<Contato> GravadorContatos::le(int codigo, bool trava) {
    // A key of zero or less marks a contact not yet stored, so there is nothing to query or lock.
    if (codigo <= 0) return std::nullopt;
    db::Query& q = trava ? m_c->leTravado : m_c->le;
    q.bind(QStringLiteral("c"), codigo);
    q.open();
    if (!q.next()) {
        q.close();
        return std::nullopt;
    }
    Contato c;
    c.codigo = codigo;
    const QStringList cols = colunas();
    for (int i = 0; i < cols.size(); ++i)
        defineColuna(c, cols[i], q.value(i));
    q.close();

    db::Query& t = m_c->telefones;
    t.bind(QStringLiteral("c"), codigo);
    t.open();
    while (t.next()) {
        Telefone tel;
        tel.codigo = t.value(0).toInt();
        tel.ddd = texto(t.value(1).toString());
        tel.numero = texto(t.value(2).toString());
        tel.tipo = t.value(3).toInt();
        // Only "P", once surrounding blanks are trimmed, marks the main telephone; null, empty or
        // another letter does not.
        tel.principal = t.value(4).toString().trimmed() == QLatin1String("P");
        tel.nomeTipo = t.value(5).toString();
        c.telefones << tel;
    }
    t.close();

    db::Query& k = m_c->categorias;
    k.bind(QStringLiteral("c"), codigo);
    k.open();
    while (k.next()) {
        const int cod = k.value(0).toInt();
        if (!c.temCategoria(cod)) c.categorias << Categoria{cod, k.value(1).toString()};
    }
    k.close();
    // Normalised like the caller's contact, so that a null text against an empty one doesn't count
    // as a change.
    return normalizado(c);
}

// Brings the database from `antes` to `depois`. `antes` must be what is stored now, or an empty
// contact for an insert, because rows equal in both are left untouched. `depois` is changed on the
// way: it receives new keys and loses categories that could not be linked.
void GravadorContatos::escreve(const Contato& antes, Contato& depois) {
    Comandos& c = *m_c;
    const bool novo = depois.codigo <= 0;
    // The row: inserted, or updated only when a field differs.
    bool campos = novo;
    // A new contact is inserted even when all its fields are empty, since `campos` starts true for
    // it.
    for (const DefinicaoCampo& d : camposContato())
        campos = campos || !mesmoCampo(antes, depois, d.campo);
    if (campos) {
        db::Query& q = novo ? c.insere : c.altera;
        ligaCampos(q, depois);
        if (!novo) q.bind(QStringLiteral("cod_contato"), depois.codigo);
        q.exec();
        if (novo) {
            // The key from the "returning" clause. Without it the telephones and categories below
            // would have no contact to belong to, so a null stops the save.
            const QVariant chave = q.value(0);
            if (chave.isNull())
                throw db::Error(QStringLiteral("A inclusão não devolveu a chave do registro."));
            depois.codigo = chave.toInt();
        } else if (q.rowsAffected() != 1) {
            throw db::Error(QStringLiteral("O contato não existe mais."));
        }
    }
    // Taken after the insert, so that a new contact's telephones and links get the key just
    // created.
    const int contato = depois.codigo;

    // Telephones: those gone first, then the changed ones, then the new ones (their keys kept).
    QSet<int> ficam;
    // With stored telephones 7 and 8 and wanted ones 8 and 0, `ficam` holds 8: 7 is deleted, 8 is
    // updated if it differs, and 0 is inserted and gets its key.
    for (const Telefone& t : depois.telefones)
        if (t.codigo > 0) ficam.insert(t.codigo);
    for (const Telefone& t : antes.telefones)
        if (!ficam.contains(t.codigo)) {
            c.delTel.bind(QStringLiteral("t"), t.codigo);
            c.delTel.bind(QStringLiteral("c"), contato);
            c.delTel.exec();
        }
    auto liga = [&](db::Query& q, const Telefone& t) {
        q.bind(QStringLiteral("c"), contato);
        q.bind(QStringLiteral("telefone"), texto(t.numero));
        q.bind(QStringLiteral("ddd"), texto(t.ddd));
        q.bind(QStringLiteral("tipo"), t.tipo);
        q.bind(QStringLiteral("principal"), t.principal ? QStringLiteral("P") : QStringLiteral(""));
    };
    for (Telefone& t : depois.telefones) {
        if (t.codigo > 0) {
            // A key that `antes` lacks gives null here and goes on to the update, which fails
            // unless the row exists for this contact.
            const Telefone* a = antes.telefone(t.codigo);
            // The main mark is compared on its own, so moving it from one telephone to another
            // updates both rows.
            if (a && a->mesmoValor(t) && a->principal == t.principal) continue;
            liga(c.upTel, t);
            c.upTel.bind(QStringLiteral("t"), t.codigo);
            c.upTel.exec();
            if (c.upTel.rowsAffected() != 1)
                throw db::Error(QStringLiteral("Um telefone do contato não existe mais."));
        } else {
            liga(c.insTel, t);
            c.insTel.exec();
            // Puts the new key in the returned contact; a later save of it then updates this
            // telephone instead of inserting it again.
            t.codigo = c.insTel.value(0).toInt();
        }
    }

    // Categories, as a set.
    for (const Categoria& k : antes.categorias)
        if (!depois.temCategoria(k.codigo)) {
            c.delCat.bind(QStringLiteral("c"), contato);
            c.delCat.bind(QStringLiteral("k"), k.codigo);
            c.delCat.exec();
        }
    QList<Categoria> ligadas;
    for (const Categoria& k : depois.categorias) {
        if (antes.temCategoria(k.codigo)) {
            ligadas << k;
            continue;
        }
        c.insCat.bind(QStringLiteral("c"), contato);
        c.insCat.bind(QStringLiteral("k"), k.codigo);
        c.insCat.exec();
        // No row inserted means the category is gone. Leaving it out of `ligadas` keeps the
        // returned contact equal to what is stored.
        if (c.insCat.rowsAffected() > 0) ligadas << k;
    }
    depois.categorias = ligadas;
}

ResultadoGravacao GravadorContatos::grava(const Contato* carregado, const Contato& desejado) {
    ResultadoGravacao r;
    Contato quero = normalizado(desejado);
    if (quero.codigo <= 0) {
        // A new contact: nothing stored to compare with.
        quero = quero.comoNovo();
        escreve(Contato{}, quero);
        r.situacao = Situacao::Gravado;
        r.gravado = quero;
        return r;
    }
    if (carregado && carregado->codigo != quero.codigo)
        throw db::Error(QStringLiteral("O contato carregado não é o que se quer gravar."));
    // The lock comes before the merge: merging with an unlocked read could overwrite a change made
    // in between.
    const std::optional<Contato> agora = le(quero.codigo, true);
    if (!agora) {
        r.situacao = Situacao::ExcluidoEmOutraEstacao;
        return r;
    }
    // Without `carregado` the stored contact also serves as the original, so no change of another
    // station can show up in the merge.
    return gravaSobre(carregado ? normalizado(*carregado) : *agora, *agora, quero);
}

// Relies on the caller's lock: with an older or unlocked copy, changes made since that read would
// go unnoticed, as the same contact serves as original and as stored.
ResultadoGravacao GravadorContatos::gravaTravado(const Contato& travado, const Contato& desejado) {
    if (travado.codigo <= 0 || travado.codigo != desejado.codigo)
        throw db::Error(QStringLiteral("O contato carregado não é o que se quer gravar."));
    const Contato agora = normalizado(travado);
    return gravaSobre(agora, agora, normalizado(desejado));
}

ResultadoGravacao GravadorContatos::gravaSobre(const Contato& original, const Contato& agora,
                                               const Contato& desejado) {
    ResultadoGravacao r;
    // A three-way merge: what the caller changed and what another station changed are both
    // measured from `original`.
    r.mescla = mescla(original, desejado, agora);
    if (!r.mescla.conflitos.isEmpty()) {
        r.situacao = Situacao::Conflito;
        return r;
    }
    Contato final = r.mescla.resultado;
    // Compared with `agora`, not `original`: if another station changed a field from A to B and
    // the caller left it at A, the merged B already matches the row and needs no write.
    escreve(agora, final);
    r.gravado = final;
    r.situacao = r.mescla.outraMudou ? Situacao::Mesclado : Situacao::Gravado;
    return r;
}

// Locks, compares, optionally overwrites, then deletes, all on the caller's transaction. After a
// Conflito the row stays locked until the caller ends that transaction.
Situacao GravadorContatos::exclui(int codigo, const Contato* carregado, Apagamento apagamento) {
    const std::optional<Contato> agora = le(codigo, true);
    if (!agora) return Situacao::ExcluidoEmOutraEstacao;
    if (carregado && !normalizado(*carregado).mesmosValores(*agora)) return Situacao::Conflito;
    if (apagamento == Apagamento::Sobrescreve) {
        // Every text of the row (the consent's with it) and of its telephones emptied, the dates
        // gone, before the rows go.
        Contato vazio;
        vazio.codigo = codigo;
        // Binding an empty contact reuses the ordinary update to blank the whole row.
        ligaCampos(m_c->altera, vazio);
        m_c->altera.bind(QStringLiteral("cod_contato"), codigo);
        m_c->altera.exec();
        m_c->apagaTels.bind(QStringLiteral("c"), codigo);
        m_c->apagaTels.exec();
    }
    m_c->exclusao.excluiLinhas(codigo);
    // Here Gravado means that the deletion was carried out; the caller still has to commit.
    return Situacao::Gravado;
}

ResultadoGravacao GravadorContatos::grava(db::Database& base, const Contato* carregado,
                                          const Contato& desejado) {
    for (int tentativa = 1;; ++tentativa) {
        // A fresh transaction for each attempt, so the row is read and merged again as the other
        // station left it.
        db::Transaction t(base);
        try {
            // Declared inside the try, so its statements are destroyed before the handler rolls
            // back; `t` sits outside and is still there to roll back.
            GravadorContatos g(t);
            ResultadoGravacao r = g.grava(carregado, desejado);
            // Ending the transaction on a conflict or a missing contact also releases the row
            // lock.
            if (r.salvo())
                t.commit();
            else
                t.rollback();
            return r;
        } catch (const db::Error& e) {
            t.rollbackQuietly();
            if (ehConflitoDeTrava(e) && tentativa < Tentativas_Trava) {
                // The pauses grow from 5 ms to 50 ms at the tenth attempt and stay there. Up to 39
                // of them add up to 1,725 ms (225 for the first nine, 30 times 50 after), and a
                // lock error on attempt 40 is reported as Falhou. The calling thread is blocked
                // meanwhile.
                QThread::msleep(5 * std::min(tentativa, 10));
                continue;
            }
            ResultadoGravacao r;
            r.situacao = Situacao::Falhou;
            r.erro = e.text();
            return r;
        }
    }
}

} // namespace contacts
