// listavo-db: creates Listavo databases from the schema, optionally with demo contacts.
#include "data/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

static int usage(QTextStream& err) {
    err << "uso: listavo-db create <base de dados> [--demo N]\n"
           "  <base de dados>  caminho local (motor embutido) ou servidor:/caminho/base.fdb\n"
           "  --demo N         preenche com N contatos de demonstração\n";
    return 2;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args[0] != QLatin1String("create")) return usage(err);
    int demo = 0;
    if (args.size() == 4 && args[2] == QLatin1String("--demo")) {
        bool ok = false;
        demo = args[3].toInt(&ok);
        if (!ok || demo < 0) return usage(err);
    } else if (args.size() != 2) {
        return usage(err);
    }
    const QString programDir = QCoreApplication::applicationDirPath();
    db::useEmbeddedConfig(programDir);
    try {
        db::Database database;
        db::createDatabase(database, args[1], db::loadLogin(programDir));
        out << "Base de dados criada: " << args[1] << "\n";
        out.flush();
        if (demo > 0) {
            QElapsedTimer timer;
            timer.start();
            db::fillDemo(database, demo);
            out << demo << " contatos de demonstração incluídos em " << timer.elapsed() / 1000.0 << " s\n";
        }
        database.disconnect();
    } catch (const db::Error& e) {
        err << e.text() << "\n";
        return 1;
    }
    return 0;
}
