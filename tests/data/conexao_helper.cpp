// Holds one attachment to the database named by its argument until its standard input closes,
// so that a test has another program connected. Prints "CONECTADO" once attached.
#include "data/db.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    db::useEmbeddedConfig(QString::fromLocal8Bit(argv[2]));
    db::Database base;
    base.databaseName = QString::fromLocal8Bit(argv[1]);
    base.login = db::loadLogin(QString::fromLocal8Bit(argv[2]));
    try {
        base.connect();
    } catch (const db::Error& e) {
        std::fprintf(stdout, "ERRO %s\n", e.text().toUtf8().constData());
        return 1;
    }
    std::fprintf(stdout, "CONECTADO\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    base.disconnect();
    return 0;
}
