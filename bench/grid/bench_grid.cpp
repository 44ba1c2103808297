// Runner search against the bare list statement, and the memory of a fully scrolled list.
#include "contacts/condicao.h"
#include "contacts/fr_contatos.h"
#include "data/grid/lista_util.h"
#include "data/grid/tag.h"
#include "data/modules/modules.h"
#include "data/schema.h"

#include "support/driver.h"
#include "support/proc_status.h"
#include "support/median.h"
#include "data/grid/list_stream.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The measurements need ListaUtil's search only, so the wheel and search-key handlers are given
// empty bodies.
class Runner : public ListaUtil {
public:
    void OnMouseWheelDown_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnMouseWheelUp_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnKeyPress_Pesquisa_Grid(QObject*, QChar&) override {}
};

// The contacts page's list statement, from its data module.
QStringList contactsLines() {
    return TDmContatos::linhasDaLista();
}

// The statement the previous version listed the contacts by, byte for byte on the names, to time
// a search that finds nothing against on the database as it was before its conversion.
QStringList linhasAntigas() {
    return {
        "select c.cod_contato,c.nome, c.Bairro, c.email, c.endereco, c.cep, c.CARGO, c.CNPJ_CPF, "
        "c.DATA_ANIVERSARIO, c.EMPRESA, c.SITE, case when ct.ddd_ddi<>'' then "
        "('('||ct.ddd_ddi||') '||ct.telefone) else ct.telefone end as telefone, c.estado, c.cidade, c.pais, "
        "c.forma_tratamento, c.base_legal, c.data_consentimento, c.origem_consentimento, "
        "c.texto_consentimento",
        "from contatos c",
        "left join contatos_telefones ct on ct.cod_contato=c.cod_contato and ct.principal='P'",
        "where c.cod_contato>0",
        " and c.nome like '%qqzzyyxx%'",
        "order by c.nome || ''"};
}

// The contacts page's condition for a name typed in its filter.
QString porNome(const QString& nome) {
    contacts::FiltrosContatos f;
    f.nome = nome;
    return contacts::condicaoContatos(f);
}

// A high-water mark for the whole process: it does not fall when memory is freed. That is why the
// scrolling and marking figures are taken in separate processes.
qint64 peakKb() {
    return procStatusKb("VmHWM");
}

struct Page {
    QWidget window;
    QGroupBox* box;
    DbGrid* grid;
    QLabel* total;
    QPlainTextEdit* memo;
    Page() {
        window.resize(1000, 700);
        auto* lay = new QVBoxLayout(&window);
        box = new QGroupBox(" Listagem ", &window);
        lay->addWidget(box);
        auto* in = new QVBoxLayout(box);
        grid = new DbGrid(box);
        grid->setProperty(grid::tag::Propriedade, grid::tag::GridOrdenavel);
        grid->setMultiSelect(true);
        in->addWidget(grid);
        memo = new QPlainTextEdit(box);
        memo->hide();
        total = new QLabel("0", &window);
        lay->addWidget(total);
    }
};

