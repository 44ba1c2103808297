#include "data/modules/combos.h"

#include "data/aguardando.h"
#include "data/grid/list_query.h"

#include <utility>

Registro_Combos::Registro_Combos(QObject* parent) : QObject(parent) {
    m_timer.setInterval(90000);
    connect(&m_timer, &QTimer::timeout, this, &Registro_Combos::Verifica_Atualizacoes);
}

void Registro_Combos::SQL_Add_Combo(const QString& tabela, ListQuery* query) {
    db::Database& database = query->transaction().database();
    if (m_registro.isEmpty()) {
        if (!m_db) m_db = &database;
        Cria_Tabela_Atualizacoes(database);
        if (!m_monitoring) {
            // Queued: the stamp is written after the statement, between user actions.
            connect(database.monitor(), &db::StatementMonitor::statementExecuted, this,
                    &Registro_Combos::Monitora_SQL, Qt::QueuedConnection);
            m_monitoring = true;
        }
        if (!m_timer.isActive()) m_timer.start();
    }
    const QString nome = tabela.toLower();
    for (Lista_Combos& e : m_registro) {
        if (e.nome == nome) {
            e.queries << query;
            return;
        }
    }
    Insere_Atualizacao(database, nome);
    m_registro << Lista_Combos{nome, {query}};
}

void Registro_Combos::Registra_Tabelas() {
    if (!m_db || !m_db->connected()) return;
    Cria_Tabela_Atualizacoes(*m_db);
    for (const Lista_Combos& e : m_registro)
        Insere_Atualizacao(*m_db, e.nome);
}

void Registro_Combos::Reabre_Query(ListQuery* query) {
    query->close();
    if (!query->prepared()) {
        try {
            query->prepare();
        } catch (const db::Error&) {
        }
    }
    try {
        query->open();
    } catch (const db::Error&) {
        query->open();
    }
}

QDateTime Registro_Combos::serverNow(db::Transaction& t) {
    db::Query q(t, QStringLiteral("select current_timestamp from rdb$database"));
    q.open();
    q.next();
    return q.value(0).toDateTime();
}

void Registro_Combos::SQL_Open_Combos(const QString& tabela) {
    const QString nome = tabela.toLower();
    const bool todas = nome.isEmpty() || nome == QLatin1String("todas");
    if (todas && m_db && m_db->connected()) {
        try {
            db::Transaction t(*m_db);
            Ultima_Atualizacao = serverNow(t);
            t.commit();
        } catch (const db::Error&) {
        }
    }
    for (const Lista_Combos& e : m_registro)
        if (todas || e.nome == nome)
            for (ListQuery* q : e.queries)
                Reabre_Query(q);
}

void Registro_Combos::Cria_Tabela_Atualizacoes(db::Database& database) {
    if (!database.connected()) return;
    db::Transaction t(database);
    auto run = [&](const QString& sql) {
        try {
            db::Query(t, sql).exec();
            t.commit();
            return true;
        } catch (const db::Error&) {
            t.rollbackQuietly();
            return false;
        }
    };
    if (!run(QStringLiteral(
            " CREATE TABLE ATUALIZACOES_COMBOS (  TABELA VARCHAR(40) CHARACTER SET ISO8859_1 NOT "
            "NULL COLLATE PT_BR,  DATA TIMESTAMP NOT NULL)")))
        run(QStringLiteral(
            " CREATE TABLE ATUALIZACOES_COMBOS (  TABELA VARCHAR(40) CHARACTER SET ISO8859_1 NOT "
            "NULL COLLATE PT_PT,  DATA TIMESTAMP NOT NULL)"));
    run(QStringLiteral(" alter table ATUALIZACOES_COMBOS  add constraint PK_ATUALIZACOES_COMBOS  primary key "
                       "(TABELA)"));
}

void Registro_Combos::Insere_Atualizacao(db::Database& database, const QString& tabela) {
    if (!database.connected()) return;
    db::Transaction t(database);
    try {
        db::Query q(t, QStringLiteral(" insert into atualizacoes_combos  (tabela, data)  values  (:tabela, "
                                      "current_timestamp)"));
        q.bind(QStringLiteral("tabela"), tabela.toUpper());
        q.exec();
        t.commit();
    } catch (const db::Error&) {
    }
}

void Registro_Combos::Marca_Atualizacao(const QString& tabela) {
    if (!m_db || !m_db->connected()) return;
    db::Transaction t(*m_db);
    try {
        // The server's clock, so stations with different clocks compare like with like.
        db::Query q(t, QStringLiteral(
                           " update atualizacoes_combos set data=current_timestamp where tabela = :tabela"));
        q.bind(QStringLiteral("tabela"), tabela);
        q.exec();
        t.commit();
    } catch (const db::Error&) {
    }
}

void Registro_Combos::Monitora_SQL(const QString& sql) {
    const QString lower = sql.toLower();
    if (!lower.contains(QLatin1String("insert")) && !lower.contains(QLatin1String("delete"))) return;
    const QString upper = sql.toUpper();
    for (const Lista_Combos& e : m_registro) {
        const QString nome = e.nome.toUpper();
        if (!upper.contains(nome)) continue;
        // Statements run on the engine's thread while the window waits (a mass deletion): the
        // stamp would wait for the attachment, holding the window; it is written afterwards, once.
        if (db::aguardandoTrabalho()) {
            if (m_pendentes.isEmpty()) QTimer::singleShot(100, this, &Registro_Combos::Marca_Pendentes);
            m_pendentes.insert(nome);
            continue;
        }
        Marca_Atualizacao(nome);
    }
}

void Registro_Combos::Marca_Pendentes() {
    if (db::aguardandoTrabalho()) {
        QTimer::singleShot(100, this, &Registro_Combos::Marca_Pendentes);
        return;
    }
    const QSet<QString> nomes = std::exchange(m_pendentes, {});
    for (const QString& nome : nomes)
        Marca_Atualizacao(nome);
}

void Registro_Combos::Verifica_Atualizacoes() {
    if (!m_db || !m_db->connected()) return;
    // While the window waits for work on the engine's thread, the check would wait for the
    // attachment and hold the window as long; it runs once the work is done.
    if (db::aguardandoTrabalho()) {
        QTimer::singleShot(100, this, &Registro_Combos::Verifica_Atualizacoes);
        return;
    }
    try {
        db::Transaction t(*m_db);
        const QDateTime agora = serverNow(t);
        db::Query q(t, QStringLiteral(" select tabela from atualizacoes_combos where data > :ultima"));
        q.bind(QStringLiteral("ultima"), Ultima_Atualizacao.isValid()
                                             ? Ultima_Atualizacao
                                             : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        try {
            q.open();
        } catch (const db::Error&) {
            q.open();
        }
        QStringList tabelas;
        while (q.next())
            tabelas << q.value(0).toString().trimmed();
        t.commit();
        for (const QString& tabela : tabelas)
            SQL_Open_Combos(tabela);
        if (!tabelas.isEmpty()) Ultima_Atualizacao = agora;
    } catch (const db::Error&) {
        Cria_Tabela_Atualizacoes(*m_db);
    }
}
