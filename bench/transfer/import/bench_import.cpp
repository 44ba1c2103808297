// Contact import throughput: a CSV of N rows (name, e-mail, city) read and imported with one
// checked category and the default rules for repeated names and e-mails, against the bare
// prepared insert of the same rows in the same run (the two interleaved every 500 rows), and
// against the bare insert of each contact and its link; then without a category; N = 10k
// and 100k, into an empty database and into one that already holds 100,000 contacts. First the
// memory and the loading time of the preview grid holding the 100k-row file; last the update of
// existing contacts against the bare statements of an update. Reports ratios, never pass/fail.
#include "data/grid/lista_util.h"
#include "data/modules/modules.h"
#include "data/schema.h"
#include "data/sql_util.h"
#include "transfer/import/fr_importar.h"
#include "transfer/import/importador.h"
#include "transfer/import/texto.h"

#include "support/headless.h"
#include "support/proc_status.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>

using namespace importacao;

namespace {

// The list runner without a grid.
using Lista = ListaSemJanela;

qint64 rssKb() {
    return std::max<qint64>(0, procStatusKb("VmRSS"));
}
qint64 picoKb() {
    return std::max<qint64>(0, procStatusKb("VmHWM"));
}

QString escreveCsv(const QString& caminho, int linhas, int deslocamento) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(caminho));
    QTextStream s(&f);
    for (int i = 0; i < linhas; ++i)
        s << "Contato Importado " << (i + deslocamento) << ",importado" << (i + deslocamento)
          << "@exemplo.com.br,São Paulo\n";
    return caminho;
}

// The same rows with two telephones each, written as offices write them: "(11) 3xxx-xxxx" and
// "11 9xxxx-xxxx".
QString escreveCsvComTelefones(const QString& caminho, int linhas) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(caminho));
    QTextStream s(&f);
    for (int i = 0; i < linhas; ++i)
        s << "Contato Importado " << i << ",importado" << i << "@exemplo.com.br,São Paulo,(11) "
          << 3000 + i % 7000 << '-' << QString::number(i % 10000).rightJustified(4, QLatin1Char('0')) << ",11 9"
          << 8000 + i % 2000 << '-' << QString::number((i * 7) % 10000).rightJustified(4, QLatin1Char('0')) << "\n";
    return caminho;
}

// A database file made once and copied for each measure.
QString modelo(const QTemporaryDir& dir, const QString& nome, int contatos) {
    const QString caminho = dir.filePath(nome);
    db::Database d;
    db::createDatabase(d, caminho, db::loadLogin(bench::binDir()));
    db::Transaction t(d);
    db::Query q(t, QStringLiteral("insert into contatos (nome, email, cidade) values (:n, :e, :c)"));
    for (int i = 0; i < contatos; ++i) {
        q.bind(QStringLiteral("n"), QStringLiteral("Contato Existente %1").arg(i));
        q.bind(QStringLiteral("e"), QStringLiteral("existente%1@exemplo.com.br").arg(i));
        q.bind(QStringLiteral("c"), QStringLiteral("Recife"));
        q.exec();
    }
    db::Query c(t, QStringLiteral("insert into categorias (nome) values ('Clientes')"));
    c.exec();
    t.commit();
    d.disconnect();
    return caminho;
}

struct Base {
    QTemporaryDir dir;
    db::Database d;
    Base(const QString& modelo) {
        const QString c = dir.filePath(QStringLiteral("b.fdb"));
        QFile::copy(modelo, c);
        QFile::setPermissions(c, QFile::ReadOwner | QFile::WriteOwner);
        bench::connect(d, c);
    }
};

// The import's own copy of the database with the data modules on it, as a station has them.
struct Estacao {
    Base b;
    db::Transaction trans, transUp;
    SqlUtil util;
    Lista lista;
    ModulosContexto ctx;
    Modulos modulos;
    explicit Estacao(const QString& modelo)
        : b(modelo), trans(b.d), transUp(b.d), ctx(contexto(util, lista)), modulos(b.d, trans, transUp, ctx) {
    }
    static ModulosContexto contexto(SqlUtil& u, Lista& l) {
        ModulosContexto c;
        c.util = &u;
        c.lista = &l;
        return c;
    }
};

// The import of the file (reading it included) and the bare prepared insert of the same rows,
// each in its own copy of the database, interleaved every 500 rows so that whatever else loads
// the machine weighs on both alike. Rows per second of each.
struct Medida {
    double nua = 0, nuaLigada = 0, importacao = 0;
    int importados = 0;
};

