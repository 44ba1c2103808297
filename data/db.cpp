/*
 * Wraps the Firebird client in three types: Database holds the attachment, Transaction the
 * engine's transaction, Query a prepared statement with its cursor and current row. A Query starts
 * its Transaction and prepares itself on first use; buildInput packs the bound values into the
 * engine's input message and readRow unpacks the output one, with text passing through toDb and
 * fromDb in the Database's encoding. Database knows its transactions and Transaction its open
 * cursors, so ending one first ends what depends on it; a Database must therefore outlive its
 * Transactions. Engine failures surface as Error.
 */
#include "data/db.h"

#include "data/cp1252.h"
#include "data/firebird_interno.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTextStream>
#include <firebird/Interface.h>

#include <cstdlib>
#include <cstring>

using namespace Firebird;

namespace db {
namespace {

constexpr unsigned DIALECT = 3;
constexpr int CHARSET_ISO8859_1 = 21;
constexpr int CHARSET_UTF8 = 4;
constexpr int CHARSET_UNICODE_FSS = 3;
constexpr qsizetype kMaxTextBytes = 65535;

IMaster* master() {
    // The lambda runs once, on the first use of the engine, so the exit handler and the shutdown
    // callback are registered a single time however many callers come here.
    static IMaster* m = [] {
        IMaster* mm = fb_get_master_interface();
        // Stop the engine's threads before the libraries unload: an embedded engine left running
        // at exit can abort the process while it ends.
        std::atexit([] { fb_shutdown(5000, fb_shutrsn_app_stopped); });
        // The client library answers Ctrl+C and SIGTERM by shutting every connection down while
        // the program runs on; the program ends on those signals itself, so refuse that shutdown.
        ISC_STATUS_ARRAY status;
        fb_shutdown_callback(
            status, [](const int reason, const int, void*) { return reason == fb_shutrsn_signal ? 1 : 0; },
            fb_shut_confirmation, nullptr);
        return mm;
    }();
    return m;
}

// Turns a Firebird status into our exception, keeping the database's own message.
[[noreturn]] void raise(IStatus* st) {
    char buf[4096];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, st);
    const intptr_t* v = st->getErrors();
    // The engine's error code is the second element only when the vector opens with isc_arg_gds;
    // otherwise the Error carries 0.
    long gds = (v && v[0] == isc_arg_gds) ? static_cast<long>(v[1]) : 0;
    int sqlcode = static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    // The engine's texts are ASCII; names and values quoted in them come as the connection's text.
    const QByteArray bytes(buf);
    // UTF-8 is tried first because it fails visibly: the Windows-1252 bytes E7 E3 6F ("ção") are
    // not valid UTF-8, so hasError() sends them to cp1252::decode instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    throw Error(utf8.hasError() ? cp1252::decode(bytes) : text, sqlcode, gds);
}

// Runs `f` with a throwing status wrapper and converts Firebird's exception into ours.
template <typename F> auto call(F&& f) {
    return interno::chama(std::forward<F>(f));
}

using Codificacao = Database::Codificacao;

// Returns the bytes to send or throws; a character the connection's encoding cannot carry is never
// replaced by another, so what is stored is what was typed.
QByteArray toDb(const QString& s, Codificacao codificacao) {
    QByteArray out;
    qsizetype bad = -1;
    if (codificacao == Codificacao::Utf8) {
        // Half of a surrogate pair is no character: it would be stored as a replacement mark.
        for (qsizetype i = 0; i < s.size() && bad < 0; ++i) {
            // A proper pair is stepped over as one character; a surrogate without its partner
            // stops the loop with its index in `bad`.
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
                ++i;
            else if (s[i].isSurrogate())
                bad = i;
        }
        if (bad < 0) return s.toUtf8();
    } else if (cp1252::encode(s, out, &bad)) {
        return out;
    }
    // An emoji fails in Windows-1252 at its high surrogate, so two units are quoted to show the
    // whole character in the message.
    throw Error(QStringLiteral("O texto \"%1\" contém o caractere \"%2\", que a base de dados não "
                               "pode guardar.")
                    .arg(s, s.mid(bad, s[bad].isHighSurrogate() ? 2 : 1)));
}

QString fromDb(const char* bytes, qsizetype n, Codificacao codificacao) {
    // Straight from the row's buffer: a copy of the bytes per value first would cost a million
    // allocations a million rows.
    return codificacao == Codificacao::Utf8 ? QString::fromUtf8(bytes, n)
                                            : cp1252::decode(QByteArray(bytes, n));
}

// Windows-1252 text travels under the name ISO8859_1. This id must agree with the character set
// dpbFor names for the connection, or the engine would convert parameters differently from the
// rest of the text.
int charsetId(Codificacao codificacao) {
    return codificacao == Codificacao::Utf8 ? CHARSET_UTF8 : CHARSET_ISO8859_1;
}

// Read committed with record versions: each statement sees what others have committed by then and
// reads past a row that is being changed. With nowait a conflicting update fails at once instead
// of waiting for the other transaction.
std::vector<unsigned char> tpb() {
    return {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
}

// Further items of a connection's parameters: (tag, value).
using ItensDpb = std::vector<std::pair<unsigned char, int>>;

// Builds the parameter block for an attach or a create. The caller owns the builder returned and
// must dispose of it. An empty user or password is left out altogether, not sent as an empty
// string.
IXpbBuilder* dpbFor(ThrowStatusWrapper* st, const Login& login, Codificacao codificacao, bool creating,
                    int pageSize, const ItensDpb& itens) {
    const char* charset = codificacao == Codificacao::Utf8 ? "UTF8" : "ISO8859_1";
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    if (!login.user.isEmpty()) dpb->insertString(st, isc_dpb_user_name, login.user.toUtf8().constData());
    if (!login.password.isEmpty())
        dpb->insertString(st, isc_dpb_password, login.password.toUtf8().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, charset);
    dpb->insertInt(st, isc_dpb_sql_dialect, DIALECT);
    // A new database takes the connection's character set as its default, so columns declared
    // without one store text in the encoding toDb produces.
    if (creating) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertString(st, isc_dpb_set_db_charset, charset);
    }
    for (const auto& [tag, valor] : itens)
        dpb->insertInt(st, tag, valor);
    // Who this attachment is, so that a station about to replace the database can name who else
    // is connected (a server's client library puts in its own computer and user instead).
    if (QCoreApplication::instance())
        dpb->insertString(st, isc_dpb_process_name,
                          QCoreApplication::applicationFilePath().toUtf8().constData());
    dpb->insertInt(st, isc_dpb_process_id, static_cast<int>(QCoreApplication::applicationPid()));
    dpb->insertString(st, isc_dpb_host_name, QSysInfo::machineHostName().toUtf8().constData());
    const QString usuario = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    if (!usuario.isEmpty()) dpb->insertString(st, isc_dpb_os_user, usuario.toUtf8().constData());
    return dpb;
}

} // namespace

