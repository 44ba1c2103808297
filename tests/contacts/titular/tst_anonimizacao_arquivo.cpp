// "Excluir e Anonimizar" as an office meets it, read where it matters: the database file's bytes.
// The real program (a copy of the test helper, the real start-up) anonymises a contact and accepts
// the rebuild it offers; it restarts, puts the rebuilt database in place before it connects and
// wipes the one it replaced. Then no text of the contact is found in any file of the data folder
// or of the folder of copies, as `grep -a` would look, while every other row is still there.
#include "data/copias/copias.h"
#include "data/modules/descadastros.h"
#include "data/schema.h"
#include "support/estacao_programa.h"
#include "platform/process_state.h"
#include "support/testdb.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the contact holds that only it holds, each in its own column (the e-mail stays: it is the
// opt-out entry).
const QStringList Marcas{"Zulmira Quintanilha",
                         "Gerente de Pirotecnia",
                         "Banco Xyzzy ag 4321 cc 98765-1",
                         "Rua das Hortensias Azuis",
                         "Prefere ligacoes vespertinas",
                         "Aceito receber xyzzyofertas",
                         "Formulario Quintanilha",
                         "97531-8642",
                         "3579-2468"};

// The lines of every message shown, in order, and the programs started (the restarted one too).
QStringList mensagens(const testprog::EstacaoDePrograma& e) {
    QStringList m;
    for (const QString& l : e.linhas())
        if (l.startsWith(QLatin1String("MSG\t"))) m << l.section('\t', 2).replace(QLatin1String("\\r"), "\r");
    return m;
}
QList<qint64> processos(const testprog::EstacaoDePrograma& e) {
    QList<qint64> p;
    for (const QString& l : e.linhas())
        if (l.startsWith(QLatin1String("SHOWN\t"))) p << l.section('\t', 1).toLongLong();
    return p;
}

// Every file below `pasta` and the marks found in it, as `grep -a -l` finds them (the engine stores
// these texts as their bytes in the connection's character set; they are ASCII here).
QStringList achados(const QString& pasta) {
    QStringList r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) {
            r << f.fileName() + ": não lido";
            continue;
        }
        const QByteArray bytes = f.readAll();
        for (const QString& m : Marcas)
            if (bytes.contains(m.toLatin1())) r << QFileInfo(f.fileName()).fileName() + ": " + m;
    }
    return r;
}

} // namespace

class TstAnonimizacaoArquivo : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime;

private slots:
    void initTestCase() {
        testdb::useBuildEngine();
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void anonymisedTextsLeaveTheFile() {
        testprog::EstacaoDePrograma e(QStringLiteral(TITULAR_TEST_HELPER), QStringLiteral("lvtitular"));
        int antes = 0;
        {
            db::Database d;
            db::createDatabase(d, e.base(), testdb::login());
            db::fillDemo(d, 300);
            testdb::executa(
                d, "insert into contatos (nome, email, cargo, dados_bancarios, endereco, obs, "
                   "base_legal, data_consentimento, origem_consentimento, texto_consentimento) values "
                   "('Zulmira Quintanilha', 'zulmira@exemplo.com', 'Gerente de Pirotecnia', "
                   "'Banco Xyzzy ag 4321 cc 98765-1', 'Rua das Hortensias Azuis', 'Prefere ligacoes "
                   "vespertinas', 'Consentimento', '2026-01-15', 'Formulario Quintanilha', "
                   "'Aceito receber xyzzyofertas')");
            testdb::executa(
                d, "insert into contatos_telefones (cod_contato, ddd_ddi, telefone, cod_tipo, principal) "
                   "select max(cod_contato), '21', '97531-8642', 1, 'P' from contatos");
            testdb::executa(
                d, "insert into contatos_telefones (cod_contato, ddd_ddi, telefone, cod_tipo, principal) "
                   "select max(cod_contato), '21', '3579-2468', 1, '' from contatos");
            QVERIFY(descadastro::adiciona(d, "zulmira@exemplo.com", descadastro::MotivoPedido, "balcao"));
            antes = testdb::contagens(e.base()).value("CONTATOS");
        }
        // The way of looking finds every mark before the command.
        QCOMPARE(achados(e.data).size(), Marcas.size());

        e.roda({"--anonimiza", "Zulmira Quintanilha"}, m_runtime.path());
        // The restarted program puts the rebuilt database in place, says so and closes.
        QTRY_VERIFY2_WITH_TIMEOUT(processos(e).size() == 2 && !platform::processRunning(processos(e).last()),
                                  qPrintable(e.linhas().join('\n')), 120000);
        QVERIFY2(e.linhas().contains("ATUAL\tZulmira Quintanilha"), qPrintable(e.linhas().join('\n')));
        const QStringList m = mensagens(e);
        const auto indice = [&m](const QString& inicio) {
            for (int i = 0; i < m.size(); ++i)
                if (m[i].startsWith(inicio)) return i;
            return -1;
        };
        const int excluido = indice("Contato excluído e anonimizado."),
                  oferta = indice("Os textos excluídos ainda podem ser lidos"),
                  substituida = indice("A base de dados foi substituída pela cópia de ");
        QVERIFY2(excluido >= 0 && oferta > excluido && substituida > oferta, qPrintable(m.join("\n---\n")));
        QVERIFY2(m[substituida].contains("A base que ela substituiu foi apagada"),
                 qPrintable(m[substituida]));

        // Nothing of the contact in any file, the rows of everyone else kept, the opt-out entry too.
        QCOMPARE(achados(e.data), QStringList());
        QCOMPARE(achados(e.copias), QStringList());
        QVERIFY(!QDir(e.copias).entryList({"*.fbk"}, QDir::Files).isEmpty());
        QCOMPARE(QDir(e.data).entryList({"*_substituida_*", "*.criando-*"}, QDir::Files), QStringList());
        QCOMPARE(testdb::contagens(e.base()).value("CONTATOS"), antes - 1);
        db::Database d;
        QVERIFY(descadastro::descadastrado(testdb::conecta(d, e.base()), "zulmira@exemplo.com"));
    }
};

QTEST_GUILESS_MAIN(TstAnonimizacaoArquivo)
#include "tst_anonimizacao_arquivo.moc"
