// The shared form behaviour through real widgets: keys, focus colour, clearing, focusing across
// tabs, grid zoom and type-ahead.
#include "data/forms/form_util.h"
#include "data/grid/date_edit.h"
#include "data/grid/lista_util.h"
#include "data/grid/lookup_combo.h"
#include "support/list_db.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// How the program joins the two helper classes (shell/shared.h).
class Util : public QWidget, public ListaUtil, public FormUtil {
public:
    void Grid_Upgrade(DbGrid* g) override { ListaUtil::Grid_Upgrade(g); }
    void OnMouseWheelDown_Grid(QObject* s, Qt::KeyboardModifiers m, QPoint p, bool& h) override {
        FormUtil::OnMouseWheelDown_Grid(s, m, p, h);
    }
    void OnMouseWheelUp_Grid(QObject* s, Qt::KeyboardModifiers m, QPoint p, bool& h) override {
        FormUtil::OnMouseWheelUp_Grid(s, m, p, h);
    }
    void OnKeyPress_Pesquisa_Grid(QObject* s, QChar& k) override { FormUtil::OnKeyPress_Pesquisa_Grid(s, k); }
};

QLineEdit* edit(QWidget* parent, const QString& name, int tag = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(name);
    e->setProperty("Tag", tag);
    parent->layout()->addWidget(e);
    return e;
}

bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// A grid of the categories in `w`, marked for type-ahead, its handlers installed, searched in `ordem`.
DbGrid* gradeComBusca(QWidget& w, Util& util, ListQuery& qy, const QString& ordem) {
    qy.setLines(categoriesLines());
    new QVBoxLayout(&w);
    auto* grid = new DbGrid(&w);
    grid->setProperty("Tag", 100);
    grid->setProperty("Hint", "KeyPress");
    w.layout()->addWidget(grid);
    util.Prepara_Teclado_Componente(grid); // installs the grid's handlers
    util.SQL_Open_Qy_Lista("cod_categoria", {""}, ordem, qy, {3}, 4, grid);
    grid->setColumns({{"NOME", "Nome", 20, {}, 0}});
    return grid;
}

void wheel(DbGrid* grid, int delta, Qt::KeyboardModifiers mods) {
    const QPointF pos(20, 40);
    QWheelEvent ev(pos, grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &ev);
}

} // namespace

class TestFormUtil : public QObject {
    Q_OBJECT
    Util m_util;
    testdb::ListDb m_db;

private slots:
    void initTestCase() {
        QVERIFY(m_db.create());
        QStringList names{"Ana", "Bruno", "Mara", "Maria", "Mario", "Marta", "Nadia", "Otavio"};
        for (int i = 0; i < 300; ++i)
            names << QStringLiteral("Zeta %1").arg(i, 3, 10, QLatin1Char('0'));
        m_db.addCategories(names);
    }

