// Makes one backup copy of the database named by its first argument into the folder named by the
// second ("restaura": restores the copy named by the third beside the database of the second,
// whose data folder is the fourth), printing "FASE <phase> <thousandths>" as it goes and
// "FIM <ok> <error>" at the end, so that a test can kill it midway. The last argument is the
// programs' folder.
#include "data/copias/copias.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return 2;
    const QString bin = args.last();
    db::useEmbeddedConfig(bin);
    const auto andamento = [](copias::Fase f, int m) {
        std::printf("FASE %d %d\n", int(f), m);
        std::fflush(stdout);
    };
    bool ok = false;
    QString erro;
    if (args[0] == QLatin1String("restaura") && args.size() == 5) {
        const copias::Restauracao r = copias::restauraAoLado(args[1], args[2], db::loadLogin(bin), args[3],
                                                             QStringLiteral("2.00"), andamento);
        ok = r.ok;
        erro = r.erro;
    } else {
        const copias::Resultado r = copias::faz(args[0], db::loadLogin(bin), args[1], 10, andamento);
        ok = r.ok;
        erro = r.erro;
    }
    std::printf("FIM %d %s\n", ok ? 1 : 0, erro.toUtf8().constData());
    return ok ? 0 : 1;
}
