#include "testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace testdb {

static QString binDir() {
    return qEnvironmentVariable("LISTAVO_BIN");
}

void useBuildEngine() {
    db::useEmbeddedConfig(binDir());
}

db::Login login() {
    return db::loadLogin(binDir());
}

QString server() {
    return qEnvironmentVariable("LISTAVO_TEST_SERVER");
}

db::Database& conecta(db::Database& base, const QString& nome) {
    base.databaseName = nome;
    base.login = login();
    base.connect();
    return base;
}

db::Contagens contagens(const QString& nome) {
    db::Database d;
    return db::contaLinhas(conecta(d, nome));
}

void executa(db::Database& base, const QString& sql) {
    db::Transaction t(base);
    db::Query q(t, sql);
    q.exec();
    t.commit();
}

bool OutroPrograma::inicia(const QString& nome) {
    m_p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/conexao_helper"), {nome, binDir()});
    if (!m_p.waitForStarted()) return false;
    QByteArray out;
    while (!out.contains('\n') && m_p.waitForReadyRead(20000))
        out += m_p.readAllStandardOutput();
    return out.startsWith("CONECTADO");
}

OutroPrograma::~OutroPrograma() {
    m_p.closeWriteChannel();
    if (!m_p.waitForFinished(20000)) m_p.kill();
}

TempDatabase::TempDatabase(bool onServer) : m_dir(QDir::tempPath() + QStringLiteral("/listavo-test-XXXXXX")) {
    useBuildEngine();
    // The server runs as its own user and must be able to create files here.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
    m_path = m_dir.filePath(QStringLiteral("base.fdb"));
    m_name = onServer ? server() + QLatin1Char(':') + m_path : m_path;
    m_db = std::make_unique<db::Database>();
    db::createDatabase(*m_db, m_name, login());
}

TempDatabase::~TempDatabase() {
    try {
        m_db->disconnect();
    } catch (...) {
    }
}

std::unique_ptr<db::Database> TempDatabase::attach() const {
    auto d = std::make_unique<db::Database>();
    d->databaseName = m_name;
    d->login = login();
    d->connect();
    return d;
}

} // namespace testdb
