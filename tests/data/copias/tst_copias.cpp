// Backup copies without windows, on real databases (embedded and on the test server): a copy is
// verified, named and reported; killed midway it leaves nothing under a final name and the
// database untouched; a restored copy is checked and put in place only when nobody else is
// connected, the replaced database kept beside it; the folder keeps the newest copies only.
#include "data/copias/copias.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// The version these tests hand to restauraAoLado and troca. It has to match what a fresh
// TempDatabase carries in the opcoes row with cod_opcao 0: the "another version" case below writes
// 1.00 into that row and the restore is refused for it.
const QString kVersao = QStringLiteral("2.00");

// Files of a folder other than the lock, sorted.
QStringList arquivos(const QString& pasta) {
    // Hidden is asked for so that a leftover whose name starts with a dot shows up too. The lock's
    // own name starts with one, hence its removal on the next line.
    QStringList a = QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    a.removeAll(".copias.trava");
    return a;
}

// QVERIFY returns only from this helper: on failure the test is marked as failed, but the calling
// test runs on. The file is closed, and so flushed, when f goes out of scope.
void cria(const QString& arquivo, const QByteArray& conteudo = "x") {
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

} // namespace

// Qt Test runs initTestCase first, then the slots in order, calling a slot once for each row of
// its _data partner. The tests share no members: each one makes its own databases and folders, so
// a new test can go anywhere.
class CopiasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testdb::useBuildEngine(); }
    void copyIsVerifiedNamedAndReported_data();
    void copyIsVerifiedNamedAndReported();
    void otherStationsWorkMeanwhile();
    void oneRunAtATimePerFolder();
    void killedMidwayLeavesNothingUnderAFinalName_data();
    void killedMidwayLeavesNothingUnderAFinalName();
    void keepsTheNewestCopiesOfItsOwnName_data();
    void keepsTheNewestCopiesOfItsOwnName();
    void restoredBesideAndSwappedWhenAlone_data();
    void restoredBesideAndSwappedWhenAlone();
    void restoreRefusesWhatIsNotThisProgramsCopy_data();
    void restoreRefusesWhatIsNotThisProgramsCopy();
    void serverRefusesALoginWithoutTheRight();
    void swapCutShortIsCompleted();
    void swapCanWipeTheReplacedDatabase();
    void orderRenamesOnlyItsOwnFiles_data();
    void orderRenamesOnlyItsOwnFiles();
    void settings_data();
    void settings();
    void defaultFolder_data();
    void defaultFolder();
};

// The server row skips itself when no test server is configured, so the embedded row still runs on
// a machine without one.
void CopiasTest::copyIsVerifiedNamedAndReported_data() {
    QTest::addColumn<bool>("servidor");
    QTest::newRow("embutido") << false;
    QTest::newRow("servidor") << true;
}

// Runs one backup with a fixed clock and checks it from three sides: the returned Resultado, the
// files in the folder, and what lista and ultima read back from that folder.
void CopiasTest::copyIsVerifiedNamedAndReported() {
    QFETCH(bool, servidor);
    if (servidor && testdb::server().isEmpty()) QSKIP("sem LISTAVO_TEST_SERVER");
    testdb::TempDatabase base(servidor);
    db::fillDemo(base.database(), 400);
    // Counted before the copy and with nobody else writing, so the counts of the copy must equal
    // these exactly.
    const db::Contagens antes = db::contaLinhas(base.database());
    QTemporaryDir pasta;
    // Passed to faz as the time of the copy, which makes the file name predictable: 4 January 2026
    // at 10:15:30 gives base_2026-01-04_10-15-30.fbk. It has no milliseconds, so it survives a
    // name or report that is precise to the second.
    const QDateTime agora(QDate(2026, 1, 4), QTime(10, 15, 30));
    QList<QPair<copias::Fase, int>> passos;
    // The "copias" subfolder does not exist yet, as QTemporaryDir makes only its own root; faz has
    // to create it.
    const copias::Resultado r = copias::faz(
        base.name(), testdb::login(), pasta.filePath("copias"), 10,
        [&](copias::Fase f, int m) {
            passos.append({f, m});
        },
        agora);
    QVERIFY2(r.ok, qPrintable(r.erro));
    QCOMPARE(QFileInfo(r.copia.arquivo).fileName(), QStringLiteral("base_2026-01-04_10-15-30.fbk"));
    // The comparison is with the whole folder, so a temporary file left behind after a successful
    // run would fail here.
    QCOMPARE(arquivos(pasta.filePath("copias")),
             (QStringList{"base_2026-01-04_10-15-30.fbk", "base_2026-01-04_10-15-30.txt"}));
    QCOMPARE(r.copia.linhas, antes);
    QCOMPARE(r.copia.contatos, 400);
    // Both phases, each from its start to its end, never going back.
    QVERIFY(!passos.isEmpty());
    // Progress is in thousandths of the current phase, so a full run goes from (Copiando, 0) to
    // (Verificando, 1000).
    QCOMPARE(passos.first(), qMakePair(copias::Fase::Copiando, 0));
    QCOMPARE(passos.last(), qMakePair(copias::Fase::Verificando, 1000));
    // The number may fall only where the phase rises, as from (Copiando, 1000) to (Verificando,
    // 0). This relies on the order of the values in Fase.
    for (int i = 1; i < passos.size(); ++i)
        QVERIFY(passos[i].first > passos[i - 1].first || passos[i].second >= passos[i - 1].second);

    // What the folder says of it, from the report.
    const QList<copias::Copia> lista = copias::lista(pasta.filePath("copias"));
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista[0].feitaEm, agora);
    QCOMPARE(lista[0].contatos, 400);
    QCOMPARE(lista[0].linhas, antes);
    QCOMPARE(copias::ultima(pasta.filePath("copias"), base.name()), agora);
    // The folder now holds a copy of base only. Asked about a database of another name, ultima
    // must answer with an invalid date, not with the date of that copy.
    QVERIFY(!copias::ultima(pasta.filePath("copias"), "/srv/outra.fdb").isValid());
}

