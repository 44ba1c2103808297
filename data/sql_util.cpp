/*
 * Builds and runs SQL for tables and columns named at run time: reads by key or by values, maximum
 * and count, duplicate checks, deletions and updates. Table and column names go through checked()
 * before they join a statement, since a name cannot be a bound parameter, while the values given
 * for columns are bound. Operations on a key first ask the database catalogue for the primary key
 * column. The three SQL_Abre_ reads share one query object, so a new read ends the previous
 * result; the other operations use local queries. A change is committed here just when the commit
 * flag asks for it.
 */
#include "data/sql_util.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Gives the name back unchanged or throws, so it can stand inside the expression that builds a
// statement. An empty name throws too, which is how a table without a primary key is stopped in
// checked(SQL_Get_Nome_PK(...)).
QString checked(const QString& name) {
    if (!SqlUtil::Nome_Valido(name))
        throw db::Error(QStringLiteral("Nome inválido na instrução: %1").arg(name));
    return name;
}

QString table(const QString& name) {
    return checked(name).toUpper();
}

} // namespace

SqlUtil::~SqlUtil() = default;

// Both hooks do nothing here, so SQL_Del can call them without a user interface; a derived class
// overrides them to show the notice or refresh its lists.
void SqlUtil::SQL_Mensagem(const QString&) {}
void SqlUtil::SQL_Open_Combos(const QString&) {}

// Doubles apostrophes but adds no surrounding quotes: D'Avila becomes D''Avila, and the caller
// still has to quote it.
QString SqlUtil::Normaliza_Sql(const QString& texto) {
    QString s = texto;
    return s.replace(QLatin1Char('\''), QLatin1String("''"));
}

