// The list query runner, the grid and its layouts, against a real database and real widgets.
#include "data/grid/list_read.h"
#include "data/grid/list_stream.h"
#include "data/grid/lista_util.h"
#include "data/grid/lookup_combo.h"
#include "data/grid/search_animation.h"
#include "support/list_db.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The program's last line: an error no handler caught, from the event loop, is shown (here:
// recorded) and the program goes on.
class RecordingApp : public QApplication {
public:
    using QApplication::QApplication;
    QStringList errors;
    bool notify(QObject* o, QEvent* e) override {
        try {
            return QApplication::notify(o, e);
        } catch (const db::Error& err) {
            errors << err.text();
            return true;
        }
    }
};

class Runner : public ListaUtil {
public:
    void OnMouseWheelDown_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnMouseWheelUp_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnKeyPress_Pesquisa_Grid(QObject*, QChar&) override {}
};

// The contacts by name, as the contacts page orders them (case and accents aside).
const QString kOrdemNome = TDmContatos::Ordem_Padrao;

// The demo data brings categories of its own; these tests look only at theirs.
const QStringList kCategorias = {"Alfa",       "Beta",  "Cliente", "Delta", "Eco",
                                 "Fornecedor", "Golfe", "Hotel",   "India", "Julieta"};
const QString kMinhas =
    QStringLiteral(" and nome in ('Alfa','Beta','Cliente','Delta','Eco','Fornecedor','Golfe',"
                   "'Hotel','India','Julieta')");

// A page: a group box holding the grid and the note memo laid over it, and a count label.
struct Page {
    QWidget window;
    QGroupBox* box;
    DbGrid* grid;
    QPlainTextEdit* memo;
    QLabel* total;
    Page() {
        window.resize(700, 400);
        auto* lay = new QVBoxLayout(&window);
        box = new QGroupBox(QStringLiteral(" Listagem "), &window);
        lay->addWidget(box);
        auto* inner = new QVBoxLayout(box);
        grid = new DbGrid(box);
        grid->setProperty("Tag", 100);
        grid->setProperty("Hint", QStringLiteral("keypress"));
        grid->setMultiSelect(true);
        inner->addWidget(grid);
        memo = new QPlainTextEdit(box);
        memo->setEnabled(false);
        memo->hide();
        total = new QLabel(QStringLiteral("0"), &window);
        lay->addWidget(total);
    }
    // Shown with a page's list of contacts (counted apart, as the contacts page has it).
    bool showContacts(ListQuery& qy) {
        qy.setLines(contactsLines());
        qy.setCountApart(true);
        grid->setQuery(&qy);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

QStringList columnValues(ListQuery& qy, const QString& field) {
    qy.fetchAll();
    QStringList out;
    for (int r = 0; r < qy.fetchedCount(); ++r)
        out << qy.value(r, field).toString().trimmed();
    return out;
}

} // namespace

class TestGridRunner : public QObject {
    Q_OBJECT
    testdb::ListDb m_db;
    Runner m_util;

    int search(ListQuery& qy, const QString& cond, Page* page = nullptr) {
        return m_util.SQL_Open_Qy_Lista(
            QStringLiteral("cod_categoria"), {kMinhas + cond}, QStringLiteral("order by nome"), qy, {3}, 4,
            page ? page->grid : nullptr, page ? page->total : nullptr, page ? page->memo : nullptr);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_db.create(300));
        m_db.addCategories(kCategorias);
    }

    void keepsOrMovesTheRow_data() {
        QTest::addColumn<QString>("startOn");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expected");
        // Still in the result: the same category stays current, wherever it now stands.
        QTest::newRow("kept") << "Eco"
                              << " and nome <> 'Alfa'"
                              << "Eco";
        // Gone: the same row number (4) of the new list.
        QTest::newRow("same row number") << "Eco"
                                         << " and nome <> 'Eco'"
                                         << "Fornecedor";
        // Gone and the new list is shorter: its last row.
        QTest::newRow("clamped") << "India"
                                 << " and nome < 'D'"
                                 << "Cliente";
    }
    void keepsOrMovesTheRow() {
        QFETCH(QString, startOn);
        QFETCH(QString, condition);
        QFETCH(QString, expected);
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        QCOMPARE(search(qy, QString(), &page), 10);
        QVERIFY(qy.locate(QStringLiteral("nome"), startOn));
        search(qy, condition, &page);
        QCOMPARE(qy.currentValue(QStringLiteral("nome")).toString().trimmed(), expected);
        // The grid follows the list's current row.
        QCOMPARE(page.grid->currentIndex().row(), qy.currentRow());
        QCOMPARE(page.total->text(), QString::number(columnValues(qy, QStringLiteral("nome")).size()));
        // The caller's lines are back as given.
        QCOMPARE(qy.line(3), kMinhas + condition);
        QCOMPARE(qy.line(4), QStringLiteral("order by nome"));
    }

