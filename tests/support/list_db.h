#pragma once
// A temporary database (TempDatabase) with a transaction open on it and the pages' list
// statements, for the list runner's and the form helpers' tests.

#include "testdb.h"

#include "data/db.h"
#include "data/modules/modules.h"

#include <QStringList>
#include <QtTest>
#include <memory>

namespace testdb {

struct ListDb {
    std::unique_ptr<TempDatabase> temp;
    std::unique_ptr<db::Transaction> trans;

    // Creates the database; `demo` realistic contacts when asked. False (with a warning) when the
    // engine refused.
    bool create(int demo = 0) {
        try {
            temp = std::make_unique<TempDatabase>();
            if (demo > 0) db::fillDemo(temp->database(), demo);
        } catch (const db::Error& e) {
            qWarning("database: %s", qPrintable(e.text()));
            return false;
        }
        trans = std::make_unique<db::Transaction>(temp->database());
        return true;
    }
    db::Database& database() { return temp->database(); }
    void exec(const QString& sql) { executa(database(), sql); }
    void addCategories(const QStringList& names) {
        db::Transaction t(database());
        db::Query q(t, QStringLiteral("insert into categorias (nome) values (:nome)"));
        for (const QString& n : names) {
            q.bind(QStringLiteral("nome"), n);
            q.exec();
        }
        t.commit();
    }
};

} // namespace testdb

// The categories list (key COD_CATEGORIA, conditions on line 3, ordering on line 4), as its data
// module has it.
inline QStringList categoriesLines() {
    return TDmCategorias::linhasDaLista();
}

// The contacts list (conditions on line 4, ordering on line 5): the contacts page's own.
inline QStringList contactsLines() {
    return TDmContatos::linhasDaLista();
}
