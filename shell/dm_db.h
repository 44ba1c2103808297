#pragma once
// The connection module: the program's one database connection and its reading and writing
// transactions. The connection stays closed until start-up connects it.

#include "data/db.h"

#include <QObject>
#include <QStringList>

class TDmDB : public QObject {
    Q_OBJECT
public:
    explicit TDmDB(const QString& programDir, QObject* parent = nullptr);
    ~TDmDB() override;

    // The configuration lines; line 1 names the database.
    void setConfigLines(const QStringList& lines) { m_lines = lines; }

    // Sets the database name and the installation's login, then connects.
    void connect();

    db::Database Db;
    db::Transaction Trans;
    db::Transaction Trans_Up;

protected:
    virtual void DbBeforeConnect();

private:
    QString m_programDir;
    QStringList m_lines;
};

// The one connection module of the process (null before start-up creates it).
TDmDB* DmDB();
