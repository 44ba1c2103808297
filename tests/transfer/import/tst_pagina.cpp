// The import page through its real widgets against a real database: loading, mapping, removing
// rows and columns, and the import run with each rule for repeated names and e-mails.

#include "contacts/cad_contatos.h"
#include "contacts/fr_categorias.h"
#include "data/cp1252.h"
#include "data/modules/modules.h"
#include "shell/accessibility.h"
#include "shell/dm_db.h"
#include "support/station.h"
#include "transfer/import/fr_importar.h"
#include "transfer/import/importador.h"
#include "transfer/import/vcard.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace importacao;
using station::Station;

// Drives one import page, built once and kept for the whole run, on a station whose database is
// reset before each test. A typical test writes a file into the shared folder, loads it, sets
// field numbers and rule buttons through the widgets, and runs the import. It then checks the
// outcome in up to three places: the database, read through short transactions of its own, the
// page's last result, and the messages the station collected. Tests that need the progress
// callback or hand-made options call the importer directly. Because the page is shared, init()
// must undo what a test left in its widgets.
class TstPagina : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    // Set once in initTestCase() and never deleted in this class. The page works on st->modulos(),
    // so it must not be touched once st has been reset.
    TFrImportar* pg = nullptr;
    // Lives as long as the test object and is removed with its contents at the end. Files of
    // earlier tests are still there when a later one runs, and LibreOffice keeps its profile here
    // too.
    QTemporaryDir dir;

    // Writes the bytes unchanged, so the caller decides the encoding. A file of the same name is
    // truncated, which lets many tests share the default name. The QFile closes when the function
    // returns, so the content is on disk before the page reads it. An empty path comes back when
    // the file cannot be opened.
    QString escreve(const QByteArray& bytes, const QString& nome = QStringLiteral("contatos.csv")) {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(bytes);
        return caminho;
    }
    // Loads text as a UTF-8 CSV under the default name. A QVERIFY that fails here leaves just this
    // helper: the test is marked as failed, but its next lines still run.
    void carrega(const QString& csv) {
        QVERIFY(pg->Carrega_Arquivo(escreve(csv.toUtf8()), TipoArquivo::Csv));
    }
    // Maps a field to the 1-based column as a user does: unticks "Inexistente", sets the number.
    void mapeia(Campo campo, int coluna) {
        // The null test covers fields that have no "Inexistente" box. click() is used instead of
        // setChecked() because it also emits clicked, as a user's press does.
        if (QCheckBox* c = pg->Inexistentes[campo]; c && c->isChecked()) c->click();
        // Telephones are switched on by their kind box, where index 0 is "Inexistente". The
        // difference from Telefone1 is the box's index, so Telefone1 itself uses box 0. A kind
        // that is already chosen, for instance from the file's title, is left alone.
        if (ehTelefone(campo) && pg->TiposTelefone[campo - Telefone1]->currentIndex() == 0)
            pg->TiposTelefone[campo - Telefone1]->setCurrentIndex(
                pg->TiposTelefone[campo - Telefone1]->findText(QStringLiteral("Comercial")));
        // Comes last, once the field is switched on. The box clamps to the columns of the grid, so
        // the file must be loaded before this helper is called. The number counts from 1, while
        // Mapa() counts from 0: a 3 here reads as 2 there.
        pg->Numeros[campo]->setValue(coluna);
    }
    // Expects the category to be in the page's list already, so callers add it to the database and
    // show the page again first. The count check also guards itens[0], since a failure returns
    // before the access.
    void marcaCategoria(const QString& nome) {
        const auto itens = pg->LsCategorias->findItems(nome, Qt::MatchExactly);
        QCOMPARE(itens.size(), 1);
        itens[0]->setCheckState(Qt::Checked);
    }
    // Keeps the order in which the messages appeared: after a run with refusals the list of
    // refused contacts comes first and "Importação finalizada." last.
    QStringList textos() {
        QStringList t;
        for (const auto& m : st->messages)
            t << m.text;
        return t;
    }
    // "nome|email|endereco|cidade|obs" of every contact, by key.
    QStringList contatos() {
        // A transaction of its own, started after the run, reads what was committed by then and
        // not what the page or the importer still holds open.
        db::Transaction t(st->base().database());
        // The form of address follows Obs as a sixth part, so a contact with just a name reads
        // "Maria|||||", with five bars. Ordering by key puts stored contacts before those the run
        // adds.
        db::Query q(
            t, QStringLiteral("select nome, email, endereco, cidade, obs, forma_tratamento from contatos "
                              "where cod_contato > 0 order by cod_contato"));
        q.open();
        QStringList l;
        while (q.next())
            l << QStringList{q.asString("NOME"),   q.asString("EMAIL"), q.asString("ENDERECO"),
                             q.asString("CIDADE"), q.asString("OBS"),   q.asString("FORMA_TRATAMENTO")}
                     .join(QLatin1Char('|'));
        // The cursor belongs to the transaction, so it is closed before the commit ends that
        // transaction.
        q.close();
        t.commit();
        return l;
    }
    // The names come back in alphabetical order and not in the order they were linked, so expected
    // lists must be written that way, as in {"Antiga", "Nova"}.
    QStringList categoriasDe(int contato) {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral(
                           "select c.nome from contatos_categorias cc join categorias c on "
                           "c.cod_categoria = cc.cod_categoria where cc.cod_contato = :k order by c.nome"));
        q.bind(QStringLiteral("k"), contato);
        q.open();
        QStringList l;
        while (q.next())
            l << q.asString("NOME");
        q.close();
        t.commit();
        return l;
    }

