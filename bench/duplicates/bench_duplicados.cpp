// Times "Localizar Duplicados" on a large database: the whole search (reading every contact and
// telephone, pairing their keys, leaving out the pairs set aside) against a baseline measured in
// the same run on the same database, the bare statements reading the same columns. Plants
// duplicates as an office makes them (the same contact typed again in capitals with the e-mail in
// mixed case, a telephone without the ninth digit) and reports how many of them were found, and
// the longest time the event loop went without running a 20 ms timer during the search (the
// window paints only between those runs).
//
// Works on a copy of the given database, which is left untouched.

#include "contacts/duplicates/mescla.h"

#include "support/driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

void linha(const char* o, double v, const char* unidade = "ms") {
    std::printf("%-58s %12.2f %s\n", o, v, unidade);
}

// The bare reading: the same columns the search reads, each row fetched and dropped.
double leituraCrua(db::Database& base) {
    QElapsedTimer r;
    r.start();
    db::Transaction t(base);
    for (const char* sql : {"select cod_contato, nome, email, cnpj_cpf from contatos where cod_contato > 0",
                            "select cod_contato, ddd_ddi, telefone from contatos_telefones where cod_contato > 0"}) {
        db::Query q(t, QString::fromLatin1(sql));
        q.open();
        qint64 soma = 0;
        while (q.next())
            soma += q.value(1).toString().size();
        q.close();
        if (soma < 0) std::printf("?\n");
    }
    t.commit();
    return ms(r);
}

// Copies of `n` contacts as they come back from a second typing: the name in capitals, the
// e-mail in mixed case, no tax number, the main telephone without its ninth digit.
QList<QPair<int, int>> planta(db::Database& base, int n) {
    db::Transaction t(base);
    db::Query origem(t, QStringLiteral("select first %1 c.cod_contato, c.nome, c.email, ct.ddd_ddi, ct.telefone from "
                                       "contatos c join contatos_telefones ct on ct.cod_contato = c.cod_contato and "
                                       "ct.principal = 'P' where c.cod_contato > 0 order by c.cod_contato")
                                .arg(n));
    db::Query ins(t, QStringLiteral("insert into contatos (nome, email) values (:nome, :email) returning cod_contato"));
    db::Query tel(t, QStringLiteral("insert into contatos_telefones (cod_contato, ddd_ddi, telefone, cod_tipo, principal) "
                                    "values (:c, :ddd, :tel, (select min(cod_tipo) from tipos_telefones where cod_tipo > 0), 'P')"));
    struct Linha {
        int codigo;
        QString nome, email, ddd, tel;
    };
    QList<Linha> linhas;
    origem.open();
    while (origem.next())
        linhas.append({origem.value(0).toInt(), origem.value(1).toString(), origem.value(2).toString(),
                       origem.value(3).toString(), origem.value(4).toString()});
    origem.close();
    QList<QPair<int, int>> pares;
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        ins.bind(QStringLiteral("nome"), l.nome.toUpper());
        QString email = l.email;
        if (!email.isEmpty()) email[0] = email[0].toUpper();
        ins.bind(QStringLiteral("email"), i % 2 ? email : QString(""));
        ins.exec();
        const int novo = ins.value(0).toInt();
        tel.bind(QStringLiteral("c"), novo);
        tel.bind(QStringLiteral("ddd"), l.ddd);
        QString semNove = l.tel.trimmed();
        if (semNove.startsWith(QLatin1Char('9'))) semNove = semNove.mid(1);
        tel.bind(QStringLiteral("tel"), semNove);
        tel.exec();
        pares.append({l.codigo, novo});
    }
    t.commit();
    return pares;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_duplicados <base de dados demo>\n");
        return 2;
    }
    bench::useEngine();
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("base.fdb"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), copia)) {
        std::fprintf(stderr, "não foi possível copiar %s\n", argv[1]);
        return 1;
    }
    db::Database base;
    bench::connect(base, copia);
    const auto plantados = planta(base, 500);

    leituraCrua(base); // warms the cache for both
    const double cru = leituraCrua(base);

    QElapsedTimer desde, relogio;
    double maiorIntervalo = 0;
    QTimer pulso;
    pulso.setInterval(20);
    desde.start();
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        maiorIntervalo = qMax(maiorIntervalo, ms(desde));
        desde.restart();
    });
    int chamadas = 0;
    pulso.start();
    desde.restart();
    relogio.start();
    QVector<duplicados::Par> pares;
    {
        db::Transaction t(base);
        QHash<int, QString> nomes;
        // As the window does: the progress bar's turn lets pending events run.
        pares = duplicados::localiza(t, [&](double) {
            ++chamadas;
            QCoreApplication::processEvents();
        }, &nomes);
        t.commit();
    }
    const double busca = ms(relogio);
    pulso.stop();

    QSet<quint64> achados;
    for (const duplicados::Par& p : pares)
        achados.insert(duplicados::idPar(p.contato1, p.contato2));
    int encontrados = 0;
    for (const auto& p : plantados)
        encontrados += achados.contains(duplicados::idPar(p.first, p.second));

    linha("leitura crua (contatos + telefones)", cru);
    linha("Localizar Duplicados (busca inteira)", busca);
    linha("razão busca / leitura crua", busca / cru, "x");
    linha("pares candidatos", pares.size(), "");
    linha("duplicados plantados encontrados (de 500)", encontrados, "");
    linha("chamadas de progresso", chamadas, "");
    linha("maior intervalo sem o laço de eventos (timer de 20 ms)", maiorIntervalo);
    base.disconnect();
    return 0;
}
