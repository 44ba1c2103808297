#pragma once
// A thin layer over Firebird's OO API: one attachment, several transactions on it, statements
// with :name parameters, typed rows. Text crosses a UTF-8 connection, so any character is stored
// and read back as it was.

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace db {

// A database error (or a refused value); text() is the database's own message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, int sqlCode = 0, long gdsCode = 0);
    QString text() const { return m_text; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }

private:
    QString m_text;
    int m_sqlCode;
    long m_gdsCode;
};

struct Login {
    QString user;
    QString password;
};

// The installation's database login: "database.ini" in `programDir` (user=, password=),
// overridden by ISC_USER / ISC_PASSWORD when they are set.
Login loadLogin(const QString& programDir);

// Points the embedded engine at the configuration beside the programs (SuperClassic, so several
// local processes share one database file). Does nothing when FIREBIRD is already set or the
// folder is missing. Must run before the first connection.
void useEmbeddedConfig(const QString& programDir);

// Stops the database engine's threads and closes what is left of its connections, before a
// process ends without running its exit handlers.
void shutdownEngine();

class Transaction;
class Query;

// Tells listeners the text of every statement executed or opened on a database, after it ran.
class StatementMonitor : public QObject {
    Q_OBJECT
signals:
    void statementExecuted(const QString& sql);
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString databaseName;
    Login login;
    // How text crosses the connection: UTF-8, as every database of this version holds it; or the
    // Windows-1252 bytes of an ISO8859_1 connection, only to read a database made before it (its
    // bytes 0x80-0x9F are Windows-1252 characters the engine would take for control codes).
    enum class Codificacao { Utf8, Windows1252 };
    Codificacao codificacao = Codificacao::Utf8;
    // For long work on a database nobody else uses (a conversion): the pages this attachment keeps
    // in memory (0: the engine's default), and whether the file's writes wait for the disk (0 no,
    // 1 yes, a setting the file keeps; -1: as it is).
    int paginasCache = 0;
    int escritaForcada = -1;

    void connect();
    // Creates a new database file (refuses an existing one) and stays connected to it.
    void create(int pageSize = 8192);
    void disconnect();
    // Deletes the connected database file (every other connection must be gone) and disconnects.
    void drop();
    // Shuts the (unconnected) database down to one user, this program's next connection: refused
    // with an error at once while another connection is open. bringOnline() opens it to all again.
    void shutDownForOneUser();
    void bringOnline();
    bool connected() const { return m_att != nullptr; }
    // Runs a script of statements separated by ";" (isql's SET TERM is understood), each
    // committed on a transaction of its own.
    void executeScript(const QString& script);

    StatementMonitor* monitor() { return &m_monitor; }
    Firebird::IAttachment* attachment() const { return m_att; }

private:
    friend class Transaction;
    friend class Query;
    Firebird::IAttachment* m_att = nullptr;
    std::set<Transaction*> m_transactions;
    StatementMonitor m_monitor;
};

// read_committed + rec_version + nowait. Starts by itself when a statement first uses it.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Database& database() const { return *m_db; }
    bool active() const { return m_tra != nullptr; }
    void start();
    void commit();
    void rollback();
    // Rolls back when active and drops an error of the rollback itself (the transaction is then
    // given up): for a caller already on its way out with the error that made it undo the work.
    void rollbackQuietly();
    // Savepoints let a batch undo one failed item without losing the others.
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    Firebird::ITransaction* handle();

private:
    friend class Query;
    friend class Database;
    void closeCursors();
    void detach();
    Database* m_db;
    Firebird::ITransaction* m_tra = nullptr;
    std::set<Query*> m_open;
};

// A statement with :name parameters, prepared once and reusable until its text changes.
class Query {
public:
    explicit Query(Transaction& t, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setTransaction(Transaction& t);
    Transaction& transaction() const { return *m_tra; }
    void setSql(const QString& sql);
    QString sql() const { return m_sql; }

    void prepare();
    bool prepared() const { return m_stmt != nullptr; }
    // The engine's plan for the prepared statement ("PLAN (C ORDER IDX_...)"), preparing it first.
    QString plan();
    bool hasParam(const QString& name) const;
    // Binds by name (case ignored). A null QVariant binds SQL null; QString binds text,
    // integers, double, bool, QDate, QTime and QDateTime bind their own types.
    void bind(const QString& name, const QVariant& value);

    // Runs a statement that returns no rows (or a singleton select whose row is then current).
    void exec();
    // Opens a select; the cursor stands before the first row.
    void open();
    // Runs a piece of work that may take long and returns when it is done (on another thread,
    // while the caller's window paints). open() and next() hand it the database call alone; the
    // statement's own bookkeeping stays on the calling thread.
    using Executor = std::function<void(const std::function<void()>&)>;
    void open(const Executor& executor);
    // Moves to the next row; false at the end.
    bool next();
    bool next(const Executor& executor);
    bool isOpen() const { return m_rs != nullptr; }
    bool eof() const { return m_eof; }
    void close();

    int fieldCount() const;
    QString fieldName(int i) const;
    int fieldIndex(const QString& name) const; // -1 when absent (case ignored)
    // The row's values; text columns come back untrimmed, as the database holds them.
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    QString asString(const QString& name) const { return value(name).toString(); }
    qint64 asInt(const QString& name) const { return value(name).toLongLong(); }
    QVector<QVariant> row() const { return m_row; }
    // Affected rows of the last exec (insert/update/delete).
    qint64 rowsAffected() const { return m_affected; }

private:
    void ensurePrepared();
    void ensureTransaction();
    void buildInput(std::vector<unsigned char>& buf, Firebird::IMessageMetadata** meta);
    void readRow();
    void releaseStatement();
    void dropCursor();

    Transaction* m_tra;
    QString m_sql;
    QByteArray m_nativeSql;
    QStringList m_paramNames; // per position
    QStringList m_uniqueNames;
    QVector<QVariant> m_values; // per unique name
    QVector<bool> m_bound;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    Firebird::IResultSet* m_rs = nullptr;
    std::vector<unsigned char> m_outBuf;
    QStringList m_fields;
    QVector<QVariant> m_row;
    bool m_eof = true;
    bool m_isSelect = false;
    qint64 m_affected = 0;
    friend class Transaction;
};

// Splits ":name" parameters out of a statement text (outside quotes and comments), giving the
// text with "?" in their place and the names in order.
QString translateParams(const QString& sql, QStringList& names);

} // namespace db
