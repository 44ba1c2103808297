#include "shell/dm_db.h"

static TDmDB* g_dmdb = nullptr;

TDmDB* DmDB() {
    return g_dmdb;
}

TDmDB::TDmDB(const QString& programDir, QObject* parent)
    : QObject(parent), Trans(Db), Trans_Up(Db), m_programDir(programDir) {
    setObjectName(QStringLiteral("DmDB"));
    if (!g_dmdb) g_dmdb = this;
}

TDmDB::~TDmDB() {
    if (g_dmdb == this) g_dmdb = nullptr;
}

void TDmDB::DbBeforeConnect() {
    Db.databaseName = m_lines.value(0);
    Db.login = db::loadLogin(m_programDir);
}

void TDmDB::connect() {
    DbBeforeConnect();
    Db.connect();
}
