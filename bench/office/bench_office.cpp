// A shared office under load: N stations (processes of this program, each with its own connection,
// the program's modules and the contact and telephone writers) work at once on one database on the
// Firebird server at 127.0.0.1, each inserting contacts with a telephone, updating contacts (its own
// and a few that every station shares) and searching by name, for a fixed number of operations.
// Reports operations per second and the 99th percentile of a search at N = 1, 5, 10 and 20 (ratio
// to one station first), then checks that every station's writes are there, each telephone with
// its own contact, and that no write failed in front of its user.
#include "data/grid/lista_util.h"
#include "data/modules/combos.h"
#include "data/modules/modules.h"
#include "data/schema.h"
#include "data/sql_util.h"
#include "support/headless.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <random>

namespace {

const QString Servidor = QStringLiteral("127.0.0.1");
constexpr int Compartilhados = 8;     // contacts every station updates now and then
constexpr int Aquecimento = 3;       // one untimed turn of each operation
constexpr int LimiteSegundos = 300;   // a station that takes longer is stopped and reported

QString nomeDe(int estacao, int i) {
    return QStringLiteral("Estação %1 Contato %2").arg(estacao, 2, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0'));
}
// Each telephone carries its contact's own mark, so a telephone under another contact shows.
QString marcaDe(int estacao, int i) {
    return QStringLiteral("%1-%2").arg(estacao).arg(i);
}

int escreveContato(TDmContatos& dm, bool alterar, int codigo, const QString& nome, const QString& marca,
                   const QString& obs) {
    const QString v("");
    return dm.Insere_Altera(false, true, alterar, codigo, QDateTime(QDate(1980, 5, 17), QTime()), "Centro", v,
                            "01001-000", QStringLiteral("São Paulo"), v, v, v, marca + "@exemplo.com.br", "ACME",
                            "Rua A, 1", "SP", v, v, nome, obs, "Brasil", v);
}

// One station: its operations in a fixed cycle (insert a contact and its telephone, update one,
// search), the search's times and every error a user would have seen, written to stdout.
int estacao(const QString& binDir, const QString& base, int numero, int operacoes) {
    db::Database database;
    database.databaseName = base;
    database.login = db::loadLogin(binDir);
    database.connect();
    db::Transaction trans(database), transUp(database);
    ContextoSemJanela semJanela;
    ListaSemJanela& lista = semJanela.lista;
    Modulos modulos(database, trans, transUp, semJanela.ctx);
    TDmContatos& contatos = modulos.DmContatos;
    TDmContatos_Telefones& telefones = modulos.DmContatos_Telefones;
    std::mt19937 rng(numero * 7919u + 1);
    QTextStream out(stdout);
    QList<int> meus;
    QList<qint64> buscas;
    int erros = 0, inseridos = 0;
    QElapsedTimer trabalho;
    trabalho.start();
    for (int op = 0; op < operacoes; ++op) {
        // The first turn prepares the statements and warms the caches: it is not timed.
        if (op == Aquecimento) trabalho.restart();
        try {
            switch (op % 3) {
            case 0: {
                const int k = escreveContato(contatos, false, -1, nomeDe(numero, inseridos), marcaDe(numero, inseridos), {});
                telefones.Insere_Altera(true, false, -1, k, 1, "11", "P", marcaDe(numero, inseridos));
                meus << k;
                ++inseridos;
                break;
            }
            case 1: {
                // Every other update goes to a contact all stations share, where they meet.
                const bool comum = (op / 3) % 2 == 1 || meus.isEmpty();
                if (comum) {
                    const int c = 1 + int(rng() % Compartilhados);
                    escreveContato(contatos, true, c, QStringLiteral("Compartilhado %1").arg(c), QStringLiteral("c%1").arg(c),
                                   QStringLiteral("por %1 em %2").arg(numero).arg(op));
                } else {
                    const int i = int(rng() % meus.size());
                    escreveContato(contatos, true, meus[i], nomeDe(numero, i), marcaDe(numero, i),
                                   QStringLiteral("alterado em %1").arg(op));
                }
                break;
            }
            default: {
                // The contacts page's search by the start of a name, first screen of rows.
                const QString inicio = QStringLiteral("Estação %1").arg(int(rng() % 20), 2, 10, QLatin1Char('0'));
                QElapsedTimer t;
                t.start();
                // By the name's start and in its order, along its index: among a million contacts
                // what the page's filter would find by reading the whole table.
                lista.SQL_Open_Qy_Lista(QStringLiteral("c.COD_CONTATO"),
                                        {QStringLiteral(" and c.nome starting with '") + inicio + "'"},
                                        QStringLiteral("order by c.nome"), contatos.Qy_Lista, {4}, 5);
                contatos.Qy_Lista.fetch(40);
                if (op >= Aquecimento) buscas << t.nsecsElapsed() / 1000;
                trans.commit();
                break;
            }
            }
        } catch (const db::Error& e) {
            ++erros;
            out << "erro " << e.gdsCode() << ' ' << e.text().simplified() << '\n';
            transUp.rollbackQuietly();
            telefones.Trans_Telefones.rollbackQuietly();
        }
    }
    out << "tempo " << trabalho.nsecsElapsed() / 1000 << '\n';
    out << "inseridos " << inseridos << '\n' << "erros " << erros << '\n' << "buscas";
    for (qint64 b : buscas) out << ' ' << b;
    out << '\n';
    database.disconnect();
    return 0;
}

struct Resultado {
    double opsPorSegundo = 0, p99 = 0, mediana = 0;
    int erros = 0, perdidos = 0, fora = 0, falhas = 0;
    QStringList mensagens;
};

int scalar(db::Transaction& t, const QString& sql) {
    db::Query q(t, sql);
    q.open();
    return q.next() ? q.value(0).toInt() : -1;
}

Resultado rodada(const QString& binDir, int n, int operacoes, const QString& modelo) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/listavo-office-XXXXXX"));
    // The server runs as its own user and must be able to create the file here.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString arquivo = dir.filePath(QStringLiteral("base.fdb"));
    const QString base = Servidor + QLatin1Char(':') + arquivo;
    db::Database database;
    if (!modelo.isEmpty()) {
        // An office that already keeps its contacts: a copy of the database given, for the server.
        if (!QFile::copy(modelo, arquivo))
            throw db::Error(QStringLiteral("não foi possível copiar %1").arg(modelo));
        QFile::setPermissions(arquivo, QFileDevice::Permissions(0x6666));
        database.databaseName = base;
        database.login = db::loadLogin(binDir);
        database.connect();
    } else {
        db::createDatabase(database, base, db::loadLogin(binDir));
    }
    {
        db::Transaction t(database);
        db::Query q(t, QStringLiteral("insert into contatos (nome, email) values (:nome, :email)"));
        for (int c = 1; c <= Compartilhados; ++c) {
            q.bind("nome", QStringLiteral("Compartilhado %1").arg(c));
            q.bind("email", QStringLiteral("c%1").arg(c));
            q.exec();
        }
        t.commit();
    }
    // Telephones under contacts of no station before the stations start (a copy's own): they stay so.
    const auto foraDasEstacoes = [&database] {
        db::Transaction t(database);
        return scalar(
            t, QStringLiteral("select count(*) from contatos_telefones ct join contatos c on c.cod_contato = "
                              "ct.cod_contato where c.nome not starting with 'Estação '"));
    };
    const int foraAntes = foraDasEstacoes();
    Resultado r;
    std::vector<std::unique_ptr<QProcess>> estacoes;
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 {"--station", QString::number(i), base, QString::number(operacoes)});
        estacoes.push_back(std::move(p));
    }
    QList<qint64> buscas;
    QList<int> inseridos(n, 0);
    qint64 maisLonga = 0; // the slowest station's working time (after connecting), microseconds
    for (int i = 0; i < n; ++i) {
        QProcess& p = *estacoes[i];
        const qint64 resta = std::max<qint64>(1000, LimiteSegundos * 1000 - relogio.elapsed());
        if (!p.waitForFinished(int(resta)) || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished();
            ++r.falhas;
            r.mensagens << QStringLiteral("estação %1 não terminou: %2").arg(i).arg(QString::fromLocal8Bit(p.readAllStandardError()).simplified());
            continue;
        }
        for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList w = linha.split(' ');
            if (w[0] == "buscas")
                for (int j = 1; j < w.size(); ++j) buscas << w[j].toLongLong();
            else if (w[0] == "tempo")
                maisLonga = std::max(maisLonga, w.value(1).toLongLong());
            else if (w[0] == "inseridos")
                inseridos[i] = w.value(1).toInt();
            else if (w[0] == "erros")
                r.erros += w.value(1).toInt();
            else if (w[0] == "erro" && r.mensagens.size() < 5)
                r.mensagens << QStringLiteral("estação %1: %2").arg(i).arg(linha.mid(5));
        }
    }
    r.opsPorSegundo = maisLonga > 0 ? n * (operacoes - Aquecimento) / (maisLonga / 1e6) : 0;
    std::sort(buscas.begin(), buscas.end());
    if (!buscas.isEmpty()) {
        r.p99 = buscas[std::min<qsizetype>(buscas.size() - 1, qsizetype(buscas.size() * 0.99))] / 1000.0;
        r.mediana = buscas[buscas.size() / 2] / 1000.0;
    }
    // Nothing lost: every contact a station saved is there under its own name, with exactly one
    // telephone carrying its own mark; no telephone sits under another contact.
    db::Transaction t(database);
    for (int i = 0; i < n; ++i) {
        const QString prefixo = QStringLiteral("Estação %1 ").arg(i, 2, 10, QLatin1Char('0'));
        db::Query q(t, QStringLiteral("select count(*), count(ct.cod_telefone), "
                                      "count(iif(ct.telefone || '@exemplo.com.br' = c.email, 1, null)) "
                                      "from contatos c left join contatos_telefones ct on ct.cod_contato = c.cod_contato "
                                      "where c.nome starting with :p"));
        q.bind("p", prefixo);
        q.open();
        q.next();
        const int achados = q.value(0).toInt(), comTelefone = q.value(1).toInt(), proprios = q.value(2).toInt();
        r.perdidos += std::max(0, inseridos[i] - achados) + std::max(0, inseridos[i] - comTelefone);
        r.fora += comTelefone - proprios;
    }
    t.commit();
    r.fora += foraDasEstacoes() - foraAntes;
    database.drop();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString binDir = bench::useEngine();
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == "--station")
            return estacao(binDir, args.value(3), args.value(2).toInt(), args.value(4).toInt());
        const int operacoes = std::max(args.size() > 1 ? args.value(1).toInt() : 600, 2 * Aquecimento);
        const QString modelo = args.value(2);
        QTextStream out(stdout);
        out << "operations per station: " << operacoes << " (insert+telephone, update, search in turn)";
        if (!modelo.isEmpty()) out << " on a copy of " << modelo;
        out << "\n";
        out << "N    p99 ratio   search p99 ms   median ms   ops/s   errors shown   lost   misplaced\n";
        double base = 0;
        bool ok = true;
        for (int n : {1, 5, 10, 20}) {
            const Resultado r = rodada(binDir, n, operacoes, modelo);
            if (n == 1) base = r.p99;
            out << QString("%1 %2x %3 %4 %5 %6 %7 %8\n")
                       .arg(n, -4)
                       .arg(base > 0 ? r.p99 / base : 0, 9, 'f', 2)
                       .arg(r.p99, 15, 'f', 2)
                       .arg(r.mediana, 11, 'f', 2)
                       .arg(r.opsPorSegundo, 7, 'f', 0)
                       .arg(r.erros, 14)
                       .arg(r.perdidos, 6)
                       .arg(r.fora, 11);
            for (const QString& m : r.mensagens) out << "  " << m << '\n';
            if (r.falhas) out << "  stations that failed: " << r.falhas << '\n';
            out.flush();
            ok = ok && r.erros == 0 && r.perdidos == 0 && r.fora == 0 && r.falhas == 0;
        }
        out << (ok ? "nothing lost, no error shown\n" : "FAULTS: see the lines above\n");
        return ok ? 0 : 1;
    } catch (const db::Error& e) {
        QTextStream(stderr) << e.text() << '\n';
        return 2;
    }
}
