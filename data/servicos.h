#pragma once
// The engine's own services for a whole database: backup, restore, closing it to every
// attachment and opening it again (Firebird's service manager). A local database is served by
// the embedded engine inside this process, a database "host:/path" by that server, so the same
// calls work for both. What they refuse is the engine's: a login that may not back up, restore or
// shut down a database gets the engine's own message in the Error.
//
// Backup files are always local files of this station: a server's backup comes over the
// connection (the engine's "stdout" channel) and a restore sends the file the same way
// ("stdin"), so neither needs a folder that the server can reach.

#include "data/db.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// Rows per table, by table name as the catalogue gives it (upper case, no blanks).
using Contagens = QMap<QString, qint64>;

// The rows of every table of the database (system tables and views left out), counted on a
// transaction of its own.
Contagens contaLinhas(Database& base);

// The attachments to the database other than this process's own, one line each for a person:
// the computer, the system user and the program, as far as the engine knows them.
QStringList outrasConexoes(Database& base);

// The rows per table that the verbose report of a backup ("N records written") or a restore
// ("N records restored") gives; a table whose data the report does not mention is absent.
Contagens contagensDoRelatorio(const QStringList& linhas);

class Servico {
public:
    // Bytes of the backup file written (backup) or read (restore) so far.
    using Progresso = std::function<void(qint64 bytes)>;

    // Attaches to the service manager that serves `base` (a local path: the embedded engine's;
    // "host:/path": that server's) with the installation's login. Throws Error when it cannot.
    Servico(const QString& base, const Login& login);
    ~Servico();
    Servico(const Servico&) = delete;
    Servico& operator=(const Servico&) = delete;

    // Backs up the database named at construction into the new local file `arquivo` (an existing
    // file is refused). Returns the rows written per table when the engine reports them (a local
    // database); a server's backup comes over the connection, where the engine reports nothing,
    // and the result is empty. Throws Error with the engine's message when the backup fails; the
    // file may then exist partly written, and is the caller's to remove.
    Contagens copia(const QString& arquivo, const Progresso& progresso = {});
    // Restores the local backup file `arquivo` into the new database `novaBase` (on this
    // service's engine: a local path, or "host:/path" on the same server); an existing database is
    // never replaced. Returns the rows restored per table as the engine reported them (it does
    // not mention a table without rows).
    Contagens restaura(const QString& arquivo, const QString& novaBase, const Progresso& progresso = {});
    // Closes `base` to every attachment (a full shutdown): no new one is let in, and those open
    // get up to `segundos` to end; when some remain, nothing changes and Error is thrown.
    void fecha(const QString& base, int segundos);
    // Opens a database that fecha() closed.
    void abre(const QString& base);

private:
    void inicia(const QByteArray& pedido);
    struct Impl;
    Impl* d;
};

} // namespace db
