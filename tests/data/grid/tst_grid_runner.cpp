// The list query runner, the grid and its layouts, against a real database and real widgets.
#include "data/grid/lista_util.h"
#include "data/grid/lookup_combo.h"
#include "data/grid/search_animation.h"
#include "data/grid/test_db.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

class Runner : public ListaUtil {
public:
    void OnMouseWheelDown_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnMouseWheelUp_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnKeyPress_Pesquisa_Grid(QObject*, QChar&) override {}
};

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
    TestDb m_db;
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
            m_db.database.monitor(), &db::StatementMonitor::statementExecuted, this,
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
        // from walking the rows; the user's row stays where the search put it.
        ListQuery qy(*m_db.trans);
        qy.setLines({"select cod_categoria, upper(nome)", "from categorias", "where cod_categoria>0", "",
                     "order by 2"});
        QCOMPARE(m_util.SQL_Open_Qy_Lista("cod_categoria", {kMinhas}, "order by 2", qy, {3}, 4), 10);
        qy.setCurrentRow(3);
        const QVariant key = qy.currentValue("cod_categoria");
        QCOMPARE(m_util.SQL_Open_Qy_Lista("cod_categoria", {kMinhas + " and nome <> 'Alfa'"}, "order by 2",
                                          qy, {3}, 4),
                 9);
        QCOMPARE(qy.currentValue("cod_categoria"), key);
    }

    void titleClicksAlternateAndASearchRestoresTheOrdering() {
        Page page;
        page.window.show();
        ListQuery qy(*m_db.trans);
        qy.setLines(contactsLines());
        page.grid->setQuery(&qy);
        qy.addField({"NOME", "Nome", 40, 1, false, true, {}});
        auto buscar = [&] {
            return m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, "order by c.nome", qy, {4}, 5, page.grid,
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
        QCOMPARE(qy.line(5), QStringLiteral("order by c.nome"));
        QVERIFY(qy.filter.isEmpty());
        QCOMPARE(page.grid->column(0).sortMark, QString());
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
        QCOMPARE(m_util.SQL_Open_Qy_Lista("c.COD_CONTATO", {""}, "order by c.nome", qy, {4}, 5, page.grid,
                                          page.total, page.memo),
                 300);
        QCoreApplication::processEvents();
        const int shown = page.grid->visibleRowCapacity();
        QTRY_VERIFY(qy.fetchedCount() >= shown - 1);
        QCoreApplication::processEvents();
        QVERIFY2(qy.fetchedCount() <= shown,
                 qPrintable(QString("%1 read, %2 shown").arg(qy.fetchedCount()).arg(shown)));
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

QTEST_MAIN(TestGridRunner)
#include "tst_grid_runner.moc"
