// The column choice: its two settings files byte for byte, the dialog through its real widgets,
// and the contacts grid following the file, against a real database.

#include "contacts/fr_contatos.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "reports/columns/colunas.h"
#include "reports/columns/configurar_colunas.h"
#include "reports/report/listagem.h"
#include "shell/accessibility.h"
#include "shell/principal.h"
#include "support/station.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using station::Station;

namespace {
using Entradas = QList<QPair<QString, bool>>;
}
// Drives the column dialog and the contacts grid through their real widgets and compares the
// results with the exact bytes of two settings files in a temporary folder. One station, one
// contacts page and one dialog are created at the start and shared by the tests, while the folder
// is emptied before each test and each data row. A typical path writes files, shows the dialog,
// works its controls, then reads the files back; the grid tests apply a file to the grid and
// compare its columns. Files must be in place before the dialog or page is shown, because the
// expected contents are those read at that moment.
Q_DECLARE_METATYPE(Entradas)

class TstColunas : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    // Holds the settings files. Its path stays the same for the whole run, so the save path handed
    // out in initTestCase stays valid even though init empties the folder.
    std::unique_ptr<QTemporaryDir> pasta;
    TFrContatos* pagina = nullptr;
    // Obtained once from reports::Configurar_Colunas() and reused, so list contents, radio buttons
    // and Confirmou can carry over from one test to the next until it is shown again.
    TFConfigurar_Colunas* dialogo = nullptr;

    // A file name prefix, not a folder: arquivo("colunas.ini") gives a file called
    // Listavo_pc01_colunas.ini directly inside the temporary folder.
    QString savePath() const { return pasta->path() + QStringLiteral("/Listavo_pc01_"); }
    QString arquivo(const char* nome) const { return savePath() + QString::fromLatin1(nome); }
    // Opened without text mode, so the bytes reach the disk untranslated and "\r\n" stays two
    // bytes. A failed QVERIFY here returns from this helper alone; the calling test records the
    // failure but runs on.
    void grava(const char* nome, const QByteArray& bytes) {
        QFile f(arquivo(nome));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Any failed open gives the marker "<ausente>", so a folder standing at that path reads the
    // same as a missing file. An existing empty file gives an empty array, which the tests treat
    // as a different case.
    QByteArray le(const char* nome) {
        QFile f(arquivo(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    ListQuery* lista() { return pagina->Grid->query(); }
    // Field names in the grid's own column order, so comparing this list also checks the order.
    QStringList camposDaGrade() {
        QStringList c;
        for (const DbGridColumn& col : pagina->Grid->columns())
            c << col.field;
        return c;
    }
    // Visible fields in the order of the query's definitions, which need not match the grid's
    // order; grade() sorts both sides for this reason.
    QStringList visiveis() {
        QStringList v;
        for (const ListField& f : lista()->fieldDefs())
            if (f.visible) v << f.name;
        return v;
    }
    // Takes a snapshot of label and check state from top to bottom. The order matters, since it is
    // the order in which checked labels are written to the file.
    Entradas entradas() {
        Entradas e;
        for (int i = 0; i < dialogo->LsOpcoes->count(); ++i)
            e << qMakePair(dialogo->LsOpcoes->item(i)->text(),
                           dialogo->LsOpcoes->item(i)->checkState() == Qt::Checked);
        return e;
    }
    // The dialog as the program shows it (without its modal loop).
    void mostraDialogo() {
        // Hidden first because the dialog is shared: show() on a window that is already visible
        // would not be a fresh opening. The query and path are set before show() so that the list
        // is filled from this test's files.
        dialogo->hide();
        dialogo->Qy = lista();
        dialogo->Save_Path = savePath();
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
    }
    // Returns null when the label is not in the list. The list owns the item, so the lookup is
    // repeated at each use instead of keeping a pointer across a refill.
    QListWidgetItem* item(const QString& rotulo) {
        const auto achados = dialogo->LsOpcoes->findItems(rotulo, Qt::MatchExactly);
        return achados.isEmpty() ? nullptr : achados.first();
    }

private slots:
    // Runs once. The save path source is a callback that works out the path when called, and it is
    // registered before the page is created and shown, so the page finds this folder and not
    // another one.
    void initTestCase() {
        st = std::make_unique<Station>();
        pasta = std::make_unique<QTemporaryDir>();
        reports::setSavePathSource([this] { return savePath(); });
        reports::registerContactList();
        pagina = new TFrContatos(st->modulos());
        st->showPage(pagina);
        dialogo = reports::Configurar_Colunas();
    }
    void cleanupTestCase() {
        dialogo->hide();
        st.reset();
    }
    // QtTest calls this before each test function and each data row, so a row without files really
    // starts with none. The folder is recreated under the same path because the tests write
    // straight into it.
    void init() {
        st->reset();
        QDir(pasta->path()).removeRecursively();
        QDir().mkpath(pasta->path());
    }

    void dialogoAcessivel() {
        mostraDialogo();
        // Compared with an empty list instead of testing for emptiness, so a failure prints the
        // problems found.
        QCOMPARE(shell::accessibilityProblems(dialogo), QStringList());
        QCOMPARE(dialogo->windowTitle(), QStringLiteral("Configurar Colunas"));
        QCOMPARE(dialogo->BtSubir->toolTip(), QStringLiteral("Sobe a posição do campo selecionado"));
        QCOMPARE(dialogo->BtDescer->toolTip(), QStringLiteral("Desce a posição do campo selecionado"));
        QCOMPARE(dialogo->BtLimpar->toolTip(),
                 QStringLiteral("Restaura configuração padrão de visualização"));
        QCOMPARE(dialogo->LsOpcoes, QApplication::focusWidget());
    }

    // Moved away, the dialog keeps 150 pixels on the screen and its top on it, as every window.
    void mantidoNaTela() {
        mostraDialogo();
        const QSize tela = QGuiApplication::primaryScreen()->size();
        // Asks for a place beyond the right edge and above the top. On a screen 1000 wide this is
        // x = 1500, y = -300, and the dialog must come back to x of at most 850 and y of at least
        // 0. The check polls for up to ten seconds because window moves may be handled later by
        // the event loop.
        dialogo->QWidget::move(tela.width() + 500, -300);
        QTRY_VERIFY_WITH_TIMEOUT(dialogo->x() <= tela.width() - 150 && dialogo->y() >= 0, 10000);
        dialogo->hide();
    }

    // ---- Carregar_Colunas ---------------------------------------------------------------------

    void carregarColunas_data() {
        QTest::addColumn<QByteArray>("colunas");    // "<ausente>": no file
        QTest::addColumn<QByteArray>("orientacao"); // "<ausente>": no file
        QTest::addColumn<Entradas>("esperadas");
        QTest::addColumn<bool>("retrato");
        // The 19 labels in the dialog's default order. The expected lists below are built from it,
        // and other tests rely on both the count and the first three positions.
        const QStringList todos{"F. Trat.", "Nome",    "E-mail", "Cpf/Cnpj", "Endereço",
                                "CEP",      "Bairro",  "Cidade", "Estado",   "País",
                                "Cargo",    "Empresa", "Site",   "Telefone", "Aniversário",
                                "Base Legal", "Data do Consentimento", "Origem do Consentimento",
                                "Texto Apresentado"};
        // Without a column file the list keeps its default order, with Nome and E-mail checked.
        Entradas padrao;
        for (const QString& r : todos)
            padrao << qMakePair(r, r == "Nome" || r == "E-mail");
        QTest::newRow("no-files-defaults")
            << QByteArray("<ausente>") << QByteArray("<ausente>") << padrao << true;
        // The file's labels first and checked, an unknown one kept; then the rest unchecked.
        Entradas arquivo{{"Site", true}, {"Fax", true}, {"País", true}};
        for (const QString& r : todos)
            if (r != "Site" && r != "País") arquivo << qMakePair(r, false);
        // Three file entries come first, then the 17 known labels not named there, 20 in all. The
        // byte 0xED is "í" in Windows-1252, so "País" matches its known label if the file is
        // decoded that way.
        QTest::newRow("unknown-and-missing-labels")
            << QByteArray("Site\r\nFax\r\nPa\xeds\r\n") << QByteArray("PAISAGEM\r\n") << arquivo << false;
        // A damaged file of just under 1 MB: every label once, a few unknown ones kept.
        QByteArray enorme;
        // Expected result for the large file: Nome, E-mail, the first 64 distinct unknown labels
        // X0 to X63, then the other 17 known labels unchecked, 83 entries in all.
        Entradas enormes{{"Nome", true}, {"E-mail", true}};
        for (int i = 0; i < 64; ++i)
            enormes << qMakePair(QStringLiteral("X%1").arg(i), true);
        for (const QString& r : todos)
            if (r != "Nome" && r != "E-mail") enormes << qMakePair(r, false);
        // Lines cycle through Nome, E-mail and a numbered label: i = 2 gives X0, i = 5 gives X1.
        // Numbers wrap at 5000, so the file has both repeats and far more unknown labels than the
        // 64 kept. The longest line is 8 bytes, so stopping 32 bytes early keeps the total under 1
        // MB.
        for (int i = 0; enorme.size() < (1 << 20) - 32; ++i)
            enorme += i % 3 == 0   ? QByteArray("Nome\r\n")
                      : i % 3 == 1 ? QByteArray("E-mail\r\n")
                                   : "X" + QByteArray::number(i / 3 % 5000) + "\r\n";
        QTest::newRow("repeated-labels-once") << enorme << QByteArray("<ausente>") << enormes << true;
        Entradas vazio;
        for (const QString& r : todos)
            vazio << qMakePair(r, false);
        // An existing empty file means that no column was chosen, unlike a missing file, which
        // gives the defaults.
        QTest::newRow("empty-file-nothing-checked")
            << QByteArray() << QByteArray("RETRATO\r\n") << vazio << true;
        Entradas nome{{"Nome", true}};
        for (const QString& r : todos)
            if (r != "Nome") nome << qMakePair(r, false);
        // Lower-case "paisagem" is not accepted as landscape, so the result is portrait. The
        // column file here ends its line with "\n" alone, which must still be read as "Nome".
        QTest::newRow("orientation-compared-exactly")
            << QByteArray("Nome\n") << QByteArray("paisagem\r\n") << nome << true;
        QTest::newRow("orientation-missing")
            << QByteArray("Nome\r\n") << QByteArray("<ausente>") << nome << true;
    }
    void carregarColunas() {
        QFETCH(QByteArray, colunas);
        QFETCH(QByteArray, orientacao);
        QFETCH(Entradas, esperadas);
        QFETCH(bool, retrato);
        if (colunas != "<ausente>") grava("colunas.ini", colunas);
        if (orientacao != "<ausente>") grava("colunas_imp.ini", orientacao);
        mostraDialogo();
        QCOMPARE(entradas(), esperadas);
        QCOMPARE(dialogo->CkRetrato->isChecked(), retrato);
        QCOMPARE(dialogo->ckpaisagem->isChecked(), !retrato);
        // The dialog may have been confirmed in an earlier test, so showing it must clear the
        // flag.
        QVERIFY(!dialogo->Confirmou);
    }

    // ---- "Confirmar", "Voltar", "Restaurar Padrão" ----------------------------------------------

    void confirmar_data() {
        QTest::addColumn<QByteArray>("antes");      // colunas.ini before, "<ausente>" for none
        QTest::addColumn<QStringList>("marcar");    // labels to check
        QTest::addColumn<QStringList>("desmarcar"); // labels to uncheck
        QTest::addColumn<QString>("subir");         // label moved up once with "+"
        QTest::addColumn<bool>("paisagem");
        QTest::addColumn<bool>("restaurar"); // "Restaurar Padrão" first
        QTest::addColumn<QByteArray>("colunas");
        QTest::addColumn<QByteArray>("orientacao");
        QTest::newRow("defaults") << QByteArray("<ausente>") << QStringList{} << QStringList{} << "" << false
                                  << false << QByteArray("Nome\r\nE-mail\r\n") << QByteArray("RETRATO\r\n");
        // Confirming with nothing checked writes an existing empty file. Leaving the file out
        // would bring the default columns back on the next load.
        QTest::newRow("none-landscape")
            << QByteArray("<ausente>") << QStringList{} << QStringList{"Nome", "E-mail"} << "" << true
            << false << QByteArray() << QByteArray("PAISAGEM\r\n");
        // From F. Trat., Nome, E-mail, one step up puts E-mail above Nome, and the file follows
        // that list order. F. Trat. stays first but is unchecked, so it is not written. Accented
        // letters are one byte each: 0xE7, 0xED and 0xE1.
        QTest::newRow("order-and-accents")
            << QByteArray("<ausente>") << QStringList{"Endereço", "País", "Aniversário"} << QStringList{}
            << "E-mail" << false << false
            << QByteArray("E-mail\r\nNome\r\nEndere\xe7o\r\nPa\xeds\r\nAnivers\xe1rio\r\n")
            << QByteArray("RETRATO\r\n");
        // "Fax" is no known label, yet it is loaded checked and saved again in its place, so
        // confirming does not drop entries this list does not recognise.
        QTest::newRow("unknown-label-written-back")
            << QByteArray("Fax\r\nNome\r\n") << QStringList{} << QStringList{} << "" << false << false
            << QByteArray("Fax\r\nNome\r\n") << QByteArray("RETRATO\r\n");
        QTest::newRow("restore-defaults")
            << QByteArray("Site\r\n") << QStringList{} << QStringList{} << "" << false << true
            << QByteArray("Nome\r\nE-mail\r\n") << QByteArray("RETRATO\r\n");
    }
    void confirmar() {
        QFETCH(QByteArray, antes);
        QFETCH(QStringList, marcar);
        QFETCH(QStringList, desmarcar);
        QFETCH(QString, subir);
        QFETCH(bool, paisagem);
        QFETCH(bool, restaurar);
        QFETCH(QByteArray, colunas);
        QFETCH(QByteArray, orientacao);
        if (antes != "<ausente>") grava("colunas.ini", antes);
        mostraDialogo();
        // Restoring comes before the check marks are changed, since it resets them. The comparison
        // also works for a missing file, because le() returns the same marker that the row uses.
        if (restaurar) {
            QTest::mouseClick(dialogo->BtLimpar, Qt::LeftButton);
            QCOMPARE(le("colunas.ini"), antes); // nothing written before "Confirmar"
        }
        for (const QString& r : marcar) {
            // Stops with the label's name if it is not in the list, before the null item is
            // dereferenced.
            QVERIFY2(item(r), qPrintable(r));
            item(r)->setCheckState(Qt::Checked);
        }
        for (const QString& r : desmarcar)
            item(r)->setCheckState(Qt::Unchecked);
        if (!subir.isEmpty()) {
            // The key acts on the current row, so the item has to be made current before "+" is
            // sent to the list.
            dialogo->LsOpcoes->setCurrentItem(item(subir));
            QTest::keyClicks(dialogo->LsOpcoes, QStringLiteral("+"));
        }
        if (paisagem) dialogo->ckpaisagem->setChecked(true);
        QTest::mouseClick(dialogo->BtConfirmar, Qt::LeftButton);
        QVERIFY(dialogo->Confirmou);
        QVERIFY(!dialogo->isVisible());
        QCOMPARE(le("colunas.ini"), colunas);
        QCOMPARE(le("colunas_imp.ini"), orientacao);
        // Unchecked entries leave the list on "Confirmar".
        for (const auto& e : entradas())
            QVERIFY(e.second);
    }

    // Changes both the columns and the orientation before going back. The old column file must
    // keep its bytes, and the orientation file, absent at the start, must not be created.
    void voltarGravaNada() {
        grava("colunas.ini", "Site\r\n");
        mostraDialogo();
        QTest::mouseClick(dialogo->BtLimpar, Qt::LeftButton);
        dialogo->ckpaisagem->setChecked(true);
        QTest::mouseClick(dialogo->BtVoltar, Qt::LeftButton);
        QVERIFY(!dialogo->Confirmou);
        QCOMPARE(le("colunas.ini"), QByteArray("Site\r\n"));
        QCOMPARE(le("colunas_imp.ini"), QByteArray("<ausente>"));
    }

    // A choice that cannot be written leaves both old files as they were and says so.
    void falhaAoGravarNadaPerde() {
        grava("colunas_imp.ini", "PAISAGEM\r\n");
        // A folder at the file's path makes opening it for writing fail, whatever permissions the
        // user running the test has.
        QVERIFY(QDir().mkpath(arquivo("colunas.ini"))); // a folder where the file should be
        mostraDialogo();
        item("Nome")->setCheckState(Qt::Checked);
        // Portrait differs from the stored landscape, so if the orientation were saved while the
        // columns failed, the comparison below would show it.
        dialogo->CkRetrato->setChecked(true);
        QTest::mouseClick(dialogo->BtConfirmar, Qt::LeftButton);
        QVERIFY(!dialogo->Confirmou);
        QVERIFY(dialogo->isVisible());
        QCOMPARE(le("colunas_imp.ini"), QByteArray("PAISAGEM\r\n"));
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY(st->messages[0].text.startsWith(
            QStringLiteral("Não foi possível gravar a configuração das colunas")));
        // A successful confirm removes unchecked entries from the list. After a failure all 19
        // must remain so that the user can correct the choice and try again.
        QCOMPARE(entradas().size(), 19); // the unchecked entries are still there to choose from
        // The failed confirm left the dialog open, so the test closes it itself.
        dialogo->hide();
    }

    // Rows are counted from zero over the 19 default entries, so 18 is the last one. "inicio"
    // holds the three top labels after the move: moving row 1 up gives Nome, F. Trat., E-mail,
    // with the selection now on row 0.
    void mover_data() {
        QTest::addColumn<int>("selecionado"); // -1: none
        QTest::addColumn<QString>("tecla");   // "+", "-" or a button: "subir", "descer"
        QTest::addColumn<QStringList>("inicio");
        QTest::addColumn<int>("selecionadoDepois");
        QTest::newRow("up-button") << 1 << "subir" << QStringList{"Nome", "F. Trat.", "E-mail"} << 0;
        QTest::newRow("down-key") << 0 << "-" << QStringList{"Nome", "F. Trat.", "E-mail"} << 1;
        QTest::newRow("top-stays") << 0 << "+" << QStringList{"F. Trat.", "Nome", "E-mail"} << 0;
        QTest::newRow("bottom-stays") << 18 << "descer" << QStringList{"F. Trat.", "Nome", "E-mail"} << 18;
        QTest::newRow("no-selection") << -1 << "subir" << QStringList{"F. Trat.", "Nome", "E-mail"} << -1;
    }
    void mover() {
        QFETCH(int, selecionado);
        QFETCH(QString, tecla);
        QFETCH(QStringList, inicio);
        QFETCH(int, selecionadoDepois);
        mostraDialogo(); // defaults: F. Trat. (unchecked), Nome, E-mail (checked), ...
        // The check state is taken before the move to prove that it travels with the entry. The
        // test for a negative row comes first because item(-1) would return null.
        const bool marcadoAntes =
            selecionado >= 0 && dialogo->LsOpcoes->item(selecionado)->checkState() == Qt::Checked;
        // The selection is cleared explicitly for -1, since an earlier use or the opening of the
        // dialog may have left a current row.
        if (selecionado >= 0)
            dialogo->LsOpcoes->setCurrentRow(selecionado);
        else
            dialogo->LsOpcoes->setCurrentRow(-1);
        if (tecla == "subir")
            QTest::mouseClick(dialogo->BtSubir, Qt::LeftButton);
        else if (tecla == "descer")
            QTest::mouseClick(dialogo->BtDescer, Qt::LeftButton);
        else
            QTest::keyClicks(dialogo->LsOpcoes, tecla);
        QStringList tres;
        for (int i = 0; i < 3; ++i)
            tres << dialogo->LsOpcoes->item(i)->text();
        QCOMPARE(tres, inicio);
        QCOMPARE(dialogo->LsOpcoes->count(), 19);
        // With no selection, the unchanged top labels and count are the whole check; currentItem()
        // could be null here.
        if (selecionadoDepois >= 0) {
            QCOMPARE(dialogo->LsOpcoes->currentRow(), selecionadoDepois);
            QCOMPARE(dialogo->LsOpcoes->currentItem()->checkState() == Qt::Checked, marcadoAntes);
        }
        dialogo->hide();
    }

    // ---- the contacts grid ------------------------------------------------------------------------

    void grade_data() {
        // The file holds display labels while "campos" holds field names, so each row also checks
        // the mapping between them, such as "Aniversário" to DATA_ANIVERSARIO.
        QTest::addColumn<QByteArray>("colunas"); // "<ausente>": no file; "<pasta>": unreadable
        QTest::addColumn<QStringList>("campos");
        QTest::newRow("missing-defaults") << QByteArray("<ausente>") << QStringList{"NOME", "EMAIL"};
        // A file that exists but cannot be read counts as missing and gives the defaults, whereas
        // a readable empty one gives no columns.
        QTest::newRow("unreadable-defaults") << QByteArray("<pasta>") << QStringList{"NOME", "EMAIL"};
        QTest::newRow("empty-no-columns") << QByteArray() << QStringList{};
        QTest::newRow("file-order") << QByteArray("E-mail\r\nNome\r\n") << QStringList{"EMAIL", "NOME"};
        // "Fax" is unknown and "nome" differs in case from "Nome", so Telefone alone becomes a
        // column. The grid skips unknown labels, while the dialog keeps them.
        QTest::newRow("unknown-skipped-case-sensitive")
            << QByteArray("Fax\r\nnome\r\nTelefone\r\n") << QStringList{"TELEFONE"};
        QTest::newRow("accents-windows-1252") << QByteArray("Endere\xe7o\r\nPa\xeds\r\nAnivers\xe1rio\r\n")
                                              << QStringList{"ENDERECO", "PAIS", "DATA_ANIVERSARIO"};
        // A file of just under 1 MB that names two fields 166,000 times gave as many columns.
        QByteArray repetidas;
        // Each round adds 19 bytes. The loop stops after 55,188 rounds at 1,048,572 bytes, 4 under
        // 1 MB, and the two known labels must still give one column each, in order of first
        // appearance.
        while (repetidas.size() < (1 << 20) - 16)
            repetidas += "E-mail\r\nFax\r\nNome\r\n";
        QTest::newRow("each-field-once") << repetidas << QStringList{"EMAIL", "NOME"};
    }
    void grade() {
        QFETCH(QByteArray, colunas);
        QFETCH(QStringList, campos);
        if (colunas == "<pasta>")
            QVERIFY(QDir().mkpath(arquivo("colunas.ini")));
        else if (colunas != "<ausente>")
            grava("colunas.ini", colunas);
        // Called directly, without the dialog, so this checks the loading of the file alone. It
        // must update both the grid's columns and the visible flags of the query's fields.
        reports::Carrega_Colunas_Grid_Conforme_Arquivo(arquivo("colunas.ini"), pagina->Grid, lista());
        QCOMPARE(camposDaGrade(), campos);
        // Sorted copies are compared because the query lists its fields in definition order; the
        // grid's order was already checked above.
        QStringList ordenados = campos;
        QStringList v = visiveis();
        ordenados.sort();
        v.sort();
        QCOMPARE(v, ordenados);
    }

    // A choice of no columns survives a stored layout that still has the old ones (a restart).
    void escolhaVaziaSobreviveAoLayout() {
        st->addContact("Ana", "ana@x.com");
        // No file exists yet, so the grid gets NOME and EMAIL, and these are the columns stored in
        // the layout.
        reports::Carrega_Colunas_Grid_Conforme_Arquivo(arquivo("colunas.ini"), pagina->Grid, lista());
        const QString layout = pasta->path() + QStringLiteral("/layout.ini");
        QVERIFY(pagina->Grid->saveLayout(layout));
        grava("colunas.ini", QByteArray());
        // The page is hidden so that showPage() below is a real opening, the moment at which the
        // column file is applied again.
        pagina->hide();
        QVERIFY(pagina->Grid->loadLayout(layout));
        // Confirms that loading the layout did bring the old columns back; without this, the empty
        // result below would prove nothing.
        QCOMPARE(camposDaGrade(), (QStringList{"NOME", "EMAIL"}));
        st->showPage(pagina);
        QCOMPARE(camposDaGrade(), QStringList());
        QCOMPARE(visiveis(), QStringList());
        // Same columns as the layout: the layout's order and widths stay.
        grava("colunas.ini", "Nome\r\nE-mail\r\n");
        pagina->hide();
        QVERIFY(pagina->Grid->loadLayout(layout));
        // An unusual width acts as a marker. If showing the page rebuilt the columns although file
        // and layout agree, 321 would be lost.
        pagina->Grid->setColumnWidth(0, 321);
        st->showPage(pagina);
        QCOMPARE(camposDaGrade(), (QStringList{"NOME", "EMAIL"}));
        QCOMPARE(pagina->Grid->columnWidth(0), 321);
    }

    // "Escolher Colunas" on the grid opens the dialog; confirming gives the grid the new columns.
    void escolherColunasDaGrade() {
        st->addContact("Ana", "ana@x.com");
        st->showPage(pagina);
        bool visto = false;
        QString erro;
        // Registered before the action is triggered, because trigger() does not return until the
        // modal dialog has closed.
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<TFConfigurar_Colunas*>(w);
            if (!d) {
                // An unexpected window is closed so that its modal loop ends and the test cannot
                // hang. The message is kept for later because a QVERIFY inside the lambda would
                // return from the lambda alone.
                erro = QStringLiteral("another window: ") + w->objectName();
                w->close();
                return;
            }
            visto = true;
            d->LsOpcoes->findItems(QStringLiteral("Cidade"), Qt::MatchExactly)
                .first()
                ->setCheckState(Qt::Checked);
            d->LsOpcoes->findItems(QStringLiteral("E-mail"), Qt::MatchExactly)
                .first()
                ->setCheckState(Qt::Unchecked);
            d->BtConfirmar->click();
        });
        pagina->MiEscolher_Colunas->trigger();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // Without this, a dialog that did not open at all would show up just as a confusing file
        // mismatch.
        QVERIFY(visto);
        // The defaults Nome and E-mail were loaded, Cidade was added and E-mail removed, leaving
        // Nome and Cidade in list order.
        QCOMPARE(le("colunas.ini"), QByteArray("Nome\r\nCidade\r\n"));
        QCOMPARE(camposDaGrade(), (QStringList{"NOME", "CIDADE"}));
    }

    // The main window's "Configurar Colunas da Listagem de Contatos", also reached from the grid's
    // "Escolher Colunas": confirmed, it shows the contacts page with the new columns.
    void menuDaJanelaPrincipal() {
        // The pages are registered before the main window is built, since the window must already
        // have its contacts page. That page, fr, is separate from the shared pagina.
        contacts::registerPages();
        TFPrincipal principal;
        auto* fr = qobject_cast<TFrContatos*>(principal.FrContatos);
        QVERIFY(fr);
        st->addContact("Ana", "ana@x.com");
        // Moves to another page, so that finding the contacts page visible later proves that
        // confirming brought it back.
        principal.BtCategorias->click();
        QVERIFY(fr->isHidden());
        // The two rounds depend on each other. The first starts from the defaults and adds Cidade;
        // the second loads the file just written and takes Cidade out again, so their order cannot
        // be swapped.
        for (QAction* origem : {principal.MiConfigurar_Colunas, fr->MiEscolher_Colunas}) {
            QString erro;
            Station::onModal([&](QWidget* w) {
                auto* d = qobject_cast<TFConfigurar_Colunas*>(w);
                if (!d) {
                    erro = QStringLiteral("another window: ") + w->objectName();
                    w->close();
                    return;
                }
                auto* cidade = d->LsOpcoes->findItems(QStringLiteral("Cidade"), Qt::MatchExactly).first();
                // Toggles the state found, so one handler serves both rounds: unchecked to checked
                // in the first, checked to unchecked in the second.
                cidade->setCheckState(cidade->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                d->BtConfirmar->click();
            });
            origem->trigger();
            QVERIFY2(erro.isEmpty(), qPrintable(erro));
            QVERIFY(!fr->isHidden());
            const bool comCidade = origem == principal.MiConfigurar_Colunas;
            QCOMPARE(le("colunas.ini"), comCidade ? QByteArray("Nome\r\nE-mail\r\nCidade\r\n")
                                                  : QByteArray("Nome\r\nE-mail\r\n"));
            QStringList campos;
            for (const DbGridColumn& c : fr->Grid->columns())
                campos << c.field;
            const QStringList esperados =
                comCidade ? QStringList{"NOME", "EMAIL", "CIDADE"} : QStringList{"NOME", "EMAIL"};
            QCOMPARE(campos, esperados);
            // Leaves the contacts page again before the second round, so its action also has to
            // bring the page back.
            if (comCidade) principal.BtCategorias->click();
        }
    }
};

// The test class is declared in this .cpp, so the .moc include after it is needed for the
// meta-object code that lets QtTest find the slots.
QTEST_MAIN(TstColunas)
#include "tst_colunas.moc"
