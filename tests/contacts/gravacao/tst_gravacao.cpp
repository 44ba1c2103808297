// The contact-saving service against a real database, with two stations as two processes (on the
// test server when the run has one, else sharing the embedded database file): each case has this
// station load a contact, the other station change it and save, then this station save its own
// change over it; what the database holds is read back. Also: a new contact, a contact held by the
// other station (all or nothing, and a short hold waited for), and the deletion.

#include "contacts/gravacao_contato.h"
#include "mudancas.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QtTest>
#include <thread>

using namespace contacts;

namespace {

int escalar(db::Database& d, const QString& sql) {
    db::Transaction t(d);
    db::Query q(t, sql);
    q.open();
    const int v = q.next() ? q.value(0).toInt() : -1;
    q.close();
    t.commit();
    return v;
}

int categoria(db::Database& d, const QString& nome) {
    return escalar(d, QStringLiteral("select cod_categoria from categorias where nome = '%1'").arg(nome));
}

Contato aplica(db::Database& d, const Contato& c, const QString& m) {
    const int tipo = escalar(d, QStringLiteral("select min(cod_tipo) from tipos_telefones where cod_tipo > 0"));
    return mudancas::aplica(c, m, tipo, [&](const QString& nome) { return categoria(d, nome); });
}

// The contact as stored, read by a transaction of its own: "cidade|email|obs / 11/1111*, 11/2222 /
// Amigos, Clientes", or "(excluído)".
QString noBanco(db::Database& d, int codigo) {
    db::Transaction t(d);
    GravadorContatos g(t);
    const std::optional<Contato> c = g.le(codigo);
    t.commit();
    if (!c) return QStringLiteral("(excluído)");
    QStringList tels, cats;
    for (const Telefone& x : c->telefones)
        tels << x.ddd + QLatin1Char('/') + x.numero + (x.principal ? QStringLiteral("*") : QString());
    for (const Categoria& k : c->categorias)
        cats << k.nome;
    cats.sort();
    return QStringList{c->cidade, c->email, c->obs}.join(QLatin1Char('|')) + QStringLiteral(" / ") +
           tels.join(QStringLiteral(", ")) + QStringLiteral(" / ") + cats.join(QStringLiteral(", "));
}

// The other station: loads the contact, makes its changes and saves them through the service
// ("excluir" deletes it), all in a process of its own.
int outraEstacao(const QString& base, int codigo, const QString& mudancas) {
    testdb::useBuildEngine();
    try {
        db::Database d;
        d.databaseName = base;
        d.login = testdb::login();
        d.connect();
        std::optional<Contato> c;
        {
            db::Transaction t(d);
            c = GravadorContatos(t).le(codigo);
            t.commit();
        }
        if (!c) return 2;
        if (mudancas == QLatin1String("excluir")) {
            db::Transaction t(d);
            const Situacao s = GravadorContatos(t).exclui(codigo, &*c);
            t.commit();
            return s == Situacao::Gravado ? 0 : 3;
        }
        const ResultadoGravacao r = GravadorContatos::grava(d, &*c, aplica(d, *c, mudancas));
        if (!r.salvo()) QTextStream(stderr) << r.erro << '\n';
        return r.salvo() ? 0 : 4;
    } catch (const db::Error& e) {
        QTextStream(stderr) << e.text() << '\n';
        return 1;
    }
}

} // namespace

class TstGravacao : public QObject {
    Q_OBJECT
    std::unique_ptr<testdb::TempDatabase> base;
    int clientes = 0, amigos = 0;

    db::Database& d() { return base->database(); }

    // Ana, of Recife, with two telephones (the first the main one) and two categories.
    int semeia() {
        Contato c;
        c.nome = QStringLiteral("Ana");
        c.email = QStringLiteral("ana@x.com");
        c.cidade = QStringLiteral("Recife");
        const int tipo = escalar(d(), QStringLiteral("select min(cod_tipo) from tipos_telefones where cod_tipo > 0"));
        c.telefones = {Telefone{0, QStringLiteral("11"), QStringLiteral("1111"), tipo, QString(), true},
                       Telefone{0, QStringLiteral("11"), QStringLiteral("2222"), tipo, QString(), false}};
        c.categorias = {Categoria{amigos, QString()}, Categoria{clientes, QString()}};
        const ResultadoGravacao r = GravadorContatos::grava(d(), nullptr, c);
        if (r.situacao != Situacao::Gravado) qFatal("semeadura: %s", qPrintable(r.erro));
        return r.gravado.codigo;
    }
    Contato carrega(int codigo) {
        db::Transaction t(d());
        const std::optional<Contato> c = GravadorContatos(t).le(codigo);
        t.commit();
        return c.value_or(Contato{});
    }
    void outraGrava(int codigo, const QString& mudancas) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--outra-estacao"), base->name(), QString::number(codigo), mudancas});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

private slots:
    void initTestCase() {
        base = std::make_unique<testdb::TempDatabase>(!testdb::server().isEmpty());
        db::Transaction t(d());
        for (const char* nome : {"Amigos", "Clientes", "Fornecedores"}) {
            db::Query q(t, QStringLiteral("insert into categorias (nome) values ('%1')").arg(QLatin1String(nome)));
            q.exec();
        }
        t.commit();
        amigos = categoria(d(), QStringLiteral("Amigos"));
        clientes = categoria(d(), QStringLiteral("Clientes"));
    }
    void cleanupTestCase() { base.reset(); }