// The backup reads one snapshot: rows committed by another station meanwhile neither fail it
// nor make the verification disagree.
void CopiasTest::otherStationsWorkMeanwhile() {
    testdb::TempDatabase base;
    db::fillDemo(base.database(), 5000);
    QTemporaryDir pasta;
    // fim and escritas are used by both threads while they run, so they are atomic. erroDoOutro is
    // a plain string, which is fine only because it is read after join.
    std::atomic_bool fim{false};
    std::atomic_int escritas{0};
    QString erroDoOutro;
    // The thread opens its own attachment, to act as a separate station. It must catch db::Error
    // itself: an exception that leaves a thread's function ends the whole program.
    std::thread outro([&] {
        try {
            auto d = base.attach();
            while (!fim) {
                testdb::executa(*d, "insert into contatos (nome) values ('Durante a cópia')");
                // Counted only after the insert has returned, so a failed insert is not included
                // in the totals compared below.
                ++escritas;
            }
        } catch (const db::Error& e) {
            erroDoOutro = e.text();
        }
    });
    const copias::Resultado r = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    // The thread is stopped and joined before the first check. A failing QVERIFY returns at once,
    // and destroying a thread that is still joinable would terminate the test program.
    fim = true;
    outro.join();
    QVERIFY2(erroDoOutro.isEmpty(), qPrintable(erroDoOutro));
    QVERIFY2(r.ok, qPrintable(r.erro));
    // Without at least one insert during the backup the test would pass without having tried
    // anything.
    QVERIFY(escritas > 0);
    // The table holds one row more than the 5000 demo contacts, hence 5001. With 30 inserts the
    // total must be 5031: the backup made no insert of the other station disappear.
    QCOMPARE(testdb::contagens(base.name()).value("CONTATOS"), 5001 + escritas);
    // How many inserts fall before the snapshot depends on timing, so only the limits are checked:
    // with 30 inserts, from 5000 to 5030. The extra row of the table is not part of this count.
    QVERIFY(r.copia.contatos >= 5000 && r.copia.contatos <= 5000 + escritas);
}

// Takes the folder's lock in the place of another run, expects faz to give up without writing,
// then frees the lock and expects the same call to work. The second half shows that the lock alone
// caused the refusal.
void CopiasTest::oneRunAtATimePerFolder() {
    testdb::TempDatabase base;
    QTemporaryDir pasta;
    QLockFile outraCopia(pasta.filePath(".copias.trava"));
    // With a timeout of 0 this does not wait. It must succeed, or the refusal below would have
    // some other cause.
    QVERIFY(outraCopia.tryLock(0));
    copias::Resultado r = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    QVERIFY(!r.ok);
    QVERIFY2(r.erro.contains("Outra cópia de segurança"), qPrintable(r.erro));
    // arquivos leaves the lock file out, so an empty list means that the refused run wrote nothing
    // of its own.
    QCOMPARE(arquivos(pasta.path()), QStringList());
    outraCopia.unlock();
    r = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    QVERIFY2(r.ok, qPrintable(r.erro));
}

