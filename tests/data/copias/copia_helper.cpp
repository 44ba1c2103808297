// Makes one backup copy of the database named by its first argument into the folder named by the
// second, printing "FASE <phase> <thousandths>" as it goes and "FIM <ok> <error>" at the end, so
// that a test can kill it midway.
#include "data/copias/copias.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString bin = QString::fromLocal8Bit(argv[3]);
    db::useEmbeddedConfig(bin);
    const copias::Resultado r = copias::faz(QString::fromLocal8Bit(argv[1]), db::loadLogin(bin),
                                            QString::fromLocal8Bit(argv[2]), 10, [](copias::Fase f, int m) {
                                                std::printf("FASE %d %d\n", int(f), m);
                                                std::fflush(stdout);
                                            });
    std::printf("FIM %d %s\n", r.ok ? 1 : 0, r.erro.toUtf8().constData());
    return r.ok ? 0 : 1;
}