    void noResultShowsZeroAndTheNote() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        QCOMPARE(search(qy, QString(), &page), 10);
        QVERIFY(page.memo->isHidden());
        QCOMPARE(search(qy, QStringLiteral(" and nome = 'O''Neil'"), &page), 0);
        QCOMPARE(page.total->text(), QStringLiteral("0"));
        QVERIFY(page.memo->isVisible());
        QCOMPARE(page.memo->toPlainText(),
                 QStringLiteral(" A pesquisa foi concluída; não há resultados a serem exibidos."));
        QCOMPARE(page.grid->model()->rowCount(), 0);
        QVERIFY(!page.grid->linkActive());
        // A search with results hides the note and shows the rows again.
        QCOMPARE(search(qy, QString(), &page), 10);
        QVERIFY(page.memo->isHidden());
        QCOMPARE(page.grid->model()->rowCount() > 0, true);
    }

    void countLabelShowsDotsWhileSearching() {
        Page page;
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        QStringList seen;
        auto c = connect(
            m_db.database().monitor(), &db::StatementMonitor::statementExecuted, this,
            [&](const QString&) { seen << page.total->text(); }, Qt::DirectConnection);
        search(qy, QString(), &page);
        disconnect(c);
        QVERIFY(!seen.isEmpty());
        for (const QString& s : seen)
            QCOMPARE(s, QStringLiteral("..."));
        QCOMPARE(page.total->text(), QStringLiteral("10"));
    }

    void searchingAnimationBelongsToTheGroupBox() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        QCOMPARE(page.box->property("HelpContext").toInt(), 0);
        search(qy, QString(), &page);
        const int n = page.box->property("HelpContext").toInt();
        QVERIFY(n >= 1);
        SearchAnimation* anim = m_util.Animacao_Pesquisa(page.box);
        QVERIFY(anim);
        QVERIFY(!anim->running());
        QVERIFY(!anim->parentWidget()->isVisible());
        m_util.Mostra_Animacao_Pesquisa(true, page.box);
        QVERIFY(anim->running());
        QVERIFY(anim->parentWidget()->isVisible());
        search(qy, QString(), &page);
        QCOMPARE(page.box->property("HelpContext").toInt(), n); // the same panel again
        QVERIFY(!anim->running());
    }

    void countFallsBackToWalkingTheList() {
        // A derived table needs named columns: the count over this list fails, and the count comes
        // from walking the rows (all 300 read, where a search alone reads 100); the user's row
        // stays where the search put it.
        ListQuery qy(*m_db.trans);
        qy.setLines({"select c.cod_contato, upper(c.nome)", "from contatos c", "where c.cod_contato>0", "",
                     "order by 2"});
        int contagens = 0;
        connect(&qy, &ListQuery::countReady, this, [&](int n) { contagens += n == 300; });
        QCOMPARE(m_util.SQL_Open_Qy_Lista("c.cod_contato", {""}, "order by 2", qy, {3}, 4), 300);
        QVERIFY(qy.allFetched());
        QCOMPARE(qy.fetchedCount(), 300);
        QCOMPARE(contagens, 1);
        QCOMPARE(qy.currentRow(), 0);
        qy.setCurrentRow(150);
        const QVariant key = qy.currentValue("cod_contato");
        const qint64 lidas = qy.rowsReadTotal();
        QCOMPARE(
            m_util.SQL_Open_Qy_Lista("c.cod_contato", {" and c.cod_contato <> 0"}, "order by 2", qy, {3}, 4),
            300);
        QCOMPARE(qy.rowsReadTotal() - lidas >= 300, true);
        QCOMPARE(qy.currentValue("cod_contato"), key);
    }

    // Values come back from the packed rows exactly as the database gave them.
    void rowsKeepTheirValues_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("text") << "cast('Ana Paula' as varchar(20))" << QVariant(QStringLiteral("Ana Paula"));
        QTest::newRow("text-blanks-kept") << "cast('ab  ' as char(4))" << QVariant(QStringLiteral("ab  "));
        QTest::newRow("accents") << "cast('Conceição' as varchar(20))"
                                 << QVariant(QString::fromUtf8("Conceição"));
        QTest::newRow("euro-cp1252") << "cast('€ 5' as varchar(10))" << QVariant(QString::fromUtf8("€ 5"));
        QTest::newRow("empty") << "cast('' as varchar(5))" << QVariant(QString());
        QTest::newRow("null") << "cast(null as varchar(5))" << QVariant();
        QTest::newRow("integer") << "cast(-42 as integer)" << QVariant(-42);
        QTest::newRow("bigint") << "cast(9000000000 as bigint)" << QVariant(qlonglong(9000000000LL));
        QTest::newRow("double") << "cast(2.5 as double precision)" << QVariant(2.5);
        QTest::newRow("date") << "cast('2024-02-29' as date)" << QVariant(QDate(2024, 2, 29));
        QTest::newRow("timestamp") << "cast('2024-02-29 13:45:01.250' as timestamp)"
                                   << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 1, 250)));
    }
    void rowsKeepTheirValues() {
        QFETCH(QString, expr);
        QFETCH(QVariant, expected);
        ListQuery qy(*m_db.trans);
        qy.setLines({"select cod_categoria, " + expr + " as v, nome", "from categorias",
                     "where cod_categoria>0", kMinhas, "order by nome"});
        db::Query direct(*m_db.trans, qy.text());
        direct.open();
        QVERIFY(direct.next());
        const QVariant raw = direct.value(1);
        direct.close();
        qy.open();
        qy.fetchAll();
        QCOMPARE(qy.fetchedCount(), 10);
        for (int r : {0, 9}) {
            const QVariant v = qy.value(r, QStringLiteral("v"));
            QCOMPARE(v.isNull(), expected.isNull());
            QCOMPARE(v.typeId(), raw.typeId());
            QCOMPARE(v, raw);
            if (!expected.isNull()) QCOMPARE(v, expected);
        }
        QCOMPARE(qy.value(9, QStringLiteral("nome")).toString().trimmed(), QStringLiteral("Julieta"));
    }

    // Reading a list to its end (Ctrl+End, Ctrl+T, exports) gives the same rows as the statement
    // itself, in its order, the rows already shown unchanged, however many names are equal.
    void wholeListKeepsTheStatementsOrder_data() {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<bool>("mesmaSequencia"); // an index walk: equal names in one fixed order
        QTest::addColumn<bool>("aParte");         // read by a thread on an attachment of its own
        for (bool aParte : {false, true}) {
            const char* onde = aParte ? " apart" : "";
            QTest::addRow("asc%s", onde) << kOrdemNome << true << aParte;
            QTest::addRow("desc%s", onde) << kOrdemNome + " desc" << false << aParte;
            QTest::addRow("numbers%s", onde) << "order by c.cod_contato desc" << true << aParte;
        }
    }
    // The whole-list tests' statement: key, name and e-mail of every contact, in `ordem`.
    static QStringList wholeListLines(const QString& ordem) {
        return {"select c.cod_contato, c.nome, c.email, c.nome_busca", "from contatos c",
                "where c.cod_contato>0", "", ordem};
    }
    // A database of 5,500 contacts with few distinct names, shared by the whole-list tests.
    static testdb::ListDb& wholeListDb() {
        static testdb::ListDb base;
        if (!base.trans) try {
                if (!base.create()) return base; // no transaction: the tests say so
                // Few distinct names, and record numbers that do not follow the keys (rows deleted and
                // their space reused).
                auto insere = [&](int n, int nomes, const QString& marca) {
                    db::Transaction t(base.database());
                    db::Query q(t, "insert into contatos (nome, email) values (:nome, :email)");
                    for (int i = 0; i < n; ++i) {
                        q.bind("nome", "Nome " + QString::number(i * 7 % nomes));
                        q.bind("email", marca + QString::number(i));
                        q.exec();
                    }
                    t.commit();
                };
                insere(4000, 5, "a");
                base.exec("delete from contatos where mod(cod_contato, 3) = 0");
                insere(1500, 4, "b");
                // Equal to "Nome 2" for the database, which ignores trailing blanks.
                base.exec("update contatos set nome = 'Nome 2  ' where mod(cod_contato, 11) = 0 and nome = 'Nome 2'");
                base.trans = std::make_unique<db::Transaction>(base.database());
            } catch (const db::Error& e) {
                qWarning("%s", qPrintable(e.text()));
            }
        return base;
    }
    void wholeListKeepsTheStatementsOrder() {
        QFETCH(QString, ordem);
        QFETCH(bool, mesmaSequencia);
        QFETCH(bool, aParte);
        testdb::ListDb& base = wholeListDb();
        QVERIFY(base.trans);
        const QStringList linhas = wholeListLines(ordem);
        QStringList cods, nomes;
        {
            db::Query q(*base.trans, linhas.join('\n'));
            q.open();
            while (q.next()) {
                cods << q.value(0).toString();
                nomes << q.value(1).toString();
            }
        }
        QVERIFY(cods.size() > 4000);
        ListQuery qy(*base.trans);
        qy.setLines(linhas);
        qy.setCountApart(aParte);
        qy.open();
        qy.fetch(39);
        QStringList vistos;
        for (int r = 0; r < qy.fetchedCount(); ++r)
            vistos << qy.value(r, 0).toString();
        // Read apart, the window goes on handling its events meanwhile.
        int voltas = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
        relogio.start(0);
        QSignalSpy lidas(&qy, &ListQuery::rowsFetched);
        qy.fetchAll();
        relogio.stop();
        QCOMPARE(voltas > 0, aParte);
        QCOMPARE(lidas.size(), 1); // announced once
        QCOMPARE(qy.fetchedCount(), cods.size());
        QCOMPARE(qy.knownCount(), cods.size());
        QStringList lidos, lidosNomes;
        for (int r = 0; r < qy.fetchedCount(); ++r) {
            lidos << qy.value(r, 0).toString();
            lidosNomes << qy.value(r, 1).toString();
        }
        QCOMPARE(lidos.mid(0, vistos.size()), vistos);
        QCOMPARE(lidosNomes, nomes);
        if (mesmaSequencia) QCOMPARE(lidos, cods);
        lidos.sort();
        cods.sort();
        QCOMPARE(lidos, cods);
        QCOMPARE(QSet<QString>(lidos.begin(), lidos.end()).size(), lidos.size());
    }

    // A command's walk over a long list ordered along an index reads it sorted instead, in the
    // order the list gives (equal names by record number); when the list's first rows do not come
    // back so (another station changed one since), it walks the list's own statement.
    void streamSortedKeepsTheListsOrder_data() {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<bool>("mesmaSequencia");
        QTest::addColumn<bool>("mudada"); // a listed row changed after the list read it
        QTest::newRow("asc") << kOrdemNome << true << false;
        QTest::newRow("desc") << kOrdemNome + " desc" << false << false;
        QTest::newRow("row changed meanwhile") << kOrdemNome << true << true;
    }
    void streamSortedKeepsTheListsOrder() {
        QFETCH(QString, ordem);
        QFETCH(bool, mesmaSequencia);
        QFETCH(bool, mudada);
        testdb::ListDb& base = wholeListDb();
        QVERIFY(base.trans);
        const QStringList linhas = wholeListLines(ordem);
        ListQuery qy(*base.trans);
        qy.setLines(linhas);
        qy.open();
        qy.fetch(39);
        const int lidas = qy.fetchedCount();
        QString antes;
        if (mudada) {
            antes = qy.value(3, "EMAIL").toString();
            base.exec("update contatos set email = 'mudado' where cod_contato = " + qy.value(3, 0).toString());
        }
        QStringList cods, nomes;
        {
            db::Query q(*base.trans, linhas.join('\n'));
            q.open();
            while (q.next()) {
                cods << q.value(0).toString();
                nomes << q.value(1).toString() + "|" + q.value(2).toString();
            }
        }
        QStringList lidos, lidosNomes;
        bool ordenada = false;
        {
            ListStream s(qy, 1000, ListStream::Ordem::DaLista, 0);
            while (s.next())
                for (int r = 0; r < s.rows(); ++r) {
                    lidos << s.value(r, "COD_CONTATO").toString();
                    lidosNomes << s.value(r, "NOME").toString() + "|" + s.value(r, "EMAIL").toString();
                }
            ordenada = s.ordenada();
        }
        if (mudada) base.exec("update contatos set email = '" + antes + "' where cod_contato = " + qy.value(3, 0).toString());
        QCOMPARE(ordenada, !mudada);
        QCOMPARE(qy.fetchedCount(), lidas); // the list itself read nothing more
        QCOMPARE(lidosNomes, nomes);
        if (mesmaSequencia) QCOMPARE(lidos, cods);
        lidos.sort();
        cods.sort();
        QCOMPARE(lidos, cods);
        // A list counted short keeps to its index.
        QCOMPARE(qy.exactCount(), cods.size());
        ListStream curta(qy, 1000, ListStream::Ordem::DaLista, int(cods.size()) + 1);
        QVERIFY(curta.next());
        QVERIFY(!curta.ordenada());
    }

    // Ctrl+End on a long list reads its last rows backwards along an index, in the order reading
    // from the top gives them (equal names by record number), and the rows between later.
    void endReadFirstKeepsTheListsOrder_data() {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<bool>("pelaPonta");
        QTest::addRow("asc") << kOrdemNome << true;
        QTest::addRow("desc") << kOrdemNome + " desc" << true;
        QTest::addRow("no index walks it back") << "order by c.email" << false;
    }
    void endReadFirstKeepsTheListsOrder() {
        QFETCH(QString, ordem);
        QFETCH(bool, pelaPonta);
        testdb::ListDb& base = wholeListDb();
        QVERIFY(base.trans);
        const QStringList linhas = wholeListLines(ordem);
        QStringList cods;
        {
            db::Query q(*base.trans, linhas.join('\n'));
            q.open();
            while (q.next())
                cods << q.value(0).toString();
        }
        const int n = int(cods.size());
        ListQuery qy(*base.trans);
        qy.setLines(linhas);
        qy.setCountApart(true);
        qy.open();
        qy.fetch(39);
        const qint64 antes = qy.rowsReadTotal();
        QCOMPARE(qy.readEnd(), pelaPonta);
        QCOMPARE(qy.endReadFirst(), pelaPonta);
        if (!pelaPonta) return;
        QCOMPARE(qy.extent(), n);
        QVERIFY(qy.rowsReadTotal() - antes < n / 2);
        auto confere = [&](int de, int ate) {
            for (int r = de; r < ate; ++r)
                if (qy.value(r, 0).toString() != cods[r])
                    return QStringLiteral("row %1: %2, expected %3").arg(r).arg(qy.value(r, 0).toString(), cods[r]);
            return QString();
        };
        QCOMPARE(confere(qy.endRowsFrom(), n), QString());
        QVERIFY(qy.endRowsFrom() > qy.fetchedCount());
        QVERIFY(qy.value(qy.endRowsFrom() - 1, 0).isNull()); // not read yet
        // Reading back from the end keeps the order.
        qy.ensureRows(n - 2000, n - 1950);
        QVERIFY(qy.endReadFirst());
        QVERIFY(qy.endRowsFrom() <= n - 2000);
        QCOMPARE(confere(qy.endRowsFrom(), n), QString());
        // And reading from the top meets the same rows: one list, each row once.
        qy.fetchAll();
        QVERIFY(!qy.endReadFirst());
        QCOMPARE(qy.fetchedCount(), n);
        QCOMPARE(confere(0, n), QString());
    }

    // Through the grid: Ctrl+End shows the last row at once, rows scrolled to get their values,
    // marks over unread rows read them, and searching again there keeps the last row.
    void ctrlEndShowsTheEndWithoutTheRest() {
        testdb::ListDb& base = wholeListDb();
        QVERIFY(base.trans);
        Page page;
        ListQuery qy(*base.trans);
        QVERIFY(page.showContacts(qy));
        QStringList cods, nomes;
        {
            db::Query q(*base.trans, contactsLines().join('\n'));
            q.open();
            while (q.next()) {
                cods << q.value(0).toString();
                nomes << q.value(1).toString();
            }
        }
        const int n = int(cods.size());
        auto busca = [&] {
            m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid, page.total,
                                     page.memo);
        };
        busca();
        QTRY_COMPARE(page.total->text(), QString::number(n));
        page.grid->setFocus();
        const qint64 antes = qy.rowsReadTotal();
        QTest::keyClick(page.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(qy.currentRow(), n - 1);
        QCOMPARE(page.grid->currentIndex().row(), n - 1);
        QCOMPARE(page.grid->model()->rowCount(), n);
        QVERIFY(qy.rowsReadTotal() - antes < n / 2);
        QCOMPARE(qy.currentValue("COD_CONTATO").toString(), cods.last());
        QCOMPARE(page.grid->model()->index(n - 1, 1).data().toString(), nomes.last());
        // Typing a name past the last row wraps to the top without reading the rows between.
        QCOMPARE(qy.findPrefix(1, "Nome", n), -1);
        QCOMPARE(qy.findPrefix(1, "Nome", 0, 5), 0);
        QVERIFY(qy.endReadFirst());

        // Scrolled to rows not read yet: they are read and shown.
        for (int alvo : {n - 1800, n / 2}) {
            page.grid->verticalScrollBar()->setValue(alvo);
            QTRY_VERIFY(qy.hasRows(alvo, alvo + 5));
            const int topo = page.grid->rowAt(0);
            QCOMPARE(page.grid->model()->index(topo, 0).data().toString(), cods[topo]);
        }

        // A range marked from the top rows to the end ones holds every row between, read.
        busca();
        QTest::keyClick(page.grid, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(qy.endReadFirst());
        page.grid->selectionModel()->select(
            QItemSelection(page.grid->model()->index(2, 0), page.grid->model()->index(n - 1, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QList<int> marcadas = page.grid->markedRows();
        QCOMPARE(marcadas.size(), n - 2);
        QCOMPARE(qy.value(marcadas[n / 2], "COD_CONTATO").toString(), cods[n / 2 + 2]);

        // The same search again from the last row keeps it, without reading the whole list.
        busca();
        QTest::keyClick(page.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(qy.currentRow(), n - 1);
        const qint64 antesDeNovo = qy.rowsReadTotal();
        busca();
        QCOMPARE(qy.currentRow(), n - 1);
        QCOMPARE(qy.currentValue("COD_CONTATO").toString(), cods.last());
        QVERIFY(qy.rowsReadTotal() - antesDeNovo < n / 2);
        QCOMPARE(page.total->text(), QString::number(n));
        // The last contact gone, the new last row takes its place, still from the end.
        base.exec("delete from contatos where cod_contato = " + cods.last());
        const qint64 antesDoFim = qy.rowsReadTotal();
        busca();
        QCOMPARE(qy.currentRow(), n - 2);
        QCOMPARE(qy.currentValue("COD_CONTATO").toString(), cods[n - 2]);
        QVERIFY(qy.rowsReadTotal() - antesDoFim < n / 2);
    }

    // Read apart, the rest follows the rows already shown only when they come back unchanged; a list
    // changed meanwhile by another station reads on by its own cursor, and a list closed during
    // the reading simply ends.
    void wholeListApartFallsBackAndStops() {
        testdb::ListDb& base = wholeListDb();
        QVERIFY(base.trans);
        const QStringList linhas = wholeListLines(kOrdemNome);
        int total = 0;
        {
            db::Query q(*base.trans, "select count(*) from contatos where cod_contato>0");
            q.open();
            QVERIFY(q.next());
            total = q.value(0).toInt();
        }
        ListQuery qy(*base.trans);
        qy.setLines(linhas);
        qy.setCountApart(true);
        qy.open();
        qy.fetch(39);
        const QString cod = qy.value(5, 0).toString();
        const QString antes = qy.value(5, 2).toString();
        base.exec("update contatos set email = 'mudou' where cod_contato = " + cod);
        qy.fetchAll();
        QCOMPARE(qy.fetchedCount(), total);
        QCOMPARE(qy.value(5, 2).toString(), antes); // what was shown stays as it was read
        QSet<QString> chaves;
        for (int r = 0; r < qy.fetchedCount(); ++r)
            chaves.insert(qy.value(r, 0).toString());
        QCOMPARE(chaves.size(), total);
        base.exec("update contatos set email = '" + antes + "' where cod_contato = " + cod);

        // A row far down is found by reading the rest apart, not step by step on the window's thread.
        qy.open();
        {
            db::Query q(*base.trans, linhas.join('\n'));
            q.open();
            QString chave;
            while (q.next())
                chave = q.value(0).toString();
            int voltas = 0;
            QTimer relogio;
            connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
            relogio.start(0);
            QVERIFY(qy.locate("COD_CONTATO", chave));
            relogio.stop();
            QCOMPARE(qy.currentRow(), total - 1);
            QCOMPARE(qy.fetchedCount(), total);
            QVERIFY(voltas > 0);
        }

        qy.open();
        QTimer::singleShot(0, &qy, [&] { qy.close(); });
        qy.fetchAll();
        QVERIFY(!qy.isOpen());
        QCOMPARE(qy.fetchedCount(), 0);
        qy.open(); // and the list opens again as usual
        qy.fetchAll();
        QCOMPARE(qy.fetchedCount(), total);
    }

    // Long database work runs on a thread of its own while the window paints and takes no input;
    // what it throws comes back to the caller.
    void longWorkKeepsTheWindowPainting() {
        QWidget janela;
        auto* campo = new QLineEdit(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        campo->setFocus();
        int voltas = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
        relogio.start(5);
        QTimer::singleShot(80, campo, [campo] { QTest::keyClicks(campo, "abc"); });
        QThread* onde = nullptr;
        listread::executaAParte([&] {
            onde = QThread::currentThread();
            QThread::msleep(250);
        });
        QVERIFY(onde && onde != QThread::currentThread());
        QVERIFY(voltas >= 5);
        QVERIFY(campo->text().isEmpty());
        relogio.stop();
        try {
            listread::executaAParte([] { throw db::Error(QStringLiteral("falhou no motor")); });
            QFAIL("no error came back");
        } catch (const db::Error& e) {
            QCOMPARE(e.text(), QStringLiteral("falhou no motor"));
        }
        QTest::keyClicks(campo, "abc"); // input is taken again afterwards
        QCOMPARE(campo->text(), QStringLiteral("abc"));
    }

    // Ctrl+T marks the whole list at once: rows read later come marked, a command that needs the
    // marks gets every row, and a mark taken off leaves the unread rest marked.
    void markAllMarksRowsNotReadYet() {
        Page page;
        ListQuery qy(*m_db.trans);
        QVERIFY(page.showContacts(qy));
        auto pesquisa = [&] {
            m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid, page.total,
                                     page.memo);
        };
        pesquisa();
        const int lidas = qy.fetchedCount();
        QVERIFY(lidas < 300);
        page.grid->markAll();
        QCOMPARE(qy.fetchedCount(), lidas); // nothing read for the marks
        QVERIFY(page.grid->severalMarked());
        QCOMPARE(qy.fetchedCount(), lidas);
        qy.fetch(40);
        page.grid->listModel()->fetchMore({});
        QCOMPARE(page.grid->selectionModel()->selectedRows().size(), page.grid->model()->rowCount());
        QCOMPARE(page.grid->markedRows().size(), 300);
        QCOMPARE(qy.fetchedCount(), 300);

        // A mark taken off after Ctrl+T: every other row stays marked, the unread ones too.
        pesquisa();
        QVERIFY(qy.fetchedCount() < 300);
        page.grid->markAll();
        const QRect celula = page.grid->visualRect(page.grid->model()->index(2, 1));
        QTest::mouseClick(page.grid->viewport(), Qt::LeftButton, Qt::ControlModifier, celula.center());
        const QList<int> marcadas = page.grid->markedRows();
        QCOMPARE(marcadas.size(), 299);
        QVERIFY(!marcadas.contains(2));

        // A plain click forgets them all.
        page.grid->goToRow(0); // kept by the search: found among the first rows
        pesquisa();
        page.grid->markAll();
        QTest::mouseClick(page.grid->viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
        QVERIFY(!page.grid->severalMarked());
        QVERIFY(page.grid->markedRows().size() <= 1);
        QVERIFY(qy.fetchedCount() < 300);
    }

    // A command walks the whole list in batches: the same rows in the same order as reading the
    // list to the end (computed fields too), without the list reading them; Ctrl+T's marks walk
    // the whole list, a mark taken off walks the marked rows, nothing marked the current row.
    void streamWalksTheListWithoutReadingIt_data() {
        QTest::addColumn<int>("lote");
        QTest::newRow("batches of 7") << 7;
        QTest::newRow("one row each") << 1;
        QTest::newRow("one batch") << 5000;
    }
    void streamWalksTheListWithoutReadingIt() {
        QFETCH(int, lote);
        Page page;
        ListQuery qy(*m_db.trans);
        ListField nomeMaior{"MAIUSCULO", "Maiúsculo", 20, 0, true, true, {}};
        nomeMaior.compute = [](const ListQuery& q, int row) { return q.value(row, "nome").toString().toUpper(); };
        qy.addField(nomeMaior);
        QVERIFY(page.showContacts(qy));
        m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {" and c.cod_contato > 5"}, kOrdemNome, qy, {4}, 5,
                                 page.grid, page.total, page.memo);
        const int lidas = qy.fetchedCount();
        QVERIFY(lidas < 290);

        QStringList vistos;
        QList<qint64> inicios;
        {
            ListStream s(qy, lote);
            while (s.next()) {
                QVERIFY(s.rows() <= lote);
                inicios << s.offset();
                for (int r = 0; r < s.rows(); ++r)
                    vistos << s.value(r, "COD_CONTATO").toString() + "|" + s.value(r, "MAIUSCULO").toString();
            }
            QVERIFY(!s.next()); // stays at its end
        }
        QCOMPARE(qy.fetchedCount(), lidas);
        QCOMPARE(inicios.first(), 0);
        // In any order (no sort): the same rows.
        QStringList semOrdem;
        {
            ListStream s(qy, lote, ListStream::Ordem::Qualquer);
            while (s.next())
                for (int r = 0; r < s.rows(); ++r)
                    semOrdem << s.value(r, "COD_CONTATO").toString() + "|" + s.value(r, "MAIUSCULO").toString();
        }
        QStringList ordenados = vistos;
        ordenados.sort();
        semOrdem.sort();
        QCOMPARE(semOrdem, ordenados);
        // Only the key: the same keys.
        QStringList chaves, soChaves;
        for (const QString& v : ordenados)
            chaves << v.section('|', 0, 0);
        chaves.sort();
        {
            ListStream s(qy, lote, ListStream::Ordem::Qualquer);
            s.keepOnly({"COD_CONTATO"});
            while (s.next()) {
                QCOMPARE(s.batch().fieldCount(), 1);
                for (int r = 0; r < s.rows(); ++r)
                    soChaves << s.value(r, "COD_CONTATO").toString();
            }
        }
        soChaves.sort();
        QCOMPARE(soChaves, chaves);
        if (lote == 7) QCOMPARE(inicios.value(1), 7);

        page.grid->markAll();
        QVERIFY(page.grid->wholeListMarked());
        QCOMPARE(listrows::count(page.grid, false), 295);
        QStringList marcados;
        listrows::forEach(page.grid, false, [&](const ListQuery& q, int r) {
            marcados << q.value(r, "COD_CONTATO").toString() + "|" + q.value(r, "MAIUSCULO").toString();
            return true;
        });
        QCOMPARE(qy.fetchedCount(), lidas); // the marks were walked, not read into the list
        QCOMPARE(marcados, vistos);
        // Stopping early.
        QCOMPARE(listrows::forEach(page.grid, true, [](const ListQuery&, int) { return false; }), 1);

        QStringList lista;
        qy.fetchAll();
        for (int r = 0; r < qy.fetchedCount(); ++r)
            lista << qy.value(r, "COD_CONTATO").toString() + "|" + qy.value(r, "MAIUSCULO").toString();
        QCOMPARE(vistos, lista);
        QCOMPARE(vistos.size(), 295);

        // One mark taken off: the marked rows only; none: the current row.
        const QRect celula = page.grid->visualRect(page.grid->model()->index(2, 1));
        QTest::mouseClick(page.grid->viewport(), Qt::LeftButton, Qt::ControlModifier, celula.center());
        QCOMPARE(listrows::count(page.grid, false), 294);
        QCOMPARE(listrows::count(page.grid, true), 295);
        page.grid->goToRow(3);
        page.grid->clearSelection();
        QStringList atual;
        listrows::forEach(page.grid, false, [&](const ListQuery& q, int r) {
            atual << q.value(r, "COD_CONTATO").toString();
            return true;
        });
        QCOMPARE(atual, QStringList{qy.value(3, "COD_CONTATO").toString()});
    }

    // A database error while more rows are read stops the list and is reported, never a list
    // that ends early as if it were whole.
    void readErrorIsReportedNotASilentEnd() {
        int alvo = 0;
        {
            db::Query q(*m_db.trans,
                        "select cod_contato from contatos where cod_contato>0 order by cod_contato "
                        "rows 200 to 200");
            q.open();
            QVERIFY(q.next());
            alvo = q.value(0).toInt();
        }
        const QStringList linhas{"select c.cod_contato, c.nome, 1000/(c.cod_contato - " +
                                     QString::number(alvo) + ") as d",
                                 "from contatos c", "where c.cod_contato>0", "", "order by c.cod_contato"};
        ListQuery qy(*m_db.trans);
        qy.setLines(linhas);
        qy.open();
        QCOMPARE(qy.fetch(50), 50);
        QVERIFY_THROWS_EXCEPTION(db::Error, qy.fetchAll());
        QCOMPARE(qy.fetchedCount(), 199);
        QVERIFY(!qy.fetchError().isEmpty());
        QVERIFY(qy.allFetched());
        QCOMPARE(qy.knownCount(), -1); // what was read is not the number of rows

        // Through a grid: the error reaches the program's last-line handler (the error box).
        auto* app = static_cast<RecordingApp*>(qApp);
        app->errors.clear();
        Page page;
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        qy.setLines(linhas);
        page.grid->setQuery(&qy);
        qy.open();
        page.grid->setFocus();
        for (int i = 0; i < 100 && app->errors.isEmpty(); ++i) {
            page.grid->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!app->errors.isEmpty());
        QVERIFY2(app->errors.first().contains("divi", Qt::CaseInsensitive) ||
                     app->errors.first().contains("zero", Qt::CaseInsensitive),
                 qPrintable(app->errors.first()));
        QCOMPARE(page.grid->model()->rowCount(), 199);
    }

    // The count never holds the first rows back: a list counted apart shows "..." until its count
    // arrives; a new search abandons a count still running; a list that ends within its first
    // screen is counted by that read alone.
    void countArrivesAfterTheFirstScreen() {
        Page page;
        ListQuery qy(*m_db.trans);
        QVERIFY(page.showContacts(qy));
        QStringList contagens;
        auto c = connect(m_db.database().monitor(), &db::StatementMonitor::statementExecuted, this,
                         [&](const QString& sql) {
                             if (sql.contains("count(1)")) contagens << sql;
                         });
        QList<int> prontas;
        connect(&qy, &ListQuery::countReady, this, [&](int n) { prontas << n; });
        const int r = m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid,
                                               page.total, page.memo);
        QCOMPARE(r, -1); // returned without waiting for the count
        QTRY_COMPARE(page.total->text(), QStringLiteral("300"));
        QVERIFY(page.grid->model()->rowCount() > 0);
        QVERIFY(qy.fetchedCount() < 300);
        QVERIFY(contagens.isEmpty()); // not on this attachment
        // A second search before the first count is in: only the second's count is shown.
        m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {" and c.cod_contato <= 250"}, kOrdemNome, qy, {4}, 5,
                                 page.grid, page.total, page.memo);
        QTRY_COMPARE(page.total->text(), QStringLiteral("250"));
        QTest::qWait(100);
        // The first count may have come in before the second search began, never after it.
        QCOMPARE(prontas.last(), 250);
        QVERIFY(prontas == QList<int>{250} || prontas == (QList<int>{300, 250}));
        QCOMPARE(page.total->text(), QStringLiteral("250"));
        QCOMPARE(qy.exactCount(), 250);

        // A short list: its first read reached the end, so no count statement at all.
        prontas.clear();
        QCOMPARE(m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {" and c.cod_contato <= 5"}, kOrdemNome, qy, {4},
                                          5, page.grid, page.total, page.memo),
                 5);
        QCOMPARE(page.total->text(), QStringLiteral("5"));
        QCOMPARE(prontas, QList<int>{5});
        QTest::qWait(100);
        QCOMPARE(prontas, QList<int>{5});
        disconnect(c);
        QVERIFY(contagens.isEmpty());
    }

    // A page's list opens on the worker: its searching panel shows only when the search is still
    // running after a moment, so a quick search paints its rows without the panel.
    void searchPanelOnlyWhileASearchRunsLong() {
        Page page;
        ListQuery qy(*m_db.trans);
        QVERIFY(page.showContacts(qy));
        auto busca = [&](const QString& cond, const QString& ordem) {
            return m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {cond}, ordem, qy, {4}, 5, page.grid, page.total,
                                            page.memo);
        };
        busca("", kOrdemNome); // the group box's first search makes its panel
        QVERIFY(m_util.Animacao_Pesquisa(page.box));
        QWidget* painel = m_util.Animacao_Pesquisa(page.box)->parentWidget();
        struct Mostras : QObject {
            int n = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                n += e->type() == QEvent::Show;
                return false;
            }
        } mostras;
        painel->installEventFilter(&mostras);
        busca(" and c.cod_contato <= 250", kOrdemNome);
        QTest::qWait(50);
        QCOMPARE(mostras.n, 0);
        QTRY_COMPARE(page.total->text(), QStringLiteral("250"));
        // Sorting a condition that costs a 1.8-million-row join on one contact takes far longer.
        const QString lenta =
            " and (c.cod_contato <> (select min(cod_contato) from contatos where cod_contato > 0) "
            "or (select count(*) from contatos a, contatos b, (select first 20 cod_contato "
            "from contatos) d) > 0)";
        QElapsedTimer relogio;
        relogio.start();
        busca(lenta, TDmContatos::Ordem_Por_Ordenacao());
        QVERIFY2(relogio.elapsed() > 100, "the slow search was not slow");
        QCOMPARE(mostras.n, 1);
        QVERIFY(!painel->isVisible());
        QVERIFY(page.grid->model()->rowCount() > 0);
        QTRY_COMPARE(page.total->text(), QStringLiteral("300"));
        painel->removeEventFilter(&mostras);
        // A search that fails goes to the caller and leaves no panel turning over the grid.
        for (const QString& ordem : {kOrdemNome, TDmContatos::Ordem_Por_Ordenacao()}) {
            QVERIFY_THROWS_EXCEPTION(db::Error, busca(" and nao_existe = 1", ordem));
            QTest::qWait(30);
            QVERIFY(!painel->isVisible());
            QVERIFY(!m_util.Animacao_Pesquisa(page.box)->running());
            QCOMPARE(page.grid->model()->rowCount(), 0); // no blank rows left of the last list
        }
    }

    // A search that brings as many rows as the grid shows repaints its rows only: its scroll bars,
    // and what lies under them, stay as they are.
    void searchAgainPaintsTheRowsOnly() {
        Page page;
        ListQuery qy(*m_db.trans);
        QVERIFY(page.showContacts(qy));
        auto busca = [&](const QString& cond) {
            m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {cond}, kOrdemNome, qy, {4}, 5, page.grid, page.total,
                                     page.memo);
        };
        busca("");
        QTest::qWait(30);
        QVERIFY(page.grid->horizontalScrollBar()->isVisible());
        struct Pinturas : QObject {
            QHash<QObject*, int> n;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++n[o];
                return false;
            }
        } pinturas;
        const QList<QWidget*> vigiados{page.grid->viewport(), page.grid->verticalScrollBar(),
                                       page.grid->horizontalScrollBar(), page.box};
        for (QWidget* w : vigiados)
            w->installEventFilter(&pinturas);
        busca(" and c.cod_contato <= 250");
        QTest::qWait(30);
        for (QWidget* w : vigiados)
            w->removeEventFilter(&pinturas);
        QVERIFY(pinturas.n.value(page.grid->viewport()) >= 1);
        QCOMPARE(pinturas.n.value(page.grid->verticalScrollBar()), 0);
        QCOMPARE(pinturas.n.value(page.grid->horizontalScrollBar()), 0);
        QCOMPARE(pinturas.n.value(page.box), 0);
        QCOMPARE(qy.value(0, "COD_CONTATO").isNull(), false);
        QTRY_COMPARE(page.total->text(), QStringLiteral("250"));
        // A search that finds nothing leaves no blank rows behind.
        busca(" and c.cod_contato < 0");
        QCOMPARE(page.grid->model()->rowCount(), 0);
    }

    // A list whose transaction holds rows of its own not committed yet counts them: it counts on
    // its own transaction, not on another attachment.
    void countSeesTheListsOwnChanges() {
        db::Transaction propria(m_db.database());
        {
            db::Query ins(propria, "insert into categorias (nome) values (:n)");
            for (int i = 0; i < 40; ++i) {
                ins.bind("n", QStringLiteral("Pendente %1").arg(i, 2, 10, QLatin1Char('0')));
                ins.exec();
            }
        }
        Page page;
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        ListQuery qy(propria);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        QVERIFY(page.grid->visibleRowCapacity() < 40);
        QCOMPARE(m_util.SQL_Open_Qy_Lista("cod_categoria", {" and nome like 'Pendente%'"}, "order by nome",
                                          qy, {3}, 4, page.grid, page.total, page.memo),
                 40);
        QCOMPARE(page.total->text(), QStringLiteral("40"));
        qy.close();
        propria.rollback();
    }

    // Ctrl+End goes to the last row of the whole list; Ctrl+T marks every row of it; the view
    // hears of the rows read once, not batch by batch.
    void readingToTheEnd() {
        Page page;
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        ListQuery qy(*m_db.trans);
        qy.setLines(contactsLines());
        page.grid->setQuery(&qy);
        m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid, page.total,
                                 page.memo);
        QVERIFY(qy.fetchedCount() < 300);
        QSignalSpy inseridas(page.grid->model(), &QAbstractItemModel::rowsInserted);
        page.grid->setFocus();
        QTest::keyClick(page.grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(qy.fetchedCount(), 300);
        QCOMPARE(inseridas.size(), 1);
        QCOMPARE(qy.currentRow(), 299);
        QCOMPARE(page.grid->currentIndex().row(), 299);
        QCOMPARE(qy.value(299, "NOME").toString(), columnValues(qy, "NOME").last());

        QTest::keyClick(page.grid, Qt::Key_Home, Qt::ControlModifier);
        m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid, page.total,
                                 page.memo);
        QVERIFY(qy.fetchedCount() < 300);
        page.grid->markAll();
        QCOMPARE(page.grid->markedRows().size(), 300);
    }

    void titleClicksAlternateAndASearchRestoresTheOrdering() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(contactsLines());
        page.grid->setQuery(&qy);
        qy.addField({"NOME", "Nome", 40, 1, false, true, {}});
        auto buscar = [&] {
            return m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid,
                                            page.total, page.memo);
        };
        QCOMPARE(buscar(), 300);
        page.grid->setColumns({{"NOME", {}, 0, {}, 0}, {"EMAIL", {}, 0, {}, 0}});
        QCOMPARE(page.grid->column(0).title, QStringLiteral("Nome"));
        QStringList names = columnValues(qy, "nome");
        QStringList asc = names;
        std::sort(asc.begin(), asc.end());
        QCOMPARE(names.first(), asc.first());

        const QPoint title(page.grid->horizontalHeader()->sectionViewportPosition(0) + 5, 5);
        QTest::mouseClick(page.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(qy.line(5), QStringLiteral("order by NOME desc"));
        QCOMPARE(qy.filter, QStringLiteral("NOME desc"));
        QCOMPARE(page.grid->column(0).sortMark, QStringLiteral("desc"));
        QVERIFY(page.grid->linkActive());
        QCOMPARE(qy.value(0, "nome").toString().trimmed(), asc.last());

        QTest::mouseClick(page.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(qy.line(5), QStringLiteral("order by NOME asc"));
        QCOMPARE(page.grid->column(0).sortMark, QStringLiteral("asc"));
        QCOMPARE(qy.value(0, "nome").toString().trimmed(), asc.first());

        QTest::mouseClick(page.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(qy.line(5), QStringLiteral("order by NOME desc"));

        // "Pesquisar" again: the caller's ordering, no arrow.
        buscar();
        QCOMPARE(qy.line(5), kOrdemNome);
        QVERIFY(qy.filter.isEmpty());
        QCOMPARE(page.grid->column(0).sortMark, QString());
    }

    // Rows a window holds and has not stored: the search keeps the current row by its key, the
    // count and the title clicks work on them as on a statement's, and no statement runs.
    void ownRowsShowWithoutTheDatabase() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines({"select a statement that cannot run", "", "", "", "order by ordem"});
        page.grid->setQuery(&qy);
        const QStringList campos{"COD", "NOME", "ORDEM"};
        qy.setOwnRows(campos, {{-1, "Carla", 0}, {7, "ana", 1}, {-2, "Bruno", 2}, {8, "Ana", 3}});
        auto buscar = [&] {
            return m_util.SQL_Open_Qy_Lista("cod", {""}, "order by ordem", qy, {3}, 4, page.grid, page.total);
        };
        QCOMPARE(buscar(), 4);
        QCOMPARE(page.total->text(), QStringLiteral("4"));
        QCOMPARE(columnValues(qy, "nome"), (QStringList{"Carla", "ana", "Bruno", "Ana"}));
        page.grid->setColumns({{"NOME", {}, 0, {}, 0}});
        QVERIFY(qy.locate("cod", -2));
        // A row removed and the list shown again: the current row is kept by its key.
        qy.setOwnRows(campos, {{-1, "Carla", 0}, {-2, "Bruno", 1}, {8, "Ana", 2}});
        QCOMPARE(buscar(), 3);
        QCOMPARE(qy.currentValue("nome").toString(), QStringLiteral("Bruno"));
        QCOMPARE(page.grid->currentIndex().row(), 1);
        // A title click orders by the column, equal names keep their order.
        qy.setOwnRows(campos, {{-1, "Carla", 0}, {7, "ana", 1}, {-2, "Bruno", 2}, {8, "Ana", 3}});
        buscar();
        const QPoint title(page.grid->horizontalHeader()->sectionViewportPosition(0) + 5, 5);
        QTest::mouseClick(page.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(qy.line(4), QStringLiteral("order by NOME desc"));
        QCOMPARE(columnValues(qy, "nome"), (QStringList{"Carla", "Bruno", "ana", "Ana"}));
        QTest::mouseClick(page.grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(columnValues(qy, "nome"), (QStringList{"ana", "Ana", "Bruno", "Carla"}));
        // None at all: an empty list, counted 0.
        qy.setOwnRows(campos, {});
        QCOMPARE(buscar(), 0);
        QVERIFY(qy.isEmpty());
        // Back to the statement.
        qy.setOwnRows({}, {});
        qy.setLines(categoriesLines());
        QCOMPARE(search(qy, QString(), &page), 10);
    }

    void computedColumnIgnoresClicks() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        ListField upper{"MAIUSCULO", "Maiúsculo", 20, 0, true, true, {}};
        upper.compute = [](const ListQuery& q, int row) { return q.value(row, "nome").toString().toUpper(); };
        qy.addField(upper);
        search(qy, QString(), &page);
        page.grid->setColumns({{"MAIUSCULO", {}, 0, {}, 0}, {"NOME", {}, 0, {}, 0}});
        QCOMPARE(page.grid->model()->index(0, 0).data().toString().trimmed(), QStringLiteral("ALFA"));
        QTest::mouseClick(page.grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(page.grid->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(qy.line(4), QStringLiteral("order by nome"));
        QVERIFY(qy.filter.isEmpty());
        QCOMPARE(page.grid->column(0).sortMark, QString());
    }

    void openingReadsOnlyWhatTheGridShows() {
        Page page;
        page.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        ListQuery qy(*m_db.trans);
        qy.setLines(contactsLines());
        page.grid->setQuery(&qy);
        QCOMPARE(m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, kOrdemNome, qy, {4}, 5, page.grid,
                                          page.total, page.memo),
                 300);
        QCoreApplication::processEvents();
        const int shown = page.grid->visibleRowCapacity();
        QTRY_VERIFY(qy.fetchedCount() >= shown - 1);
        QCoreApplication::processEvents();
        QVERIFY2(qy.fetchedCount() <= shown,
                 qPrintable(QString("%1 read, %2 shown").arg(qy.fetchedCount()).arg(shown)));
        // The cells as painted: the current row highlighted, the others on the base colour, text in
        // both, and the vertical bar there from the start.
        QVERIFY(page.grid->verticalScrollBar()->isVisible());
        const QImage tela = page.grid->viewport()->grab().toImage();
        const QPalette pal = page.grid->palette();
        auto linha = [&](int row) {
            const QRect r = page.grid->visualRect(page.grid->model()->index(row, 1));
            int tinta = 0;
            for (int x = r.left() + 1; x < r.right(); ++x)
                if (tela.pixelColor(x, r.center().y()) != tela.pixelColor(r.left() + 1, r.center().y()))
                    ++tinta;
            return std::make_pair(tela.pixelColor(r.left() + 1, r.top() + 2), tinta);
        };
        const int atual = qy.currentRow();
        QCOMPARE(linha(atual).first, pal.color(QPalette::Active, QPalette::Highlight));
        QVERIFY(linha(atual).second > 0);
        QCOMPARE(linha(atual + 1).first, pal.color(QPalette::Active, QPalette::Base));
        QVERIFY(linha(atual + 1).second > 0);
        // Scrolling to the end reads the rest.
        page.grid->setFocus();
        for (int i = 0; i < 40 && qy.fetchedCount() < 300; ++i) {
            page.grid->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(qy.fetchedCount(), 300);
        QTRY_COMPARE(page.grid->model()->rowCount(), 300);
    }

    void unboundGridShowsNothingAndForgetsMarks() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        search(qy, QString(), &page);
        page.grid->markAll();
        QCOMPARE(page.grid->markedRows().size(), 10);
        m_util.Abre_Fecha_Grid(false, page.grid);
        QCOMPARE(page.grid->model()->rowCount(), 0);
        m_util.Abre_Fecha_Grid(true, page.grid);
        QCOMPARE(page.grid->model()->rowCount(), 10);
        QVERIFY(page.grid->markedRows().isEmpty());
        // A plain click moves the current row and marks nothing; Ctrl+click marks.
        auto clickRow = [&](int row, Qt::KeyboardModifiers mods) {
            const QRect r = page.grid->visualRect(page.grid->model()->index(row, 0));
            QTest::mouseClick(page.grid->viewport(), Qt::LeftButton, mods, r.center());
        };
        clickRow(4, {});
        QCOMPARE(qy.currentRow(), 4);
        QVERIFY(page.grid->markedRows().isEmpty());
        clickRow(6, Qt::ControlModifier);
        clickRow(1, Qt::ControlModifier);
        QCOMPARE(page.grid->markedRows(), (QList<int>{1, 6}));
        QCOMPARE(qy.currentRow(), 1);
        clickRow(3, {});
        QVERIFY(page.grid->markedRows().isEmpty());
        // Marked rows come back in list order, whatever order they were marked in.
        auto* sm = page.grid->selectionModel();
        sm->select(page.grid->model()->index(7, 0),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sm->select(page.grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(page.grid->markedRows(), (QList<int>{2, 7}));
        page.grid->goToRow(5);
        QCOMPARE(page.grid->currentIndex().row(), 5);
        QVERIFY(page.grid->goToKey("nome", "Hotel"));
        QCOMPARE(page.grid->currentIndex().row(), 7);
    }

    void lookupComboFollowsItsList() {
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        DbLookupCombo combo;
        combo.setLookup(&qy, "COD_CATEGORIA", "NOME");
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.keyValue(), -1);
        search(qy, QString());
        QCOMPARE(combo.count(), 10);
        QCOMPARE(combo.currentText(), QString()); // nothing chosen yet
        QVERIFY(qy.locate("nome", "Eco"));
        const int eco = qy.currentValue("cod_categoria").toInt();
        QSignalSpy changed(&combo, &DbLookupCombo::keyValueChanged);
        combo.setKeyValue(eco);
        QCOMPARE(combo.currentText(), QStringLiteral("Eco"));
        QCOMPARE(changed.size(), 1);
        // Reopening the list (another station added a category) keeps the choice.
        search(qy, " and nome <> 'Alfa'");
        QCOMPARE(combo.count(), 9);
        QCOMPARE(combo.keyValue(), eco);
        combo.setKeyValue(-1);
        QCOMPARE(combo.currentText(), QString());
        QCOMPARE(combo.keyValue(), -1);
    }

    void layoutsSaveAndLoad() {
        QTemporaryDir dir;
        const QString file = dir.filePath("grid_contatos.ini");
        DbGrid empty;
        empty.setColumns({{"X", QStringLiteral(""), 0, {}, 0}});
        empty.column(0).title.clear();
        QVERIFY(!empty.saveLayout(file));
        QVERIFY(!QFile::exists(file));

        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        page.grid->setQuery(&qy);
        search(qy, QString(), &page);
        page.grid->setColumns({{"NOME", "Nome", 30, {}, 0}, {"COD_CATEGORIA", "Código", 8, {}, 0}});
        page.grid->setColumnWidth(0, 222);
        page.grid->horizontalHeader()->moveSection(1, 0); // the user dragged "Código" first
        bool saved = false;
        QVERIFY(QMetaObject::invokeMethod(page.grid, "saveLayout", Q_RETURN_ARG(bool, saved),
                                          Q_ARG(QString, file)));
        QVERIFY(saved);
        QVERIFY(QFile::exists(file));

        Page other;
        other.grid->setQuery(&qy);
        bool ok = false;
        QVERIFY(QMetaObject::invokeMethod(other.grid, "loadLayout", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QString, file)));
        QVERIFY(ok);
        QCOMPARE(other.grid->columnCountBound(), 2);
        QCOMPARE(other.grid->column(0).field, QStringLiteral("COD_CATEGORIA"));
        QCOMPARE(other.grid->column(1).title, QStringLiteral("Nome"));
        QCOMPARE(other.grid->columnWidth(1), 222);
        QVERIFY(!other.grid->loadLayout(dir.filePath("missing.ini")));
    }
};

int main(int argc, char** argv) {
    RecordingApp app(argc, argv);
    TestGridRunner test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_grid_runner.moc"
