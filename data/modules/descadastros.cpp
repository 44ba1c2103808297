#include "data/modules/descadastros.h"

namespace descadastro {

namespace {

Entrada entradaDe(const db::Query& q) {
    return {q.asString(QStringLiteral("EMAIL")).trimmed(), q.value(QStringLiteral("DATA")).toDateTime(),
            q.asString(QStringLiteral("MOTIVO")).trimmed(), q.asString(QStringLiteral("ESTACAO")).trimmed()};
}

const QString Campos = QStringLiteral("select EMAIL, DATA, MOTIVO, ESTACAO from DESCADASTROS");

} // namespace

QString motivoRecusa(const QString& resposta) {
    return QStringLiteral("Recusa permanente do servidor: ") + resposta.simplified();
}

QString normaliza(const QString& email) {
    return email.trimmed().toLower();
}

bool adiciona(db::Database& database, const QString& email, const QString& motivo, const QString& estacao) {
    const QString chave = normaliza(email);
    if (chave.isEmpty()) return false;
    if (chave.size() > TamanhoEmail)
        throw db::Error(QStringLiteral("O endereço \"%1\" é longo demais para a lista de descadastros.").arg(chave));
    db::Transaction t(database);
    // Inserted only when absent, in one statement: two stations adding the same address at once
    // leave one row, the first one's.
    db::Query q(t, QStringLiteral("insert into DESCADASTROS (EMAIL, DATA, MOTIVO, ESTACAO) "
                                  "select :email, current_timestamp, :motivo, :estacao from RDB$DATABASE "
                                  "where not exists (select 1 from DESCADASTROS where EMAIL = :email)"));
    q.bind(QStringLiteral("email"), chave);
    q.bind(QStringLiteral("motivo"), motivo.simplified().left(TamanhoMotivo));
    q.bind(QStringLiteral("estacao"), estacao.left(60));
    try {
        q.exec();
    } catch (const db::Error&) {
        // Another station's insert of the same address won the race: it is on the list.
        t.rollback();
        if (descadastrado(database, chave)) return false;
        throw;
    }
    const bool novo = q.rowsAffected() > 0;
    t.commit();
    return novo;
}

bool remove(db::Database& database, const QString& email) {
    db::Transaction t(database);
    db::Query q(t, QStringLiteral("delete from DESCADASTROS where EMAIL = :email"));
    q.bind(QStringLiteral("email"), normaliza(email));
    q.exec();
    const bool havia = q.rowsAffected() > 0;
    t.commit();
    return havia;
}

std::optional<Entrada> consulta(db::Database& database, const QString& email) {
    const QString chave = normaliza(email);
    if (chave.isEmpty() || chave.size() > TamanhoEmail) return std::nullopt;
    db::Transaction t(database);
    db::Query q(t, Campos + QStringLiteral(" where EMAIL = :email"));
    q.bind(QStringLiteral("email"), chave);
    q.open();
    std::optional<Entrada> e;
    if (q.next()) e = entradaDe(q);
    q.close();
    t.commit();
    return e;
}

std::vector<Entrada> lista(db::Database& database, const QString& busca) {
    db::Transaction t(database);
    const QString termo = busca.trimmed();
    db::Query q(t, termo.isEmpty()
                       ? Campos + QStringLiteral(" order by EMAIL")
                       : Campos + QStringLiteral(" where EMAIL containing :busca or MOTIVO containing :busca "
                                                 "or ESTACAO containing :busca order by EMAIL"));
    if (!termo.isEmpty()) q.bind(QStringLiteral("busca"), termo);
    q.open();
    std::vector<Entrada> out;
    while (q.next())
        out.push_back(entradaDe(q));
    q.close();
    t.commit();
    return out;
}

QHash<QString, Entrada> todos(db::Database& database) {
    QHash<QString, Entrada> out;
    for (Entrada& e : lista(database))
        out.insert(e.email, std::move(e));
    return out;
}

} // namespace descadastro