    void preparedTwiceEnterMovesOneField() {
        QDialog dlg;
        new QVBoxLayout(&dlg);
        QLineEdit* a = edit(&dlg, "a");
        QLineEdit* b = edit(&dlg, "b");
        edit(&dlg, "c");
        auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
        ok->setDefault(true);
        dlg.layout()->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        for (int i = 0; i < 2; ++i) {
            m_util.Prepara_Teclado_Form(&dlg);
            m_util.Prepara_Foco_Form(&dlg);
        }
        QCOMPARE(dlg.property("Tag").toInt(), -2);
        // Even when the window's mark is lost, the controls keep one handler each.
        dlg.setProperty("Tag", 0);
        m_util.Prepara_Teclado_Form(&dlg);
        m_util.Prepara_Foco_Form(&dlg);
        QVERIFY(showActive(&dlg));
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        QCOMPARE(a->palette().color(QPalette::Base), QColor(255, 255, 234));
        QTest::keyClick(a, Qt::Key_Return);
        QTRY_VERIFY(b->hasFocus());
        QVERIFY(dlg.isVisible()); // the default button was not pressed
        QCOMPARE(b->palette().color(QPalette::Base), QColor(255, 255, 234));
        QCOMPARE(a->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }

    void enterOnAFocusedButtonClicksIt() {
        QDialog dlg;
        new QVBoxLayout(&dlg);
        QLineEdit* a = edit(&dlg, "a");
        auto* other = new QPushButton(QStringLiteral("Adicionar"), &dlg);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
        ok->setDefault(true);
        dlg.layout()->addWidget(other);
        dlg.layout()->addWidget(ok);
        int outros = 0, oks = 0;
        QObject::connect(other, &QPushButton::clicked, [&] { ++outros; });
        QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
        m_util.Prepara_Teclado_Form(&dlg);
        QVERIFY(showActive(&dlg));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(outros, 1);
        QCOMPARE(oks, 0); // the focused button, not the default one
        QVERIFY(!a->hasFocus());
    }

    void enterInAMemoStartsANewLine() {
        QDialog dlg;
        new QVBoxLayout(&dlg);
        auto* memo = new QPlainTextEdit(&dlg);
        dlg.layout()->addWidget(memo);
        edit(&dlg, "after");
        m_util.Prepara_Teclado_Form(&dlg);
        QVERIFY(showActive(&dlg));
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        QTest::keyClicks(memo, "um");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "dois");
        QCOMPARE(memo->toPlainText(), QStringLiteral("um\ndois"));
        QVERIFY(memo->hasFocus());
    }

    void enterInAnOpenCalendarPicksTheDateAndStays() {
        QDialog dlg;
        new QVBoxLayout(&dlg);
        auto* date = new DateEdit(&dlg);
        date->setAccessibleName("Aniversário");
        dlg.layout()->addWidget(date);
        QLineEdit* after = edit(&dlg, "after");
        m_util.Prepara_Teclado_Form(&dlg);
        QVERIFY(showActive(&dlg));
        date->setFocus();
        date->setDate(QDate(2021, 3, 10));
        date->showCalendar();
        QTRY_VERIFY(date->popupOpen());
        date->calendar()->setSelectedDate(QDate(2021, 3, 12));
        int key = Qt::Key_Return;
        m_util.OnKeyDown_Padrao(date, key, {}); // the field leaves the key to its calendar
        QCOMPARE(key, int(Qt::Key_Return));
        QVERIFY(!after->hasFocus());
        QTest::keyClick(date->calendar()->focusWidget() ? date->calendar()->focusWidget() : date->calendar(),
                        Qt::Key_Return);
        QTRY_VERIFY(!date->popupOpen());
        QCOMPARE(date->date(), QDate(2021, 3, 12));
        QCOMPARE(date->text(), QStringLiteral("12/03/2021"));
        QVERIFY(dlg.isVisible());
        QTRY_VERIFY(date->hasFocus());
        // With the calendar closed, Enter moves on.
        QTest::keyClick(date, Qt::Key_Return);
        QTRY_VERIFY(after->hasFocus());
    }