// what() gives the message in UTF-8 to code that knows only std::exception; m_text keeps the
// QString so that no caller has to convert it back.
Error::Error(const QString& text, int sqlCode, long gdsCode)
    : std::runtime_error(text.toStdString()), m_text(text), m_sqlCode(sqlCode), m_gdsCode(gdsCode) {}

// Reads user and password from database.ini, where a missing file just leaves both empty. The
// environment is looked at last and so wins over the file, even when a variable is set to an empty
// value.
Login loadLogin(const QString& programDir) {
    Login l;
    QFile f(QDir(programDir).filePath(QStringLiteral("database.ini")));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Only the first "=" separates, so a value may contain others: "password=a=b" gives
            // "a=b". Blanks around key and value are dropped, and a repeated key takes its last
            // value.
            const int eq = line.indexOf('=');
            if (eq < 0 || line.startsWith('#')) continue;
            const QString key = line.left(eq).trimmed().toLower(), val = line.mid(eq + 1).trimmed();
            if (key == QLatin1String("user"))
                l.user = val;
            else if (key == QLatin1String("password"))
                l.password = val;
        }
    }
    if (qEnvironmentVariableIsSet("ISC_USER")) l.user = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD")) l.password = qEnvironmentVariable("ISC_PASSWORD");
    return l;
}

// Must run before the engine is first used, because the client reads FIREBIRD when it loads its
// configuration. A value already in the environment is respected, and without a firebird.conf in
// the folder nothing is set.
void useEmbeddedConfig(const QString& programDir) {
    if (qEnvironmentVariableIsSet("FIREBIRD")) return;
    const QString root = QDir(programDir).filePath(QStringLiteral("firebird"));
    if (QFileInfo::exists(root + QStringLiteral("/firebird.conf")))
        qputenv("FIREBIRD", QFile::encodeName(root));
}

// ---------------------------------------------------------------------------------------------

Database::Database() = default;

// A destructor must not throw, so a failure to detach is swallowed here; call disconnect()
// directly to learn of one.
Database::~Database() {
    try {
        disconnect();
    } catch (...) {
    }
}

