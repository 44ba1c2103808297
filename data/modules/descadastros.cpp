#include "data/modules/descadastros.h"

#include <QRegularExpression>
#include <algorithm>

namespace descadastro {

namespace {

constexpr int MaxParteLocal = 64; // bytes of UTF-8 (RFC 5321)
constexpr int MaxDominio = 255;
constexpr int MaxRotulo = 63;

// What the local part may not hold unquoted (quoted local parts are not taken).
bool especial(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           QStringView(u"\"(),:;<>[\\]@").contains(c);
}

// Why the domain is not one; empty when it is.
QString motivoDominio(const QString& dominio) {
    if (dominio.toUtf8().size() > MaxDominio) return QStringLiteral("o domínio é longo demais");
    const QStringList rotulos = dominio.split(QLatin1Char('.'));
    if (rotulos.size() < 2) return QStringLiteral("o domínio \"%1\" não tem ponto").arg(dominio);
    for (const QString& r : rotulos) {
        if (r.isEmpty() || r.size() > MaxRotulo || r.startsWith(QLatin1Char('-')) ||
            r.endsWith(QLatin1Char('-')))
            return QStringLiteral("o domínio \"%1\" não é válido").arg(dominio);
        for (QChar c : r)
            if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
                return QStringLiteral("o domínio \"%1\" não é válido").arg(dominio);
    }
    const QString& ultimo = rotulos.last();
    if (std::all_of(ultimo.begin(), ultimo.end(), [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("o domínio \"%1\" não é válido").arg(dominio);
    return {};
}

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

QString motivoInvalido(const QString& email) {
    const QString e = normaliza(email);
    if (e.isEmpty()) return QStringLiteral("Informe um endereço de e-mail.");
    auto nao = [&e](const QString& porque) {
        return QStringLiteral("\"%1\" não é um endereço de e-mail: %2.").arg(e, porque);
    };
    if (e.count(QLatin1Char('@')) > 1)
        return QStringLiteral("\"%1\" tem mais de um endereço de e-mail: informe um de cada vez.").arg(e);
    const qsizetype at = e.indexOf(QLatin1Char('@'));
    if (at < 0) return nao(QStringLiteral("falta o \"@\""));
    const QString local = e.left(at), dominio = e.mid(at + 1);
    if (local.isEmpty()) return nao(QStringLiteral("falta o nome antes do \"@\""));
    if (dominio.isEmpty()) return nao(QStringLiteral("falta o domínio depois do \"@\""));
    for (QChar c : e) {
        if (c == QLatin1Char('@') || !especial(c)) continue;
        if (c.isSpace()) return nao(QStringLiteral("tem um espaço"));
        if (c.isPrint()) return nao(QStringLiteral("tem \"%1\"").arg(c));
        return nao(QStringLiteral("tem um caractere de controle"));
    }
    if (e.size() > TamanhoEmail || local.toUtf8().size() > MaxParteLocal)
        return nao(QStringLiteral("é longo demais"));
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) ||
        local.contains(QLatin1String("..")))
        return nao(QStringLiteral("tem ponto no início, no fim ou repetido antes do \"@\""));
    const QString d = motivoDominio(dominio);
    return d.isEmpty() ? QString() : nao(d);
}

QStringList enderecosDoCampo(const QString& campo, QStringList* naoEnderecos) {
    static const QRegularExpression separador(QStringLiteral("[;,\\s]+"));
    QStringList r;
    for (const QString& parte : campo.split(separador, Qt::SkipEmptyParts)) {
        const QString e = normaliza(parte);
        if (!ehEndereco(e)) {
            if (naoEnderecos) *naoEnderecos << parte;
        } else if (!r.contains(e)) {
            r << e;
        }
    }
    return r;
}

bool adiciona(db::Database& database, const QString& email, const QString& motivo, const QString& estacao) {
    const QString chave = normaliza(email);
    if (chave.isEmpty()) return false;
    const QString invalido = motivoInvalido(chave);
    if (!invalido.isEmpty()) throw db::Error(invalido);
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