// With `categoria`, the import gives every contact one checked category, and a second bare loop
// (in a third copy) writes what that import writes: the contact, read back its key, and its link.
Medida mede(const QString& modeloBase, const QString& csv, bool categoria) {
    Base bn(modeloBase), bl(modeloBase);
    db::Transaction tn(bn.d), tl(bl.d);
    db::Query qn(tn, QStringLiteral("insert into contatos (nome, email, cidade) values (:n, :e, :c)"));
    db::Query ql(tl, QStringLiteral("insert into contatos (nome, email, cidade) values (:n, :e, :c) "
                                    "returning cod_contato"));
    db::Query liga(
        tl, QStringLiteral("insert into contatos_categorias (cod_contato, cod_categoria) values (:k, :c)"));
    {
        db::Query q(tl, QStringLiteral("select cod_categoria from categorias where nome = 'Clientes'"));
        q.open();
        q.next();
        liga.bind(QStringLiteral("c"), q.value(0));
    }
    const Leitura ln = carregaTexto(csv);
    qint64 nuaNs = 0, ligadaNs = 0;
    qsizetype feitas = 0;
    auto nuaAte = [&](qsizetype fim) {
        const qsizetype de = feitas;
        QElapsedTimer t;
        t.start();
        for (; feitas < fim; ++feitas) {
            const QStringList& l = ln.tabela.linhas[feitas];
            qn.bind(QStringLiteral("n"), l[0]);
            qn.bind(QStringLiteral("e"), l[1]);
            qn.bind(QStringLiteral("c"), l[2]);
            qn.exec();
        }
        nuaNs += t.nsecsElapsed();
        if (!categoria) return;
        t.restart();
        for (qsizetype i = de; i < fim; ++i) {
            const QStringList& l = ln.tabela.linhas[i];
            ql.bind(QStringLiteral("n"), l[0]);
            ql.bind(QStringLiteral("e"), l[1]);
            ql.bind(QStringLiteral("c"), l[2]);
            ql.exec();
            liga.bind(QStringLiteral("k"), ql.value(0));
            liga.exec();
        }
        ligadaNs += t.nsecsElapsed();
    };

    Estacao e(modeloBase);
    db::Transaction& trans = e.trans;
    Modulos& modulos = e.modulos;
    int codCategoria = 0;
    {
        db::Query q(trans, QStringLiteral("select cod_categoria from categorias where nome = 'Clientes'"));
        q.open();
        q.next();
        codCategoria = q.value(0).toInt();
        q.close();
        trans.commit();
    }
    QElapsedTimer total;
    total.start();
    const Leitura l = carregaTexto(csv);
    Opcoes o;
    o.mapa.fill(-1);
    o.mapa[Nome] = 0;
    o.mapa[Email] = 1;
    o.mapa[Cidade] = 2;
    if (categoria) o.categorias = {codCategoria};
    const qsizetype n = l.tabela.linhas.size();
    const Resultado r = Importador(modulos).executa(
        int(n), [&](int li, int c) { return l.tabela.linhas[li].value(c); }, o,
        [&](int linha, const Resultado&) {
            if ((linha + 1) % 500 == 0 || linha + 1 == n) nuaAte(linha + 1);
        });
    const qint64 importacaoNs = total.nsecsElapsed() - nuaNs - ligadaNs;
    QElapsedTimer t;
    t.start();
    tn.commit();
    nuaNs += t.nsecsElapsed();
    t.restart();
    tl.commit();
    ligadaNs += t.nsecsElapsed();
    return {n / (nuaNs / 1e9), categoria ? n / (ligadaNs / 1e9) : 0.0, n / (importacaoNs / 1e9),
            r.importados};
}