// The phase travels as an int because copia_helper prints it as one, and the test compares it with
// the second word of a FASE line.
void CopiasTest::killedMidwayLeavesNothingUnderAFinalName_data() {
    QTest::addColumn<int>("fase");
    QTest::newRow("copiando") << int(copias::Fase::Copiando);
    QTest::newRow("verificando") << int(copias::Fase::Verificando);
    QTest::newRow("restaurando") << int(copias::Fase::Restaurando);
}

// Starts copia_helper as a separate process, follows its FASE lines and kills it inside the wanted
// phase. Then it checks the database and the files left over, and runs the same operation again in
// this process to see that it recovers.
void CopiasTest::killedMidwayLeavesNothingUnderAFinalName() {
    QFETCH(int, fase);
    testdb::TempDatabase base;
    // Enough rows for a phase to last and report several steps, so that the kill can land between
    // 200 and 999 thousandths.
    db::fillDemo(base.database(), 20000);
    const db::Contagens antes = db::contaLinhas(base.database());
    QTemporaryDir pasta;
    const bool restaurando = fase == int(copias::Fase::Restaurando);
    QString copia;
    // A restore needs a finished copy to start from. It is made here in full, so that only the
    // restore is interrupted.
    if (restaurando) {
        const copias::Resultado feita = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
        QVERIFY2(feita.ok, qPrintable(feita.erro));
        copia = feita.copia.arquivo;
    }
    QProcess p;
    // The helper tells its two modes apart by the first word and the number of arguments: five for
    // a restore, three for a copy. The programs' folder is last in both.
    p.start(QCoreApplication::applicationDirPath() + "/copia_helper",
            restaurando ? QStringList{"restaura", base.name(), base.folder() + "/", copia,
                                      qEnvironmentVariable("LISTAVO_BIN")}
                        : QStringList{base.name(), pasta.path(), qEnvironmentVariable("LISTAVO_BIN")});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    bool matou = false;
    // The loop also ends when the helper exits or stays silent for 30 seconds; matou is then false
    // and the check after the loop prints all the output received.
    while (!matou && p.state() == QProcess::Running && p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        // A read can end in the middle of a line, so the whole output is split again each time. A
        // number cut short cannot match by mistake: 1000 cut to 100, or 950 cut to 95, is below
        // 200.
        for (const QByteArray& linha : out.split('\n')) {
            const QList<QByteArray> partes = linha.split(' ');
            // Well into the phase: its file is being written.
            if (partes.size() == 3 && partes[0] == "FASE" && partes[1].toInt() == fase &&
                partes[2].toInt() >= 200 && partes[2].toInt() < 1000) {
                // kill gives the helper no chance to clean up: no destructor runs, so the files
                // stay as they were at that instant, as after a power cut.
                p.kill();
                matou = true;
                break;
            }
        }
    }
    QVERIFY2(matou, out.constData());
    // The process must be gone before the database is opened again and the folder is listed; kill
    // only asks for its end.
    p.waitForFinished();
    QCOMPARE(testdb::contagens(base.name()), antes);
    if (restaurando) {
        // Beside the database only the dead restore's temporary file, which the next one removes.
        QStringList ao = QDir(base.folder()).entryList(QDir::Files);
        // With the database itself taken out of the list, exactly one file may remain, and it must
        // bear the temporary mark.
        ao.removeAll("base.fdb");
        QCOMPARE(ao.size(), 1);
        QVERIFY2(ao[0].startsWith("base.fdb.criando-"), qPrintable(ao[0]));
        const copias::Restauracao r =
            copias::restauraAoLado(base.name(), base.folder() + "/", testdb::login(), copia, kVersao);
        QVERIFY2(r.ok, qPrintable(r.erro));
        // Only the file of the new restore matches the temporary pattern now, so the one left by
        // the killed restore has been removed.
        QCOMPARE(QDir(base.folder()).entryList({"base.fdb.criando-*"}, QDir::Files),
                 QStringList{QFileInfo(r.provisoriaArquivo).fileName()});
        copias::descarta(r, testdb::login());
        return;
    }
    // An empty folder passes as well. What counts is that a file left behind has the temporary
    // mark in its name and cannot be taken for a finished copy.
    for (const QString& a : arquivos(pasta.path()))
        QVERIFY2(a.contains(".criando-"), qPrintable(a));

    // The next run clears what the dead one left.
    const copias::Resultado r = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    // The killed run had no chance to release the folder's lock, so this success also shows that a
    // dead process does not block later copies.
    QVERIFY2(r.ok, qPrintable(r.erro));
    QCOMPARE(arquivos(pasta.path()),
             (QStringList{QFileInfo(r.copia.arquivo).fileName(),
                          QFileInfo(copias::relatorioDe(r.copia.arquivo)).fileName()}));
}

