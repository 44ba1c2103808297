// Times the contacts page on a large database: opening it (search with no filter), a name filter,
// Ctrl+T on a filtered list of about 1,000 contacts and their deletion through "Excluir", against
// baselines measured in the same run on the same database (the bare list statement, and the bare
// deletion statements of another ~1,000 contacts in one transaction, with and without one
// savepoint per contact). Also reports how often the progress line was painted and the longest
// time the event loop went without running a 20 ms timer during the deletion.
//
// With --delete-all (a process of its own): every listed contact (no filter) marked with Ctrl+T and
// deleted through "Excluir", with the memory over the idle page and the window's longest stall,
// against the set-based deletion of the same list on a second copy: the three statements on the
// list's condition in one transaction.
//
// Works on a copy of the given database, which is left untouched.

#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_stream.h"
#include "support/driver.h"
#include "support/proc_status.h"
#include "data/modules/modules.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/shared.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

void linha(const char* o, double v, const char* unidade = "ms") {
    std::printf("%-58s %12.2f %s\n", o, v, unidade);
}

// Keys of the contacts whose e-mail contains `trecho`.
QList<int> chaves(db::Database& base, const QString& trecho) {
    db::Transaction t(base);
    db::Query q(t,
                QStringLiteral("select cod_contato from contatos where cod_contato > 0 and email like :e"));
    q.bind(QStringLiteral("e"), QStringLiteral("%") + trecho + QStringLiteral("%"));
    q.open();
    QList<int> k;
    while (q.next())
        k << q.value(0).toInt();
    q.close();
    t.commit();
    return k;
}

// The three deletions per contact, in one transaction, optionally in a savepoint each.
double excluiDireto(db::Database& base, const QList<int>& ks, bool pontos) {
    QElapsedTimer relogio;
    relogio.start();
    db::Transaction t(base);
    if (pontos) {
        Exclusao_Contatos e(t);
        for (int k : ks)
            if (!e.Exclui(k).isEmpty()) std::printf("baseline: contact %d not deleted\n", k);
    } else {
        db::Query a(t, QStringLiteral("delete from CONTATOS_TELEFONES where COD_CONTATO = :c"));
        db::Query b(t, QStringLiteral("delete from CONTATOS_CATEGORIAS where COD_CONTATO = :c"));
        db::Query c(t, QStringLiteral("delete from CONTATOS where COD_CONTATO = :c"));
        for (int k : ks)
            for (db::Query* q : {&a, &b, &c}) {
                q->bind(QStringLiteral("c"), k);
                q->exec();
            }
    }
    t.commit();
    return ms(relogio);
}

