// Insert throughput: the bare prepared insert against the writers' path (the insert returning the
// new key) and the contact writer itself
// (TDmContatos.Insere_Altera, insert mode, no commit), at 10k and 100k rows, each in a database
// of its own, all in one run.
#include "data/grid/lista_util.h"
#include "data/modules/combos.h"
#include "data/modules/modules.h"
#include "data/schema.h"
#include "data/sql_util.h"
#include "support/headless.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

using Step = std::function<void(db::Transaction&, SqlUtil&, db::Query&, int)>;

// The placeholder names must match those bindRow binds. The text has to stay open at its end,
// since main appends a returning clause to it.
const char* const Insert = "insert into contatos (nome, endereco, cidade, estado, email, data_aniversario) "
                           "values (:nome, :endereco, :cidade, :estado, :email, :aniversario)";

// Gives rows per second for one statement: a single query object is reused for every row inside
// one transaction, and step decides what happens per row. Creating the database and the query
// object falls outside the timed span.
double run(const QString& binDir, int rows, const Step& step, const QString& sql) {
    // Declared before the database so that it is destroyed after it; the directory holding
    // base.fdb is removed only once the database object is gone.
    QTemporaryDir dir;
    db::Database database;
    db::createDatabase(database, dir.filePath("base.fdb"), db::loadLogin(binDir));
    db::Transaction t(database);
    SqlUtil util;
    db::Query ins(t, sql);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i)
        step(t, util, ins, i);
    // The commit comes before the clock is read, so its cost counts in the rate, as it does in
    // runWriter.
    t.commit();
    // Nanoseconds become seconds: 10000 rows in 2e9 ns give 5000 rows per second.
    return rows / (timer.nsecsElapsed() / 1e9);
}

double runWriter(const QString& binDir, int rows) {
    QTemporaryDir dir;
    db::Database database;
    db::createDatabase(database, dir.filePath("base.fdb"), db::loadLogin(binDir));
    db::Transaction trans(database), transUp(database);
    ContextoSemJanela semJanela;
    TDmContatos dm(trans, transUp, semJanela.ctx);
    const QString vazio("");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        // Name, address, city, state, e-mail and birthday repeat what bindRow binds for the same
        // i; change both together or the rates no longer compare like data.
        const int k =
            dm.Insere_Altera(false, false, false, -1, QDateTime(QDate(1980, 1, 1).addDays(i % 9000), QTime()),
                             "Centro", vazio, vazio, QStringLiteral("São Paulo"), vazio, vazio, vazio,
                             QStringLiteral("contato%1@exemplo.com.br").arg(i), vazio,
                             QStringLiteral("Rua das Flores, %1").arg(i % 3000), "SP", vazio, vazio,
                             QStringLiteral("Contato de Demonstração %1").arg(i), vazio, vazio, vazio);
        if (k <= 0) throw db::Error("no key");
    }
    // The writer gets two transactions, and this one is committed within the timed span.
    transUp.commit();
    return rows / (timer.nsecsElapsed() / 1e9);
}

// Name and e-mail differ for each i, while streets repeat every 3000 rows and birthdays every
// 9000: row 9000 gets 1980-01-01 again, like row 0.
void bindRow(db::Query& q, int i) {
    q.bind("nome", QStringLiteral("Contato de Demonstração %1").arg(i));
    q.bind("endereco", QStringLiteral("Rua das Flores, %1").arg(i % 3000));
    q.bind("cidade", QStringLiteral("São Paulo"));
    q.bind("estado", QStringLiteral("SP"));
    q.bind("email", QStringLiteral("contato%1@exemplo.com.br").arg(i));
    q.bind("aniversario", QDate(1980, 1, 1).addDays(i % 9000));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString binDir = bench::useEngine();
    QTextStream out(stdout);
    const Step bare = [](db::Transaction&, SqlUtil&, db::Query& q, int i) {
        bindRow(q, i);
        q.exec();
    };
    // Reading the key back is part of the measured cost, and a key of zero or less stops the run
    // instead of yielding a rate.
    const Step returning = [](db::Transaction&, SqlUtil&, db::Query& q, int i) {
        bindRow(q, i);
        q.exec();
        if (q.value(0).toInt() <= 0) throw db::Error("no key");
    };
    const QString bareSql = QString::fromLatin1(Insert);
    const QString returningSql = bareSql + " returning cod_contato";
    out << "rows      bare rows/s   returning rows/s    ratio   Insere_Altera rows/s   ratio\n";
    for (int rows : {10000, 100000}) {
        // Best of two, interleaved, so a busy moment of the machine does not decide a ratio.
        double a = 0, b = 0, c = 0;
        for (int round = 0; round < 2; ++round) {
            a = std::max(a, run(binDir, rows, bare, bareSql));
            b = std::max(b, run(binDir, rows, returning, returningSql));
            c = std::max(c, runWriter(binDir, rows));
        }
        // Both ratios divide by the bare rate, so 0.900 means a tenth fewer rows per second than
        // the bare insert.
        out << QString("%1 %2 %3 %4 %5 %6\n")
                   .arg(rows, -9)
                   .arg(a, 13, 'f', 0)
                   .arg(b, 19, 'f', 0)
                   .arg(b / a, 7, 'f', 3)
                   .arg(c, 22, 'f', 0)
                   .arg(c / a, 7, 'f', 3);
        // Shows the 10000-row line before the longer 100000-row round begins.
        out.flush();
    }
    return 0;
}