// Rows give the files before, the number to keep and the files expected after. The expected lists
// must be in name order, since the test compares them with a sorted listing.
void CopiasTest::keepsTheNewestCopiesOfItsOwnName_data() {
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<int>("manter");
    QTest::addColumn<QStringList>("depois");
    const QStringList tres{"base_2025-12-30_09-00-00.fbk", "base_2026-01-02_09-00-00.fbk",
                           "base_2026-01-03_09-00-00.fbk"};
    // Keeping two of three drops 2025-12-30, the oldest by the date in its name; the files
    // themselves are all created at the same moment.
    QTest::newRow("beyond two") << tres << 2
                                << QStringList{"base_2026-01-02_09-00-00.fbk",
                                               "base_2026-01-03_09-00-00.fbk"};
    QTest::newRow("within ten") << tres << 10 << tres;
    // Two copies made in the same second differ by a suffix, and the one with _2 counts as the
    // newer.
    QTest::newRow("same second") << QStringList{"base_2026-01-03_09-00-00.fbk",
                                                "base_2026-01-03_09-00-00_2.fbk"}
                                 << 1 << QStringList{"base_2026-01-03_09-00-00_2.fbk"};
    // Even with 0 to keep, only the name made of the database's name, a date and a time is
    // deleted. base.fbk has no date and outra_ belongs to another database, so both stay.
    QTest::newRow("other names are the user's")
        << QStringList{"base_2026-01-01_09-00-00.fbk", "minha.fbk", "outra_2020-01-01_00-00-00.fbk",
                       "base.fbk"}
        << 0 << QStringList{"base.fbk", "minha.fbk", "outra_2020-01-01_00-00-00.fbk"};
}

void CopiasTest::keepsTheNewestCopiesOfItsOwnName() {
    QFETCH(QStringList, antes);
    QFETCH(int, manter);
    QFETCH(QStringList, depois);
    QTemporaryDir pasta;
    for (const QString& a : antes) {
        cria(pasta.filePath(a));
        // Each copy gets a report, so that the last check can see that reports are deleted along
        // with their copies.
        cria(copias::relatorioDe(pasta.filePath(a)));
    }
    // Only the file name of this path matters here: it gives the prefix base_ that marks the
    // copies poda may delete.
    copias::poda(pasta.path(), "/srv/dados/base.fdb", manter);
    QCOMPARE(QDir(pasta.path()).entryList({"*.fbk"}, QDir::Files, QDir::Name), depois);
    // A report goes with its copy.
    QCOMPARE(QDir(pasta.path()).entryList({"*.txt"}, QDir::Files).size(), depois.size());
}

void CopiasTest::restoredBesideAndSwappedWhenAlone_data() {
    QTest::addColumn<bool>("servidor");
    QTest::newRow("embutido") << false;
    QTest::newRow("servidor") << true;
}