// One pass may queue further events, such as a repaint after a layout, so several passes are made
// before anything is measured.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Reads the whole list the way a user does, in a process of its own so that the memory peak is
// its own: Ctrl+End (to the last row) or Ctrl+T (marks every row).
int readToTheEnd(const QString& path, bool markAll, QTextStream& out) {
    db::Database database;
    bench::connect(database, path);
    db::Transaction t(database);
    Runner util;
    Page page;
    page.window.show();
    settle();
    const qint64 before = peakKb();
    ListQuery qy(t);
    qy.setLines(contactsLines());
    qy.setCountApart(true);
    page.grid->setQuery(&qy);
    util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, TDmContatos::Ordem_Padrao, qy, {4}, 5, page.grid,
                           page.total, page.memo);
    settle();
    const int n = qy.exactCount();
    settle();
    page.grid->setFocus();
    // The window's longest stall: a timer that should tick every 10 ms notes its longest gap.
    QElapsedTimer tick;
    qint64 stall = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        stall = qMax(stall, tick.restart());
    });
    QElapsedTimer timer;
    timer.start();
    tick.start();
    probe.start();
    if (markAll) {
        page.grid->markAll(); // what Ctrl+T runs
        settle();
        const qint64 shown = timer.elapsed();
        const qint64 stallShown = qMax(stall, tick.elapsed());
        // What a command that uses the marks does now: walks them from the list's statement, a
        // batch at a time, painting a few times a second; against the bare statement read the same
        // way (every field of every row) in the same run.
        {
            resetPeakKb();
            const qint64 ocioso = procStatusKb("VmRSS");
            stall = 0;
            QElapsedTimer walk;
            walk.start();
            tick.restart();
            QElapsedTimer pintura;
            pintura.start();
            qint64 soma = 0;
            const qint64 walked = listrows::forEach(page.grid, false, [&](const ListQuery& q, int r) {
                for (int f = 0; f < q.fieldCount(); ++f)
                    soma += q.value(r, f).toString().size();
                ListStream::paint(pintura, 50);
                return true;
            });
            const double walkMs = walk.nsecsElapsed() / 1e6;
            stall = qMax(stall, tick.elapsed());
            const qint64 pico = procStatusKb("VmHWM");
            QElapsedTimer bare;
            bare.start();
            qint64 somaBare = 0;
            {
                db::Query b(t, qy.text());
                b.open();
                while (b.next())
                    for (int f = 0; f < b.fieldCount(); ++f)
                        somaBare += b.value(f).toString().size();
                b.close();
            }
            const double bareMs = bare.nsecsElapsed() / 1e6;
            out << "ratio " << QString::number(walkMs / qMax(0.001, bareMs), 'f', 2)
                << " Ctrl+T marks walked for a command / bare statement: " << walked << " rows in "
                << QString::number(walkMs, 'f', 0) << " ms against " << QString::number(bareMs, 'f', 0)
                << " ms (longest stall " << stall << " ms; peak memory +" << (pico - ocioso) / 1024.0
                << " MiB over the marked list; rows read into the list " << qy.fetchedCount() << "; "
                << (soma == somaBare ? "same values" : "VALUES DIFFER") << ")\n";
            stall = 0;
            tick.restart();
            timer.restart();
        }
        // What a command that uses the marks waited for before: every row of the list, all marked.
        const int marked = int(page.grid->markedRows().size());
        const qint64 ms = timer.elapsed();
        stall = qMax(stall, tick.elapsed());
        out << "Ctrl+T: every row marked in " << shown << " ms (longest stall " << stallShown << " ms); the "
            << marked << " of " << n << " marked rows read for a command in " << ms << " ms (longest stall "
            << stall << " ms)\n";
    } else {
        const qint64 lidasAntes = qy.rowsReadTotal();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(page.grid, &press);
        settle();
        const qint64 ms = timer.elapsed();
        stall = qMax(stall, tick.elapsed());
        out << "scroll to the end (Ctrl+End): " << n << " rows in " << ms << " ms (longest stall " << stall
            << " ms); current row " << qy.currentRow() << ", rows read " << qy.rowsReadTotal() - lidasAntes
            << "; peak memory " << peakKb() / 1024.0 << " MiB\n";
        // The same search again (F5, or a contact saved there): the last contact is kept.
        stall = 0;
        timer.restart();
        tick.restart();
        util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, TDmContatos::Ordem_Padrao, qy, {4}, 5, page.grid,
                               page.total, page.memo);
        settle();
        stall = qMax(stall, tick.elapsed());
        out << "search again from the last row: " << timer.elapsed() << " ms (longest stall " << stall
            << " ms); current row " << qy.currentRow() << "\n";
    }
    probe.stop();
    out << "peak memory (VmHWM) " << (markAll ? "Ctrl+T" : "Ctrl+End") << ": before opening "
        << before / 1024.0 << " MiB, after " << peakKb() / 1024.0 << " MiB\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bench::offscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString bin = bench::useEngine();
    if (args.isEmpty()) {
        out << "uso: LISTAVO_BIN=<build>/bin bench_grid <base com contatos> [--antiga <a mesma antes da "
               "conversão>] [--search-only | --scroll-only | --mark-all-only]\n";
        return 2;
    }
    const QString path = args[0];
    try {
        if (args.contains("--scroll-only")) return readToTheEnd(path, false, out);
        if (args.contains("--mark-all-only")) return readToTheEnd(path, true, out);

        db::Database database;
        bench::connect(database, path);
        db::Transaction t(database);

        auto countWhere = [&](const QString& cond) {
            db::Query q(t, "select count(1) from contatos c where c.cod_contato>0" + cond);
            q.open();
            q.next();
            return q.value(0).toLongLong();
        };
        const qint64 all = countWhere("");
        // A name fragment that about 1% of the contacts contain.
        QString onePercent;
        {
            db::Query q(t, "select first 300 nome from contatos order by cod_contato");
            q.open();
            QStringList names;
            while (q.next())
                names << q.value(0).toString();
            qint64 best = -1;
            for (int i = 0; i < names.size() && i < 60; i += 3) {
                const QString frag = names[i].mid(1, 4);
                if (frag.trimmed().size() < 4) continue;
                const qint64 n = countWhere(porNome(frag));
                if (best < 0 || qAbs(n - all / 100) < qAbs(best - all / 100)) {
                    best = n;
                    onePercent = frag;
                }
                if (qAbs(n - all / 100) <= all / 400) break;
            }
        }
        struct Case {
            QString name, cond;
        };
        // The page's own conditions (case and accents aside, through the names' search keys).
        const QVector<Case> cases{{"no filter", ""},
                                  {"name ~1% ('" + onePercent + "')", porNome(onePercent)},
                                  {"no match", porNome("qqzzyyxx")}};
        out << "contacts: " << all << "\n";

        Runner util;
        Page page;
        page.window.show();
        settle();
        ListQuery qy(t);
        qy.setLines(contactsLines());
        qy.setCountApart(true); // as the contacts page has it
        page.grid->setQuery(&qy);
        const int reps = 7;

        for (const Case& c : cases) {
            QStringList bareLines = contactsLines();
            bareLines[4] = c.cond;
            const QString bareSql = bareLines.join('\n');
            QVector<double> bare, first, repeat, counting, arrives, returned, stalls;
            // What the contacts page does before a filtered search: a sample of 2,000 contacts
            // tells whether the name index (many matches) or a sort of the matches (few) is quicker.
            auto ordemDaPagina = [&]() -> QString {
                if (c.cond.isEmpty()) return contacts::ordemDaPesquisa(false, 0, 0);
                db::Query q(t, "select count(*), count(iif(1=1" + c.cond + ", 1, null)) from (select first " +
                                   QString::number(contacts::kAmostraOrdem) +
                                   " * from contatos where cod_contato>0) c");
                q.open();
                q.next();
                return contacts::ordemDaPesquisa(true, q.value(0).toInt(), q.value(1).toInt());
            };
            QString ordem;
            // The counting statement the runner builds, timed alone.
            QStringList countLines{"select count(1) from", "("};
            countLines << bareLines.mid(0, 5) << ")";
            int count = 0, read = 0;
            for (int r = 0; r < reps + 1; ++r) { // the first round warms the cache and is dropped
                QElapsedTimer timer;
                timer.start();
                {
                    db::Query q(t, bareSql);
                    q.open();
                    for (int i = 0; i < 100 && q.next(); ++i) {
                    }
                    q.close();
                }
                const double b = timer.nsecsElapsed() / 1e6;
                timer.restart();
                {
                    db::Query q(t, countLines.join('\n'));
                    q.open();
                    q.next();
                }
                const double k = timer.nsecsElapsed() / 1e6;

                // A fresh list: nothing to keep, so no probe.
                qy.close();
                // The window's longest stall during the search: a timer that should tick every 10 ms
                // notes its longest gap.
                QElapsedTimer tick;
                qint64 stall = 0;
                QTimer sonda;
                QObject::connect(&sonda, &QTimer::timeout, [&] { stall = qMax(stall, tick.restart()); });
                timer.restart();
                tick.start();
                sonda.start(10);
                ordem = ordemDaPagina();
                util.SQL_Open_Qy_Lista("c.COD_CONTATO", {c.cond}, ordem, qy, {4}, 5, page.grid, page.total,
                                       page.memo);
                const double ret = timer.nsecsElapsed() / 1e6;
                settle();
                const double f = timer.nsecsElapsed() / 1e6; // the first screen is shown
                sonda.stop();
                stall = qMax(stall, tick.elapsed());
                read = qy.fetchedCount();
                // The count label gets its number.
                while (qy.knownCount() < 0)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                const double a = timer.nsecsElapsed() / 1e6;
                count = qy.knownCount();

                // The same search again: the current row is remembered and probed for.
                timer.restart();
                ordem = ordemDaPagina();
                util.SQL_Open_Qy_Lista("c.COD_CONTATO", {c.cond}, ordem, qy, {4}, 5, page.grid, page.total,
                                       page.memo);
                settle();
                const double s = timer.nsecsElapsed() / 1e6;
                while (qy.knownCount() < 0)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                if (r > 0) {
                    bare << b;
                    first << f;
                    repeat << s;
                    counting << k;
                    arrives << a;
                    returned << ret;
                    stalls << double(stall);
                }
            }
            out << QString(
                       "%1: rows %2 | bare %3 ms | runner (first screen) %4 ms (x%5) | runner again %6 ms "
                       "(x%7) | count statement alone %10 ms | first screen vs count statement x%11 | "
                       "count shown after %12 ms | runner returned after %14 ms | longest stall %15 ms | rows "
                       "read %8, grid shows %9 | %13\n")
                       .arg(c.name)
                       .arg(count)
                       .arg(median(bare), 0, 'f', 1)
                       .arg(median(first), 0, 'f', 1)
                       .arg(median(first) / median(bare), 0, 'f', 2)
                       .arg(median(repeat), 0, 'f', 1)
                       .arg(median(repeat) / median(bare), 0, 'f', 2)
                       .arg(read)
                       .arg(page.grid->visibleRowCapacity())
                       .arg(median(counting), 0, 'f', 1)
                       .arg(median(first) / median(counting), 0, 'f', 2)
                       .arg(median(arrives), 0, 'f', 1)
                       .arg(ordem)
                       .arg(median(returned), 0, 'f', 1)
                       .arg(*std::max_element(stalls.begin(), stalls.end()), 0, 'f', 0);
            out.flush();
        }
        // A search that finds nothing against the same search as the previous version made it, byte
        // for byte on the names, on the database as it was before its conversion, in turns.
        const int antiga = int(args.indexOf("--antiga"));
        if (antiga >= 0 && antiga + 1 < args.size()) {
            db::Database velha;
            velha.databaseName = args[antiga + 1];
            velha.login = database.login;
            velha.codificacao = db::Database::Codificacao::Windows1252;
            velha.connect();
            db::Transaction tv(velha);
            QStringList nova = contactsLines();
            nova[4] = porNome("qqzzyyxx");
            nova[5] = TDmContatos::Ordem_Por_Ordenacao();
            auto primeiras = [](db::Transaction& tr, const QString& sql) {
                QElapsedTimer timer;
                timer.start();
                db::Query q(tr, sql);
                q.open();
                for (int i = 0; i < 100 && q.next(); ++i) {
                }
                q.close();
                return timer.nsecsElapsed() / 1e6;
            };
            QVector<double> agora, antes;
            for (int r = 0; r < reps + 1; ++r) {
                const double a1 = primeiras(t, nova.join('\n'));
                const double b1 = primeiras(tv, linhasAntigas().join('\n'));
                if (r > 0) {
                    agora << a1;
                    antes << b1;
                }
            }
            out << QString("ratio %1 no match, case and accents aside / the previous version's byte-wise "
                           "search on "
                           "the database before its conversion: %2 ms against %3 ms\n")
                       .arg(median(agora) / median(antes), 0, 'f', 2)
                       .arg(median(agora), 0, 'f', 1)
                       .arg(median(antes), 0, 'f', 1);
            velha.disconnect();
        }
        database.disconnect();
    } catch (const db::Error& e) {
        out << "erro: " << e.text() << "\n";
        return 1;
    }
    if (args.contains("--search-only")) return 0;
    // The memory figure comes from a process of its own.
    const int scroll = bench::runChild({path, "--scroll-only"}, QProcess::ForwardedChannels).exitCode;
    if (scroll != 0) return scroll;
    return bench::runChild({path, "--mark-all-only"}, QProcess::ForwardedChannels).exitCode;
}