// Attaches to, or creates, the named database with the installation's login.
static IAttachment* Database_open(const QString& databaseName, const Login& login, Codificacao codificacao,
                                  bool creating, int pageSize, const ItensDpb& itens = {}) {
    // The engine takes the name as bytes in the system's own file name encoding, whatever encoding
    // the connection uses for its text.
    const QByteArray name = QFile::encodeName(databaseName);
    return call([&](ThrowStatusWrapper* st) {
        IXpbBuilder* dpb = dpbFor(st, login, codificacao, creating, pageSize, itens);
        IProvider* prov = master()->getDispatcher();
        IAttachment* a = nullptr;
        // The builder and the provider are released on both paths; the rethrown exception is still
        // the engine's, and call() outside turns it into Error.
        try {
            const unsigned len = dpb->getBufferLength(st);
            const unsigned char* buf = dpb->getBuffer(st);
            a = creating ? prov->createDatabase(st, name.constData(), len, buf)
                         : prov->attachDatabase(st, name.constData(), len, buf);
        } catch (...) {
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
        return a;
    });
}

// Settings at their "leave it" value send no item: 0 or less for paginasCache, below 0 for
// escritaForcada. An escritaForcada of 0 is sent, since it switches forced writes off.
static ItensDpb itensDe(const Database& d) {
    ItensDpb itens;
    if (d.paginasCache > 0) itens.push_back({isc_dpb_num_buffers, d.paginasCache});
    if (d.escritaForcada >= 0) itens.push_back({isc_dpb_force_write, d.escritaForcada});
    return itens;
}

// Connecting twice does nothing, whereas create() with a connection open throws: a caller that
// expects a new database must not go on with the old one.
void Database::connect() {
    if (m_att) return;
    m_att = Database_open(databaseName, login, codificacao, false, 0, itensDe(*this));
}

void Database::create(int pageSize) {
    if (m_att) throw Error(QStringLiteral("Já existe uma conexão aberta."));
    m_att = Database_open(databaseName, login, codificacao, true, pageSize, itensDe(*this));
}

// The shutdown is a state of the database itself, set by the parameters of this short attachment.
// It outlasts the detach below and holds until bringOnline(), so every path after a success has to
// reach that call.
void Database::shutDownForOneUser() {
    if (m_att) throw Error(QStringLiteral("Já existe uma conexão aberta."));
    // Attachments still open make the shutdown fail at once (a wait of 0 seconds): nobody's work is
    // cut short.
    IAttachment* a = Database_open(
        databaseName, login, codificacao, false, 0,
        {{isc_dpb_shutdown, isc_dpb_shut_single | isc_dpb_shut_attachment}, {isc_dpb_shutdown_delay, 0}});
    call([&](ThrowStatusWrapper* st) { a->detach(st); });
}

// Undoes shutDownForOneUser. This object must be disconnected, because the change is again made by
// an attachment of its own that is dropped at once.
void Database::bringOnline() {
    if (m_att) throw Error(QStringLiteral("Já existe uma conexão aberta."));
    IAttachment* a =
        Database_open(databaseName, login, codificacao, false, 0, {{isc_dpb_online, isc_dpb_shut_normal}});
    call([&](ThrowStatusWrapper* st) { a->detach(st); });
}

// Transactions are rolled back first, because the engine refuses to detach while one is active.
// Work not committed is lost without an error.
void Database::disconnect() {
    if (!m_att) return;
    for (Transaction* t : std::set<Transaction*>(m_transactions)) {
        t->rollbackQuietly();
    }
    IAttachment* a = m_att;
    // Cleared before the call, so that even when detach fails this object counts as disconnected
    // and connect() can be tried again.
    m_att = nullptr;
    call([&](ThrowStatusWrapper* st) { a->detach(st); });
}

void Database::drop() {
    if (!m_att) return;
    for (Transaction* t : std::set<Transaction*>(m_transactions)) {
        t->rollbackQuietly();
    }
    // Unlike in disconnect(), m_att is cleared only after success: when the drop is refused, for
    // instance because others are connected, the connection stays usable.
    call([&](ThrowStatusWrapper* st) { m_att->dropDatabase(st); });
    m_att = nullptr; // dropDatabase releases the attachment
}

void shutdownEngine() {
    // Makes sure the library is set up, with its callback registered, before it is told to stop;
    // the engine then gets up to 3000 ms to end what is running.
    master();
    fb_shutdown(3000, fb_shutrsn_app_stopped);
}

// Splits the whole script before anything runs, then executes the statements in order, each
// committed on its own. A failure throws and leaves the statements before it applied.
void Database::executeScript(const QString& script) {
    // Statements end at the current terminator; "SET TERM x ;" changes it, as in isql.
    QString term = QStringLiteral(";");
    QStringList statements;
    QString cur;
    for (QString line : script.split('\n')) {
        line.remove('\r');
        const QString trimmed = line.trimmed();
        // Comment lines, blank lines and SET TERM are recognised only between statements; within
        // one, such lines belong to its text and go to the engine with it.
        if (cur.trimmed().isEmpty()) {
            if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty()) continue;
            if (trimmed.startsWith(QLatin1String("SET TERM"), Qt::CaseInsensitive)) {
                // "SET TERM ^ ;" splits into SET, TERM, ^ and ;, so the third part is the new
                // terminator. The line itself is never sent, as the engine does not know the
                // command.
                const QStringList parts = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
                if (parts.size() >= 3) term = parts[2];
                continue;
            }
        }
        cur += line + QLatin1Char('\n');
        // Only a terminator at the end of a line closes a statement. While the terminator is "^",
        // a procedure's body lines that end in ";" are simply collected, up to the line that ends
        // in "^".
        if (trimmed.endsWith(term)) {
            cur = cur.trimmed();
            cur.chop(term.size());
            if (!cur.trimmed().isEmpty()) statements << cur.trimmed();
            cur.clear();
        }
    }
    // The last statement may lack its terminator.
    if (!cur.trimmed().isEmpty()) statements << cur.trimmed();
    Transaction t(*this);
    for (const QString& s : statements) {
        // A COMMIT in the script is redundant, as one follows every statement below.
        if (s.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) continue;
        Query q(t, s);
        q.exec();
        // Committed one by one because later statements may use what an earlier one created, and
        // the engine makes a new table available to them only after the commit.
        t.commit();
    }
}

// ---------------------------------------------------------------------------------------------