double SqlUtil::StrToReal(const QString& texto) {
    QString s = texto;
    // The dots go first, whatever their position: "1.234,5" becomes "1234,5" and then 1234.5,
    // while "1.5" is read as 15.
    s.remove(QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(s.trimmed(), &ok);
    if (!ok) throw db::Error(QStringLiteral("'%1' não é um valor numérico válido.").arg(texto));
    return d;
}

bool SqlUtil::Nome_Valido(const QString& name) {
    // Compiled once and kept. The first character must be a letter or underscore, so an empty name
    // fails; "$" is accepted after it, which lets system names such as RDB$RELATIONS pass.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

void SqlUtil::Abre_Com_Retentativa(db::Query& q) {
    try {
        // A failed prepare is not final, because open() is still tried below.
        q.prepare();
    } catch (const db::Error&) {
        // The open below reports the problem.
    }
    try {
        q.open();
    } catch (const db::Error&) {
        // This second attempt is outside the protection of the try block, so its error reaches the
        // caller.
        q.open();
    }
}

// Creates the shared query on first use and afterwards hands out the same object, closed and
// attached to the transaction of the current call. A reference returned by an earlier read
// therefore points to the new result.
db::Query& SqlUtil::sharedQuery(db::Transaction& t) {
    if (!m_shared) m_shared = std::make_unique<db::Query>(t);
    // Closed before the transaction is switched, so the previous result is not left open across
    // the change.
    m_shared->close();
    m_shared->setTransaction(t);
    return *m_shared;
}

QString SqlUtil::SQL_Get_Nome_PK(const QString& tabela, db::Transaction& t) {
    db::Query q(t, QStringLiteral(
                       " select RDB$FIELD_NAME as pk from RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS S "
                       "where C.RDB$RELATION_NAME = :tabela  and C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'  "
                       "and S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"));
    // The catalogue holds unquoted names in upper case, so a lower-case name would find nothing
    // without this.
    q.bind(QStringLiteral("tabela"), tabela.toUpper());
    Abre_Com_Retentativa(q);
    // Catalogue names come padded with blanks, hence the trim. An empty result means that no
    // primary key was found; callers either throw on it through checked() or, in
    // SQL_Up_Campo_Especifico, handle it themselves.
    return q.next() ? q.asString(QStringLiteral("pk")).trimmed() : QString();
}

// Reduces the catalogue's type to the few names SQL_Up_Campo_Especifico uses to choose how a value
// is bound. An unknown table or column gives an empty string.
QString SqlUtil::SQL_Get_Tipo_Campo(const QString& tabela, const QString& campo, db::Transaction& t) {
    db::Query q(
        t,
        QStringLiteral(
            "select TIPOS.RDB$TYPE_NAME as tipo, DADOSCAMPO.RDB$FIELD_PRECISION as precisao "
            "from RDB$RELATIONS TABELAS, RDB$RELATION_FIELDS CAMPOS, RDB$FIELDS DADOSCAMPO, RDB$TYPES TIPOS "
            "where TABELAS.RDB$RELATION_NAME = CAMPOS.RDB$RELATION_NAME "
            "and CAMPOS.RDB$FIELD_SOURCE = DADOSCAMPO.RDB$FIELD_NAME "
            "and DADOSCAMPO.RDB$FIELD_TYPE = TIPOS.RDB$TYPE "
            "and TIPOS.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' "
            "and TABELAS.RDB$RELATION_NAME = :tabela and CAMPOS.RDB$FIELD_NAME = :campo"));
    q.bind(QStringLiteral("tabela"), tabela.toUpper());
    q.bind(QStringLiteral("campo"), campo.toUpper());
    Abre_Com_Retentativa(q);
    if (!q.next()) return QString();
    const QString tipo = q.asString(QStringLiteral("tipo")).trimmed();
    // Precision is tested before the type name because Firebird stores a NUMERIC(15,2) as INT64
    // with precision 15; in the other order it would be taken for INTEGER and lose its decimals.
    if (q.value(QStringLiteral("precisao")).toInt() > 0) return QStringLiteral("FLOAT");
    if (tipo == QLatin1String("LONG") || tipo == QLatin1String("SHORT") || tipo == QLatin1String("INT64"))
        return QStringLiteral("INTEGER");
    if (tipo == QLatin1String("VARYING") || tipo == QLatin1String("TEXT") || tipo == QLatin1String("BLOB"))
        return QStringLiteral("VARCHAR");
    // Other types keep their catalogue name; TIMESTAMP and DATE reach the update this way.
    return tipo;
}

db::Query& SqlUtil::SQL_Abre_Por_PK(const QString& tabela, int chave, db::Transaction& t) {
    // Looked up on a local query before the shared one is taken, so a missing primary key throws
    // while the previous result is still open.
    const QString pk = checked(SQL_Get_Nome_PK(tabela, t));
    db::Query& q = sharedQuery(t);
    q.setSql(QStringLiteral("select * from ") + table(tabela) + QStringLiteral(" where ") + pk +
             QStringLiteral(" = :pk"));
    q.bind(QStringLiteral("pk"), chave);
    Abre_Com_Retentativa(q);
    // Moves to the first row for the caller; the result is ignored because the caller can test
    // eof().
    q.next();
    return q;
}

db::Query& SqlUtil::SQL_Abre_Campo_Por_PK(const QString& tabela, const QString& campo, db::Transaction& t,
                                          int chave) {
    const QString pk = checked(SQL_Get_Nome_PK(tabela, t));
    db::Query& q = sharedQuery(t);
    // Same path as SQL_Abre_Por_PK, but fetching a single column, whose name is checked like the
    // table's.
    q.setSql(QStringLiteral("select ") + checked(campo) + QStringLiteral(" from ") + table(tabela) +
             QStringLiteral(" where ") + pk + QStringLiteral(" = :pk"));
    q.bind(QStringLiteral("pk"), chave);
    Abre_Com_Retentativa(q);
    q.next();
    return q;
}

db::Query& SqlUtil::SQL_Abre_Por_Campos(const QString& tabela, const QStringList& campos, db::Transaction& t,
                                        const QStringList& valores) {
    if (campos.size() != valores.size())
        throw db::Error(QStringLiteral("Lista de campos e valores inválida."));
    QString sql = QStringLiteral("select * from ") + table(tabela);
    // Numbered parameters tie a value to its position: two columns A and B give "where A = :v0 and
    // B = :v1". Empty lists add no condition and open the whole table.
    for (int i = 0; i < campos.size(); ++i)
        sql += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + checked(campos[i]) +
               QStringLiteral(" = :v") + QString::number(i);
    // Taken after the text is complete, so a refused name leaves the previous shared result
    // untouched.
    db::Query& q = sharedQuery(t);
    q.setSql(sql);
    for (int i = 0; i < campos.size(); ++i)
        q.bind(QStringLiteral("v") + QString::number(i), valores[i]);
    Abre_Com_Retentativa(q);
    q.next();
    return q;
}

int SqlUtil::SQL_Get_Max(const QString& tabela, const QString& campo, db::Transaction& t) {
    db::Query q(t,
                QStringLiteral("select max(") + checked(campo) + QStringLiteral(") from ") + table(tabela));
    Abre_Com_Retentativa(q);
    q.next();
    // max() over an empty table still returns one row, holding NULL, which becomes 0 here.
    return q.value(0).isNull() ? 0 : q.value(0).toInt();
}

// `condicao` is appended as given, so it must bring its own "where" and have its values already
// quoted. count() on a column skips the rows where that column is NULL.
double SqlUtil::SQL_Get_Count(const QString& tabela, const QString& campo, const QString& condicao,
                              db::Transaction& t) {
    db::Query q(t, QStringLiteral("select count(") + checked(campo) + QStringLiteral(") as contagem from ") +
                       table(tabela) + QLatin1Char(' ') + condicao);
    Abre_Com_Retentativa(q);
    q.next();
    return q.value(QStringLiteral("contagem")).toDouble();
}

// Looks for another record with the same values. The first column is compared even when its value
// is blank; a later pair with a blank name or value is left out of the comparison.
bool SqlUtil::SQL_Check_Campo_Duplicado(const QString& tabela, const QStringList& campos,
                                        const QStringList& valores, int chave, db::Transaction& t) {
    if (campos.isEmpty() || campos.size() != valores.size())
        throw db::Error(QStringLiteral("Lista de campos e valores inválida."));
    const QString pk = checked(SQL_Get_Nome_PK(tabela, t));
    QString sql = QStringLiteral(" select ") + pk + QStringLiteral(" from ") + table(tabela) +
                  QStringLiteral(" where ") + checked(campos[0]) + QStringLiteral(" = :v0");
    // Positions that really have a parameter in the text. With three columns and the second value
    // blank, it holds 0 and 2, so v1 is neither written nor bound.
    QList<int> usados{0};
    for (int i = 1; i < campos.size(); ++i) {
        if (campos[i].trimmed().isEmpty() || valores[i].trimmed().isEmpty()) continue;
        sql += QStringLiteral(" and ") + checked(campos[i]) + QStringLiteral(" = :v") + QString::number(i);
        usados << i;
    }
    // Keeps the record being edited from counting as its own duplicate.
    sql += QStringLiteral(" and ") + pk + QStringLiteral(" <> :chave");
    db::Query q(t, sql);
    for (int i : usados)
        q.bind(QStringLiteral("v") + QString::number(i), valores[i]);
    q.bind(QStringLiteral("chave"), chave);
    Abre_Com_Retentativa(q);
    return q.next();
}

bool SqlUtil::SQL_Del(bool commit, const QString& tabela, int chave, QAction* comando, db::Transaction& t,
                      bool atualizaCombos, bool mostraMensagem) {
    // Leaves before the try block: no statement, no rollback and no notice.
    if (chave < 1) return false;
    try {
        const QString pk = checked(SQL_Get_Nome_PK(tabela, t));
        db::Query q(t, QStringLiteral("delete from ") + table(tabela) + QStringLiteral(" where ") + pk +
                           QStringLiteral(" = :chave"));
        q.bind(QStringLiteral("chave"), chave);
        q.exec();
        // The commit comes before the action and the lists, so what they reread already reflects
        // the deletion. Without the flag, the deletion stays pending in the caller's transaction.
        if (commit) t.commit();
        if (comando && comando->isEnabled()) comando->trigger();
        if (atualizaCombos) SQL_Open_Combos(tabela);
        if (mostraMensagem) SQL_Mensagem(QStringLiteral("Registro excluído com sucesso."));
        // True means the statement ran, even if no row had that key.
        return true;
    } catch (const db::Error&) {
        // Undoes the caller's other pending work in this transaction too, even when `commit` is
        // false.
        t.rollbackQuietly();
        if (mostraMensagem)
            SQL_Mensagem(
                QStringLiteral("Não foi possível excluir este registro, pois o mesmo está associado a "
                               "outro cadastro no sistema."));
        return false;
    }
}

bool SqlUtil::SQL_Del_Lixo(bool commit, const QString& tabela, const QStringList& campos,
                           const QStringList& valores, db::Transaction& t, QString* erro) {
    try {
        // Checked inside the try block, so mismatched lists are reported through `erro` like a
        // database error instead of being thrown.
        if (campos.isEmpty() || campos.size() != valores.size())
            throw db::Error(QStringLiteral("Lista de campos e valores inválida."));
        QString sql = QStringLiteral("delete from ") + table(tabela) + QStringLiteral(" where ") +
                      checked(campos[0]) + QStringLiteral(" = :v0");
        QList<int> usados{0};
        for (int i = 1; i < campos.size(); ++i) {
            // A skipped pair removes a condition, so the deletion then reaches rows whatever that
            // column holds.
            if (campos[i].trimmed().isEmpty() || valores[i].trimmed().isEmpty()) continue;
            sql +=
                QStringLiteral(" and ") + checked(campos[i]) + QStringLiteral(" = :v") + QString::number(i);
            usados << i;
        }
        db::Query q(t, sql);
        for (int i : usados)
            q.bind(QStringLiteral("v") + QString::number(i), valores[i]);
        q.exec();
        if (commit) t.commit();
        return true;
    } catch (const db::Error& e) {
        t.rollbackQuietly();
        if (erro) *erro = e.text();
        return false;
    }
}

qint64 SqlUtil::SQL_Up_Campo_Especifico(bool commit, const QString& tabela, const QString& campo,
                                        const QString& valor, int chave, db::Transaction& t) {
    // Not passed through checked() yet, because an empty name is accepted here: the update then
    // has no "where" and `chave` is not used.
    const QString pk = SQL_Get_Nome_PK(tabela, t);
    QString sql = QStringLiteral(" update ") + table(tabela) + QStringLiteral(" set ") + checked(campo) +
                  QStringLiteral("=:") + campo;
    if (!pk.isEmpty()) {
        // With key 7 the text ends in "where PK>0 and PK=7", for a key column PK; a key of zero or
        // below matches nothing. Chave_Sem_Filtro leaves just the first condition.
        sql += QStringLiteral(" where ") + checked(pk) + QStringLiteral(">0");
        if (chave != Chave_Sem_Filtro)
            sql += QStringLiteral(" and ") + pk + QStringLiteral("=") + QString::number(chave);
    }
    db::Query q(t, sql);
    // The word null, in either case, writes NULL whatever the column's type, so it cannot be
    // stored as text.
    if (valor.toLower() == QLatin1String("null")) {
        q.bind(campo, QVariant());
    } else {
        const QString tipo = SQL_Get_Tipo_Campo(tabela, campo, t);
        if (tipo == QLatin1String("INTEGER")) {
            bool ok = false;
            const qint64 n = valor.trimmed().toLongLong(&ok);
            if (!ok) throw db::Error(QStringLiteral("'%1' não é um número inteiro válido.").arg(valor));
            q.bind(campo, n);
        } else if (tipo == QLatin1String("FLOAT")) {
            q.bind(campo, StrToReal(valor));
        } else if (tipo == QLatin1String("TIMESTAMP") || tipo == QLatin1String("DATE")) {
            // Dates the station would write: dd/mm/yyyy, optionally with the time.
            QDateTime dt = QDateTime::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // Formats are tried from the most to the least detailed; a date alone gets midnight as
            // its time.
            if (!dt.isValid())
                dt = QDateTime::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(valor.trimmed(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
            // An unreadable date, or one before 1900, writes NULL, whereas an unreadable number
            // throws.
            if (!dt.isValid() || dt.date() < QDate(1900, 1, 1))
                q.bind(campo, QVariant());
            else if (tipo == QLatin1String("DATE"))
                q.bind(campo, dt.date());
            else
                q.bind(campo, dt);
        } else {
            q.bind(campo, valor);
        }
    }
    // Errors go to the caller with no rollback here, unlike in the deletions.
    q.exec();
    if (commit) t.commit();
    return q.rowsAffected();
}

// Repoints the rows that hold `antigo` in `campo` to `novo`. `condicao` follows a finished
// condition, so when given it must start with "and" or another valid continuation.
void SqlUtil::SQL_Up_Foreign_Key(bool commit, const QString& tabela, const QString& campo,
                                 const QString& antigo, const QString& novo, db::Transaction& t,
                                 const QString& condicao) {
    const QString pk = checked(SQL_Get_Nome_PK(tabela, t));
    db::Query q(t, QStringLiteral(" update ") + table(tabela) + QStringLiteral(" set ") + checked(campo) +
                       QStringLiteral("=:novo where ") + campo + QStringLiteral("=:antigo and ") + pk +
                       QStringLiteral(" > 0 ") + condicao);
    q.bind(QStringLiteral("novo"), novo);
    q.bind(QStringLiteral("antigo"), antigo);
    q.exec();
    if (commit) t.commit();
}
