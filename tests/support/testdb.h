#pragma once
// A fresh database made from the project's schema, in a temporary folder, for one test.
#include "data/schema.h"
#include "data/servicos.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace testdb {

// Points the embedded engine at the build's configuration (LISTAVO_BIN); call before connecting.
void useBuildEngine();
// The login of the build's settings (database.ini in LISTAVO_BIN).
db::Login login();
// The server the shared-database tests use ("127.0.0.1"), or empty when none was started.
QString server();

// An attachment to `nome` with the build's login.
db::Database& conecta(db::Database& base, const QString& nome);
// The rows of every table of `nome`, on an attachment of its own.
db::Contagens contagens(const QString& nome);
// One statement on a transaction of its own, committed.
void executa(db::Database& base, const QString& sql);

// Another program connected to a database (tests/bin/conexao_helper) until it is stopped.
class OutroPrograma {
public:
    // False when it did not connect.
    bool inicia(const QString& nome);
    ~OutroPrograma();

private:
    QProcess m_p;
};

class TempDatabase {
public:
    // Embedded by default; on the test server when `onServer` is set.
    explicit TempDatabase(bool onServer = false);
    ~TempDatabase();
    QString name() const { return m_name; } // what a connection is opened with
    QString path() const { return m_path; } // the file
    QString folder() const { return m_dir.path(); }
    db::Database& database() { return *m_db; }
    // Another attachment to the same database.
    std::unique_ptr<db::Database> attach() const;

private:
    QTemporaryDir m_dir;
    QString m_name, m_path;
    std::unique_ptr<db::Database> m_db;
};

} // namespace testdb