Transaction::Transaction(Database& db) : m_db(&db) {
    m_db->m_transactions.insert(this);
}

// Work not committed by now is rolled back. The queries' cursors are dropped first, which also
// takes the queries out of m_open, so a Query that outlives this object no longer reaches for it
// in its destructor.
Transaction::~Transaction() {
    for (Query* q : std::set<Query*>(m_open))
        q->dropCursor();
    rollbackQuietly();
    m_db->m_transactions.erase(this);
}

// Does nothing when a transaction is already active, so each operation may call it first. After a
// commit or rollback the same object begins a new transaction here.
void Transaction::start() {
    if (m_tra) return;
    if (!m_db->m_att) throw Error(QStringLiteral("A base de dados não está conectada."));
    const auto p = tpb();
    m_tra = call([&](ThrowStatusWrapper* st) {
        return m_db->m_att->startTransaction(st, static_cast<unsigned>(p.size()), p.data());
    });
}

ITransaction* Transaction::handle() {
    start();
    return m_tra;
}

void Transaction::closeCursors() {
    // close() erases the query from m_open, so the loop goes over a copy of the set.
    for (Query* q : std::set<Query*>(m_open))
        q->close();
}

// Gives up the handle when the engine could not roll back, for instance after the connection was
// lost, so that this object is free to start again.
void Transaction::detach() {
    if (m_tra) m_tra->release();
    m_tra = nullptr;
}

// Without an active transaction there is nothing to do. Cursors are closed first, so open queries
// are at their end afterwards. When the commit fails m_tra stays set, and the caller can still
// roll back.
void Transaction::commit() {
    if (!m_tra) return;
    closeCursors();
    call([&](ThrowStatusWrapper* st) { m_tra->commit(st); });
    m_tra = nullptr; // commit releases the interface
}

// Differs from commit() on failure: the handle is given up before the error goes on, since a
// transaction that cannot be rolled back has no further use.
void Transaction::rollback() {
    if (!m_tra) return;
    closeCursors();
    try {
        call([&](ThrowStatusWrapper* st) { m_tra->rollback(st); });
    } catch (const Error&) {
        detach();
        throw;
    }
    m_tra = nullptr;
}

// For destructors and for disconnecting, where a failed rollback must not stop the rest of the
// clean-up.
void Transaction::rollbackQuietly() {
    try {
        rollback();
    } catch (const Error&) {
        detach();
    }
}

// The name becomes part of the statement's text, so it must be a plain identifier chosen by the
// program. As exec() starts the transaction when needed, a savepoint may be its first statement.
void Transaction::savepoint(const QString& name) {
    Query q(*this, QStringLiteral("SAVEPOINT ") + name);
    q.exec();
}

void Transaction::releaseSavepoint(const QString& name) {
    Query q(*this, QStringLiteral("RELEASE SAVEPOINT ") + name);
    q.exec();
}