// Follows a restore from end to end: copy, damage, restore beside the database, order written and
// read back, swap refused while another program is connected, swap done. daCopia and depoisDoErro
// differ, so comparing counts tells which of the two databases is under a name.
void CopiasTest::restoredBesideAndSwappedWhenAlone() {
    QFETCH(bool, servidor);
    if (servidor && testdb::server().isEmpty()) QSKIP("sem LISTAVO_TEST_SERVER");
    testdb::TempDatabase base(servidor);
    db::fillDemo(base.database(), 300);
    const db::Contagens daCopia = db::contaLinhas(base.database());
    QTemporaryDir pasta;
    const copias::Resultado feita = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    QVERIFY2(feita.ok, qPrintable(feita.erro));
    // The mistake the copy undoes.
    testdb::executa(base.database(), "delete from contatos_telefones");
    const db::Contagens depoisDoErro = db::contaLinhas(base.database());
    QCOMPARE(depoisDoErro.value("CONTATOS_TELEFONES"), 0);

    const QString pastaDados = base.folder() + "/";
    // The test's own attachment is still open at this point: restoring beside the database does
    // not need it to be free, only the swap does.
    const copias::Restauracao r =
        copias::restauraAoLado(base.name(), pastaDados, testdb::login(), feita.copia.arquivo, kVersao);
    QVERIFY2(r.ok, qPrintable(r.erro));
    QCOMPARE(r.linhas, daCopia);
    QCOMPARE(r.contatos, 300);
    QVERIFY2(QFileInfo(r.provisoriaArquivo).fileName().startsWith("base.fdb.criando-"),
             qPrintable(r.provisoriaArquivo));
    // The restored file is in the same folder as the database, which lets the swap be done by
    // renaming.
    QCOMPARE(QFileInfo(r.provisoriaArquivo).absolutePath(), base.folder());

    const QDateTime agora(QDate(2026, 1, 4), QTime(11, 0, 0));
    copias::Troca pedido = copias::preparaTroca(base.name(), pastaDados, r, "cópia de teste", agora);
    // An arbitrary number, set only to see that it survives being written and read.
    pedido.processo = 4321;
    QCOMPARE(pedido.guardadaArquivo, base.folder() + "/base_substituida_2026-01-04_11-00-00.fdb");
    QTemporaryDir ajustes;
    // From here on the swap works from lido, the order read from the file, so a field lost in
    // writing would show in the swap as well. The accented description also tries the encoding.
    QVERIFY(copias::gravaPedido(ajustes.filePath("restauracao.ini"), pedido));
    copias::Troca lido;
    QVERIFY(copias::lePedido(ajustes.filePath("restauracao.ini"), lido));
    QCOMPARE(lido.processo, 4321);
    QCOMPARE(lido.base, pedido.base);
    QCOMPARE(lido.provisoriaArquivo, pedido.provisoriaArquivo);
    QCOMPARE(lido.guardadaArquivo, pedido.guardadaArquivo);
    QCOMPARE(lido.descricao, pedido.descricao);

    // The test's own attachment would otherwise count as a connected program: the refusal below
    // expects exactly one, and the final swap expects none.
    base.database().disconnect();
    {
        // Holds a connection until the end of this block. The swap after the block depends on it
        // being gone by then.
        testdb::OutroPrograma outro;
        QVERIFY(outro.inicia(base.name()));
        const copias::ResultadoTroca recusada = copias::troca(lido, testdb::login(), kVersao, 1);
        QVERIFY(!recusada.ok);
        QCOMPARE(recusada.conectados.size(), 1);
        QVERIFY2(recusada.conectados[0].contains("conexao_helper"), qPrintable(recusada.conectados[0]));
        // Nothing changed: the other program still works on the database as it was.
        QCOMPARE(testdb::contagens(base.name()), depoisDoErro);
        // The restored file is still there and the kept name is still unused, so the very same
        // order can be carried out once the other program has left.
        QVERIFY(QFileInfo::exists(r.provisoriaArquivo));
        QVERIFY(!QFileInfo::exists(pedido.guardadaArquivo));
    }
    const copias::ResultadoTroca feitaTroca = copias::troca(lido, testdb::login(), kVersao, 5);
    QVERIFY2(feitaTroca.ok, qPrintable(feitaTroca.erro));
    QVERIFY(feitaTroca.feita);
    QCOMPARE(testdb::contagens(base.name()), daCopia);
    QVERIFY(!QFileInfo::exists(r.provisoriaArquivo));
    // The replaced database is kept beside it, open again.
    QCOMPARE(testdb::contagens(copias::nomeNoMotor(base.name(), pedido.guardadaArquivo)), depoisDoErro);
}

// Each case is refused for a different reason: the file is no backup at all, its data are of
// another version, or its row counts differ from the report.
void CopiasTest::restoreRefusesWhatIsNotThisProgramsCopy_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("not a backup") << "texto"
                                  << "não pôde ser restaurada";
    QTest::newRow("another version") << "versao"
                                     << "versão \"1.00\"";
    QTest::newRow("report disagrees") << "relatorio"
                                      << "não confere";
}

void CopiasTest::restoreRefusesWhatIsNotThisProgramsCopy() {
    QFETCH(QString, caso);
    QFETCH(QString, mensagem);
    testdb::TempDatabase base;
    QTemporaryDir pasta;
    QString copia = pasta.filePath("copia.fbk");
    if (caso == "texto") {
        cria(copia, QByteArray(5000, 'a'));
    } else {
        // A separate database supplies the copy, so that the one being restored over is not
        // touched by the preparation.
        testdb::TempDatabase outra;
        if (caso == "versao")
            testdb::executa(outra.database(), "update opcoes set valor = '1.00' where cod_opcao = 0");
        // faz copies a database of version 1.00 without objecting; the version is checked when
        // restoring.
        const copias::Resultado feita = copias::faz(outra.name(), testdb::login(), pasta.path(), 10);
        QVERIFY2(feita.ok, qPrintable(feita.erro));
        copia = feita.copia.arquivo;
        if (caso == "relatorio") {
            QFile f(copias::relatorioDe(copia));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray texto = f.readAll();
            f.close();
            // Report lines are a table name, a tab and a count. The copy holds 60 rows in
            // ETIQUETAS, so 61 makes the report disagree. If the initial data ever had another
            // count, this would replace nothing and the restore would no longer be refused.
            texto.replace("ETIQUETAS\t60", "ETIQUETAS\t61");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(texto);
        }
    }
    const QStringList antes = QDir(base.folder()).entryList(QDir::Files);
    const copias::Restauracao r =
        copias::restauraAoLado(base.name(), base.folder() + "/", testdb::login(), copia, kVersao);
    QVERIFY(!r.ok);
    QVERIFY2(r.erro.contains(mensagem), qPrintable(r.erro));
    // The same list as before means that a restore refused late, after its temporary file was
    // created, has also removed that file.
    QCOMPARE(QDir(base.folder()).entryList(QDir::Files), antes);
}

