#include "testdb.h"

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
