// Times "Cópia de Segurança" on a large database (1,000,000 contacts: `listavo-db create <db>
// --demo 1000000`): the program's backup through the engine's service, as the window runs it (on a
// thread of its own, the window painting its progress), against `gbak -b` of the same database in
// the same run, the engine's own backup tool on the same engine configuration. The verification
// (the copy restored into a temporary database, every table counted) is reported apart, and so
// is the longest time the window's event loop went without running a 5 ms timer meanwhile.
//
// Usage: bench_copias <db> [rounds (3)]. Rounds alternate gbak and the program; the medians and
// the median of the rounds' ratios are reported. The database is only read.

#include "shell/copias/estacao.h"
#include "support/event_gap.h"
#include "support/headless.h"
#include "support/median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void linha(const char* o, double v, const char* unidade = "ms") {
    std::printf("%-62s %12.2f %s\n", o, v, unidade);
    std::fflush(stdout);
}

// `gbak -b` of the database into `arquivo`, with the build's engine configuration; its time in ms.
double gbak(const QString& base, const db::Login& login, const QString& arquivo) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", bench::binDir() + "/firebird");
    p.setProcessEnvironment(env);
    QStringList args{"-b"};
    if (!login.user.isEmpty()) args << "-user" << login.user;
    if (!login.password.isEmpty()) args << "-password" << login.password;
    args << base << arquivo;
    QElapsedTimer t;
    t.start();
    p.start("gbak", args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::printf("gbak falhou: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

struct Rodada {
    double copia = 0, verificacao = 0, parada = 0;
    qint64 bytes = 0;
    bool ok = false;
};

// The program's copy as the window makes it, the window painting its progress.
Rodada programa(const copias::Estacao& e, const QString& pasta) {
    Rodada r;
    QProgressBar barra;
    barra.setRange(0, 1000);
    barra.show();
    copias::Copiador& c = copias::Copiador::instancia();
    QObject::connect(&c, &copias::Copiador::andamento, &barra, &QProgressBar::setValue);
    QEventLoop fim;
    QObject::connect(&c, &copias::Copiador::terminou, &fim, &QEventLoop::quit);
    EventGap lacuna;
    lacuna.start();
    c.inicia(e, pasta, 1, copias::Copiador::Origem::Comando);
    fim.exec();
    r.parada = double(lacuna.stop());
    const copias::Resultado& res = c.resultado();
    r.ok = res.ok;
    if (!res.ok) std::printf("a cópia falhou: %s\n", qPrintable(res.erro));
    r.copia = double(res.msCopia);
    r.verificacao = double(res.msVerificacao);
    r.bytes = QFileInfo(res.copia.arquivo).size();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::printf("uso: bench_copias <base de dados> [rodadas]\n");
        return 2;
    }
    const QString base = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int rodadas = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    bench::useEngine();
    copias::Estacao e;
    e.base = base;
    e.login = db::loadLogin(bench::binDir());
    QTemporaryDir pasta(QFileInfo(base).absolutePath() + "/bench-copias-XXXXXX");

    db::Contagens linhas;
    {
        db::Database d;
        d.databaseName = base;
        d.login = e.login;
        d.connect();
        linhas = db::contaLinhas(d);
    }
    std::printf("base: %s, %lld contatos, %lld telefones, %.0f MB\n", qPrintable(base), linhas.value("CONTATOS"),
                linhas.value("CONTATOS_TELEFONES"), QFileInfo(base).size() / 1e6);

    QVector<double> tempoGbak, tempoCopia, tempoVerificacao, razoes, paradas;
    qint64 bytesGbak = 0, bytesCopia = 0;
    for (int i = 0; i < rodadas; ++i) {
        const QString arquivo = pasta.filePath(QStringLiteral("gbak-%1.fbk").arg(i));
        const double g = gbak(base, e.login, arquivo);
        bytesGbak = QFileInfo(arquivo).size();
        QFile::remove(arquivo);
        const Rodada r = programa(e, pasta.filePath("copias"));
        if (g < 0 || !r.ok) return 1;
        bytesCopia = r.bytes;
        tempoGbak << g;
        tempoCopia << r.copia;
        tempoVerificacao << r.verificacao;
        razoes << r.copia / g;
        paradas << r.parada;
        std::printf("rodada %d: gbak -b %.0f ms, cópia %.0f ms (%.2fx), verificação %.0f ms, parada %.0f ms\n", i + 1,
                    g, r.copia, r.copia / g, r.verificacao, r.parada);
    }
    std::printf("\n");
    linha("gbak -b (mediana)", median(tempoGbak));
    linha("Cópia de Segurança: a cópia (mediana)", median(tempoCopia));
    linha("  razão da cópia sobre gbak -b (mediana das rodadas)", median(razoes), "x");
    linha("  a verificação, à parte (mediana)", median(tempoVerificacao));
    linha("  maior parada da janela (mediana das rodadas)", median(paradas));
    linha("  maior parada da janela (a pior rodada)", *std::max_element(paradas.begin(), paradas.end()));
    linha("tamanho: gbak -b", bytesGbak / 1e6, "MB");
    linha("tamanho: a cópia", bytesCopia / 1e6, "MB");
    return 0;
}