// A server's login that may neither back up nor restore (not the owner, not SYSDBA): each is
// refused with the server's own reason, and nothing is left beside the database.
void CopiasTest::serverRefusesALoginWithoutTheRight() {
    if (testdb::server().isEmpty()) QSKIP("sem LISTAVO_TEST_SERVER");
    testdb::TempDatabase base(true);
    const db::Login semDireito{QStringLiteral("LISTAVO_SEM_DIREITO"), QStringLiteral("Sem.Direito1")};
    // "create or alter" also works when an interrupted run left the account behind. Firebird keeps
    // users per plugin, so the drop below has to name the same one.
    testdb::executa(base.database(), QStringLiteral("create or alter user %1 password '%2' using plugin Srp")
                                         .arg(semDireito.user, semDireito.password));
    // Drops the account however the test ends, including an early return from a failed check. It
    // is declared after base and so destroyed before it, while the connection still exists. Errors
    // are swallowed because an exception leaving a destructor would end the program.
    struct Remove {
        db::Database& d;
        ~Remove() {
            try {
                testdb::executa(d, "drop user LISTAVO_SEM_DIREITO using plugin Srp");
            } catch (const db::Error&) {
            }
        }
    } remove{base.database()};
    QTemporaryDir pasta;
    const copias::Resultado copia = copias::faz(base.name(), semDireito, pasta.path(), 10);
    QVERIFY(!copia.ok);
    // The fixed sentence is followed by two carriage returns and then the reason. The length check
    // makes sure that a reason is really there.
    QVERIFY2(copia.erro.startsWith("A cópia de segurança não pôde ser feita.\r\r") &&
                 copia.erro.size() > QStringLiteral("A cópia de segurança não pôde ser feita.\r\r").size(),
             qPrintable(copia.erro));
    QCOMPARE(arquivos(pasta.path()), QStringList());

    // Made with the proper login, so that the restore below has a good copy and can fail only for
    // want of rights.
    const copias::Resultado feita = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    QVERIFY2(feita.ok, qPrintable(feita.erro));
    const QStringList antes = QDir(base.folder()).entryList(QDir::Files);
    const copias::Restauracao r =
        copias::restauraAoLado(base.name(), base.folder() + "/", semDireito, feita.copia.arquivo, kVersao);
    QVERIFY(!r.ok);
    QVERIFY2(r.erro.startsWith("A cópia não pôde ser restaurada.\r\r") &&
                 r.erro.size() > QStringLiteral("A cópia não pôde ser restaurada.\r\r").size(),
             qPrintable(r.erro));
    QCOMPARE(QDir(base.folder()).entryList(QDir::Files), antes);
}

// Stopped between its two renames (the working database already under its kept name), the next
// start completes the swap.
void CopiasTest::swapCutShortIsCompleted() {
    testdb::TempDatabase base;
    db::fillDemo(base.database(), 50);
    const db::Contagens daCopia = db::contaLinhas(base.database());
    QTemporaryDir pasta;
    const copias::Resultado feita = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    QVERIFY2(feita.ok, qPrintable(feita.erro));
    // Makes the working database differ from the copy, so that the counts at the end show which
    // file got which name.
    testdb::executa(base.database(), "delete from contatos_categorias");
    base.database().disconnect();
    const copias::Restauracao r = copias::restauraAoLado(base.name(), base.folder() + "/", testdb::login(),
                                                         feita.copia.arquivo, kVersao);
    QVERIFY2(r.ok, qPrintable(r.erro));
    const copias::Troca pedido = copias::preparaTroca(base.name(), base.folder() + "/", r, "x");
    {
        // The database is closed before its file is moved, and the block ends the service object
        // before the rename.
        db::Servico s(base.name(), testdb::login());
        s.fecha(base.name(), 5);
    }
    // Does the first rename by hand. No file has the working name now: the old database is under
    // its kept name and the restored one still under its temporary name, which is where troca has
    // to pick up.
    QVERIFY(QFile::rename(pedido.baseArquivo, pedido.guardadaArquivo));

    const copias::ResultadoTroca t = copias::troca(pedido, testdb::login(), kVersao, 5);
    QVERIFY2(t.ok, qPrintable(t.erro));
    QCOMPARE(testdb::contagens(base.name()), daCopia);
    QCOMPARE(testdb::contagens(pedido.guardadaArquivo).value("CONTATOS_CATEGORIAS"), 0);
    // Carried out again (the start that did it died before it said so), it changes nothing.
    const copias::ResultadoTroca outraVez = copias::troca(pedido, testdb::login(), kVersao, 5);
    QVERIFY(outraVez.ok && outraVez.feita);
    QCOMPARE(testdb::contagens(base.name()), daCopia);
}