// The set-based deletion of every contact the page lists with no filter.
double excluiTudoDeUmaVez(db::Database& base) {
    QElapsedTimer relogio;
    relogio.start();
    db::Transaction t(base);
    const QString lista = QStringLiteral("select c.cod_contato from contatos c where c.cod_contato > 0");
    for (const char* tabela : {"CONTATOS_TELEFONES", "CONTATOS_CATEGORIAS"})
        db::Query(t, QStringLiteral("delete from %1 where COD_CONTATO in (%2)").arg(QLatin1String(tabela), lista))
            .exec();
    db::Query(t, QStringLiteral("delete from CONTATOS c where c.cod_contato > 0")).exec();
    t.commit();
    return ms(relogio);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool tudo = argc >= 3 && qstrcmp(argv[2], "--delete-all") == 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_contacts <database made with listavo-db --demo>\n");
        return 2;
    }
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), copia)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 2;
    }
    const QString bin = bench::useEngine();

    TDmDB dm(bin);
    dm.setConfigLines({copia, pasta.path()});
    dm.connect();
    shell::Registro()->setDatabase(&dm.Db);
    QObject dono;
    shell::criaModulos(dm, &dono);
    QStringList mensagens;
    shell::testing::setMessageResponder([&mensagens](const shell::ShownMessage& m) {
        mensagens << m.text;
        return true;
    });

    QWidget janela;
    janela.resize(1000, 700);
    auto* lay = new QVBoxLayout(&janela);
    auto* f5 = new QAction(&janela);
    QObject::connect(f5, &QAction::triggered, &janela,
                     [&janela] { shell::Clica_Botao_Frame_Aberto(QStringLiteral("btpesquisar"), &janela); });
    Dm()->contexto.atualizarListas = f5;
    shell::Registro()->SQL_Open_Combos(QString());
    auto* pagina = new TFrContatos(*Dm(), &janela);
    lay->addWidget(pagina);
    janela.show();
    pagina->setVisible(true);
    QTest::qWaitForWindowExposed(&janela);

    std::printf("database: %s (copy)\n\n", argv[1]);

    // Baseline: the bare list statement, first 100 rows.
    {
        QElapsedTimer r;
        r.start();
        db::Transaction t(dm.Db);
        db::Query q(t, Dm()->DmContatos.Qy_Lista.text());
        q.open();
        for (int i = 0; i < 100 && q.next(); ++i) {
        }
        q.close();
        t.commit();
        linha("baseline: bare list statement, first 100 rows", ms(r));
    }

    QElapsedTimer r;
    r.start();
    pagina->Inicializa();
    linha("open the page (search with no filter)", ms(r));
    // The count comes from its own attachment after the first screen: the label says "..." until then.
    const auto contagem = [&] {
        while (pagina->LbTotal->text() == QStringLiteral("..."))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        linha("  count shown after", ms(r));
        std::printf("%-58s %12s\n", "  contacts listed", qPrintable(pagina->LbTotal->text()));
    };
    contagem();

    if (tudo) {
        QTest::qWait(200);
        const qint64 ocioso = procStatusKb("VmRSS");
        const bool pico = resetPeakKb();
        pagina->Grid->setFocus();
        r.restart();
        QTest::keyClick(pagina->Grid, Qt::Key_T, Qt::ControlModifier);
        const qint64 n = listrows::count(pagina->Grid, false);
        QElapsedTimer tique;
        double maiorSilencio = 0;
        QTimer pulso;
        pulso.setInterval(20);
        double quandoSilencio = 0; // when the longest silence ended, from the click
        QObject::connect(&pulso, &QTimer::timeout, [&] {
            const double s = ms(tique);
            if (s > maiorSilencio) {
                maiorSilencio = s;
                quandoSilencio = ms(r);
            }
            tique.restart();
        });
        mensagens.clear();
        tique.start();
        pulso.start();
        r.restart();
        pagina->BtExcluir->click();
        const double total = ms(r);
        pulso.stop();
        const qint64 depois = pico ? procStatusKb("VmHWM") : procStatusKb("VmRSS");
        std::printf("  last message: %s\n", qPrintable(mensagens.value(mensagens.size() - 1)));
        std::printf("%-58s %12s\n", "  contacts listed afterwards", qPrintable(pagina->LbTotal->text()));
        delete pagina;
        // The same list deleted by the set-based statements, on a fresh copy.
        const QString segunda = pasta.filePath(QStringLiteral("bench2.fdb"));
        QFile::copy(QString::fromLocal8Bit(argv[1]), segunda);
        db::Database base2;
        bench::connect(base2, segunda);
        const double conjunto = excluiTudoDeUmaVez(base2);
        base2.disconnect();
        std::printf("\nratio %.2f delete all listed (Ctrl+T, \"Excluir\") / set-based statements (goal <= 1.5)\n",
                    total / conjunto);
        linha("delete all listed through the page", total);
        std::printf("%-58s %12lld\n", "  contacts marked and deleted", (long long)n);
        linha("  set-based statements, one transaction", conjunto);
        linha("  longest event-loop silence during the deletion", maiorSilencio);
        linha("    it ended at, from the click", quandoSilencio);
        linha(pico ? "  peak memory over the idle page (goal <= 100)" : "  memory afterwards over the idle page",
              (depois - ocioso) / 1024.0, "MiB");
        std::fflush(stdout);
        return 0;
    }

    pagina->EdNome->setFocus();
    pagina->EdNome->setText(QStringLiteral("D'Ávila"));
    r.restart();
    QTest::keyClick(pagina->EdNome, Qt::Key_Return);
    linha("name filter \"D'Ávila\" + Enter", ms(r));
    contagem();

    // About 1% of the demo e-mails contain "17@": the list of about 1,000 to mark and delete.
    const QList<int> base = chaves(dm.Db, QStringLiteral("18@"));
    const QList<int> baseSp = chaves(dm.Db, QStringLiteral("19@"));
    QTest::keyClick(pagina->BtLimpar, Qt::Key_Space);
    pagina->EdEmail->setText(QStringLiteral("17@"));
    r.restart();
    QTest::keyClick(pagina->EdEmail, Qt::Key_Return);
    linha("e-mail filter \"17@\" + Enter", ms(r));
    contagem();
    const int n = pagina->LbTotal->text().toInt();

    pagina->Grid->setFocus();
    r.restart();
    QTest::keyClick(pagina->Grid, Qt::Key_T, Qt::ControlModifier);
    linha("Ctrl+T (mark every row of the filtered list)", ms(r));
    const int marcadas = int(listrows::count(pagina->Grid, false));
    std::printf("%-58s %12d\n", "  rows marked", marcadas);

    // Paints of the progress line and the event loop's longest silence while deleting.
    struct Pinturas : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } pinturas;
    pagina->EdTexto->viewport()->installEventFilter(&pinturas);
    QElapsedTimer tique;
    double maiorSilencio = 0;
    QTimer pulso;
    pulso.setInterval(20);
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        maiorSilencio = qMax(maiorSilencio, ms(tique));
        tique.restart();
    });
    mensagens.clear();
    tique.start();
    pulso.start();
    r.restart();
    pagina->BtExcluir->click();
    const double total = ms(r);
    pulso.stop();
    pagina->EdTexto->viewport()->removeEventFilter(&pinturas);
    linha("delete the marked contacts (\"Excluir\", two answers)", total);
    linha("  per contact", total / qMax(1, marcadas));
    std::printf("%-58s %12d\n", "  progress line paints", pinturas.n);
    linha("  longest event-loop silence during the deletion", maiorSilencio);
    std::printf("%-58s %12s\n", "  contacts listed afterwards", qPrintable(pagina->LbTotal->text()));
    std::printf("  last message: %s\n", qPrintable(mensagens.value(mensagens.size() - 1)));

    const double cru = excluiDireto(dm.Db, base, false);
    const double comPontos = excluiDireto(dm.Db, baseSp, true);
    linha("baseline: bare deletions, one transaction, per contact", cru / qMax(1, int(base.size())));
    linha("baseline: + one savepoint per contact, per contact", comPontos / qMax(1, int(baseSp.size())));
    std::printf("\nratios (page deletion per contact / baseline per contact): bare %.2f, savepoints %.2f\n",
                (total / qMax(1, marcadas)) / (cru / qMax(1, int(base.size()))),
                (total / qMax(1, marcadas)) / (comPontos / qMax(1, int(baseSp.size()))));
    shell::testing::setMessageResponder({});
    std::fflush(stdout);
    // The modules must go before the connection.
    delete pagina;
    return 0;
}