    void duasEstacoes_data() {
        QTest::addColumn<QString>("la");   // the other station's changes, saved first
        QTest::addColumn<QString>("aqui"); // this station's, saved over them
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QStringList>("conflitos");
        QTest::addColumn<QString>("gravado");
        // With a conflict, what "Seu valor" for every item stores.
        QTest::addColumn<QString>("comSeuValor");
        const QString tels = QStringLiteral("11/1111*, 11/2222");
        const QString cats = QStringLiteral("Amigos, Clientes");
        QTest::newRow("campos diferentes")
            << "cidade=Natal;obs=de lá" << "email=ana@novo.com" << int(Situacao::Mesclado) << QStringList{}
            << "Natal|ana@novo.com|de lá / " + tels + " / " + cats << QString();
        QTest::newRow("mesmo campo") << "cidade=Natal" << "cidade=Olinda;email=ana@novo.com" << int(Situacao::Conflito)
                                     << QStringList{"Cidade"} << "Natal|ana@x.com| / " + tels + " / " + cats
                                     << "Olinda|ana@novo.com| / " + tels + " / " + cats;
        QTest::newRow("telefones adicionados dos dois lados")
            << "+tel=21/3333" << "+tel=31/4444" << int(Situacao::Mesclado) << QStringList{}
            << "Recife|ana@x.com| / " + tels + ", 21/3333, 31/4444 / " + cats << QString();
        QTest::newRow("mesmo telefone alterado dos dois lados")
            << "~tel=1:21/2222" << "~tel=1:31/2222" << int(Situacao::Conflito) << QStringList{"Telefone"}
            << "Recife|ana@x.com| / 11/1111*, 21/2222 / " + cats << "Recife|ana@x.com| / 11/1111*, 31/2222 / " + cats;
        QTest::newRow("telefone excluído aqui, alterado lá")
            << "~tel=1:21/2222" << "-tel=1;obs=daqui" << int(Situacao::Conflito) << QStringList{"Telefone"}
            << "Recife|ana@x.com| / 11/1111*, 21/2222 / " + cats << "Recife|ana@x.com|daqui / 11/1111* / " + cats;
        QTest::newRow("principal movido lá, telefone novo aqui")
            << "p=1" << "+tel=31/4444" << int(Situacao::Mesclado) << QStringList{}
            << "Recife|ana@x.com| / 11/1111, 11/2222*, 31/4444 / " + cats << QString();
        QTest::newRow("contato excluído em outra estação")
            << "excluir" << "email=ana@novo.com" << int(Situacao::ExcluidoEmOutraEstacao) << QStringList{}
            << "(excluído)" << QString();
        QTest::newRow("categoria removida de um lado e adicionada do outro")
            << "-cat=Clientes" << "+cat=Fornecedores" << int(Situacao::Mesclado) << QStringList{}
            << "Recife|ana@x.com| / " + tels + " / Amigos, Fornecedores" << QString();
        QTest::newRow("nada mudou lá") << "" << "obs=só daqui;-cat=Amigos" << int(Situacao::Gravado) << QStringList{}
                                       << "Recife|ana@x.com|só daqui / " + tels + " / Clientes" << QString();
    }
    void duasEstacoes() {
        QFETCH(QString, la);
        QFETCH(QString, aqui);
        QFETCH(int, situacao);
        QFETCH(QStringList, conflitos);
        QFETCH(QString, gravado);
        QFETCH(QString, comSeuValor);
        const int codigo = semeia();
        const Contato carregado = carrega(codigo);
        QCOMPARE(carregado.telefones.size(), 2);
        if (!la.isEmpty()) outraGrava(codigo, la);
        if (QTest::currentTestFailed()) return;

        const ResultadoGravacao r = GravadorContatos::grava(d(), &carregado, aplica(d(), carregado, aqui));
        QCOMPARE(int(r.situacao), situacao);
        QStringList rotulos;
        for (const Conflito& c : r.mescla.conflitos)
            rotulos << c.rotulo;
        QCOMPARE(rotulos, conflitos);
        QCOMPARE(noBanco(d(), codigo), gravado);
        if (r.salvo()) {
            QCOMPARE(r.gravado.codigo, codigo);
            for (const Telefone& t : r.gravado.telefones)
                QVERIFY(t.codigo > 0);
        }
        if (comSeuValor.isEmpty()) return;
        // The user takes this station's value everywhere; saved over what is stored now.
        Mescla m = r.mescla;
        for (int i = 0; i < m.conflitos.size(); ++i)
            escolhe(m, i, true);
        const ResultadoGravacao depois = GravadorContatos::grava(d(), &m.gravado_, m.resultado);
        QCOMPARE(int(depois.situacao), int(Situacao::Gravado));
        QCOMPARE(noBanco(d(), codigo), comSeuValor);
    }

