// The backup copies as a user meets them, each start in a process of its own (a copy of the
// test helper, which runs the real start-up): a copy made from the menu, then restored from the
// menu, the program restarting and putting it in place, the restored database compared table by
// table; the swap at start refused while another station is connected, naming it.
#include "data/copias/copias.h"
#include "data/schema.h"
#include "support/estacao_programa.h"
#include "support/testdb.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One station: a copy of the program with its settings, a data folder with the database, and a
// folder of copies.
struct Estacao : testprog::EstacaoDePrograma {
    Estacao() : EstacaoDePrograma(QStringLiteral(COPIAS_TEST_HELPER), QStringLiteral("lvcopias")) {}
};

void executaEm(const QString& nome, const QString& sql) {
    db::Database d;
    testdb::executa(testdb::conecta(d, nome), sql);
}

} // namespace

class CopiasInicioTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime;

    // Runs the program until it ends; its restarted copies run on by themselves.
    int roda(const Estacao& e, const QStringList& args) { return e.roda(args, m_runtime.path()); }
    void criaBase(const Estacao& e, int contatos) {
        db::Database d;
        db::createDatabase(d, e.base(), testdb::login());
        db::fillDemo(d, contatos);
    }

private slots:
    void initTestCase() {
        testdb::useBuildEngine();
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void copyAndRestoreFromTheMenu() {
        Estacao e;
        // LISTAVO_TESTE_CONTATOS=100000 repeats it on an office's size of database.
        const int n = qEnvironmentVariableIsSet("LISTAVO_TESTE_CONTATOS")
                          ? qEnvironmentVariableIntValue("LISTAVO_TESTE_CONTATOS")
                          : 3000;
        criaBase(e, n);
        const db::Contagens original = testdb::contagens(e.base());
        QCOMPARE(roda(e, {"--copia", "--close"}), 0);
        QVERIFY2(e.linhas().contains("COPIA\t1"), qPrintable(e.linhas().join('\n')));
        const QList<copias::Copia> feitas = copias::lista(e.copias);
        QCOMPARE(feitas.size(), 1);
        QCOMPARE(feitas[0].linhas, original);

        // "Select all, Excluir": the mistake the copy undoes.
        executaEm(e.base(), "delete from contatos_telefones");
        executaEm(e.base(), "delete from contatos_categorias");
        executaEm(e.base(), "delete from contatos where cod_contato > 0");
        const db::Contagens depoisDoErro = testdb::contagens(e.base());

        QFile::remove(e.saida);
        roda(e, {"--restaura"});
        // The restarted program puts the copy in place before it connects, and says so.
        QTRY_VERIFY2_WITH_TIMEOUT(e.inicios() == 2 && e.mensagens(2).size() == 1,
                                  qPrintable(e.linhas().join('\n')), 60000);
        QCOMPARE(e.mensagens(3).size(), 1);
        const QString quantos = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n) + " contatos";
        QVERIFY2(e.mensagens(3)[0].contains(quantos), qPrintable(e.mensagens(3)[0]));
        QVERIFY2(e.mensagens(2)[0].startsWith("A base de dados foi substituída pela cópia de "),
                 qPrintable(e.mensagens(2)[0]));
        QCOMPARE(e.mensagens(1), QStringList());
        QCOMPARE(testdb::contagens(e.base()), original);
        // The database it replaced is kept beside it, under a name with the date.
        const QStringList guardadas = QDir(e.data).entryList({"base_substituida_*.fdb"}, QDir::Files);
        QCOMPARE(guardadas.size(), 1);
        QCOMPARE(testdb::contagens(e.data + "/" + guardadas[0]), depoisDoErro);
        QVERIFY(!QFileInfo::exists(e.salvo("restauracao.ini")));
        QCOMPARE(QDir(e.data).entryList({"*.criando-*"}, QDir::Files), QStringList());
    }

    void swapAtStartRefusedWhileAnotherStationIsConnected() {
        Estacao e;
        criaBase(e, 200);
        const copias::Resultado feita = copias::faz(e.base(), testdb::login(), e.copias, 10);
        QVERIFY2(feita.ok, qPrintable(feita.erro));
        executaEm(e.base(), "delete from contatos_telefones");
        const db::Contagens depoisDoErro = testdb::contagens(e.base());
        const copias::Restauracao r =
            copias::restauraAoLado(e.base(), e.data + "/", testdb::login(), feita.copia.arquivo, "2.00");
        QVERIFY2(r.ok, qPrintable(r.erro));
        QVERIFY(copias::gravaPedido(e.salvo("restauracao.ini"),
                                    copias::preparaTroca(e.base(), e.data + "/", r, "cópia de teste")));

        testdb::OutroPrograma outro;
        QVERIFY(outro.inicia(e.base()));
        QCOMPARE(roda(e, {"--close"}), 0);
        const QStringList erros = e.mensagens(1);
        QCOMPARE(erros.size(), 1);
        QVERIFY2(
            erros[0].startsWith("A cópia de teste não foi restaurada; a base de dados continua a mesma."),
            qPrintable(erros[0]));
        QVERIFY2(erros[0].contains("conexao_helper") && erros[0].contains(QSysInfo::machineHostName()),
                 qPrintable(erros[0]));
        QCOMPARE(e.inicios(), 1);
        QCOMPARE(testdb::contagens(e.base()), depoisDoErro);
        QVERIFY(!QFileInfo::exists(r.provisoriaArquivo));
        QVERIFY(!QFileInfo::exists(e.salvo("restauracao.ini")));
    }
};

QTEST_GUILESS_MAIN(CopiasInicioTest)
#include "tst_copias_inicio.moc"
