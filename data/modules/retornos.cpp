#include "data/modules/retornos.h"

namespace retornos::base {

QSet<QString> lidos(db::Database& database, const QString& caixa) {
    db::Transaction t(database);
    db::Query q(t, QStringLiteral("select IDENTIFICADOR from RETORNOS_LIDOS where CAIXA = :caixa"));
    q.bind(QStringLiteral("caixa"), caixa.left(TamanhoCaixa));
    q.open();
    QSet<QString> out;
    while (q.next())
        out.insert(q.asString(QStringLiteral("IDENTIFICADOR")).trimmed());
    q.close();
    t.commit();
    return out;
}

bool registra(db::Transaction& t, const QString& caixa, const QString& identificador,
              const QString& estacao) {
    if (identificador.isEmpty() || identificador.size() > TamanhoIdentificador) return false;
    // The primary key decides between two stations: the second insert fails, whatever it saw.
    t.savepoint(QStringLiteral("RETORNO_LIDO"));
    db::Query q(t, QStringLiteral("insert into RETORNOS_LIDOS (CAIXA, IDENTIFICADOR, DATA, ESTACAO) "
                                  "values (:caixa, :id, current_timestamp, :estacao)"));
    q.bind(QStringLiteral("caixa"), caixa.left(TamanhoCaixa));
    q.bind(QStringLiteral("id"), identificador);
    q.bind(QStringLiteral("estacao"), estacao.left(60));
    try {
        q.exec();
    } catch (const db::Error& e) {
        t.rollbackToSavepoint(QStringLiteral("RETORNO_LIDO"));
        // -803: a duplicate key, committed or not yet by another station.
        if (e.sqlCode() == -803 || e.text().contains(QLatin1String("PRIMARY"), Qt::CaseInsensitive) ||
            e.text().contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
            e.text().contains(QLatin1String("conflict"), Qt::CaseInsensitive))
            return false;
        throw;
    }
    t.releaseSavepoint(QStringLiteral("RETORNO_LIDO"));
    return true;
}

int contaTemporario(db::Transaction& t, const QString& email, const QString& mensagem) {
    const QString chave = email.trimmed().toLower().left(254);
    db::Query le(t, QStringLiteral("select SEGUIDOS, ULTIMA from RETORNOS_TEMPORARIOS where EMAIL = :email"));
    le.bind(QStringLiteral("email"), chave);
    le.open();
    int seguidos = 0;
    QString ultima;
    const bool tem = le.next();
    if (tem) {
        seguidos = int(le.asInt(QStringLiteral("SEGUIDOS")));
        ultima = le.asString(QStringLiteral("ULTIMA")).trimmed();
    }
    le.close();
    if (tem && !mensagem.isEmpty() && ultima == mensagem) return seguidos;
    ++seguidos;
    db::Query grava(t,
                    tem ? QStringLiteral("update RETORNOS_TEMPORARIOS set SEGUIDOS = :n, ULTIMA = :ultima, "
                                         "DATA = current_timestamp where EMAIL = :email")
                        : QStringLiteral("insert into RETORNOS_TEMPORARIOS (EMAIL, SEGUIDOS, ULTIMA, DATA) "
                                         "values (:email, :n, :ultima, current_timestamp)"));
    grava.bind(QStringLiteral("email"), chave);
    grava.bind(QStringLiteral("n"), seguidos);
    grava.bind(QStringLiteral("ultima"), mensagem.left(40));
    grava.exec();
    return seguidos;
}

void zeraTemporario(db::Transaction& t, const QString& email) {
    db::Query q(t, QStringLiteral("delete from RETORNOS_TEMPORARIOS where EMAIL = :email"));
    q.bind(QStringLiteral("email"), email.trimmed().toLower().left(254));
    q.exec();
}

} // namespace retornos::base