// Undoes only what came after the savepoint; the transaction stays active and still needs its
// commit.
void Transaction::rollbackToSavepoint(const QString& name) {
    Query q(*this, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    q.exec();
}

// ---------------------------------------------------------------------------------------------

QString translateParams(const QString& sql, QStringList& names) {
    QString out;
    out.reserve(sql.size());
    names.clear();
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        // Quoted text is copied untouched. A doubled quote needs no case of its own: 'it''s' is
        // taken as two literals side by side, which copies the same characters.
        if (c == '\'' || c == '"') {
            const qsizetype start = i++;
            while (i < n && sql[i] != c)
                ++i;
            out += sql.mid(start, i - start + 1);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const qsizetype start = i;
            while (i < n && sql[i] != '\n')
                ++i;
            out += sql.mid(start, i - start + 1);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is never closed runs to the end of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            // Left on the last character copied, because the loop's own ++i moves past it.
            i = stop - 1;
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_' || sql[j] == '$'))
                ++j;
            names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Only the text is taken in here. Nothing reaches the engine until the query is prepared or run,
// so a Query can be built before the database is connected.
Query::Query(Transaction& t, const QString& sql) : m_tra(&t) {
    if (!sql.isEmpty()) setSql(sql);
}

// dropCursor() and not close(), as it makes no engine call that could fail. The cursor goes before
// the statement it was opened from.
Query::~Query() {
    dropCursor();
    releaseStatement();
}

// Within the same database the prepared statement and the bound values carry over, which spares a
// new prepare for each transaction. The open cursor does not, as it belongs to the old
// transaction.
void Query::setTransaction(Transaction& t) {
    if (&t == m_tra) return;
    close();
    // A prepared statement belongs to the attachment; only a different database invalidates it.
    const bool outra = &t.database() != &m_tra->database();
    if (outra) releaseStatement();
    m_tra = &t;
    // Its text crosses the other connection as that one's text.
    if (outra && !m_sql.isEmpty())
        m_nativeSql = toDb(translateParams(m_sql, m_paramNames), t.database().codificacao);
}

void Query::setSql(const QString& sql) {
    // Setting the same text on a prepared query keeps its statement and its bound values; any
    // other text clears every value.
    if (sql == m_sql && m_stmt) return;
    close();
    releaseStatement();
    m_sql = sql;
    const QString native = translateParams(sql, m_paramNames);
    m_nativeSql = toDb(native, m_tra->database().codificacao);
    // m_paramNames has one entry per "?", m_uniqueNames one per distinct name ignoring case. For
    // ":Id" and ":ID" that is two entries and one, so a single bind() fills both places.
    m_uniqueNames.clear();
    for (const QString& p : m_paramNames)
        if (!m_uniqueNames.contains(p, Qt::CaseInsensitive)) m_uniqueNames << p;
    // A parameter that is never bound holds an empty QVariant, which buildInput sends as NULL.
    m_values = QVector<QVariant>(m_uniqueNames.size());
    m_bound = QVector<bool>(m_uniqueNames.size(), false);
}

bool Query::hasParam(const QString& name) const {
    return m_uniqueNames.contains(name, Qt::CaseInsensitive);
}

// Only stores the value; conversion and length checks wait until the query runs. A name that is
// not in the statement throws, so a misspelling cannot pass unnoticed.
void Query::bind(const QString& name, const QVariant& value) {
    for (int i = 0; i < m_uniqueNames.size(); ++i) {
        if (m_uniqueNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            m_bound[i] = true;
            return;
        }
    }
    throw Error(QStringLiteral("Parâmetro desconhecido: %1").arg(name));
}

void Query::ensureTransaction() {
    m_tra->start();
}

// Prepares once and keeps the result until releaseStatement(). The engine needs an active
// transaction even for this, so preparing starts one.
void Query::ensurePrepared() {
    if (m_stmt) return;
    if (!m_tra->database().connected()) throw Error(QStringLiteral("A base de dados não está conectada."));
    ensureTransaction();
    IAttachment* att = m_tra->database().m_att;
    m_stmt = call([&](ThrowStatusWrapper* st) {
        // With its length: a character 0 inside a literal must not end the statement there.
        return att->prepare(st, m_tra->m_tra, static_cast<unsigned>(m_nativeSql.size()),
                            m_nativeSql.constData(), DIALECT, IStatement::PREPARE_PREFETCH_METADATA);
    });
    call([&](ThrowStatusWrapper* st) {
        m_inMeta = m_stmt->getInputMetadata(st);
        m_outMeta = m_stmt->getOutputMetadata(st);
        const unsigned type = m_stmt->getType(st);
        m_isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        m_fields.clear();
        const unsigned count = m_outMeta->getCount(st);
        for (unsigned i = 0; i < count; ++i)
            m_fields << QString::fromUtf8(m_outMeta->getAlias(st, i));
        // One buffer of the size of a row's message, which every fetch overwrites; readRow
        // therefore copies the values out.
        m_outBuf.assign(m_outMeta->getMessageLength(st), 0);
    });
}

void Query::prepare() {
    ensurePrepared();
}

// Prepares the statement without running it. The text belongs to the statement, hence the copy,
// and one without a plan gives an empty string.
QString Query::plan() {
    ensurePrepared();
    const char* text = call([&](ThrowStatusWrapper* st) { return m_stmt->getPlan(st, false); });
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// The cursor must be closed or dropped before this, as the callers do. A successful free() also
// gives up the interface; only when it throws does release() have to do that.
void Query::releaseStatement() {
    if (m_inMeta) m_inMeta->release();
    if (m_outMeta) m_outMeta->release();
    m_inMeta = m_outMeta = nullptr;
    if (m_stmt) {
        try {
            call([&](ThrowStatusWrapper* st) { m_stmt->free(st); });
        } catch (...) {
            m_stmt->release();
        }
    }
    m_stmt = nullptr;
}

// Works in two passes: the first encodes the texts, since their lengths shape the message; the
// second writes each value at the offset the finished layout gives it. The caller must release
// *meta. Without parameters it stays null and `buf` empty, and the callers then pass null to the
// engine.
void Query::buildInput(std::vector<unsigned char>& buf, IMessageMetadata** meta) {
    *meta = nullptr;
    const unsigned count = static_cast<unsigned>(m_paramNames.size());
    if (count == 0) return;
    IUtil* util = master()->getUtilInterface();
    // Text values are encoded first so their byte lengths can shape the message.
    std::vector<QByteArray> text(count);
    std::vector<const QVariant*> vals(count);
    for (unsigned i = 0; i < count; ++i) {
        // An exact match is the usual case; the loop below finds names written in another case.
        // Both lists come from setSql, so one of the two always succeeds.
        const int u = static_cast<int>(m_uniqueNames.indexOf(m_paramNames[i], 0));
        int idx = u;
        if (idx < 0)
            for (int k = 0; k < m_uniqueNames.size(); ++k)
                if (m_uniqueNames[k].compare(m_paramNames[i], Qt::CaseInsensitive) == 0) idx = k;
        vals[i] = &m_values[idx];
        const QVariant& v = *vals[i];
        const int t = v.typeId();
        // Text is encoded for this connection, while a QByteArray goes through as the bytes it
        // holds.
        if (!v.isNull() && (t == QMetaType::QString || t == QMetaType::QChar))
            text[i] = toDb(v.toString(), m_tra->database().codificacao);
        else if (!v.isNull() && t == QMetaType::QByteArray)
            text[i] = v.toByteArray();
        // A text parameter carries a 16-bit length: anything longer would be stored cut short.
        if (text[i].size() > kMaxTextBytes)
            throw Error(QStringLiteral("O texto de \"%1\" tem %2 bytes; a base de dados aceita no máximo %3 "
                                       "bytes por valor.")
                            .arg(m_paramNames[i])
                            .arg(text[i].size())
                            .arg(kMaxTextBytes));
    }
    call([&](ThrowStatusWrapper* st) {
        // Starts from the layout the engine described and changes each entry to the type of the
        // value bound, leaving to the engine the conversion to the column's type.
        IMetadataBuilder* b = m_inMeta->getBuilder(st);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = *vals[i];
            if (v.isNull()) continue; // keep the statement's own type; only the null flag is set
            switch (v.typeId()) {
            case QMetaType::QString:
            case QMetaType::QChar:
            case QMetaType::QByteArray: {
                const bool wasText =
                    m_inMeta->getType(st, i) == SQL_VARYING || m_inMeta->getType(st, i) == SQL_TEXT;
                b->setType(st, i, SQL_VARYING);
                // An empty text still declares a length of 1; its real length, 0, goes in the
                // prefix written below.
                b->setLength(st, i, std::max<unsigned>(1, static_cast<unsigned>(text[i].size())));
                // A parameter that is text already keeps the character set the engine gave it. For
                // another type, such as a date given as a string, the connection's must be named.
                if (!wasText) b->setCharSet(st, i, charsetId(m_tra->database().codificacao));
                break;
            }
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
                b->setType(st, i, SQL_INT64);
                b->setLength(st, i, sizeof(ISC_INT64));
                // Without this the column's own scale would stay: for a NUMERIC(9,2) parameter
                // with scale -2, the integer 5 would be read as 0.05.
                b->setScale(st, i, 0);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b->setType(st, i, SQL_DOUBLE);
                b->setLength(st, i, sizeof(double));
                b->setScale(st, i, 0);
                break;
            case QMetaType::Bool:
                b->setType(st, i, SQL_BOOLEAN);
                b->setLength(st, i, 1);
                break;
            case QMetaType::QDate:
                b->setType(st, i, SQL_TYPE_DATE);
                b->setLength(st, i, sizeof(ISC_DATE));
                break;
            case QMetaType::QTime:
                b->setType(st, i, SQL_TYPE_TIME);
                b->setLength(st, i, sizeof(ISC_TIME));
                break;
            case QMetaType::QDateTime:
                b->setType(st, i, SQL_TIMESTAMP);
                b->setLength(st, i, sizeof(ISC_TIMESTAMP));
                break;
            default:
                b->release();
                throw Error(
                    QStringLiteral("Tipo de valor não suportado no parâmetro %1.").arg(m_paramNames[i]));
            }
        }
        *meta = b->getMetadata(st);
        b->release();
        // Taken from the finished metadata, because the lengths set above move every offset after
        // them.
        buf.assign((*meta)->getMessageLength(st), 0);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = *vals[i];
            unsigned char* data = buf.data() + (*meta)->getOffset(st, i);
            auto* nullFlag = reinterpret_cast<short*>(buf.data() + (*meta)->getNullOffset(st, i));
            if (v.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            switch (v.typeId()) {
            case QMetaType::QString:
            case QMetaType::QChar:
            case QMetaType::QByteArray: {
                // The cast cannot wrap, as the first pass has refused anything above 65535 bytes.
                // The value is laid out as this two-byte length followed by the text.
                const auto len = static_cast<unsigned short>(text[i].size());
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, text[i].constData(), len);
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double d = v.toDouble();
                std::memcpy(data, &d, sizeof d);
                break;
            }
            case QMetaType::Bool:
                *data = v.toBool() ? 1 : 0;
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                const ISC_DATE x = util->encodeDate(d.year(), d.month(), d.day());
                std::memcpy(data, &x, sizeof x);
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                // The engine counts time in ten-thousandths of a second: 250 ms become 2500.
                // readRow divides by 10 on the way back.
                const ISC_TIME x = util->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
                std::memcpy(data, &x, sizeof x);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP x;
                x.timestamp_date = util->encodeDate(dt.date().year(), dt.date().month(), dt.date().day());
                x.timestamp_time = util->encodeTime(dt.time().hour(), dt.time().minute(), dt.time().second(),
                                                    dt.time().msec() * 10);
                std::memcpy(data, &x, sizeof x);
                break;
            }
            // Only the integer types arrive here, since the first switch has thrown for every type
            // it does not list.
            default: {
                const ISC_INT64 n = v.toLongLong();
                std::memcpy(data, &n, sizeof n);
            }
            }
        }
    });
}

void Query::exec() {
    // Ends the result of an earlier run, so the same query can be run repeatedly with new values.
    close();
    ensurePrepared();
    if (m_isSelect) {
        // A select run with exec() yields its first row as the current row.
        open();
        next();
        return;
    }
    ensureTransaction();
    std::vector<unsigned char> in;
    IMessageMetadata* inMeta = nullptr;
    buildInput(in, &inMeta);
    try {
        call([&](ThrowStatusWrapper* st) {
            // Statements with output (execute procedure, insert ... returning) fill the row.
            const bool singleton = m_outMeta->getCount(st) > 0;
            m_stmt->execute(st, m_tra->m_tra, inMeta, in.empty() ? nullptr : in.data(),
                            singleton ? m_outMeta : nullptr, singleton ? m_outBuf.data() : nullptr);
            // Read straight after the execution, as the count belongs to the statement's last run.
            m_affected = static_cast<qint64>(m_stmt->getAffectedRecords(st));
        });
    } catch (...) {
        if (inMeta) inMeta->release();
        throw;
    }
    if (inMeta) inMeta->release();
    // Emitted only after success, and with the text as written, its parameters by name and without
    // their values. For a select, open() emits it.
    emit m_tra->database().monitor()->statementExecuted(m_sql);
    // With output but no cursor, the single row is already in m_outBuf. value() reads it, while
    // next() returns false because m_rs is null.
    if (!m_fields.isEmpty()) {
        readRow();
        m_eof = false;
    }
}

void Query::open() {
    open(Executor());
}

// Opens the cursor before the first row, so next() must be called before value(). When an executor
// is given it must have run `abre` to its end on returning: `abre` uses the local input buffer and
// metadata, which are released right after.
void Query::open(const Executor& executor) {
    close();
    ensurePrepared();
    ensureTransaction();
    std::vector<unsigned char> in;
    IMessageMetadata* inMeta = nullptr;
    buildInput(in, &inMeta);
    try {
        auto abre = [&] {
            m_rs = call([&](ThrowStatusWrapper* st) {
                return m_stmt->openCursor(st, m_tra->m_tra, inMeta, in.empty() ? nullptr : in.data(),
                                          m_outMeta, 0);
            });
        };
        if (executor)
            executor(abre);
        else
            abre();
    } catch (...) {
        if (inMeta) inMeta->release();
        throw;
    }
    if (inMeta) inMeta->release();
    emit m_tra->database().monitor()->statementExecuted(m_sql);
    // From here on a commit or rollback of the transaction closes this cursor.
    m_tra->m_open.insert(this);
    m_eof = false;
    m_row.clear();
}

bool Query::next() {
    return next(Executor());
}

// Returns false at the end and on every call after it, without asking the engine again. The row is
// emptied then, but the cursor stays open until close() or the end of the transaction.
bool Query::next(const Executor& executor) {
    if (!m_rs || m_eof) return false;
    // Starts as "no data", so the result is the end of the rows if the executor returns without
    // having run the fetch.
    int r = IStatus::RESULT_NO_DATA;
    auto busca = [&] { r = call([&](ThrowStatusWrapper* st) { return m_rs->fetchNext(st, m_outBuf.data()); }); };
    if (executor)
        executor(busca);
    else
        busca();
    if (r != IStatus::RESULT_OK) {
        m_eof = true;
        m_row.clear();
        return false;
    }
    readRow();
    return true;
}

// Lets go of the cursor without asking the engine to close it, so it throws nothing and suits the
// destructors.
void Query::dropCursor() {
    if (!m_rs) return;
    m_rs->release();
    m_rs = nullptr;
    m_tra->m_open.erase(this);
    m_eof = true;
}

void Query::close() {
    if (!m_rs) return;
    IResultSet* rs = m_rs;
    // The query's state is settled before the engine is called, so whether or not closing succeeds
    // it is closed and out of m_open. An engine error here is not reported.
    m_rs = nullptr;
    m_tra->m_open.erase(this);
    m_eof = true;
    try {
        call([&](ThrowStatusWrapper* st) { rs->close(st); });
    } catch (const Error&) {
        rs->release();
    }
}

// Turns the message in m_outBuf into one QVariant per column, an invalid one for NULL. Blobs are
// fetched from the database at this point, so the transaction must still be active.
void Query::readRow() {
    IUtil* util = master()->getUtilInterface();
    const Codificacao codificacao = m_tra->database().codificacao;
    call([&](ThrowStatusWrapper* st) {
        const unsigned count = m_outMeta->getCount(st);
        m_row.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* data = m_outBuf.data() + m_outMeta->getOffset(st, i);
            const short isNull =
                *reinterpret_cast<const short*>(m_outBuf.data() + m_outMeta->getNullOffset(st, i));
            if (isNull) {
                m_row[i] = QVariant();
                continue;
            }
            const int scale = m_outMeta->getScale(st, i);
            // The engine stores decimals as whole numbers with a negative scale: 1234 with scale
            // -2 is divided by 10 twice and gives 12.34, as a double. With scale 0 the number
            // stays whole.
            auto scaled = [&](qint64 n) -> QVariant {
                if (scale >= 0) return QVariant(n);
                double d = static_cast<double>(n);
                for (int s = 0; s < -scale; ++s)
                    d /= 10.0;
                return QVariant(d);
            };
            switch (m_outMeta->getType(st, i)) {
            case SQL_VARYING: {
                unsigned short len;
                // memcpy instead of a cast, as the column's bytes are raw message data; the same
                // holds for the other types below.
                std::memcpy(&len, data, sizeof len);
                m_row[i] = fromDb(reinterpret_cast<const char*>(data) + 2, len, codificacao);
                break;
            }
            case SQL_TEXT: {
                const unsigned length = m_outMeta->getLength(st, i);
                QString t = fromDb(reinterpret_cast<const char*>(data), length, codificacao);
                // A multi-byte text of fixed width comes padded with blanks to its width in bytes:
                // cut back to its width in characters, as a single-byte text has it.
                const unsigned charset = m_outMeta->getCharSet(st, i);
                const unsigned porCaractere = charset == CHARSET_UTF8          ? 4
                                              : charset == CHARSET_UNICODE_FSS ? 3
                                                                               : 1;
                // A CHAR(3) in UTF-8 takes 12 bytes. Holding "é" it arrives as 2 bytes and 10
                // blanks, 11 characters; largura is 12 / 4 = 3, so blanks are cut until "é" and
                // two of them remain.
                if (porCaractere > 1) {
                    const qsizetype largura = length / porCaractere;
                    // Counts characters and not UTF-16 units: one beyond the 16-bit range takes
                    // two units, and its low surrogate is subtracted.
                    qsizetype caracteres = t.size();
                    for (QChar c : t)
                        if (c.isLowSurrogate()) --caracteres;
                    while (caracteres > largura && t.endsWith(QLatin1Char(' '))) {
                        t.chop(1);
                        --caracteres;
                    }
                }
                m_row[i] = t;
                break;
            }
            case SQL_SHORT: {
                short n;
                std::memcpy(&n, data, sizeof n);
                // A whole SMALLINT or INTEGER comes out as int, while a BIGINT comes out as
                // qint64; callers that look at the QVariant's type see the difference.
                m_row[i] = scale < 0 ? scaled(n) : QVariant(int(n));
                break;
            }
            case SQL_LONG: {
                ISC_LONG n;
                std::memcpy(&n, data, sizeof n);
                m_row[i] = scale < 0 ? scaled(n) : QVariant(int(n));
                break;
            }
            case SQL_INT64: {
                ISC_INT64 n;
                std::memcpy(&n, data, sizeof n);
                m_row[i] = scaled(n);
                break;
            }
            case SQL_FLOAT: {
                float f;
                std::memcpy(&f, data, sizeof f);
                m_row[i] = double(f);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double d;
                std::memcpy(&d, data, sizeof d);
                m_row[i] = d;
                break;
            }
            case SQL_BOOLEAN:
                m_row[i] = bool(*data);
                break;
            case SQL_TYPE_DATE: {
                ISC_DATE x;
                std::memcpy(&x, data, sizeof x);
                unsigned y, m, d;
                util->decodeDate(x, &y, &m, &d);
                m_row[i] = QDate(int(y), int(m), int(d));
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME x;
                std::memcpy(&x, data, sizeof x);
                unsigned h, mi, s, f;
                util->decodeTime(x, &h, &mi, &s, &f);
                m_row[i] = QTime(int(h), int(mi), int(s), int(f / 10));
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                std::memcpy(&x, data, sizeof x);
                unsigned y, m, d, h, mi, s, f;
                util->decodeDate(x.timestamp_date, &y, &m, &d);
                util->decodeTime(x.timestamp_time, &h, &mi, &s, &f);
                m_row[i] =
                    QDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(s), int(f / 10)));
                break;
            }
            case SQL_BLOB: {
                // Text blobs are read whole; the program keeps no binary blobs.
                ISC_QUAD id;
                std::memcpy(&id, data, sizeof id);
                IBlob* blob = m_tra->database().m_att->openBlob(st, m_tra->m_tra, &id, 0, nullptr);
                QByteArray bytes;
                char chunk[16384];
                for (;;) {
                    unsigned got = 0;
                    const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
                    // RESULT_SEGMENT means the segment is longer than the chunk and its rest comes
                    // with the next call, so both results carry bytes to keep. Any other result
                    // ends the blob.
                    if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                        bytes.append(chunk, got);
                    else
                        break;
                }
                blob->close(st);
                // Decoded only once all the pieces are joined, because a multi-byte character may
                // be split between two chunks.
                m_row[i] = fromDb(bytes.constData(), bytes.size(), codificacao);
                break;
            }
            default:
                // A column type without a case above reads as NULL does.
                m_row[i] = QVariant();
            }
        }
    });
}

int Query::fieldCount() const {
    return static_cast<int>(m_fields.size());
}

QString Query::fieldName(int i) const {
    return m_fields.value(i);
}

// Ignores case and gives the first match: when two columns of a join are both called ID, the
// second is reached only by its index or through an alias.
int Query::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// An index out of range, or no current row, gives an invalid QVariant and no error.
QVariant Query::value(int i) const {
    return m_row.value(i);
}

QVariant Query::value(const QString& name) const {
    const int i = fieldIndex(name);
    // An unknown name throws even when there is no row, so a misspelt field is not mistaken for a
    // NULL.
    if (i < 0) throw Error(QStringLiteral("Campo não encontrado: %1").arg(name));
    return m_row.value(i);
}

// ---------------------------------------------------------------------------------------------

Firebird::IMaster* interno::mestre() {
    return master();
}

void interno::lanca(Firebird::IStatus* status) {
    raise(status);
}

} // namespace db