// The import of rows with two telephones each (split into DDD and number, the first the main one,
// each row under its savepoint) against the bare statements that write the same: the contact with
// its key read back and its two telephones already split, interleaved every 500 rows.
std::pair<double, double> medeTelefones(const QString& modeloBase, const QString& csv) {
    Base bn(modeloBase);
    db::Transaction tn(bn.d);
    db::Query contato(tn, QStringLiteral("insert into contatos (nome, email, cidade) values (:n, :e, :c) "
                                         "returning cod_contato"));
    db::Query telefone(tn, QStringLiteral("insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, "
                                          "principal) values (:contato, :telefone, :ddd, :tipo, :principal)"));
    int tipo = 0;
    {
        db::Query q(tn, QStringLiteral("select cod_tipo from tipos_telefones where nome = 'Comercial'"));
        q.open();
        q.next();
        tipo = q.value(0).toInt();
        q.close();
    }
    // The bare loop writes the numbers as the import stores them, split beforehand.
    const Leitura ln = carregaTexto(csv);
    QList<std::array<QString, 2>> numeros;
    for (const QStringList& l : ln.tabela.linhas)
        numeros.append({l[3].mid(5), l[4].mid(3)});
    qint64 nuaNs = 0;
    qsizetype feitas = 0;
    auto nuaAte = [&](qsizetype fim) {
        QElapsedTimer t;
        t.start();
        for (; feitas < fim; ++feitas) {
            const QStringList& l = ln.tabela.linhas[feitas];
            contato.bind(QStringLiteral("n"), l[0]);
            contato.bind(QStringLiteral("e"), l[1]);
            contato.bind(QStringLiteral("c"), l[2]);
            contato.exec();
            const QVariant chave = contato.value(0);
            for (int k = 0; k < 2; ++k) {
                telefone.bind(QStringLiteral("contato"), chave);
                telefone.bind(QStringLiteral("telefone"), numeros[feitas][k]);
                telefone.bind(QStringLiteral("ddd"), QStringLiteral("11"));
                telefone.bind(QStringLiteral("tipo"), tipo);
                telefone.bind(QStringLiteral("principal"), k == 0 ? QStringLiteral("P") : QStringLiteral(""));
                telefone.exec();
            }
        }
        nuaNs += t.nsecsElapsed();
    };
    Estacao e(modeloBase);
    QElapsedTimer total;
    total.start();
    const Leitura l = carregaTexto(csv);
    Opcoes o;
    o.mapa.fill(-1);
    o.mapa[Nome] = 0;
    o.mapa[Email] = 1;
    o.mapa[Cidade] = 2;
    o.mapa[Telefone1] = 3;
    o.mapa[Telefone2] = 4;
    const qsizetype n = l.tabela.linhas.size();
    const Resultado r = Importador(e.modulos).executa(
        int(n), [&](int li, int c) { return l.tabela.linhas[li].value(c); }, o,
        [&](int linha, const Resultado&) {
            if ((linha + 1) % 500 == 0 || linha + 1 == n) nuaAte(linha + 1);
        });
    if (r.importados != n) qFatal("imported %d of %lld", r.importados, qlonglong(n));
    const double importacao = n / ((total.nsecsElapsed() - nuaNs) / 1e9);
    QElapsedTimer t;
    t.start();
    tn.commit();
    nuaNs += t.nsecsElapsed();
    {
        // What the import stored is what the bare loop wrote: DDD apart, the number as written.
        db::Query q(e.trans, QStringLiteral("select count(*) from contatos_telefones where ddd_ddi = '11' and "
                                            "telefone = :t"));
        q.bind(QStringLiteral("t"), numeros.constLast()[1]);
        q.open();
        q.next();
        if (q.value(0).toInt() < 1) qFatal("the telephones were not split as the bare loop writes them");
        q.close();
        e.trans.commit();
    }
    return {importacao, n / (nuaNs / 1e9)};
}

