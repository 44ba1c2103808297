#pragma once
// A fresh database from the project's schema in a temporary folder, for grid and form tests.

#include "data/db.h"
#include "data/modules/modules.h"
#include "data/schema.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct TestDb {
    // Members are destroyed in reverse order: the transaction first, then the database, and the
    // folder holding its file last.
    QTemporaryDir dir;
    db::Database database;
    std::unique_ptr<db::Transaction> trans;

    // Creates the database; `demo` realistic contacts when asked.
    bool create(int demo = 0) {
        const QString bin = qEnvironmentVariable("LISTAVO_BIN");
        db::useEmbeddedConfig(bin);
        try {
            db::createDatabase(database, dir.filePath(QStringLiteral("teste.fdb")), db::loadLogin(bin));
            if (demo > 0) db::fillDemo(database, demo);
        } catch (const db::Error& e) {
            qWarning("database: %s", qPrintable(e.text()));
            return false;
        }
        // Reached only when creation succeeded; after a caught error trans stays null, which
        // callers can test.
        trans = std::make_unique<db::Transaction>(database);
        return true;
    }
    void exec(const QString& sql) {
        db::Transaction t(database);
        db::Query q(t, sql);
        q.exec();
        t.commit();
    }
    void addCategories(const QStringList& names) {
        db::Transaction t(database);
        db::Query q(t, QStringLiteral("insert into categorias (nome) values (:nome)"));
        for (const QString& n : names) {
            q.bind(QStringLiteral("nome"), n);
            q.exec();
        }
        // One commit after the loop, so the names are committed together.
        t.commit();
    }
};

// The categories list (key COD_CATEGORIA, conditions on line 3, ordering on line 4), as its data
// module has it.
inline QStringList categoriesLines() {
    return TDmCategorias::linhasDaLista();
}

// The contacts list (conditions on line 4, ordering on line 5): the contacts page's own.
inline QStringList contactsLines() {
    return TDmContatos::linhasDaLista();
}