private slots:
    void initTestCase() {
        // The station has to exist first, because the page is constructed on its modules.
        st = std::make_unique<Station>();
        pg = new TFrImportar(st->modulos());
        st->showPage(pg);
    }
    // Ends the station while the application object is still alive. The page's modules go with it,
    // so nothing may use pg after this point.
    void cleanupTestCase() { st.reset(); }
    // Runs before each test and before each row of a data-driven one. The database is reset first,
    // then the widgets go back to "nothing mapped", and the page is shown last, so what it loads
    // comes from the clean database.
    void init() {
        st->reset();
        for (int c = 0; c < Num_Campos; ++c) {
            // A box that is already ticked is skipped, because a click would untick it and switch
            // the field on. Going through click() lets the page react as it does for a user.
            if (pg->Inexistentes[c] && !pg->Inexistentes[c]->isChecked()) pg->Inexistentes[c]->click();
            // The page remembers a number across loads, as mapeamentoMantido() checks, so a number
            // left by one test would otherwise come back in the next one that loads a wide enough
            // file.
            pg->Numeros[c]->setValue(1);
        }
        // Telephone fields are switched off by their kind box and not by a check box, so they need
        // a loop of their own.
        for (QComboBox* tipo : pg->TiposTelefone)
            tipo->setCurrentIndex(0); // "Inexistente"
        // Refusing repeats is the starting rule for both names and e-mails. Tests such as
        // linhasRecusadas() rely on it without choosing a rule, and ticking one radio button
        // clears the others of its group.
        pg->CkNao_Importar->setChecked(true);
        pg->CkNao_Importar2->setChecked(true);
        st->showPage(pg);
    }

    // Comparing with an empty list, instead of asking whether the list is empty, lets a failure
    // show the difference between the two lists.
    void acessivel() { QCOMPARE(shell::accessibilityProblems(pg), QStringList()); }

    // Each category is a check box a screen reader sees as one (checkable, checked or not), ticked
    // with the space bar on the keyboard.
    void categoriasPeloTeclado() {
        // Two categories are needed so that the Down key has a second row to reach. The page is
        // shown again after adding them so that its list holds both.
        st->addCategory(QStringLiteral("Clientes"));
        st->addCategory(QStringLiteral("Fornecedores"));
        st->showPage(pg);
        // The list has to be on the visible tab, since a hidden widget cannot take the keyboard
        // focus.
        pg->PageControl1->setCurrentWidget(pg->TbCategorias);
        QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(pg->LsCategorias);
        // Guards child(1) below: without the interface or a second child the test stops here
        // instead of following a null pointer.
        QVERIFY(lista && lista->childCount() >= 2);
        // state() returns a copy of the flags, so the lambda asks again each time. A state kept
        // from before the key press would still say "not checked".
        auto estado = [lista](int i) { return lista->child(i)->state(); };
        QCOMPARE(lista->child(1)->text(QAccessible::Name), QStringLiteral("Fornecedores"));
        QVERIFY(estado(1).checkable);
        QVERIFY(!estado(1).checked);
        pg->LsCategorias->setFocus();
        // Starting from row 0 makes Down land on row 1. The later check that row 0 is still
        // unticked shows that moving through the list ticks nothing by itself.
        pg->LsCategorias->setCurrentRow(0);
        QTest::keyClick(pg->LsCategorias, Qt::Key_Down);
        QTest::keyClick(pg->LsCategorias, Qt::Key_Space);
        QCOMPARE(pg->LsCategorias->item(1)->checkState(), Qt::Checked);
        QCOMPARE(pg->LsCategorias->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(estado(1).checked);
        // The tool tip has to name the space bar, so that the key is told to users and not just
        // supported.
        QVERIFY(pg->LsCategorias->toolTip().contains(QStringLiteral("barra de espaço")));
        // The same key takes the tick off again, so the space bar toggles.
        QTest::keyClick(pg->LsCategorias, Qt::Key_Space);
        QCOMPARE(pg->LsCategorias->item(1)->checkState(), Qt::Unchecked);
    }

    void titulosEMapeamento() {
        carrega(QStringLiteral("a;b;c\nd;e;f\n"));
        // The number boxes end at the width of the grid, which is 3 for this file.
        QCOMPARE(pg->Numeros[Email]->maximum(), 3);
        mapeia(Email, 2);
        mapeia(Obs, 2);
        // Nome is on column 1 although the test never mapped it, because init() put its number
        // there and the field needs no switching on.
        QCOMPARE(pg->grid->titulo(0), QStringLiteral("Coluna 1(Nome)"));
        // Two fields may read one column, and both then appear in its title. They come in a fixed
        // order and not in the order of mapping: mapeamentoMantido() maps Email before Cidade and
        // still reads "(Cidade)(E-mail)".
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)(Obs)"));
        QCOMPARE(pg->grid->titulo(2), QStringLiteral("Coluna 3"));
        // Ticking "Inexistente" again takes the field off its column; the number box is clamped.
        pg->Inexistentes[Obs]->click();
        // The field is off, so its number box is disabled and the shared column goes back to
        // naming the e-mail alone.
        QVERIFY(!pg->Numeros[Obs]->isEnabled());
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)"));
        // The maximum is 3, so the spin box turns 9 into 3 and does not refuse it.
        pg->Numeros[Email]->setValue(9);
        QCOMPARE(pg->Numeros[Email]->value(), 3);
    }

    void removerLinhasEColunas() {
        carrega(QStringLiteral("a;b;c\nd;e;f\n"));
        mapeia(Email, 3);
        // Row 0, column 1: the handler acts on the current cell, so this removes the column
        // holding "b" and "e".
        pg->grid->setCurrentCell(0, 1);
        pg->MiRemover_Coluna_GridClick();
        QCOMPARE(pg->grid->columnCount(), 2);
        // Email pointed to column 3. With two columns left the maximum falls to 2 and the number
        // is clamped with it, so the field still reads the column that held "c" and "f".
        QCOMPARE(pg->Numeros[Email]->maximum(), 2);
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)"));
        pg->grid->setCurrentCell(0, 0);
        pg->MiRemover_Linha_GridClick();
        QCOMPARE(pg->grid->rowCount(), 1);
        // The first row is gone and the former second one, now "d;f", has moved up to index 0.
        QCOMPARE(pg->grid->texto(0, 0), QStringLiteral("d"));
        // The only row and the only column are emptied, not removed.
        pg->MiRemover_Linha_GridClick();
        QCOMPARE(pg->grid->rowCount(), 1);
        QVERIFY(pg->grid->texto(0, 0).isEmpty() && pg->grid->texto(0, 1).isEmpty());
        // One column and two rows this time, to reach the other half of the rule: removing the
        // last column empties it in both rows and keeps the rows themselves.
        carrega(QStringLiteral("x\ny\n"));
        pg->grid->setCurrentCell(1, 0);
        pg->MiRemover_Coluna_GridClick();
        QCOMPARE(pg->grid->columnCount(), 1);
        QCOMPARE(pg->grid->rowCount(), 2);
        QVERIFY(pg->grid->texto(0, 0).isEmpty() && pg->grid->texto(1, 0).isEmpty());
    }

    // The menu key and Shift+F10 open the grid's menu on the current cell, as the right button does.
    void menuPeloTeclado_data() {
        QTest::addColumn<bool>("shiftF10");
        QTest::newRow("tecla Menu") << false;
        QTest::newRow("Shift+F10") << true;
    }
    void menuPeloTeclado() {
        QFETCH(bool, shiftF10);
        carrega(QStringLiteral("a;b\nc;d\n"));
        pg->grid->setFocus();
        // The menu is opened from the keyboard, so there is no click to say which row is meant.
        // The current cell has to decide it.
        pg->grid->setCurrentCell(0, 1);
        if (shiftF10) {
            // The key goes to the grid as an ordinary key press, without a context menu event
            // built here.
            QTest::keyClick(pg->grid, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // The Keyboard reason marks the event as coming from the menu key, so the point in it
            // is not a mouse position. sendEvent() delivers at once and does not take ownership,
            // which is why the event can live on the stack.
            QContextMenuEvent tecla(QContextMenuEvent::Keyboard, QPoint(1, 1));
            QApplication::sendEvent(pg->grid, &tecla);
        }
        // The menu may open after the event has returned, so the test keeps handling events until
        // it is visible, for at most five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(pg->Popup->isVisible(), 5000);
        // Triggering the action does not close the menu, so it is closed by hand. Left open, the
        // popup would catch the input of later tests.
        pg->MiRemover_Linha_Grid->trigger();
        pg->Popup->close();
        QCOMPARE(pg->grid->rowCount(), 1);
        QCOMPARE(pg->grid->texto(0, 0), QStringLiteral("c"));
    }

    // Importing with no file loaded does nothing and stays silent: no message, no contact.
    void nadaCarregado() {
        pg->BtImportarClick();
        QVERIFY(st->messages.isEmpty());
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 0);
    }

    void arquivoIlegivel() {
        // This path is never written, so the load fails while opening the file. The page must
        // report it in an error that names the path and go back to a grid of one cell.
        const QString nome = dir.filePath(QStringLiteral("sumiu.csv"));
        QVERIFY(!pg->Carrega_Arquivo(nome, TipoArquivo::Csv));
        // The count comes before messages[0] is read, so a missing message fails here and not on
        // an index out of range.
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY(st->messages[0].text.contains(nome));
        QCOMPARE(pg->grid->rowCount(), 1);
        QCOMPARE(pg->grid->columnCount(), 1);
    }

    // Types the file's path into the dialog, as a user may (the file list fills in later).
    static void digita(QFileDialog* d, const QString& arquivo) {
        if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) e->setText(arquivo);
    }
    // The dialog's filter decides the reader, not the file's name.
    void filtroDoDialogo() {
        // One text file is opened twice. Read as Excel it must fail with a message naming it, and
        // read as text it must load, though file and name are the same both times.
        const QString arquivo = escreve("Ana;ana@x.com\n", QStringLiteral("lista.txt"));
        // Set up before the click because BtCarregarClick() does not return until its dialog is
        // closed. The captured references stay valid for the same reason.
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            // A modal window other than the file dialog is rejected, so an unexpected message box
            // cannot keep the test waiting.
            if (!d) return static_cast<QDialog*>(w)->reject();
            // value() gives an empty string for an index that does not exist, so a shorter filter
            // list shows up as a failed check and not as a crash. Index 0 is the filter for the
            // supported files.
            d->selectNameFilter(d->nameFilters().value(2)); // Excel (.xls)
            digita(d, arquivo);
            // done() is protected in QFileDialog but public in QDialog, hence the cast. Calling it
            // closes the dialog as accepted without going through the file dialog's own accept
            // step.
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        });
        pg->BtCarregarClick();
        QCOMPARE(st->messages.size(), 1);
        QVERIFY(st->messages[0].text.contains(QStringLiteral("lista.txt")));
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return static_cast<QDialog*>(w)->reject();
            d->selectNameFilter(d->nameFilters().value(1)); // Arquivo de Texto (.txt)
            digita(d, arquivo);
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        });
        pg->BtCarregarClick();
        // The separator was recognised, so the line became two columns.
        QCOMPARE(pg->grid->columnCount(), 2);
        QCOMPARE(pg->grid->texto(0, 1), QStringLiteral("ana@x.com"));
    }

    // The dialog opens on a filter that shows every file the page reads; under it each file is
    // read as its content and name say.
    void filtroDeTodosOsArquivos() {
        // Keeps the order of the filters fixed: filtroDoDialogo() picks the text filter by index
        // 1, right after the one for the supported files.
        QVERIFY(TFrImportar::Filtro_Abrir().split(QStringLiteral(";;")).value(1).startsWith(
            QStringLiteral("Arquivo de Texto (.txt)")));
        // The extension is in capitals on purpose, so recognising the card may not depend on the
        // case of the name.
        const QString cartao = escreve("BEGIN:VCARD\nVERSION:3.0\nFN:Zoé\nTEL;TYPE=CELL:(11) 98765-4321\nEND:VCARD\n",
                                       QStringLiteral("Cartao.VCF"));
        const QString csv = escreve("Ana;ana@x.com\n", QStringLiteral("lista.csv"));
        // Filled inside the callback while the dialog is open, because the dialog is not available
        // to the test afterwards.
        QStringList filtros;
        for (const QString& arquivo : {cartao, csv}) {
            Station::onModal([&](QWidget* w) {
                auto* d = qobject_cast<QFileDialog*>(w);
                if (!d) return static_cast<QDialog*>(w)->reject();
                filtros = d->nameFilters();
                QCOMPARE(d->selectedNameFilter(), filtros.value(0));
                for (const char* ext : {"*.txt", "*.csv", "*.xls", "*.xlsx", "*.ods", "*.vcf"})
                    QVERIFY(filtros.value(0).contains(QLatin1String(ext)));
                digita(d, arquivo);
                static_cast<QDialog*>(d)->done(QDialog::Accepted);
            });
            pg->BtCarregarClick();
            // A load that succeeds says nothing, and this holds for both files.
            QVERIFY(st->messages.isEmpty());
            if (arquivo == cartao) {
                // The Vc constants are column indexes from 0, while the titles count from 1: the
                // telephones at index 13 are headed "Coluna 14".
                QCOMPARE(pg->grid->texto(0, VcNome), QStringLiteral("Zoé"));
                QCOMPARE(pg->grid->titulo(VcTelefones), QStringLiteral("Coluna 14(Telefone 1)"));
            } else {
                QCOMPARE(pg->grid->texto(0, 1), QStringLiteral("ana@x.com"));
            }
        }
    }

    // "modo" is the object name of the radio button to tick, "categorias" what the stored João
    // must end up with, and "marcadas" what is ticked on the page before the run.
    void modosNome_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QStringList>("categorias");
        QTest::addColumn<int>("recusados");
        QTest::addColumn<QStringList>("marcadas");
        // Stored: João (Rua A, Recife, "Sr.", category Antiga). File: João;joao@novo.com and Maria.
        QTest::newRow("nao importar")
            << "CkNao_Importar" << QStringList{"João|joao@velho.com|Rua A|Recife||Sr.", "Maria|||||"}
            << QStringList{"Antiga"} << 1 << QStringList{"Nova"};
        // The categories are read by the key of the stored João, so he keeps "Antiga" alone here:
        // a duplicate is a new contact and must not touch him.
        QTest::newRow("duplicar") << "CkDuplicar"
                                  << QStringList{"João|joao@velho.com|Rua A|Recife||Sr.",
                                                 "João|joao@novo.com||||", "Maria|||||"}
                                  << QStringList{"Antiga"} << 0 << QStringList{"Nova"};
        QTest::newRow("numero") << "CkNumero"
                                << QStringList{"João|joao@velho.com|Rua A|Recife||Sr.",
                                               "João (1)|joao@novo.com||||", "Maria|||||"}
                                << QStringList{"Antiga"} << 0 << QStringList{"Nova"};
        // The update writes only the file's fields: address, city and form of address stay.
        QTest::newRow("atualizar adicionando")
            << "CkAtualizar" << QStringList{"João|joao@novo.com|Rua A|Recife||Sr.", "Maria|||||"}
            << QStringList{"Antiga", "Nova"} << 0 << QStringList{"Antiga", "Nova"};
        // "Antiga" is left unticked, so its link is removed and "Nova" takes its place. In the row
        // above both are ticked, and the link João already had is not doubled.
        QTest::newRow("atualizar substituindo")
            << "CkAtualizar2" << QStringList{"João|joao@novo.com|Rua A|Recife||Sr.", "Maria|||||"}
            << QStringList{"Nova"} << 0 << QStringList{"Nova"};
    }
    void modosNome() {
        QFETCH(QString, modo);
        QFETCH(QStringList, esperado);
        QFETCH(QStringList, categorias);
        QFETCH(int, recusados);
        QFETCH(QStringList, marcadas);
        const int joao = st->addContact(QStringLiteral("João"), QStringLiteral("joao@velho.com"),
                                        QStringLiteral("Rua A"), {}, QStringLiteral("Recife"));
        {
            // The form of address is written by a separate statement, then committed inside this
            // block so that no open transaction holds the row when the import updates it.
            db::Transaction t(st->base().database());
            db::Query q(
                t, QStringLiteral("update contatos set forma_tratamento = 'Sr.' where cod_contato = :k"));
            q.bind(QStringLiteral("k"), joao);
            q.exec();
            t.commit();
        }
        // The link and both categories go in before the page is shown again. marcaCategoria()
        // finds nothing that was added after that.
        st->link(joao, st->addCategory(QStringLiteral("Antiga")));
        st->addCategory(QStringLiteral("Nova"));
        st->showPage(pg);
        carrega(QStringLiteral(" João ;JOAO@Novo.com\nMaria;\n"));
        mapeia(Email, 2);
        for (const QString& c : marcadas)
            marcaCategoria(c);
        // The button is found by its object name, so the names in the data table must match those
        // of the page. A misspelt one gives a null pointer.
        pg->findChild<QRadioButton*>(modo)->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(contatos(), esperado);
        QCOMPARE(categoriasDe(joao), categorias);
        QCOMPARE(pg->Ultimo_Resultado.recusados, recusados);
        // The closing message comes last even when rows were refused. The list of those rows is
        // shown before it.
        QCOMPARE(textos().constLast(), QStringLiteral("Importação finalizada."));
        // The progress line keeps its last state after the run. With one row refused it reads
        // "(Importado:1 Não importado:1)", and with none "(Importado:2 Não importado:0)".
        QCOMPARE(pg->GbListagem->title(),
                 QStringLiteral("Importando contato 2 de 2 (Importado:%1 Não importado:%2)")
                     .arg(2 - recusados)
                     .arg(recusados));
        // The refused row is listed with the trimmed name and the lower-case e-mail, not as the
        // file wrote them.
        if (recusados)
            QCOMPARE(
                textos().constFirst(),
                QStringLiteral("Os seguintes contatos não puderam ser importadas:\r\rJoão - joao@novo.com"));
        // The button has to be usable again after the run, whichever rule was chosen.
        QVERIFY(pg->BtImportar->isEnabled());
    }

    // An update goes through the contact-saving service: a contact another station holds in an
    // open change is refused whole (its fields and categories untouched), the other rows go in, and
    // what that station saved before the run stays where the file brings nothing.
    void atualizarContatoSeguroPorOutraEstacao() {
        const int ana = st->addContact(QStringLiteral("Ana"), QStringLiteral("ana@x.com"));
        const int bia = st->addContact(QStringLiteral("Bia"), QStringLiteral("bia@x.com"));
        st->addCategory(QStringLiteral("Nova"));
        // A second attachment to the same database acts as the other station. Its locks and
        // uncommitted changes are separate from those of st.
        auto outra = st->base().attach();
        {
            db::Transaction t(*outra);
            db::Query q(t,
                        QStringLiteral("update contatos set obs = 'da outra estação' where cod_contato = %1")
                            .arg(bia));
            q.exec();
            t.commit();
        }
        // Stays open during the whole run. The uncommitted update below holds Ana's row, so the
        // import cannot change it until the rollback.
        db::Transaction segura(*outra);
        db::Query trava(
            segura, QStringLiteral("update contatos set cargo = 'editando' where cod_contato = %1").arg(ana));
        trava.exec();
        st->showPage(pg);
        carrega(QStringLiteral("Ana;Natal\nBia;Olinda\n"));
        mapeia(Cidade, 2);
        marcaCategoria(QStringLiteral("Nova"));
        pg->CkAtualizar->setChecked(true);
        // Repeated e-mails are let through, so the held row is the one reason left for refusing
        // Ana.
        pg->CkDuplicar2->setChecked(true);
        pg->BtImportarClick();
        // Gives Ana's row back before the checks. Her "cargo" was never committed, so it leaves
        // nothing behind.
        segura.rollback();
        // The file maps no e-mail, so the entry ends at the dash: "Ana -", without a blank after
        // it.
        QCOMPARE(pg->Ultimo_Resultado.recusas, QStringList{QStringLiteral("Ana -")});
        QCOMPARE(contatos(), (QStringList{"Ana|ana@x.com||||", "Bia|bia@x.com||Olinda|da outra estação|"}));
        // Ana's categories stay empty as well. The ticked category must not be linked to a contact
        // whose fields were refused.
        QCOMPARE(categoriasDe(ana), QStringList{});
        QCOMPARE(categoriasDe(bia), QStringList{"Nova"});
    }

    // "João" and "João (1)" are both taken, so the number goes on to the first free one, 2, and
    // does not stop at 1.
    void numeroSegueContando() {
        st->addContact(QStringLiteral("João"));
        st->addContact(QStringLiteral("João (1)"));
        carrega(QStringLiteral("João\n"));
        pg->CkNumero->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome = 'João (2)'")), 1);
    }

    // Both rows read the same file. Bia and Caio have no e-mail and go in either way, while Davi
    // and Eva carry Ana's address and go in only when duplicates are allowed.
    void modosEmail_data() {
        QTest::addColumn<bool>("duplicar");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("nao importar") << false << QStringList{"Ana|ana@x.com||||", "Bia|||||", "Caio|||||"};
        QTest::newRow("duplicar") << true
                                  << QStringList{"Ana|ana@x.com||||", "Bia|||||", "Caio|||||",
                                                 "Davi|ana@x.com||||", "Eva|ana@x.com||||"};
    }
    void modosEmail() {
        QFETCH(bool, duplicar);
        QFETCH(QStringList, esperado);
        st->addContact(QStringLiteral("Ana"), QStringLiteral("ana@x.com"));
        // Empty e-mails never count as repeated; the run's own rows count.
        carrega(QStringLiteral("Bia;\nCaio;\nDavi;ana@x.com\nEva; ANA@x.com \n"));
        mapeia(Email, 2);
        // Passing false leaves the e-mail rule as init() set it, to refuse. Clearing this button
        // does not choose the other one.
        pg->CkDuplicar2->setChecked(duplicar);
        pg->BtImportarClick();
        QCOMPARE(contatos(), esperado);
    }

    // The file's names and e-mails meet the stored ones as the editors' "already exists" checks
    // do, case and accents aside, under every rule. Stored: "João Araújo da Silva",
    // "Joao.Araujo@Exemplo.com"; the file's row is the one below.
    void repetidosSemMaiusculasNemAcentos_data() {
        QTest::addColumn<QString>("modoNome");
        QTest::addColumn<QString>("modoEmail");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<QStringList>("recusas");
        const QString joao = QStringLiteral("João Araújo da Silva|Joao.Araujo@Exemplo.com|Rua A|||");
        // With repeated e-mails let through, the name alone decides. The refusal list shows the
        // name as the file spells it, without the accents and capitals of the stored one.
        QTest::newRow("name refused") << "CkNao_Importar"
                                      << "CkDuplicar2"
                                      << "joao araujo da silva;outro@x.com" << QStringList{joao}
                                      << QStringList{"joao araujo da silva - outro@x.com"};
        // Here repeated names are let through and the e-mail decides. The list shows it in lower
        // case, although the file had capitals.
        QTest::newRow("e-mail refused") << "CkDuplicar"
                                        << "CkNao_Importar2"
                                        << "Maria;JOAO.ARAUJO@exemplo.com" << QStringList{joao}
                                        << QStringList{"Maria - joao.araujo@exemplo.com"};
        // The e-mail is new, so the name is enough to refuse the row when both rules are on.
        QTest::newRow("both rules, the name") << "CkNao_Importar"
                                              << "CkNao_Importar2"
                                              << "JOAO ARAUJO DA SILVA;novo@x.com" << QStringList{joao}
                                              << QStringList{"JOAO ARAUJO DA SILVA - novo@x.com"};
        // The other way round: the name is new and the e-mail is enough.
        QTest::newRow("both rules, the e-mail") << "CkNao_Importar"
                                                << "CkNao_Importar2"
                                                << "Maria;joao.araujo@exemplo.com" << QStringList{joao}
                                                << QStringList{"Maria - joao.araujo@exemplo.com"};
        // The new contact keeps the file's own spelling and gets " (1)", because the stored name
        // counts as the same one in spite of its accents and capitals.
        QTest::newRow("numbered") << "CkNumero"
                                  << "CkDuplicar2"
                                  << "joao araujo da silva;"
                                  << QStringList{joao, "joao araujo da silva (1)|||||"} << QStringList{};
        // The stored contact is updated and keeps its own name.
        QTest::newRow("updated") << "CkAtualizar"
                                 << "CkDuplicar2"
                                 << "JOAO ARAUJO DA SILVA;novo@x.com"
                                 << QStringList{"João Araújo da Silva|novo@x.com|Rua A|||"} << QStringList{};
        // Guards against matching too much: "Joana" is close to "João" but is another name, so
        // both strict rules let her in.
        QTest::newRow("another name")
            << "CkNao_Importar"
            << "CkNao_Importar2"
            << "Joana Araujo da Silva;joana@x.com"
            << QStringList{joao, "Joana Araujo da Silva|joana@x.com||||"} << QStringList{};
    }
    void repetidosSemMaiusculasNemAcentos() {
        QFETCH(QString, modoNome);
        QFETCH(QString, modoEmail);
        QFETCH(QString, linha);
        QFETCH(QStringList, esperado);
        QFETCH(QStringList, recusas);
        st->addContact(QStringLiteral("João Araújo da Silva"), QStringLiteral("Joao.Araujo@Exemplo.com"),
                       QStringLiteral("Rua A"));
        // A single line, so there is no second row for a title row to be judged against.
        carrega(linha + '\n');
        mapeia(Email, 2);
        pg->findChild<QRadioButton*>(modoNome)->setChecked(true);
        pg->findChild<QRadioButton*>(modoEmail)->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(contatos(), esperado);
        QCOMPARE(pg->Ultimo_Resultado.recusas, recusas);
    }

    // Every kind of failing row is undone alone and listed with its reason; the others go in. A
    // name too long for its column is no reason: it keeps what fits and goes whole into Obs.
    void linhasRecusadas() {
        // One character more than the 70 the name column holds, the smallest excess.
        const QString longo(71, QLatin1Char('x'));
        // Stored beforehand so that the fourth row of the file meets an existing name.
        st->addContact(QStringLiteral("Caio"));
        carrega(QStringLiteral("Ana;a@x\n%1;l@x\n   ;vazio@x\nCaio;c@x\nDora;a@x\nEva;e@x;111.111.111-11\n"
                               "Beto;b@x;529.982.247-25\n")
                    .arg(longo));
        mapeia(Email, 2);
        // Just the last two lines have a third column. In the others the field reads as empty,
        // which is accepted.
        mapeia(CnpjCpf, 3);
        pg->BtImportarClick();
        // The stored name is the first 70 characters, and Obs holds "Nome: " followed by all 71.
        // Caio comes first because he has the lowest key.
        QCOMPARE(contatos(), (QStringList{"Caio|||||", "Ana|a@x||||", QString(70, QLatin1Char('x')) + "|l@x|||Nome: " + longo + "|",
                                          "Beto|b@x||||"}));
        // A row without a name is listed by its e-mail alone, with the dash in front.
        QCOMPARE(pg->Ultimo_Resultado.recusas, (QStringList{"- vazio@x", "Caio - c@x", "Dora - a@x", "Eva - e@x"}));
        QCOMPARE(textos().constLast(), QStringLiteral("Importação finalizada."));
        // The report: each refused row with why, and the name that was cut.
        QStringList relatorio;
        // linha counts from 0, so 1 is added to give the line of the file. importado separates a
        // row that went in with a change (1) from a refused one (0).
        for (const Ocorrencia& o : pg->Ultimo_Resultado.ocorrencias)
            relatorio << QStringLiteral("%1|%2|%3|%4").arg(o.linha + 1).arg(o.importado).arg(o.campo, o.texto);
        QCOMPARE(relatorio, (QStringList{"2|1|Nome|\"" + longo + "\" tem 71 caracteres e o campo, 70; guardado em Obs",
                                         "3|0||sem nome", "4|0||Nome já existente", "5|0||E-mail já existente",
                                         "6|0||CPF/CNPJ inválido"}));
        // The page turns to the report by itself when there is something in it.
        QCOMPARE(pg->PageControl1->currentWidget(), pg->TbRelatorio);
        QCOMPARE(pg->GrRelatorio->model()->rowCount(), 5);
        // Row 2 is the third entry, the repeated Caio, and column 5 holds the detail.
        QCOMPARE(pg->GrRelatorio->model()->index(2, 5).data().toString(), QStringLiteral("Nome já existente"));
        // Three and four make up the seven lines of the file. The adjusted value belongs to a row
        // that is also counted among the imported ones.
        QCOMPARE(pg->LbRelatorio->text(), QStringLiteral("Importados: 3. Não importados: 4. Valores ajustados: 1."));
        // Shows that the CPF was stored for the one row that had a valid number.
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cnpj_cpf = '529.982.247-25'")), 1);
    }

    // A character outside Windows-1252 is no reason to refuse a row.
    void qualquerCaractere() {
        // The "Ł" has no place in Windows-1252, so the name survives only if no step between file
        // and database goes through that code page.
        carrega(QStringLiteral("Łukasz;p@x\nBeto;b@x\n"));
        mapeia(Email, 2);
        pg->BtImportarClick();
        // Any character is stored: a name in Polish goes in like any other, nothing refused.
        QCOMPARE(contatos(), (QStringList{QStringLiteral("Łukasz|p@x||||"), "Beto|b@x||||"}));
        QVERIFY(pg->Ultimo_Resultado.recusas.isEmpty());
        QVERIFY(pg->Ultimo_Resultado.ocorrencias.isEmpty());
        QCOMPARE(textos().constLast(), QStringLiteral("Importação finalizada."));
    }

    void atualizaOMenorCodigo() {
        // Two contacts share the name, and the update must choose one. It takes the lower key, and
        // the second Ana keeps her e-mail and gets no city.
        const int a = st->addContact(QStringLiteral("Ana"), QStringLiteral("1@x"));
        const int b = st->addContact(QStringLiteral("Ana"), QStringLiteral("2@x"));
        QVERIFY(a < b);
        carrega(QStringLiteral("Ana;novo@x;Natal\n"));
        mapeia(Email, 2);
        mapeia(Cidade, 3);
        pg->CkAtualizar->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(contatos(), (QStringList{"Ana|novo@x||Natal||", "Ana|2@x||||"}));
    }

    void textoEmUtf8EWindows1252_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8") << QStringLiteral("Nome,Cidade\nJoão,São Paulo\n").toUtf8();
        QTest::newRow("utf-8 com bom")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Nome,Cidade\nJoão,São Paulo\n").toUtf8();
        // The byte E3 is "ã" in Windows-1252. In UTF-8 it would have to be followed by two
        // continuation bytes and not by an "o", so the text cannot be valid UTF-8.
        QTest::newRow("windows-1252") << QByteArray("Nome,Cidade\nJo\xE3o,S\xE3o Paulo\n");
    }
    // The title row is taken as the grid's titles and maps the columns it names.
    void textoEmUtf8EWindows1252() {
        QFETCH(QByteArray, bytes);
        // The text type is given without a separator, and the comma has to be found from the
        // content.
        QVERIFY(pg->Carrega_Arquivo(escreve(bytes), TipoArquivo::Texto));
        QVERIFY(pg->CkTitulos->isChecked());
        // The file has two lines and one of them became the titles.
        QCOMPARE(pg->grid->rowCount(), 1);
        // The title has two lines: the page's own, with the mapped field, and below it the text of
        // the file's title row.
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(Cidade)\nCidade"));
        pg->BtImportarClick();
        // No field was mapped by hand. The city arrives because the title "Cidade" named its
        // column.
        QCOMPARE(contatos(), QStringList{"João|||São Paulo||"});
    }

    // A number the user set survives every way the grid loses columns for a while: it reads the
    // clamped value as long as the grid is narrower, and is back once the columns are.
    void mapeamentoMantido_data() {
        QTest::addColumn<QString>("acao");
        for (const char* a : {"pagina mostrada de novo", "dialogo cancelado", "arquivo mais estreito",
                              "mesmo arquivo"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }
    void mapeamentoMantido() {
        QFETCH(QString, acao);
        // Four columns, so that numbers 3 and 4 both lie beyond the narrower grids that follow.
        const QString largo = escreve("n;x;e;c\n", QStringLiteral("largo.csv"));
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        mapeia(Email, 3);
        mapeia(Cidade, 4);
        // Each branch takes columns away in a different way. "mesmo arquivo" enters none of them:
        // the file is simply loaded again over itself.
        if (acao == QLatin1String("pagina mostrada de novo")) {
            st->showPage(pg);
        } else if (acao == QLatin1String("dialogo cancelado")) {
            // The callback has to be set before the click, because the page waits on the dialog. A
            // cancelled dialog leaves a grid of one column and not the previous file.
            Station::onModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
            pg->BtCarregarClick();
            QCOMPARE(pg->grid->columnCount(), 1);
        } else if (acao == QLatin1String("arquivo mais estreito")) {
            QVERIFY(pg->Carrega_Arquivo(escreve("n;e\n", QStringLiteral("estreito.csv")), TipoArquivo::Csv));
            // While the grid is narrower both fields read its last column, and the titles say so.
            QCOMPARE(pg->Numeros[Email]->value(), 2);
            // Cidade asked for column 4 and the grid has 2. It reads the last one, which is index
            // 1 in the map.
            QCOMPARE(pg->Mapa()[Cidade], 1);
            QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(Cidade)(E-mail)"));
        }
        if (acao != QLatin1String("mesmo arquivo")) {
            // The columns gone, no field reads a column the grid does not have.
            for (int c = 0; c < Num_Campos; ++c)
                QVERIFY(pg->Mapa()[c] < pg->grid->columnCount());
        }
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        // The numbers come back from what the user had set. Had the clamped 2 replaced them, both
        // fields would now read column 2.
        QCOMPARE(pg->Numeros[Email]->value(), 3);
        QCOMPARE(pg->Numeros[Cidade]->value(), 4);
        QCOMPARE(pg->Mapa()[Email], 2);
        QCOMPARE(pg->Mapa()[Cidade], 3);
        // The column both fields shared while the grid was narrow names neither of them any more.
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2"));
        QCOMPARE(pg->grid->titulo(2), QStringLiteral("Coluna 3(E-mail)"));
        QCOMPARE(pg->grid->titulo(3), QStringLiteral("Coluna 4(Cidade)"));
    }

    // A number the user types while the box is clamped is the user's from then on, even when the
    // box already showed it.
    void numeroDigitadoNaCaixaLimitada() {
        const QString largo = escreve("n;x;e\n", QStringLiteral("largo.csv"));
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        // The user's number is 3, which the two-column file loaded next cannot show.
        mapeia(Email, 3);
        QVERIFY(pg->Carrega_Arquivo(escreve("n;e\n", QStringLiteral("estreito.csv")), TipoArquivo::Csv));
        QCOMPARE(pg->Numeros[Email]->value(), 2);
        pg->Numeros[Email]->setFocus();
        pg->Numeros[Email]->selectAll();
        // The box already shows 2, so typing a 2 does not change its value. The page has to notice
        // the typing itself and not a change of number.
        QTest::keyClicks(pg->Numeros[Email], QStringLiteral("2"));
        // Return ends the editing, so the typed text counts as entered.
        QTest::keyClick(pg->Numeros[Email], Qt::Key_Return);
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        // With three columns back the number stays 2. The 3 set before is forgotten, because the
        // user typed over it.
        QCOMPARE(pg->Numeros[Email]->value(), 2);
    }

    // The run has its own transaction and statements: a window opened and closed meanwhile (which
    // commits or rolls back the windows' own transactions) changes nothing of it, and the count at
    // the end is what the database holds.
    void janelaDuranteAImportacao_data() {
        QTest::addColumn<QString>("janela");
        for (const char* j : {"editor cancelado", "editor confirmado", "pagina de categorias"})
            QTest::newRow(j) << QString::fromLatin1(j);
    }
    void janelaDuranteAImportacao() {
        QFETCH(QString, janela);
        const int categoria = st->addCategory(QStringLiteral("Clientes"));
        // The importer is called directly because its progress callback gives a point inside the
        // run where a window can be opened.
        Importador imp(st->modulos());
        Opcoes o;
        // -1 means that a field has no column. Each field must be cleared before single ones are
        // set, and the columns in this map count from 0.
        o.mapa.fill(-1);
        o.mapa[Nome] = 0;
        o.categorias = {categoria};
        const int n = 20;
        // Opens and closes one window while the importer is between rows. Each kind ends its work
        // in the windows' own transactions, which is what the run must not feel.
        auto abreEFecha = [&] {
            if (janela == QLatin1String("pagina de categorias")) {
                // A second page on the same modules. The import page is shown again before this
                // one goes out of scope, so the station is not left showing a destroyed widget.
                TFrCategorias cats(st->modulos());
                st->showPage(&cats);
                st->showPage(pg);
                return;
            }
            TFCad_Contatos* w = Cad_Contatos();
            // The editor is filled before it is opened, in its insert mode, so that confirming
            // adds a contact of its own.
            w->Carrega_Campos(false, true, true, -1, QStringLiteral("Inserir"));
            w->open();
            QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
            if (janela == QLatin1String("editor confirmado")) {
                w->EdNome->setText(QStringLiteral("Do Editor"));
                QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
            }
            // Confirming may already have closed the editor. The back button is pressed only while
            // the window is still there, which also covers the cancelled case.
            if (w->isVisible()) QTest::mouseClick(w->BtVoltar, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        };
        // The second argument supplies the cells by row and column. It ignores the column because
        // Nome is the one field mapped. The callback after the options is called with the current
        // row during the run.
        const Resultado r = imp.executa(
            n, [](int l, int) { return QStringLiteral("Pessoa %1").arg(l); }, o,
            [&](int linha, const Resultado&) {
                // Halfway, at 10 of 20, so that rows were written before the window opens and more
                // follow after it has closed.
                if (linha == n / 2) abreEFecha();
            });
        // The error text is printed when the run was not confirmed, since the flag alone would not
        // say why.
        QVERIFY2(r.confirmado, qPrintable(r.erro));
        QCOMPARE(r.importados, n);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome like 'Pessoa %'")), n);
        // One category was chosen, so there must be exactly one link per imported contact. Links
        // lost with a window's transaction would show here.
        QCOMPARE(st->count(QStringLiteral("contatos_categorias"),
                           QStringLiteral("where cod_contato in (select cod_contato from contatos where nome "
                                          "like 'Pessoa %')")),
                 n);
        // The editor's contact depends on the button pressed in it and not on the import, so each
        // keeps its own result.
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome = 'Do Editor'")),
                 janela == QLatin1String("editor confirmado") ? 1 : 0);
    }

    // During the run the windows paint and the progress line moves, but a press or a key reaches
    // nothing; afterwards they work again.
    void entradaSuspensaDuranteARun() {
        // A button outside the import page but in the same window, to show that the block covers
        // the station and not just the page.
        QPushButton outro(QStringLiteral("Outro"), st->host());
        outro.show();
        int cliques = 0;
        connect(&outro, &QPushButton::clicked, this, [&] { ++cliques; });
        Tabela t;
        // Enough rows for the run to handle events several times while it works.
        for (int i = 0; i < 300; ++i)
            t.acrescenta({QStringLiteral("Pessoa %1").arg(i)});
        // Puts the table into the grid without a file in between.
        QVERIFY(pg->Mostra_Tabela(t));
        QString progresso;
        // The timer is due at once but cannot fire until events are handled. BtImportarClick()
        // starts right after, so the callback runs inside the import. The title it stores proves
        // that.
        QTimer::singleShot(0, this, [&] {
            progresso = pg->GbListagem->title();
            QTest::mouseClick(&outro, Qt::LeftButton);
            QTest::keyClick(&outro, Qt::Key_Space);
        });
        pg->BtImportarClick();
        // Fails if the timer fired at any other time: the text would be empty, or not the progress
        // line.
        QVERIFY2(progresso.startsWith(QStringLiteral("Importando contato ")), qPrintable(progresso));
        // Neither the press nor the space bar got through, and neither is kept for later: the
        // count goes from 0 to 1 with the click made after the run.
        QCOMPARE(cliques, 0);
        QCOMPARE(pg->Ultimo_Resultado.importados, 300);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 300);
        QVERIFY(textos().contains(QStringLiteral("Importação finalizada.")));
        QTest::mouseClick(&outro, Qt::LeftButton);
        QCOMPARE(cliques, 1);
    }

    // Until the final commit no other station sees a contact; a failed commit leaves none.
    void nadaAntesDoCommit() {
        Importador imp(st->modulos());
        Opcoes o;
        o.mapa.fill(-1);
        o.mapa[Nome] = 0;
        // -1 cannot be a count, so a callback that never reached the row would fail the comparison
        // with 0 and not pass by accident.
        int vistos = -1;
        const Resultado r = imp.executa(
            3, [](int l, int) { return QStringLiteral("Pessoa %1").arg(l); }, o,
            [&](int linha, const Resultado&) {
                // By this row the run has already written contacts, so a count of 0 shows that
                // they are not visible outside its transaction.
                if (linha == 2)
                    vistos = st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0"));
            });
        QVERIFY(r.confirmado);
        QCOMPARE(vistos, 0);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 3);
    }

    // A commit that the database refuses undoes the whole run and says so; nothing is imported.
    void commitQueFalha() {
        // A Firebird trigger that runs when a transaction commits. It raises the exception as soon
        // as the committing transaction can see the contact named here, so inserting that contact
        // works and the final commit does not. SET TERM is needed because the body itself contains
        // semicolons.
        st->base().database().executeScript(
            QStringLiteral("CREATE EXCEPTION E_TESTE_COMMIT 'commit recusado';\n"
                           "SET TERM ^ ;\n"
                           "CREATE TRIGGER T_TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN\n"
                           "  IF (EXISTS(SELECT 1 FROM CONTATOS WHERE NOME = 'Recusa o commit')) THEN "
                           "EXCEPTION E_TESTE_COMMIT;\n"
                           "END^\n"
                           "SET TERM ; ^\n"));
        // Declared outside the block because the page and its connection are gone before the
        // checks below.
        Resultado r;
        {
            // A station that connects after the trigger exists (attachments load it when they start).
            auto conexao = st->base().attach();
            // The modules take one transaction for reading and one for writing, both on the new
            // connection, so none of this page's work goes through the connection that lacks the
            // trigger.
            db::Transaction leitura(*conexao), escrita(*conexao);
            // A copy, so clearing the two members below does not change the context of the
            // station's own modules.
            ModulosContexto ctx = st->modulos().contexto;
            ctx.registro = nullptr;
            ctx.atualizarListas = nullptr;
            Modulos modulos(*conexao, leitura, escrita, ctx);
            // Added before Inicializa() so that the new page finds it for its list, where it is
            // item 0.
            st->addCategory(QStringLiteral("Clientes"));
            // The page of that station, as the user runs it.
            TFrImportar pagina(modulos);
            // This page is not handed to showPage(), so it has to be initialised here.
            pagina.Inicializa();
            Tabela t;
            // The contact that blocks the commit is between two ordinary ones, so the undoing has
            // to reach rows written before and after it.
            for (const char* n : {"Ana", "Recusa o commit", "Beto"})
                t.acrescenta({QString::fromUtf8(n)});
            pagina.Mostra_Tabela(t);
            // With a category ticked the run also writes links, and these have to disappear
            // together with the contacts.
            pagina.LsCategorias->item(0)->setCheckState(Qt::Checked);
            pagina.BtImportarClick();
            r = pagina.Ultimo_Resultado;
            QVERIFY(pagina.BtImportar->isEnabled());
            // After the failed run the insert statement of the shared module is still on the
            // windows' transaction, so the windows can go on saving with it.
            QCOMPARE(&modulos.DmContatos.Qy_Ins.transaction(), &escrita);
        }
        QVERIFY(!r.confirmado);
        // The rows had gone in one by one, but without the commit none of them counts as imported.
        QCOMPARE(r.importados, 0);
        QVERIFY2(r.erro.contains(QStringLiteral("commit recusado")), qPrintable(r.erro));
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 0);
        QCOMPARE(st->count(QStringLiteral("contatos_categorias")), 0);
        // One error and no closing message: a run that was undone must not say "Importação
        // finalizada.".
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY(st->messages[0].text.contains(QStringLiteral("nenhum contato foi importado")));
    }

    void recusasLongas() {
        QStringList r;
        // Three more than the 50 names the message shows.
        for (int i = 1; i <= 53; ++i)
            r << QStringLiteral("N%1 - e").arg(i);
        const QString t = textoRecusas(r);
        // 50 lines of names have 49 separators between them, and one more stands before the "… e
        // mais 3" line.
        QCOMPARE(t.count(QLatin1Char('\r')), 50);
        QVERIFY(t.startsWith(QStringLiteral("N1 - e\rN2 - e")));
        QVERIFY(t.endsWith(QStringLiteral("N50 - e\r… e mais 3")));
    }

    // A vCard file maps its own columns; the cards go in with their fields.
    void vcard() {
        // The backslashes before the commas are vCard escapes, so "Ótica\, Ltda" has to arrive as
        // one value with a plain comma. In ADR the first two parts are empty and the street is the
        // third.
        const QString arquivo =
            escreve(QStringLiteral("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zoé Lima\r\n"
                                   "EMAIL:Zoe@X.com\r\nORG:Ótica\\, Ltda\r\n"
                                   "ADR:;;Rua B\\, 5;Natal;RN;59000-000;Brasil\r\nEND:VCARD\r\n")
                        .toUtf8(),
                    QStringLiteral("cartao.vcf"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::VCard));
        // No title row is involved here: the fixed columns of the card reader have fields of their
        // own.
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)"));
        pg->BtImportarClick();
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral(
                           "select nome, email, empresa, endereco, cidade, estado, cep, pais from contatos "
                           "where cod_contato > 0"));
        q.open();
        QVERIFY(q.next());
        QStringList v;
        for (int i = 0; i < q.fieldCount(); ++i)
            v << q.value(i).toString();
        // The values are joined in the order of the select. The e-mail is in lower case and each
        // part of the address has its own field.
        QCOMPARE(v.join(QLatin1Char('|')),
                 QStringLiteral("Zoé Lima|zoe@x.com|Ótica, Ltda|Rua B, 5|Natal|RN|59000-000|Brasil"));
        // One card makes one contact, so a second row would be a failure.
        QVERIFY(!q.next());
    }

    // "(ddd) telefone tipo P" of a contact's telephones, by number.
    QStringList telefonesDe(int contato) {
        // Sorted by the text of the number, so expected lists follow that order and not the order
        // of the card or of writing. A telephone without a DDD starts with "()", and the outer
        // trimming takes off the blank left when the number is not the main one.
        db::Transaction t(st->base().database());
        db::Query q(
            t, QStringLiteral("select t.ddd_ddi, t.telefone, p.nome, t.principal from contatos_telefones t "
                              "join tipos_telefones p on p.cod_tipo = t.cod_tipo where t.cod_contato = :k "
                              "order by t.telefone"));
        q.bind(QStringLiteral("k"), contato);
        q.open();
        QStringList l;
        while (q.next())
            l << QStringLiteral("(%1) %2 %3 %4")
                     .arg(q.asString("DDD_DDI"), q.asString("TELEFONE"), q.asString("NOME"),
                          q.asString("PRINCIPAL").trimmed())
                     .trimmed();
        q.close();
        t.commit();
        return l;
    }
    // Gives an empty text both when the contact does not exist and when it has no birthday,
    // because an empty date has no text.
    QString aniversarioDe(int contato) {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("select data_aniversario from contatos where cod_contato = :k"));
        q.bind(QStringLiteral("k"), contato);
        q.open();
        const QString d = q.next() ? q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
        q.close();
        t.commit();
        return d;
    }
    // Several contacts may share a name, and the lowest key is taken. min() returns a row even
    // when nothing matches, with a null that reads as 0, so 0 means "not found".
    int codigoDe(const QString& nome) {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("select min(cod_contato) from contatos where nome = :n"));
        q.bind(QStringLiteral("n"), nome);
        q.open();
        const int k = q.next() ? q.value(0).toInt() : 0;
        q.close();
        t.commit();
        return k;
    }

    // A phone's card: the preferred telephone becomes the main one, kinds follow the card (a
    // telephone without a known kind takes the kind of "Telefone 1"; a number twice is stored
    // once), the DDD is split off the Brazilian way, a tel: URI's extension stays after the number,
    // and the birthday is kept. A telephone too long for its column goes into Obs, the card in.
    void vcardTelefones() {
        // 45 digits, more than the telephone column takes.
        const QString comprido(45, QLatin1Char('9'));
        const QString arquivo = escreve(
            QStringLiteral(
                "BEGIN:VCARD\nVERSION:3.0\nFN:Carla Dias\nTEL;TYPE=WORK:(11) 3333-4444\n"
                "TEL;TYPE=CELL,pref:+55 11 98888-7777\nTEL:5555\nTEL;TYPE=X-OUTRO:6666\nTEL;TYPE=HOME:5555\n"
                "TEL;VALUE=uri;TYPE=work:tel:+55-61-3333-2222;ext=12\nBDAY:1990-05-10\nEND:VCARD\n"
                "BEGIN:VCARD\nVERSION:3.0\nFN:Número Comprido\nTEL:%1\n"
                "END:VCARD\n")
                .arg(comprido)
                .toUtf8(),
            QStringLiteral("telefone.vcf"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::VCard));
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.recusas, QStringList{});
        const int carla = codigoDe(QStringLiteral("Carla Dias"));
        QVERIFY(carla > 0);
        // The list is in text order. The number marked "pref" is the main one although it is
        // second on the card. 5555 appears twice there, first without a kind and then as HOME, and
        // is kept once with the kind of its first appearance.
        QCOMPARE(telefonesDe(carla),
                 (QStringList{"(61) 3333-2222 ramal 12 Comercial", "(11) 3333-4444 Comercial", "() 5555 Comercial",
                              "() 6666 Comercial", "(11) 98888-7777 Celular P"}));
        QCOMPARE(aniversarioDe(carla), QStringLiteral("10/05/1990"));
        const int comp = codigoDe(QStringLiteral("Número Comprido"));
        // None of the long number is stored as a telephone. It is found whole in Obs instead, and
        // the earlier check shows that the card was not refused for it.
        QCOMPARE(telefonesDe(comp), QStringList{});
        QCOMPARE(contatos().constLast(), QStringLiteral("Número Comprido||||Telefone 1: ") + comprido + QStringLiteral("|"));
    }

    // A telephone column mapped by its title is left out from the keyboard by its kind box's first
    // choice, "Inexistente" (the number box disabled, the column's title without the field), and
    // mapped again by choosing a kind.
    void telefoneInexistentePeloTeclado() {
        // The titles map the telephone columns and choose their kinds, so the test starts with
        // both fields switched on.
        carrega(QStringLiteral("Nome;Telefone;Celular\nAna;(11) 3222-1234;(11) 98765-4321\n"));
        QComboBox* tipo = pg->TiposTelefone[0];
        QCOMPARE(tipo->currentText(), QStringLiteral("Comercial"));
        QCOMPARE(tipo->itemText(0), QStringLiteral("Inexistente"));
        QVERIFY(pg->Numeros[Telefone1]->isEnabled());
        QCOMPARE(QAccessible::queryAccessibleInterface(tipo)->text(QAccessible::Name),
                 QStringLiteral("Tipo do telefone 1"));
        tipo->setFocus();
        // Home goes to the first choice of a closed combo box, which is what a keyboard user has
        // for leaving the field out.
        QTest::keyClick(tipo, Qt::Key_Home);
        QCOMPARE(tipo->currentIndex(), 0);
        QVERIFY(!pg->Numeros[Telefone1]->isEnabled());
        QVERIFY(!pg->grid->titulo(1).contains(QStringLiteral("(Telefone 1)")));
        pg->BtImportarClick();
        // With the first telephone field out, the mobile number is the first one the row brings
        // and so becomes the main one.
        QCOMPARE(telefonesDe(codigoDe(QStringLiteral("Ana"))), QStringList{"(11) 98765-4321 Celular P"});
        // A kind chosen again maps the column again, with that kind.
        carrega(QStringLiteral("Nome;Telefone\nBeto;(21) 3222-1234\n"));
        // Loading the second file mapped the column by its title again, so the field is switched
        // off once more before the kind is chosen.
        tipo->setCurrentIndex(0);
        tipo->setFocus();
        // End takes the last kind, whichever that is. Its name is read from the box afterwards and
        // not written into the test.
        QTest::keyClick(tipo, Qt::Key_End);
        QVERIFY(tipo->currentIndex() > 0);
        QVERIFY(pg->Numeros[Telefone1]->isEnabled());
        QVERIFY(pg->grid->titulo(1).contains(QStringLiteral("(Telefone 1)")));
        const QString escolhido = tipo->currentText();
        pg->BtImportarClick();
        QCOMPARE(telefonesDe(codigoDe(QStringLiteral("Beto"))),
                 QStringList{QStringLiteral("(21) 3222-1234 %1 P").arg(escolhido)});
    }

    // Updating a stored contact from a card adds only the telephones it lacks and keeps its main
    // one; a card without a birthday keeps the stored one. With the telephone column removed
    // from the grid, no telephone is brought.
    void vcardAtualiza_data() {
        QTest::addColumn<bool>("semColuna");
        QTest::newRow("com a coluna") << false;
        QTest::newRow("coluna removida") << true;
    }
    void vcardAtualiza() {
        QFETCH(bool, semColuna);
        const int ana = st->addContact(QStringLiteral("Ana Reis"), QStringLiteral("ana@x.com"));
        // The same number as on the card, already stored as the main one, so the update has to
        // recognise it and leave it as it is.
        st->addPhone(ana, QStringLiteral("5555"), true);
        {
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral(
                               "update contatos set data_aniversario = '1970-01-02' where cod_contato = :k"));
            q.bind(QStringLiteral("k"), ana);
            q.exec();
            t.commit();
        }
        // The new number carries PREF=1. On a new contact it would become the main one, but here
        // the stored main telephone has to win.
        const QString arquivo = escreve(QStringLiteral("BEGIN:VCARD\nVERSION:4.0\nFN:Ana Reis\nTEL:5555\n"
                                                       "TEL;TYPE=home;PREF=1:(21) 7777\nEND:VCARD\n")
                                            .toUtf8(),
                                        QStringLiteral("atualiza.vcf"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::VCard));
        QCOMPARE(pg->grid->titulo(VcTelefones), QStringLiteral("Coluna 14(Telefone 1)"));
        if (semColuna) {
            // As with any column: the field goes on reading the 14th, now the card's CPF/CNPJ.
            pg->grid->setCurrentCell(0, VcTelefones);
            // Removing a column does not move the numbers of the fields: Telefone 1 still points
            // to column 14, whose content is now that of the next column.
            pg->MiRemover_Coluna_GridClick();
            QCOMPARE(pg->grid->titulo(VcTelefones), QStringLiteral("Coluna 14(Telefone 1)"));
            QCOMPARE(pg->grid->titulo(VcAniversario),
                     QStringLiteral("Coluna 13(Aniversário)"));
        }
        pg->CkAtualizar->setChecked(true);
        // Repeated e-mails are let through, so that finding the contact by name is what decides.
        pg->CkDuplicar2->setChecked(true);
        pg->BtImportarClick();
        // An update counts as an imported row, and the next check shows that no second contact was
        // made.
        QCOMPARE(pg->Ultimo_Resultado.importados, 1);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral(" where cod_contato > 0")), 1);
        // The stored 5555 stays as it was and keeps its mark in both cases. The card's number is
        // added without the mark, or not at all when its column is gone.
        QCOMPARE(telefonesDe(ana), semColuna ? QStringList{"() 5555 Celular P"}
                                             : (QStringList{"() 5555 Celular P", "(21) 7777 Residencial"}));
        QCOMPARE(aniversarioDe(ana), QStringLiteral("02/01/1970"));
    }

    // Each contact by name: its fields, then its telephones in the order they were written (the
    // main one marked), "(ddd) número tipo P".
    QStringList fichas() {
        // Stands under the private slots, but Qt Test does not run it as a test, because it calls
        // only slots that return void and take no parameters. telefonesDe(), aniversarioDe() and
        // codigoDe() are left out in the same way.
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("select cod_contato, nome, email, empresa, cargo, endereco, bairro, cidade, estado, "
                                      "cep, cnpj_cpf, data_aniversario, obs from contatos where cod_contato > 0 "
                                      "order by nome"));
        // Ordered by the telephone's key, which follows the order of writing, whereas
        // telefonesDe() sorts by the number.
        db::Query f(t, QStringLiteral("select t.ddd_ddi, t.telefone, p.nome, t.principal from contatos_telefones t "
                                      "join tipos_telefones p on p.cod_tipo = t.cod_tipo where t.cod_contato = :k "
                                      "order by t.cod_telefone"));
        QStringList l;
        q.open();
        while (q.next()) {
            QStringList v;
            // Starts at 1 to leave out the key, which is used just to find the telephones. Index
            // 11 is data_aniversario, which is given in day, month, year order. Adding a field to
            // the select before it moves that index.
            for (int i = 1; i < q.fieldCount(); ++i)
                v << (i == 11 ? q.value(i).toDate().toString(QStringLiteral("dd/MM/yyyy")) : q.value(i).toString());
            // One statement serves all contacts: it gets the next key, is opened, read to the end
            // and closed before the outer loop goes on.
            f.bind(QStringLiteral("k"), q.value(0));
            f.open();
            while (f.next())
                v << QStringLiteral("(%1) %2 %3 %4")
                         .arg(f.asString("DDD_DDI"), f.asString("TELEFONE"), f.asString("NOME"),
                              f.asString("PRINCIPAL").trimmed())
                         .trimmed();
            f.close();
            l << v.join(QLatin1Char('|'));
        }
        q.close();
        t.commit();
        return l;
    }

    // An office's own list, as a semicolon CSV in Windows-1252 and as the same data saved as .xlsx:
    // the title row guessed and its columns mapped by their titles, the telephones split into DDD
    // and number with their kinds ("Celular" for the "Celular" column), two numbers in one cell,
    // a state written out made its UF, a district too long and a foreign state kept in Obs.
    void listaDoEscritorio_data() {
        QTest::addColumn<QString>("formato");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    void listaDoEscritorio() {
        QFETCH(QString, formato);
        // Longer than the district column, so it has to end up in Obs as a whole.
        const QString bairro = QStringLiteral("Jardim das Oliveiras do Alto da Serra Verde, conjunto habitacional 3");
        // Telephones are written the way people do: two in one cell with the DDD on the first, a
        // trunk zero with an extension, and one with the country code. São Paulo is both a city
        // and a state here, and "goias" lacks its accent.
        const QString texto =
            QStringLiteral("Nome;Empresa;Telefone;Celular;E-mail;Endereço;Bairro;Cidade;Estado;CEP;CPF/CNPJ;Aniversário\r\n"
                           "Ana Lima;Loja Lima;(11) 3222-1234 / 3222-1235;11 98765-4321;ana@lima.com.br;Rua A, 10;Centro;"
                           "São Paulo;São Paulo;01001-000;529.982.247-25;15/03/1985\r\n"
                           "Bruno Souza;;011 3333-4444 ramal 21;+55 21 99876-5432;bruno@x.com;;%1;Goiânia;goias;"
                           "74000-000;;\r\n"
                           "Carla Dias;;;;carla@x.com;;;New York;New York;10001-1234;;\r\n")
                .arg(bairro);
        QString arquivo;
        if (formato == QLatin1String("csv")) {
            QByteArray bytes;
            // encode() reports whether the text fits the code page, so the file is not written
            // with characters missing.
            QVERIFY(cp1252::encode(texto, bytes));
            arquivo = escreve(bytes, QStringLiteral("clientes.csv"));
        } else {
            // The conversion needs LibreOffice, so on a machine without it this row is skipped and
            // not failed.
            if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
                QSKIP("LibreOffice (soffice) is not installed");
            const QString csv = escreve(texto.toUtf8(), QStringLiteral("clientes.csv"));
            QProcess p;
            // LibreOffice gets a profile inside the temporary folder, so it neither uses the
            // user's settings nor hands the job to an instance that is already open.
            p.start(QStringLiteral("soffice"),
                    {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir.filePath("perfil"),
                     QStringLiteral("--infilter=CSV:59,34,76,1,,1046,true,false"), QStringLiteral("--convert-to"),
                     QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), csv});
            // Waits up to three minutes. The outcome is not looked at here: without a converted
            // file the load below fails.
            p.waitForFinished(180000);
            arquivo = dir.filePath(QStringLiteral("clientes.xlsx"));
        }
        // The type for any supported file, so the reader is chosen from the file itself in both
        // formats.
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::Suportados));
        QVERIFY(pg->LbTitulos->isVisible());
        QCOMPARE(pg->LbTitulos->text(), QStringLiteral("A primeira linha parece conter os títulos das colunas"));
        QVERIFY(pg->CkTitulos->isChecked());
        QCOMPARE(pg->CkTitulos->text(), QStringLiteral("Primeira linha contém títulos"));
        // Four lines, one of which is the title row.
        QCOMPARE(pg->grid->rowCount(), 3);
        QCOMPARE(pg->grid->titulo(2), QStringLiteral("Coluna 3(Telefone 1)\nTelefone"));
        QCOMPARE(pg->TiposTelefone[1]->currentText(), QStringLiteral("Celular"));
        QCOMPARE(pg->TiposTelefone[0]->currentText(), QStringLiteral("Comercial"));
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.recusas, QStringList{});
        // The second number of Ana, "3222-1235", takes the DDD 11 of the one before it. Her state
        // becomes "SP" and "goias" becomes "GO", while "New York" is no Brazilian state, so that
        // field stays empty and the text goes into Obs.
        QCOMPARE(fichas(),
                 (QStringList{"Ana Lima|ana@lima.com.br|Loja Lima||Rua A, 10|Centro|São Paulo|SP|01001-000|529.982.247-25|"
                              "15/03/1985||(11) 3222-1234 Comercial P|(11) 3222-1235 Comercial|(11) 98765-4321 Celular",
                              "Bruno Souza|bruno@x.com|||||Goiânia|GO|74000-000|||Bairro: " + bairro +
                                  "|(11) 3333-4444 ramal 21 Comercial P|(21) 99876-5432 Celular",
                              "Carla Dias|carla@x.com|||||New York||10001-1234|||Estado: New York"}));
        // Every value moved or changed is in the report.
        QStringList ajustes;
        for (const Ocorrencia& o : pg->Ultimo_Resultado.ocorrencias)
            ajustes << QStringLiteral("%1 %2 %3").arg(o.nome, o.campo).arg(o.importado);
        // The adjustments follow the order of the file's rows. The 1 at the end says that the row
        // was imported all the same, and turning a state's name into its UF counts as a change
        // too.
        QCOMPARE(ajustes, (QStringList{"Ana Lima Estado 1", "Bruno Souza Estado 1", "Bruno Souza Bairro 1",
                                       "Carla Dias Estado 1"}));
    }

    // The exports offices move with, imported with the mapping their titles give alone: Google
    // Contacts in both its CSV forms (the kind of each number in its own column, several numbers
    // of a kind in one cell, the name from its parts when the full one is missing) and Outlook's
    // CSV in English and Portuguese (nineteen telephone columns, most empty; "0/0/00" for no
    // birthday; "Title" the form of address, not the post).
    void exportacoes_data() {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QStringList>("esperado");
        // " ::: " separates two numbers in one cell, and both take the kind of that cell. The
        // address comes from its street column and not from the formatted one with the line break.
        // The second contact has no full name, so "Bruno" and "Souza" are joined.
        QTest::newRow("google") << QByteArray(
            "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name Yomi,Family Name Yomi,"
            "Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden Name,Birthday,Gender,Location,Billing "
            "Information,Directory Server,Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,Notes,Language,Photo,"
            "Group Membership,E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,Phone 1 - Type,"
            "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Address 1 - Type,Address 1 - Formatted,Address 1 - Street,"
            "Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
            "Address 1 - Extended Address,Organization 1 - Type,Organization 1 - Name,Organization 1 - Yomi Name,"
            "Organization 1 - Title,Organization 1 - Department,Organization 1 - Symbol,Organization 1 - Location,"
            "Organization 1 - Job Description,Website 1 - Type,Website 1 - Value\n"
            "Ana Lima,Ana,,Lima,,,,,,,,,,,1985-03-15,,,,,,,,,,,Cliente antiga,,,* myContacts,* Home,ana@exemplo.com,,,"
            "Mobile,+55 11 98765-4321 ::: +55 11 91234-5678,Work,(11) 3222-1234,Home,\"Rua A, 10\nSão Paulo\","
            "\"Rua A, 10\",São Paulo,,SP,01001-000,Brasil,,,Loja Lima,,Gerente,,,,,,\n"
            ",Bruno,,Souza,,,,,,,,,,,,,,,,,,,,,,,,,* myContacts,,bruno@x.com,,,Work Fax,(21) 2222-3333,,,,,,,,,,,,,,,,"
            ",,,,,,\n")
                                << QStringList{
                                       "Ana Lima|ana@exemplo.com|Loja Lima|Gerente|Rua A, 10||São Paulo|SP|01001-000||"
                                       "15/03/1985|Cliente antiga|(11) 98765-4321 Celular P|(11) 91234-5678 Celular|"
                                       "(11) 3222-1234 Comercial",
                                       "Bruno Souza|bruno@x.com|||||||||||(21) 2222-3333 Fax P"};
        // This form has no full-name column, so the name is built from three parts. The birthday
        // "--05-17" has no year and cannot be stored as a date, so it is kept in Obs under its
        // field's name.
        QTest::newRow("google novo") << QByteArray(
            "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,Name Prefix,"
            "Name Suffix,Nickname,File As,Organization Name,Organization Title,Organization Department,Birthday,Notes,"
            "Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,"
            "Phone 2 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - City,"
            "Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
            "Address 1 - Extended Address,Website 1 - Label,Website 1 - Value\n"
            "Carla,Maria,Dias,,,,,,,,Padaria Dias,Sócia,,--05-17,,,myContacts,Work,carla@padaria.com,Home,"
            "(31) 3333-4444,Mobile,31 98888-7777,,,,Belo Horizonte,,MG,30140-071,Brasil,,,\n")
                                     << QStringList{"Carla Maria Dias|carla@padaria.com|Padaria Dias|Sócia|||Belo Horizonte|"
                                                    "MG|30140-071|||Aniversário: --05-17|(31) 3333-4444 Residencial P|"
                                                    "(31) 98888-7777 Celular"};
        // Shared first line for the English case, kept apart from the data rows, which must have
        // their values in this order of columns.
        const QByteArray titulosOutlook =
            "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,Business Street 2,"
            "Business Street 3,Business City,Business State,Business Postal Code,Business Country/Region,Home Street,"
            "Home Street 2,Home Street 3,Home City,Home State,Home Postal Code,Home Country/Region,Other Street,"
            "Other Street 2,Other Street 3,Other City,Other State,Other Postal Code,Other Country/Region,"
            "Assistant's Phone,Business Fax,Business Phone,Business Phone 2,Callback,Car Phone,Company Main Phone,"
            "Home Fax,Home Phone,Home Phone 2,ISDN,Mobile Phone,Other Fax,Other Phone,Pager,Primary Phone,Radio Phone,"
            "TTY/TDD Phone,Telex,Account,Anniversary,Assistant's Name,Billing Information,Birthday,"
            "Business Address PO Box,Categories,Children,Directory Server,E-mail Address,E-mail Type,"
            "E-mail Display Name,E-mail 2 Address,E-mail 2 Type,E-mail 2 Display Name,Notes,Web Page\n";
        // The primary number repeats the business one and is stored once. The fax stands before it
        // in the file but comes last, so it does not become the main telephone. The second row has
        // no person's name and takes the company's.
        QTest::newRow("outlook") << titulosOutlook +
                                        "Sr.,Daniel,,Pereira,,Advocacia Pereira,,Advogado,\"Av. Brasil, 500\",,,Recife,PE,"
                                        "51020-000,Brasil,,,,,,,,,,,,,,,,(81) 3222-9999,(81) 3222-1234,,,,,,,,,"
                                        "(81) 98765-4321,,,,(81) 3222-1234,,,,,0/0/00,,,0/0/00,,Clientes,,,"
                                        "daniel@pereira.adv.br,SMTP,Daniel Pereira (daniel@pereira.adv.br),,,,"
                                        "\"Prefere e-mail\",www.pereira.adv.br\n"
                                        ",,,,,Gráfica Central,,,,,,Olinda,PE,,,,,,,,,,,,,,,,,,,(81) 3333-0000,,,,,,,,,,,,,,,,,"
                                        ",,,,,,,,,grafica@x.com,,,,,,,\n"
                                 << QStringList{"Daniel Pereira|daniel@pereira.adv.br|Advocacia Pereira|Advogado|"
                                                "Av. Brasil, 500||Recife|PE|51020-000|||Prefere e-mail|"
                                                "(81) 3222-1234 Comercial P|(81) 98765-4321 Celular|(81) 3222-9999 Fax",
                                                "Gráfica Central|grafica@x.com|Gráfica Central||||Olinda|PE|||||"
                                                "(81) 3333-0000 Comercial P"};
        // The business address is empty, so the home one is used, with "Paraná" turned into "PR".
        // The mobile number comes before the home number and is the main one, although its column
        // is further to the right.
        QTest::newRow("outlook em portugues")
            << QByteArray("Tratamento,Nome,Segundo nome,Sobrenome,Sufixo,Empresa,Departamento,Cargo,"
                          "Rua do endereço comercial,Rua do endereço comercial 2,Cidade do endereço comercial,"
                          "Estado do endereço comercial,CEP do endereço comercial,País/Região do endereço comercial,"
                          "Rua do endereço residencial,Cidade do endereço residencial,Estado do endereço residencial,"
                          "CEP do endereço residencial,Fax comercial,Telefone comercial,Telefone comercial 2,"
                          "Telefone residencial,Telefone celular,Outro telefone,Pager,Telefone principal,Aniversário,"
                          "Endereço de email,Tipo de email,Nome de exibição do email,Observações,Página da Web\n"
                          "Sra.,Eduarda,,Souza,,,,,,,,,,,\"Rua B, 20\",Curitiba,Paraná,80420-090,,,,(41) 3333-2222,"
                          "(41) 99999-1111,,,,0/0/00,eduarda@x.com,SMTP,Eduarda Souza,,\n")
            << QStringList{"Eduarda Souza|eduarda@x.com|||Rua B, 20||Curitiba|PR|80420-090||||"
                           "(41) 99999-1111 Celular P|(41) 3333-2222 Residencial"};
    }
    void exportacoes() {
        QFETCH(QByteArray, conteudo);
        QFETCH(QStringList, esperado);
        QVERIFY(pg->Carrega_Arquivo(escreve(conteudo, QStringLiteral("contatos.csv")), TipoArquivo::Csv));
        // The titles have to be recognised without help, since the test maps no field by hand.
        QVERIFY(pg->CkTitulos->isChecked());
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.recusas, QStringList{});
        QCOMPARE(fichas(), esperado);
    }

    // Updating stored contacts adds the telephones they do not have yet and never one they have,
    // however the file writes it (with the country, without the ninth digit, with other signs).
    void atualizaSemRepetirTelefones() {
        const int ana = st->addContact(QStringLiteral("Ana"), QStringLiteral("ana@x.com"));
        // The stored forms differ from the file's on purpose: the file writes this number with +55
        // and a blank, and the next one with a ninth digit in front.
        st->addPhone(ana, QStringLiteral("3222-1234"), true, QStringLiteral("11"));
        st->addPhone(ana, QStringLiteral("8765-4321"), false, QStringLiteral("11"));
        carrega(QStringLiteral("Nome;Telefone;Celular\nAna;+55 (11) 3222 1234;11 98765-4321 / 11 97777-6666\n"));
        pg->CkAtualizar->setChecked(true);
        pg->CkDuplicar2->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.importados, 1);
        // Of the three numbers in the file just 97777-6666 is new. The other two keep the form and
        // the mark they were stored with, and 8765-4321 is not rewritten with nine digits.
        QCOMPARE(telefonesDe(ana), (QStringList{"(11) 3222-1234 Celular P", "(11) 8765-4321 Celular",
                                                "(11) 97777-6666 Celular"}));
        // Again: nothing more.
        carrega(QStringLiteral("Nome;Celular\nAna;(11) 97777-6666\n"));
        // The rules chosen above are still set, as loading a file does not change them.
        pg->BtImportarClick();
        QCOMPARE(telefonesDe(ana).size(), 3);
    }

    // A consent date or source without its legal basis is not imported, as the editor refuses it:
    // the contact is, without the consent, and the report says why. An update that keeps the stored
    // basis takes the file's date.
    void consentimentoSemBaseLegal() {
        const int bia = st->addContact(QStringLiteral("Bia"));
        {
            // Bia gets a stored legal basis and Ana gets none. The file has no column for it, so
            // this is what makes the two rows end differently.
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("update contatos set base_legal = 'Consentimento' where cod_contato = %1").arg(bia));
            q.exec();
            t.commit();
        }
        carrega(QStringLiteral("Nome;Data consent.;Origem consent.\nAna;05/03/2026;Formulário\nBia;06/03/2026;Site\n"));
        // Both fields were mapped by abbreviated titles, while the legal basis has no title and so
        // stays at -1.
        QCOMPARE(pg->Mapa()[DataConsentimento], 1);
        QCOMPARE(pg->Mapa()[BaseLegal], -1);
        pg->CkAtualizar->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.importados, 2);
        db::Transaction t(st->base().database());
        // Joining with a null gives null in SQL, so coalesce() keeps a missing date from wiping
        // out the whole line.
        db::Query q(t, QStringLiteral("select nome || '|' || base_legal || '|' || coalesce(data_consentimento, '') || '|' || "
                                      "origem_consentimento from contatos where cod_contato > 0 order by nome"));
        q.open();
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        // Ana has neither the date nor the source: without a basis the two are left out together.
        // Bia takes both from the file.
        QCOMPARE(l, (QStringList{"Ana|||", "Bia|Consentimento|2026-03-06|Site"}));
        // Just Ana is reported. Bia's consent is complete once her stored basis is counted.
        QCOMPARE(pg->Ultimo_Resultado.ocorrencias.size(), 1);
        QCOMPARE(pg->Ultimo_Resultado.ocorrencias[0].nome, QStringLiteral("Ana"));
        QVERIFY(pg->Ultimo_Resultado.ocorrencias[0].texto.endsWith(
            QStringLiteral("Você deve informar a base legal do consentimento.")));
    }

    // A row is imported whole or not at all: when its telephone cannot be written, neither its
    // contact nor its consent stays, and the count says it was not imported.
    void linhaInteiraOuNada() {
        // The importer is called directly because the page offers just the kinds that exist, and
        // the test needs one that does not.
        Importador imp(st->modulos());
        Opcoes o;
        o.mapa.fill(-1);
        o.mapa[Nome] = 0;
        o.mapa[BaseLegal] = 1;
        o.mapa[Telefone1] = 2;
        o.tiposTelefone[0] = 999999; // no such kind: the telephone's insert fails
        // Both rows carry the legal basis. Beto has no telephone, so the impossible kind never
        // comes into use for him.
        const QList<QStringList> linhas{{"Ana", "Consentimento", "(11) 3222-1234"}, {"Beto", "Consentimento", ""}};
        // value() gives an empty text for a column the row does not have. No progress callback is
        // passed, so it is optional.
        const Resultado r = imp.executa(2, [&](int l, int c) { return linhas[l].value(c); }, o);
        // A refused row does not stop the run: it is undone alone, and the commit at the end still
        // takes place.
        QVERIFY(r.confirmado);
        QCOMPARE(r.importados, 1);
        QCOMPARE(r.recusas, QStringList{"Ana -"});
        // Ana's contact had to be written before her telephone, so a count of 1 shows that it was
        // taken back when the telephone failed.
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 1);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome = 'Beto' and base_legal = 'Consentimento'")), 1);
    }

    // The report is saved beside the imported file, as a CSV with a title line.
    void relatorioSalvo() {
        st->addContact(QStringLiteral("Ana"));
        // One row for each kind of entry: Ana is refused because her name is stored, and Beto goes
        // in with his state changed to "GO".
        const QString arquivo = escreve("Ana;x\nBeto;Goiás\n", QStringLiteral("lista.csv"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::Csv));
        mapeia(Uf, 2);
        // Loading a file is not enough to enable the button. It waits for a run that has something
        // to report.
        QVERIFY(!pg->BtSalvar_Relatorio->isEnabled());
        pg->BtImportarClick();
        QVERIFY(pg->BtSalvar_Relatorio->isEnabled());
        // Takes away the messages of the run, so that the first one below is the one about saving.
        st->messages.clear();
        QVERIFY(pg->BtSalvar_RelatorioClick());
        // The name is the imported file's without its extension, plus a fixed ending, in the same
        // folder.
        const QString salvo = dir.filePath(QStringLiteral("lista - relatório da importação.csv"));
        QCOMPARE(st->messages.value(0).text, QStringLiteral("Relatório salvo em \"%1\".").arg(salvo));
        QFile f(salvo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The report is in Windows-1252 with CRLF line ends. Empty values are written as a pair of
        // quotes, and quotes inside a value are doubled, so "Goiás" becomes ""Goiás"" within the
        // quoted detail.
        QCOMPARE(cp1252::decode(f.readAll()),
                 QStringLiteral("Linha;Nome;E-mail;Situação;Campo;Detalhe\r\n"
                                "1;Ana;\"\";Não importado;\"\";Nome já existente\r\n"
                                "2;Beto;\"\";Importado com ajuste;Estado;\"\"\"Goiás\"\" gravado como \"\"GO\"\"\"\r\n"));
    }

    // Unticking "Primeira linha contém títulos" makes the titles a row again; ticking it again
    // takes them back as titles and maps what they name.
    void caixaDeTitulos() {
        // "Cliente" and "Fone" are not the names of the fields but other words for them, and are
        // still recognised as Nome and Telefone 1.
        carrega(QStringLiteral("Cliente;Fone\nAna;3222-1234\nBia;3333-4444\n"));
        QVERIFY(pg->CkTitulos->isChecked());
        QCOMPARE(pg->grid->rowCount(), 2);
        QCOMPARE(pg->Mapa()[Telefone1], 1);
        pg->CkTitulos->click();
        QCOMPARE(pg->grid->rowCount(), 3);
        // The title row comes back in its old place, at the top, with its own text.
        QCOMPARE(pg->grid->texto(0, 0), QStringLiteral("Cliente"));
        // The second line of the title has gone with the title row, while Nome is still on column
        // 1.
        QCOMPARE(pg->grid->titulo(0), QStringLiteral("Coluna 1(Nome)"));
        pg->CkTitulos->click();
        QCOMPARE(pg->grid->rowCount(), 2);
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(Telefone 1)\nFone"));
        // A first row like the rows below is no title row.
        carrega(QStringLiteral("Ana;ana@x.com\nBia;bia@x.com\n"));
        // An unticked box after this load shows that the title row is judged anew for each file
        // and not carried over from the one before.
        QVERIFY(!pg->CkTitulos->isChecked());
        QVERIFY(!pg->LbTitulos->isVisible());
        QCOMPARE(pg->grid->rowCount(), 2);
    }

    // A workbook whose active sheet is empty offers its sheets by name; the one chosen is read.
    void planilhaAtivaVazia() {
        const QString ns = QStringLiteral("http://schemas.openxmlformats.org/");
        const QString arquivo = dir.filePath(QStringLiteral("abas.xlsx"));
        {
            // The workbook is put together by hand, so this test needs no LibreOffice and holds
            // exactly the parts that matter.
            QuaZip zip(arquivo);
            QVERIFY(zip.open(QuaZip::mdCreate));
            // Just enough of a workbook: a list of two sheets, the relations that lead from their
            // ids to their files, a first sheet without rows, and a second with one inline text in
            // A1.
            const QList<QPair<QString, QString>> partes{
                {"xl/workbook.xml", "<workbook xmlns:r=\"" + ns + "officeDocument/2006/relationships\"><sheets>"
                                    "<sheet name=\"Capa\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Clientes\" "
                                    "sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels",
                 "<Relationships><Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/worksheet\" "
                 "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + ns +
                     "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>"},
                {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
                {"xl/worksheets/sheet2.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Zoé"
                                             "</t></is></c></row></sheetData></worksheet>"}};
            for (const auto& p : partes) {
                QuaZipFile f(&zip);
                QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.first)));
                f.write(p.second.toUtf8());
                // A part has to be closed before the next one is opened, because the archive is
                // written one entry at a time.
                f.close();
            }
            // Closing writes the archive's directory. It has to happen before the page opens the
            // file.
            zip.close();
        }
        // The load returns false, as there is nothing to show yet, but it leaves the sheets in the
        // box to choose from.
        QVERIFY(!pg->Carrega_Arquivo(arquivo, TipoArquivo::Xlsx));
        QCOMPARE(textos(), QStringList{"A planilha \"Capa\" está vazia. Escolha em \"Planilha:\" uma das que têm "
                                       "contatos: \"Clientes\"."});
        QVERIFY(pg->EdPlanilha->isVisible());
        // The empty sheet is listed as well, so the second entry is the one with data.
        QCOMPARE(pg->EdPlanilha->count(), 2);
        QCOMPARE(pg->EdPlanilha->itemText(1), QStringLiteral("Clientes"));
        // The user's choice, as the box's activation brings it.
        pg->EdPlanilha->setCurrentIndex(1);
        // Qt emits activated when the user picks an entry but not when code sets the index, so the
        // signal is sent by hand.
        emit pg->EdPlanilha->activated(1);
        QCOMPARE(pg->grid->texto(0, 0), QStringLiteral("Zoé"));
        QCOMPARE(pg->EdPlanilha->currentIndex(), 1);
    }

    void planilhaXls() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        // One line for each case: a CPF written as plain digits, a repeated name, a line with
        // nothing in it and a contact with just a name.
        const QString csv = escreve(QStringLiteral("Nome,E-mail,CPF\nJosé Araújo,jose@x.com,52998224725\n"
                                                   "José Araújo,outro@x.com,1\n,,\nLia,,\n")
                                        .toUtf8(),
                                    QStringLiteral("planilha.csv"));
        QProcess p;
        // As in listaDoEscritorio(), LibreOffice works on a profile in the temporary folder.
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"),
                 QStringLiteral("-env:UserInstallation=file://") + dir.filePath("perfil"),
                 QStringLiteral("--infilter=CSV:44,34,76,1,,1046,false,true"), QStringLiteral("--convert-to"),
                 QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), csv});
        p.waitForFinished(180000);
        // If the conversion did not produce the file, this is where it shows.
        QVERIFY(pg->Carrega_Arquivo(dir.filePath(QStringLiteral("planilha.xls")), TipoArquivo::Xls));
        // The titles are the grid's and map their columns.
        QCOMPARE(pg->grid->rowCount(), 4);
        QCOMPARE(pg->Mapa()[Email], 1);
        QCOMPARE(pg->Mapa()[CnpjCpf], 2);
        pg->BtImportarClick();
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral(
                           "select nome, email, cnpj_cpf from contatos where cod_contato > 0 order by 1, 2"));
        q.open();
        QStringList l;
        while (q.next())
            l << q.asString("NOME") + "|" + q.asString("EMAIL") + "|" + q.asString("CNPJ_CPF");
        // The plain digits 52998224725 were stored with the usual signs, as 529.982.247-25.
        QCOMPARE(l, (QStringList{"José Araújo|jose@x.com|529.982.247-25", "Lia||"}));
        // The repeated name and the empty row are the refused ones.
        QCOMPARE(pg->Ultimo_Resultado.recusas, (QStringList{"José Araújo - outro@x.com", "-"}));
    }

    // The consent record comes in through the mapping; an update keeps the parts the file lacks.
    void consentimentoMapeado() {
        const int ana = st->addContact(QStringLiteral("Ana"), QStringLiteral("a@x"));
        {
            // Gives Ana a consent text, a part the file has no column for, so that the update has
            // something it must keep.
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("update contatos set texto_consentimento = 'Texto antigo' where cod_contato = %1")
                               .arg(ana));
            q.exec();
            t.commit();
        }
        // The first line is data and not titles, so the fields are mapped by hand below. The two
        // dates are written in different ways, day first and year first, and both must be
        // understood.
        carrega(QStringLiteral("Ana;Consentimento;05/03/2026;Formulário do site\nBeto;Legítimo interesse;2026-01-02;\n"));
        mapeia(BaseLegal, 2);
        mapeia(DataConsentimento, 3);
        mapeia(OrigemConsentimento, 4);
        QVERIFY(pg->grid->titulo(1).endsWith(QStringLiteral("(Base legal)")));
        pg->CkAtualizar->setChecked(true);
        pg->BtImportarClick();
        db::Transaction t(st->base().database());
        // The text is wrapped in coalesce() because Beto has none, and a null would make his whole
        // line null.
        db::Query q(
            t, QStringLiteral(
                   "select nome || '|' || base_legal || '|' || coalesce(data_consentimento, '') || '|' || "
                   "origem_consentimento || '|' || coalesce(texto_consentimento, '') from contatos "
                   "where cod_contato > 0 order by cod_contato"));
        q.open();
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        // Both dates come out year first, whichever way the file wrote them. Ana keeps "Texto
        // antigo" and Beto's missing source is empty.
        QCOMPARE(l, (QStringList{"Ana|Consentimento|2026-03-05|Formulário do site|Texto antigo",
                                 "Beto|Legítimo interesse|2026-01-02||"}));
    }
};

// Provides main() with a widget application, which the page needs. The moc file below has to be
// included here because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TstPagina)
#include "tst_pagina.moc"
