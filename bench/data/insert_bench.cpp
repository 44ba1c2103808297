// Insert throughput: the bare prepared insert against the writers' path (insert, then read the
// new key back as the table's maximum on the same transaction), at 10k and 100k rows, each in a
// database of its own, all in one run.
#include "data/schema.h"
#include "data/sql_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

namespace {

using Step = std::function<void(db::Transaction&, SqlUtil&, db::Query&, int)>;

double run(const QString& binDir, int rows, const Step& step) {
    QTemporaryDir dir;
    db::Database database;
    db::createDatabase(database, dir.filePath("base.fdb"), db::loadLogin(binDir));
    db::Transaction t(database);
    SqlUtil util;
    db::Query ins(t, "insert into contatos (nome, endereco, cidade, estado, email, data_aniversario) values "
                     "(:nome, :endereco, :cidade, :estado, :email, :aniversario)");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i)
        step(t, util, ins, i);
    t.commit();
    return rows / (timer.nsecsElapsed() / 1e9);
}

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
    const QString binDir =
        qEnvironmentVariable("LISTAVO_BIN", QCoreApplication::applicationDirPath() + "/../bin");
    db::useEmbeddedConfig(binDir);
    QTextStream out(stdout);
    const Step bare = [](db::Transaction&, SqlUtil&, db::Query& q, int i) {
        bindRow(q, i);
        q.exec();
    };
    const Step readBack = [](db::Transaction& t, SqlUtil& u, db::Query& q, int i) {
        bindRow(q, i);
        q.exec();
        if (u.SQL_Get_Max("contatos", "cod_contato", t) <= 0) throw db::Error("no key");
    };
    out << "rows      bare rows/s   insert+max rows/s   ratio\n";
    for (int rows : {10000, 100000}) {
        const double a = run(binDir, rows, bare);
        const double b = run(binDir, rows, readBack);
        out << QString("%1 %2 %3 %4\n")
                   .arg(rows, -9)
                   .arg(a, 13, 'f', 0)
                   .arg(b, 19, 'f', 0)
                   .arg(b / a, 7, 'f', 3);
        out.flush();
    }
    return 0;
}