// After an anonymisation the replaced database still holds the deleted texts: the order can
// have it wiped instead of kept, also when the swap is carried out again.
void CopiasTest::swapCanWipeTheReplacedDatabase() {
    testdb::TempDatabase base;
    db::fillDemo(base.database(), 50);
    // A distinctive text is inserted and deleted before the copy is made. A backup carries only
    // live rows, so the restored file should hold no trace of it, while the pages of the old one
    // still can.
    testdb::executa(base.database(), "insert into contatos (nome, cargo) values ('Zulmira Quintanilha', "
                                     "'Gerente de Pirotecnia')");
    testdb::executa(base.database(), "delete from contatos where nome = 'Zulmira Quintanilha'");
    QTemporaryDir pasta;
    const copias::Resultado feita = copias::faz(base.name(), testdb::login(), pasta.path(), 10);
    QVERIFY2(feita.ok, qPrintable(feita.erro));
    const db::Contagens daCopia = db::contaLinhas(base.database());
    base.database().disconnect();
    const copias::Restauracao r = copias::restauraAoLado(base.name(), base.folder() + "/", testdb::login(),
                                                         feita.copia.arquivo, kVersao);
    QVERIFY2(r.ok, qPrintable(r.erro));
    copias::Troca pedido = copias::preparaTroca(base.name(), base.folder() + "/", r, "x");
    pedido.apagaGuardada = true;
    // Written and read back; an order of an earlier version, without the line, keeps it.
    QTemporaryDir ajustes;
    QVERIFY(copias::gravaPedido(ajustes.filePath("restauracao.ini"), pedido));
    copias::Troca lido;
    QVERIFY(copias::lePedido(ajustes.filePath("restauracao.ini"), lido));
    QVERIFY(lido.apagaGuardada);
    copias::Troca guardar = pedido;
    guardar.apagaGuardada = false;
    QVERIFY(copias::gravaPedido(ajustes.filePath("antigo.ini"), guardar));
    QVERIFY(copias::lePedido(ajustes.filePath("antigo.ini"), guardar));
    QVERIFY(!guardar.apagaGuardada);

    // In the second round the temporary file and the replaced database are both gone already.
    // troca must still report the swap done and the old database wiped, without changing the
    // counts.
    for (int vez = 0; vez < 2; ++vez) {
        const copias::ResultadoTroca t = copias::troca(lido, testdb::login(), kVersao, 5);
        QVERIFY2(t.ok && t.feita && t.guardadaApagada, qPrintable(t.erro));
        QVERIFY(!QFileInfo::exists(pedido.guardadaArquivo));
        QCOMPARE(testdb::contagens(base.name()), daCopia);
    }
    QCOMPARE(arquivos(base.folder()), QStringList{"base.fdb"});
    QFile f(base.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the file, because a query would not show text left over from a
    // deleted row.
    QVERIFY(!f.readAll().contains("Pirotecnia"));
}

// "@" stands for the folder of the test's database, which is not known until the test runs. Each
// row spoils a single field of an order that is otherwise in keeping with the database.
void CopiasTest::orderRenamesOnlyItsOwnFiles_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::newRow("restored elsewhere") << "provisoria"
                                        << "/tmp/base.fdb.criando-00000000";
    QTest::newRow("restored not temporary") << "provisoria"
                                            << "@/outra.fdb";
    QTest::newRow("kept elsewhere") << "guardada"
                                    << "/tmp/base_substituida_2026-01-01_00-00-00.fdb";
    QTest::newRow("kept over another file") << "guardada"
                                            << "@/contas.fdb";
    QTest::newRow("other database") << "arquivo"
                                    << "@/outra.fdb";
}

