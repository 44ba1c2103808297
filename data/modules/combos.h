#pragma once
// The lookup-list registry: which list queries feed the drop-downs of each lookup table, and
// how stations learn of each other's inserts and deletions through ATUALIZACOES_COMBOS.

#include "data/db.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QObject>
#include <QTimer>

class ListQuery;

class Registro_Combos : public QObject {
    Q_OBJECT
public:
    struct Lista_Combos {
        QString nome; // lower case
        QList<ListQuery*> queries;
    };

    explicit Registro_Combos(QObject* parent = nullptr);

    // The connection the stamps and the poll use (the program's one connection).
    void setDatabase(db::Database* database) { m_db = database; }

    void SQL_Add_Combo(const QString& tabela, ListQuery* query);
    // A table name reopens its lists; "todas" or empty reopens all and remembers the time.
    void SQL_Open_Combos(const QString& tabela);
    static void Reabre_Query(ListQuery* query);
    static void Cria_Tabela_Atualizacoes(db::Database& database);
    static void Insere_Atualizacao(db::Database& database, const QString& tabela);
    void Marca_Atualizacao(const QString& tabela);
    // Writes the stamps put off while the window waited for work on the attachment.
    void Marca_Pendentes();
    void Monitora_SQL(const QString& sql);
    void Verifica_Atualizacoes();
    // Once the connection is open: the table and one row per registered list, for databases
    // made before the rows shipped with the schema.
    void Registra_Tabelas();

    const QList<Lista_Combos>& registro() const { return m_registro; }
    // The server's time of this station's last refresh; null before the first one.
    QDateTime Ultima_Atualizacao;
    QTimer& timer() { return m_timer; }

private:
    QDateTime serverNow(db::Transaction& t);
    db::Database* m_db = nullptr;
    QList<Lista_Combos> m_registro;
    QTimer m_timer;
    // Tables to stamp once the window thread no longer waits for work on the attachment.
    QSet<QString> m_pendentes;
    bool m_monitoring = false;
};