    // The calendar opens from the keyboard as from its button; Escape closes it, back in the field.
    void calendarFromTheKeyboard_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    }
    void calendarFromTheKeyboard() {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QDialog dlg;
        new QVBoxLayout(&dlg);
        auto* date = new DateEdit(&dlg);
        dlg.layout()->addWidget(date);
        m_util.Prepara_Teclado_Form(&dlg);
        QVERIFY(showActive(&dlg));
        date->setDate(QDate(2021, 3, 10));
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Down); // the arrow alone moves nothing and opens nothing
        QVERIFY(!date->popupOpen());
        QTest::keyClick(date, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QTRY_VERIFY(date->popupOpen());
        QCOMPARE(date->calendar()->selectedDate(), QDate(2021, 3, 10));
        QWidget* cal = date->calendar()->focusWidget() ? date->calendar()->focusWidget() : date->calendar();
        QTest::keyClick(cal, Qt::Key_Right);
        QTest::keyClick(cal, Qt::Key_Escape);
        QTRY_VERIFY(!date->popupOpen());
        QVERIFY(dlg.isVisible());
        QCOMPARE(date->date(), QDate(2021, 3, 10));
        QTRY_VERIFY(date->hasFocus());
    }

    void escape() {
        QDialog dlg;
        new QVBoxLayout(&dlg);
        QLineEdit* field = edit(&dlg, "field");
        auto* combo = new QComboBox(&dlg);
        combo->addItems({"um", "dois", "tres"});
        combo->setCurrentIndex(1);
        dlg.layout()->addWidget(combo);
        m_util.Prepara_Teclado_Form(&dlg);
        QVERIFY(showActive(&dlg));

        // An open list: Escape closes the list only.
        combo->setFocus();
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QVERIFY(!forms::Fecha_Combos(combo));
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        QVERIFY(dlg.isVisible());
        QCOMPARE(combo->currentIndex(), 1);

        // A closed list: Escape clears the combo and closes the window.
        QTRY_VERIFY(combo->hasFocus());
        QTest::keyClick(combo, Qt::Key_Escape);
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(combo->currentIndex(), -1);

        // A field: Escape closes the window and leaves the field alone.
        QVERIFY(showActive(&dlg));
        field->setText("x");
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(field->text(), QStringLiteral("x"));
    }

    void ctrlTAndCtrlRChangeTabs_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("T on the last goes to the first") << 3 << -1 << int(Qt::Key_T) << 0;
        QTest::newRow("T moves on") << 0 << -1 << int(Qt::Key_T) << 1;
        QTest::newRow("R on the first goes to the last") << 0 << -1 << int(Qt::Key_R) << 3;
        QTest::newRow("T skips a hidden tab") << 0 << 1 << int(Qt::Key_T) << 2;
        QTest::newRow("R skips a hidden tab wrapping") << 0 << 3 << int(Qt::Key_R) << 2;
    }
    void ctrlTAndCtrlRChangeTabs() {
        QFETCH(int, from);
        QFETCH(int, hidden);
        QFETCH(int, key);
        QFETCH(int, expected);
        QDialog dlg;
        auto* lay = new QVBoxLayout(&dlg);
        auto* tabs = new QTabWidget(&dlg);
        lay->addWidget(tabs);
        QList<QLineEdit*> fields;
        for (int i = 0; i < 4; ++i) {
            auto* page = new QWidget;
            new QVBoxLayout(page);
            fields << edit(page, QStringLiteral("f%1").arg(i));
            tabs->addTab(page, QStringLiteral("Aba %1").arg(i));
        }
        if (hidden >= 0) tabs->setTabVisible(hidden, false);
        m_util.Prepara_Teclado_Form(&dlg);
        QVERIFY(showActive(&dlg));
        tabs->setCurrentIndex(from);
        fields[from]->setFocus();
        QTRY_VERIFY(fields[from]->hasFocus());
        QTest::keyClick(fields[from], Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), expected);
    }

    void clearingFollowsTheMarks_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("checked");
        QTest::newRow("padrao") << "padrao" << true;
        QTest::newRow("PADRAO") << "PADRAO" << true;
        QTest::newRow("Padrao") << "Padrao" << true;
        QTest::newRow("other") << "outro" << false;
        QTest::newRow("none") << "" << false;
    }
    void clearingFollowsTheMarks() {
        QFETCH(QString, hint);
        QFETCH(bool, checked);
        QWidget w;
        new QVBoxLayout(&w);
        QLineEdit* a = edit(&w, "a", 0);
        QLineEdit* b = edit(&w, "b", -1);
        QLineEdit* keep = edit(&w, "keep", -2);
        auto* check = new QCheckBox("c", &w);
        check->setProperty("Hint", hint);
        check->setChecked(!checked);
        w.layout()->addWidget(check);
        auto* lookup = new DbLookupCombo(&w);
        lookup->addItem("Clientes", 7);
        lookup->setKeyValue(7);
        w.layout()->addWidget(lookup);
        auto* spin = new QSpinBox(&w);
        spin->setValue(5);
        w.layout()->addWidget(spin);
        auto* date = new DateEdit(&w);
        date->setDate(QDate(2020, 5, 17));
        w.layout()->addWidget(date);
        for (QLineEdit* e : {a, b, keep})
            e->setText("texto");
        QCOMPARE(forms::Get_Codigo_Combo(lookup, -5), 7);

        forms::Limpa_Campos_Form(&w);
        QCOMPARE(a->text(), QString());
        QCOMPARE(b->text(), QString());
        QCOMPARE(keep->text(), QStringLiteral("texto"));
        QCOMPARE(check->isChecked(), checked);
        QCOMPARE(lookup->keyValue(), -1);
        QCOMPARE(lookup->currentText(), QString());
        QCOMPARE(forms::Get_Codigo_Combo(lookup, -5), -5);
        QCOMPARE(spin->value(), 0);
        QVERIFY(date->isEmptyDate());
        QVERIFY(!date->date().isValid());
    }

    void clearingOneGroup() {
        QWidget w;
        new QVBoxLayout(&w);
        QLineEdit* tel = edit(&w, "telefone", 4);
        QLineEdit* cat = edit(&w, "categoria", 3);
        tel->setText("1234");
        cat->setText("Clientes");
        forms::Limpa_Componentes_Tag(&w, 4);
        QCOMPARE(tel->text(), QString());
        QCOMPARE(cat->text(), QStringLiteral("Clientes"));
    }

    void focusingAFieldOnAHiddenTabShowsTheTab() {
        QDialog dlg;
        auto* lay = new QVBoxLayout(&dlg);
        auto* tabs = new QTabWidget(&dlg);
        lay->addWidget(tabs);
        auto* p0 = new QWidget;
        new QVBoxLayout(p0);
        edit(p0, "first");
        auto* p1 = new QWidget;
        new QVBoxLayout(p1);
        QLineEdit* target = edit(p1, "target");
        tabs->addTab(p0, "Dados");
        tabs->addTab(p1, "Outros");
        QVERIFY(showActive(&dlg));
        QCOMPARE(tabs->currentIndex(), 0);
        forms::Focus_Component(target);
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_VERIFY(target->hasFocus());
    }

    void zoomStaysWithinLimits_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("5 down stays") << 5 << -120 << 5;
        QTest::newRow("6 down") << 6 << -120 << 4;
        QTest::newRow("24 up") << 24 << 120 << 26;
        QTest::newRow("26 up stays") << 26 << 120 << 26;
        QTest::newRow("10 up") << 10 << 120 << 12;
    }
    void zoomStaysWithinLimits() {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, expected);
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        DbGrid grid;
        grid.resize(400, 200);
        QFont f = grid.font();
        f.setPointSize(start);
        grid.setFont(f);
        const int titleSize = grid.horizontalHeader()->font().pointSize();
        m_util.Grid_Upgrade(&grid);
        m_util.SQL_Open_Qy_Lista("cod_categoria", {""}, "order by nome", qy, {3}, 4, &grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        qy.fetchAll();
        QTRY_VERIFY(grid.verticalScrollBar()->maximum() > 20);
        grid.verticalScrollBar()->setValue(5);
        wheel(&grid, delta, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(grid.font().pointSize(), expected);
        QCOMPARE(grid.verticalScrollBar()->value(), 5); // handled: no scrolling
        QCOMPARE(grid.horizontalHeader()->font().pointSize(), titleSize);
        // Without both keys the wheel scrolls.
        wheel(&grid, -120, Qt::ControlModifier);
        QCOMPARE(grid.font().pointSize(), expected);
        QVERIFY(grid.verticalScrollBar()->value() > 5);
    }

    void typeAheadCollectsForOneSecond() {
        Util util;
        ListQuery qy(*m_db.trans);
        QWidget w;
        DbGrid* grid = gradeComBusca(w, util, qy, "order by nome");
        QVERIFY(showActive(&w));
        grid->setFocus();
        auto current = [&] { return qy.currentValue("nome").toString().trimmed(); };
        QCOMPARE(current(), QStringLiteral("Ana"));
        // Typed in one go (no event loop runs, so well within the second).
        QTest::keyClicks(grid, "mart");
        QCOMPARE(current(), QStringLiteral("Marta"));
        QCOMPARE(grid->currentIndex().row(), qy.currentRow());
        QVERIFY(util.Timer_Pesquisa()->isActive());
        // After the second has passed, a letter starts a new search.
        QTRY_VERIFY_WITH_TIMEOUT(!util.Timer_Pesquisa()->isActive(), 10000);
        QTest::keyClicks(grid, "m");
        QCOMPARE(current(), QStringLiteral("Mara")); // after Marta nothing: from the first row
        QTest::keyClicks(grid, "x");
        QCOMPARE(current(), QStringLiteral("Mara")); // "mx" matches nothing: stays
        QTRY_VERIFY_WITH_TIMEOUT(!util.Timer_Pesquisa()->isActive(), 10000);
        QTest::keyClicks(grid, "n");
        QCOMPARE(current(), QStringLiteral("Nadia"));
    }

    // The letters typed find a name whatever its case and accents, as the list orders them.
    void typeAheadIgnoresCaseAndAccents_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("achado");
        QTest::newRow("no accent typed") << "al" << QStringLiteral("Álvaro");
        QTest::newRow("accent typed, none stored") << QStringLiteral("ÉD") << QStringLiteral("Eduardo");
        QTest::newRow("capital typed, accent stored") << "ER" << QStringLiteral("Érica");
        QTest::newRow("circumflex") << "ome" << QStringLiteral("Ômega");
        QTest::newRow("short name") << "ze" << QStringLiteral("Zé");
        QTest::newRow("no such start: stays") << "x" << QStringLiteral("Ágata");
    }
    void typeAheadIgnoresCaseAndAccents() {
        QFETCH(QString, digitado);
        QFETCH(QString, achado);
        static testdb::ListDb base;
        if (!base.trans) {
            QVERIFY(base.create());
            base.addCategories({QStringLiteral("Zé"), QStringLiteral("Ômega"), QStringLiteral("Érica"),
                                QStringLiteral("Eduardo"), QStringLiteral("Álvaro"), QStringLiteral("Ana"),
                                QStringLiteral("Ágata")});
        }
        Util util;
        ListQuery qy(*base.trans);
        QWidget w;
        DbGrid* grid = gradeComBusca(w, util, qy, TDmCategorias::Ordem_Padrao);
        QVERIFY(showActive(&w));
        grid->setFocus();
        QCOMPARE(qy.currentValue("nome").toString(), QStringLiteral("Ágata"));
        QTest::keyClicks(grid, digitado);
        QCOMPARE(qy.currentValue("nome").toString(), achado);
    }

    // Typing in a grid of marked rows moves the current row only: a later deletion acts on the
    // rows the user marked, never on the row found.
    void typeAheadKeepsTheMarks() {
        Util util;
        ListQuery qy(*m_db.trans);
        qy.setLines(categoriesLines());
        QWidget w;
        new QVBoxLayout(&w);
        auto* grid = new DbGrid(&w);
        grid->setProperty("Tag", 100);
        grid->setProperty("Hint", "KeyPress");
        grid->setMultiSelect(true);
        w.layout()->addWidget(grid);
        util.Prepara_Teclado_Componente(grid);
        util.SQL_Open_Qy_Lista("cod_categoria", {""}, "order by nome", qy, {3}, 4, grid);
        grid->setColumns({{"NOME", "Nome", 20, {}, 0}});
        QVERIFY(showActive(&w));
        grid->setFocus();
        // Ana (row 0) is current; Ctrl+click marks Bruno and Nadia as well.
        auto clickRow = [&](int row) {
            const QRect r = grid->visualRect(grid->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
        };
        clickRow(1);
        clickRow(6);
        const QList<int> marcadas = grid->markedRows();
        QVERIFY(marcadas.contains(1) && marcadas.contains(6));
        QTest::keyClicks(grid, "mart");
        QCOMPARE(qy.currentValue("nome").toString().trimmed(), QStringLiteral("Marta"));
        QCOMPARE(grid->currentIndex().row(), qy.currentRow());
        QCOMPARE(grid->markedRows(), marcadas);
        // Moving from the program (as a search keeping the row does) leaves them too.
        grid->goToRow(3);
        QCOMPARE(grid->markedRows(), marcadas);
    }
};

QTEST_MAIN(TestFormUtil)
#include "tst_form_util.moc"