    void contatoNovo() {
        Contato c;
        c.nome = QStringLiteral("Novo");
        c.aniversario = QDate(1900, 1, 1); // stored as no birthday
        c.obs = QString();                 // stored as empty text, never null
        c.categorias = {Categoria{amigos, QString()}, Categoria{amigos, QString()}, Categoria{999999, QString()}};
        const ResultadoGravacao r = GravadorContatos::grava(d(), nullptr, c);
        QCOMPARE(int(r.situacao), int(Situacao::Gravado));
        QVERIFY(r.gravado.codigo > 0);
        QCOMPARE(escalar(d(), QStringLiteral("select count(*) from contatos where cod_contato = %1 and "
                                             "data_aniversario is null and obs = ''")
                                  .arg(r.gravado.codigo)),
                 1);
        // Each category once; one that does not exist (deleted meanwhile) is not linked.
        QCOMPARE(escalar(d(), QStringLiteral("select count(*) from contatos_categorias where cod_contato = %1")
                                  .arg(r.gravado.codigo)),
                 1);
        QCOMPARE(r.gravado.categorias.size(), 1);
    }

    void travaDeOutraEstacao_data() {
        QTest::addColumn<bool>("contato"); // the other station holds the contact's row, else a telephone
        QTest::addColumn<int>("seguraMs"); // how long it holds it; -1 to the end
        QTest::addColumn<bool>("grava");
        QTest::newRow("telefone, até o fim") << false << -1 << false;
        QTest::newRow("telefone, por um instante") << false << 150 << true;
        QTest::newRow("contato, até o fim") << true << -1 << false;
        QTest::newRow("contato, por um instante") << true << 150 << true;
    }
    // The other station holds the contact, or a telephone the save deletes: while it holds it
    // nothing at all is written (the field and the category neither); a short hold is waited for.
    void travaDeOutraEstacao() {
        QFETCH(bool, contato);
        QFETCH(int, seguraMs);
        QFETCH(bool, grava);
        const int codigo = semeia();
        const Contato carregado = carrega(codigo);
        const QString antes = noBanco(d(), codigo);
        auto outra = base->attach();
        db::Transaction t(*outra);
        db::Query q(
            t, contato
                   ? QStringLiteral("update contatos set obs = obs where cod_contato = %1").arg(codigo)
                   : QStringLiteral("update contatos_telefones set ddd_ddi = ddd_ddi where cod_telefone = %1")
                         .arg(carregado.telefones[1].codigo));
        q.exec();
        std::thread libera;
        if (seguraMs >= 0)
            libera = std::thread([&] {
                QThread::msleep(seguraMs);
                t.commit();
            });
        const ResultadoGravacao r =
            GravadorContatos::grava(d(), &carregado, aplica(d(), carregado, QStringLiteral("email=novo@x.com;"
                                                                                             "-cat=Amigos;-tel=1")));
        if (libera.joinable())
            libera.join();
        else
            t.rollback();
        QCOMPARE(r.salvo(), grava);
        if (!grava) {
            QCOMPARE(int(r.situacao), int(Situacao::Falhou));
            QVERIFY2(r.erro.contains(QStringLiteral("lock"), Qt::CaseInsensitive), qPrintable(r.erro));
            QCOMPARE(noBanco(d(), codigo), antes);
        } else {
            QCOMPARE(noBanco(d(), codigo), QStringLiteral("Recife|novo@x.com| / 11/1111* / Clientes"));
        }
    }

    // The deletion (the person's anonymisation, the merge's second contact): only while the contact
    // is as the caller saw it when that is asked.
    void exclusao() {
        const int codigo = semeia();
        const Contato carregado = carrega(codigo);
        outraGrava(codigo, QStringLiteral("obs=mudou"));
        {
            db::Transaction t(d());
            QCOMPARE(int(GravadorContatos(t).exclui(codigo, &carregado)), int(Situacao::Conflito));
            t.commit();
        }
        QVERIFY(noBanco(d(), codigo) != QStringLiteral("(excluído)"));
        db::Transaction t(d());
        GravadorContatos g(t);
        QCOMPARE(int(g.exclui(codigo)), int(Situacao::Gravado));
        QCOMPARE(int(g.exclui(codigo)), int(Situacao::ExcluidoEmOutraEstacao));
        t.commit();
        QCOMPARE(noBanco(d(), codigo), QStringLiteral("(excluído)"));
        QCOMPARE(escalar(d(), QStringLiteral("select count(*) from contatos_telefones where cod_contato = %1").arg(codigo)),
                 0);
        QCOMPARE(
            escalar(d(), QStringLiteral("select count(*) from contatos_categorias where cod_contato = %1").arg(codigo)), 0);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--outra-estacao")
        return outraEstacao(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                            QString::fromLocal8Bit(argv[4]));
    testdb::useBuildEngine();
    TstGravacao t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_gravacao.moc"