// An update of every existing contact by name ("Atualizar dados (Adicionar categorias)", the city
// and one category from the file), through the contact-saving service, against the bare statements
// a plain update runs (the contact found by name, its row updated, its link looked for and
// inserted), interleaved every 500 rows as above. Rows per second of each.
std::pair<double, double> medeAtualizacao(const QString& modeloBase, int n) {
    Base bn(modeloBase);
    db::Transaction tn(bn.d);
    db::Query acha(
        tn, QStringLiteral("select cod_contato from contatos where cod_contato = (select min(cod_contato "
                           "+ 0) from contatos where nome = :n and cod_contato + 0 > 0)"));
    db::Query altera(tn, QStringLiteral("update contatos set cidade = :c where cod_contato = :k"));
    db::Query temLigacao(
        tn, QStringLiteral("select first 1 cod from contatos_categorias where cod_contato = :k and "
                           "cod_categoria + 0 = :g"));
    db::Query liga(
        tn, QStringLiteral("insert into contatos_categorias (cod_contato, cod_categoria) values (:k, :g)"));
    int categoria = 0;
    {
        db::Query q(tn, QStringLiteral("select cod_categoria from categorias where nome = 'Clientes'"));
        q.open();
        q.next();
        categoria = q.value(0).toInt();
        q.close();
    }
    QList<QStringList> linhas;
    for (int i = 0; i < n; ++i)
        linhas << QStringList{QStringLiteral("Contato Existente %1").arg(i), QStringLiteral("Natal")};
    qint64 nuaNs = 0;
    int feitas = 0;
    auto nuaAte = [&](int fim) {
        QElapsedTimer t;
        t.start();
        for (; feitas < fim; ++feitas) {
            acha.bind(QStringLiteral("n"), linhas[feitas][0]);
            acha.open();
            const int k = acha.next() ? acha.value(0).toInt() : 0;
            acha.close();
            altera.bind(QStringLiteral("c"), linhas[feitas][1]);
            altera.bind(QStringLiteral("k"), k);
            altera.exec();
            temLigacao.bind(QStringLiteral("k"), k);
            temLigacao.bind(QStringLiteral("g"), categoria);
            temLigacao.open();
            const bool tem = temLigacao.next();
            temLigacao.close();
            if (tem) continue;
            liga.bind(QStringLiteral("k"), k);
            liga.bind(QStringLiteral("g"), categoria);
            liga.exec();
        }
        nuaNs += t.nsecsElapsed();
    };

    Estacao e(modeloBase);
    Opcoes o;
    o.mapa.fill(-1);
    o.mapa[Nome] = 0;
    o.mapa[Cidade] = 1;
    o.nome = ModoNome::AtualizarAdicionar;
    o.categorias = {categoria};
    QElapsedTimer total;
    total.start();
    const Resultado r = Importador(e.modulos).executa(
        n, [&](int li, int c) { return linhas[li].value(c); }, o,
        [&](int linha, const Resultado&) {
            if ((linha + 1) % 500 == 0 || linha + 1 == n) nuaAte(linha + 1);
        });
    if (r.importados != n) qFatal("updated %d of %d", r.importados, n);
    const double importacao = n / ((total.nsecsElapsed() - nuaNs) / 1e9);
    tn.commit();
    return {importacao, n / (nuaNs / 1e9)};
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    bench::useEngine();
    QTextStream out(stdout);
    QTemporaryDir dir;

    // "--atualizacao": only the update of existing contacts; "--telefones": only the rows with
    // telephones.
    const bool soAtualizacao = app.arguments().contains(QStringLiteral("--atualizacao"));
    const bool soTelefones = app.arguments().contains(QStringLiteral("--telefones"));

    // Memory first, while the process is still small: the preview grid holding 100k rows.
    if (!soAtualizacao && !soTelefones) {
        const QString csv = escreveCsv(dir.filePath(QStringLiteral("mem.csv")), 100000, 0);
        const qint64 arquivoKb = QFileInfo(csv).size() / 1024;
        SqlUtil util;
        Lista lista;
        ModulosContexto ctx;
        ctx.util = &util;
        ctx.lista = &lista;
        db::Database d;
        db::Transaction t1(d), t2(d);
        Modulos modulos(d, t1, t2, ctx);
        TFrImportar pagina(modulos);
        pagina.resize(1000, 700);
        pagina.show();
        QCoreApplication::processEvents();
        malloc_trim(0);
        const qint64 antes = rssKb();
        {
            const Leitura l = carregaTexto(csv);
            pagina.Mostra_Tabela(l.tabela);
        }
        QCoreApplication::processEvents(); // the view lays out and paints its first rows
        malloc_trim(0); // what the reading freed goes back, so that what stays is the grid's
        const qint64 depois = rssKb();
        out << QString::number(double(depois - antes) / arquivoKb, 'f', 2) << "x the file: preview of "
            << pagina.grid->rowCount() << " rows holds " << (depois - antes) << " KB; file " << arquivoKb
            << " KB\n";
        out.flush();

        // Loading time: the page's load of the file (reading, splitting and showing) against the
        // reading and splitting alone, in alternating pairs; the median pair's figures.
        QList<std::pair<double, double>> pares; // (page, reading alone) in ms
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            {
                const Leitura l = carregaTexto(csv);
                if (l.tabela.linhas.size() != 100000) qFatal("read %lld rows", qlonglong(l.tabela.linhas.size()));
            }
            const double so = t.nsecsElapsed() / 1e6;
            t.restart();
            pagina.Carrega_Arquivo(csv, TipoArquivo::Csv);
            QCoreApplication::processEvents();
            pares.append({t.nsecsElapsed() / 1e6, so});
        }
        std::sort(pares.begin(), pares.end(),
                  [](const auto& a, const auto& b) { return a.first / a.second < b.first / b.second; });
        const auto [pagina_, so] = pares[pares.size() / 2];
        out << QString::number(pagina_ / so, 'f', 2) << "x the reading alone: preview load of 100k rows "
            << QString::number(pagina_, 'f', 0) << " ms, reading and splitting " << QString::number(so, 'f', 0)
            << " ms (median of 7 pairs)\n";
        out.flush();
    }

    if (app.arguments().contains(QStringLiteral("--memoria"))) return 0;
    out << "building the databases...\n";
    out.flush();
    const QString vazia = modelo(dir, QStringLiteral("vazia.fdb"), 0);
    const QString cheia = soTelefones ? QString() : modelo(dir, QStringLiteral("cheia.fdb"), 100000);
    for (const auto& [nomeBase, base] :
         {std::pair{QStringLiteral("empty"), vazia}, {QStringLiteral("100k contacts"), cheia}}) {
        if (soAtualizacao || soTelefones) break;
        for (int n : {10000, 100000}) {
            const QString csv = escreveCsv(dir.filePath(QStringLiteral("i%1.csv").arg(n)), n, 0);
            const Medida m = mede(base, csv, true);
            const double bare = m.nua, imp = m.importacao;
            const int importados = m.importados;
            out << QStringLiteral("%1x the bare insert: import into the %2 db, %3 rows: import %4 rows/s (%5 "
                                  "imported), bare insert %6 rows/s; %7 us per imported row\n")
                       .arg(imp / bare, 0, 'f', 2)
                       .arg(nomeBase)
                       .arg(n)
                       .arg(imp, 0, 'f', 0)
                       .arg(importados)
                       .arg(bare, 0, 'f', 0)
                       .arg(1e6 / imp, 0, 'f', 1);
            // The same import against the bare writes of what it writes: each contact and its link.
            out << QStringLiteral("%1x the bare insert of contact and link: import into the %2 db, %3 rows, one "
                                  "category: import %4 rows/s, bare contact + link %5 rows/s\n")
                       .arg(imp / m.nuaLigada, 0, 'f', 2)
                       .arg(nomeBase)
                       .arg(n)
                       .arg(imp, 0, 'f', 0)
                       .arg(m.nuaLigada, 0, 'f', 0);
            // An import that gives no category writes only the contacts, as the bare insert does.
            const Medida s = mede(base, csv, false);
            out << QStringLiteral("%1x the bare insert, no category: import into the %2 db, %3 rows: import %4 "
                                  "rows/s (%5 imported), bare insert %6 rows/s; %7 us per imported row\n")
                       .arg(s.importacao / s.nua, 0, 'f', 2)
                       .arg(nomeBase)
                       .arg(n)
                       .arg(s.importacao, 0, 'f', 0)
                       .arg(s.importados)
                       .arg(s.nua, 0, 'f', 0)
                       .arg(1e6 / s.importacao, 0, 'f', 1);
            out.flush();
        }
    }
    if (!soAtualizacao) {
        const QString csv = escreveCsvComTelefones(dir.filePath(QStringLiteral("t.csv")), 100000);
        const auto [imp, nua] = medeTelefones(vazia, csv);
        out << QStringLiteral("%1x the bare insert with telephones: 100000 rows of two telephones each, import "
                              "%2 rows/s, bare contact + 2 telephones %3 rows/s; %4 us per imported row\n")
                   .arg(imp / nua, 0, 'f', 2)
                   .arg(imp, 0, 'f', 0)
                   .arg(nua, 0, 'f', 0)
                   .arg(1e6 / imp, 0, 'f', 1);
        out.flush();
    }
    for (int n : {10000, 100000}) {
        if (soTelefones) break;
        const auto [atualizacao, nua] = medeAtualizacao(cheia, n);
        out << QStringLiteral(
                   "%1x the bare update: %2 existing contacts updated by name with a city and a "
                   "category, through the saving service %3 rows/s, bare statements %4 rows/s; %5 us "
                   "per updated row\n")
                   .arg(atualizacao / nua, 0, 'f', 2)
                   .arg(n)
                   .arg(atualizacao, 0, 'f', 0)
                   .arg(nua, 0, 'f', 0)
                   .arg(1e6 / atualizacao, 0, 'f', 1);
        out.flush();
    }
    out << "peak resident memory of the run: " << picoKb() / 1024 << " MB\n";
    return 0;
}