void CopiasTest::orderRenamesOnlyItsOwnFiles() {
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    testdb::TempDatabase base;
    const db::Contagens antes = db::contaLinhas(base.database());
    base.database().disconnect();
    copias::Troca t;
    t.base = base.name();
    t.baseArquivo = base.path();
    t.provisoriaArquivo = base.path() + ".criando-12345678";
    t.guardadaArquivo = base.folder() + "/base_substituida_2026-01-01_00-00-00.fdb";
    // The temporary file really exists, so an order is not refused merely because there is nothing
    // to put in place. It is copied after the disconnect, when the test no longer has the database
    // open.
    QFile::copy(base.path(), t.provisoriaArquivo);
    valor.replace("@", base.folder());
    if (campo == "provisoria") t.provisoriaArquivo = valor;
    if (campo == "guardada") t.guardadaArquivo = valor;
    if (campo == "arquivo") t.baseArquivo = valor;
    // Listed after the copy above, so the comparison at the end also shows that the refused order
    // left the temporary file where it was.
    const QStringList arquivosAntes = QDir(base.folder()).entryList(QDir::Files);
    const copias::ResultadoTroca r = copias::troca(t, testdb::login(), kVersao, 1);
    QVERIFY(!r.ok);
    QVERIFY2(r.erro.contains("não corresponde"), qPrintable(r.erro));
    QCOMPARE(QDir(base.folder()).entryList(QDir::Files), arquivosAntes);
    QCOMPARE(testdb::contagens(base.name()), antes);
}

// The settings file has three lines: folder, number of copies to keep, how often to copy
// automatically. Both CRLF and LF line ends are read.
void CopiasTest::settings_data() {
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<int>("manter");
    QTest::addColumn<int>("automatica");
    QTest::newRow("no file") << QByteArray() << "" << 10 << int(copias::Automatica::Diaria);
    QTest::newRow("all three") << QByteArray("/mnt/copias\r\n3\r\nsemanal\r\n") << "/mnt/copias" << 3
                               << int(copias::Automatica::Semanal);
    QTest::newRow("off, LF lines") << QByteArray("\n7\ndesligada\n") << "" << 7
                                   << int(copias::Automatica::Desligada);
    // A value that cannot be used falls back to its default by itself: 0 becomes 10 and an unknown
    // word becomes Diaria, while the folder on the first line is still taken.
    QTest::newRow("values out of place")
        << QByteArray("/c\r\n0\r\nsempre\r\n") << "/c" << 10 << int(copias::Automatica::Diaria);
    QTest::newRow("folder only, UTF-8")
        << QByteArray("/mnt/cópias") << "/mnt/cópias" << 10 << int(copias::Automatica::Diaria);
}

void CopiasTest::settings() {
    QFETCH(QByteArray, arquivo);
    QFETCH(QString, pasta);
    QFETCH(int, manter);
    QFETCH(int, automatica);
    QTemporaryDir dir;
    const QString nome = dir.filePath("copias.ini");
    // A null array means that no file is created, which is how the "no file" row tests a missing
    // file and not an empty one.
    if (!arquivo.isNull()) cria(nome, arquivo);
    const copias::Ajustes a = copias::leAjustes(nome);
    QCOMPARE(a.pasta, pasta);
    QCOMPARE(a.manter, manter);
    QCOMPARE(int(a.automatica), automatica);
    // Written back, read the same.
    QVERIFY(copias::gravaAjustes(nome, a));
    const copias::Ajustes b = copias::leAjustes(nome);
    QCOMPARE(b.pasta, a.pasta);
    QCOMPARE(b.manter, a.manter);
    QCOMPARE(b.automatica, a.automatica);
}

// The default is a folder "copias" beside the data folder: /mnt/listavo/dados/ gives
// /mnt/listavo/copias. For an installed program the data folder is ignored and the user's own
// folder, the third argument, is used.
void CopiasTest::defaultFolder_data() {
    QTest::addColumn<QString>("dados");
    QTest::addColumn<bool>("instalado");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("build folder") << "/w/build/bin/dados/" << false << "/w/build/bin/copias";
    QTest::newRow("office share") << "/mnt/listavo/dados/" << false << "/mnt/listavo/copias";
    QTest::newRow("installed") << "/mnt/listavo/dados/" << true << "/home/ana/.local/share/listavo/copias";
}

void CopiasTest::defaultFolder() {
    QFETCH(QString, dados);
    QFETCH(bool, instalado);
    QFETCH(QString, esperada);
    QCOMPARE(copias::pastaPadrao(dados, instalado, "/home/ana/.local/share/listavo"), esperada);
}

// The variant without a GUI needs no display, but still creates the QCoreApplication whose folder
// is used above to find copia_helper.
QTEST_GUILESS_MAIN(CopiasTest)
#include "tst_copias.moc"
