// The label settings dialog and the contacts page's labels menu, through their real widgets on
// a real database; printed sheets checked with pdftotext -bbox.

#include "contacts/fr_contatos.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/modules.h"
#include "reports/labels/configurar_etiquetas.h"
#include "reports/labels/etiquetas.h"
#include "reports/labels/etiquetas_impressao.h"
#include "reports/preview/preview.h"
#include "reports/preview/registros.h"
#include "shell/accessibility.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "support/acessivel.h"
#include "support/pdf_text.h"
#include "support/station.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <array>

using reports::preview::TFPreview;
using station::Station;
using namespace etiquetas;

class TstEtiquetas : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    // One page serves all the tests, so its marks and current row can carry over from one to the
    // next. Tests that add contacts press BtLimpar afterwards to have the grid list them.
    TFrContatos* contatos = nullptr;
    // Holds the settings file, the PDFs and the substitute temp folder, and deletes them all when
    // the test object goes away.
    QTemporaryDir dir;
    QString ini;

    QStringList textos() const {
        QStringList l;
        for (const auto& m : st->messages)
            l << QStringLiteral("%1|%2").arg(int(m.kind)).arg(m.text);
        return l;
    }
    QByteArray arquivo() const {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void digita(QLineEdit* ed, const QString& texto) {
        ed->setFocus();
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Backspace);
        QTest::keyClicks(ed, texto);
    }
    // Runs the settings dialog with `act` inside it; the dialog is closed afterwards if still open.
    void noDialogo(const std::function<void(TFConfigurar_Etiquetas*)>& act) {
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<TFConfigurar_Etiquetas*>(w);
            if (d) act(d);
            if (w->isVisible()) static_cast<QDialog*>(w)->reject();
        });
        MiConfigurar_EtiquetasClick();
    }
    // Words of a PDF's first page: text -> top-left corner in mm.
    static QMap<QString, QPointF> palavras(const QString& pdf, int* paginas = nullptr) {
        const QList<pdftext::Page> folhas = pdftext::words(pdf);
        if (paginas) *paginas = int(folhas.size());
        QMap<QString, QPointF> out;
        for (const pdftext::Word& w : folhas.value(0).words)
            out.insert(w.text, QPointF(w.x0 * 25.4 / 72, w.y0 * 25.4 / 72));
        return out;
    }
    void marca(const QList<int>& linhas) {
        auto* sel = contatos->Grid->selectionModel();
        sel->clearSelection();
        for (int r : linhas)
            sel->select(contatos->Grid->model()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList nomes(const QVector<QStringList>& etiquetas) {
        QStringList n;
        for (const auto& e : etiquetas)
            n << e.value(0);
        return n;
    }

private slots:
    // The settings are pointed at a file in the temporary folder before the page is made, so every
    // test reads and writes a file that init can delete. A check failing here makes Qt Test skip
    // all the tests.
    void initTestCase() {
        QVERIFY(dir.isValid());
        ini = dir.filePath("etiquetas.ini");
        Usa_Arquivo_Configuracao(ini);
        st = std::make_unique<Station>();
        registerLabels();
        contatos = new TFrContatos(st->modulos());
        st->showPage(contatos);
    }
    // Members are destroyed in reverse order, which would remove the temporary folder before the
    // station; resetting it here ends the station first.
    void cleanupTestCase() { st.reset(); }
    // Qt Test calls this before each data row too, so every row starts with no messages and no
    // settings file, that is, with the default settings.
    void init() {
        st->reset();
        QFile::remove(ini);
    }

    // Reads the four lists first and then the eleven boxes, the order of the expected values
    // below. Sizes, gaps and margins show two decimals with a comma, counts show none. The default
    // 3 columns by 10 rows give the 30 labels a sheet that later tests count with.
    void defaultsWithoutAFile() {
        QStringList vistos;
        bool somenteLeitura = false;
        QStringList problemas;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            for (QComboBox* c : {d->EdTipo_Folha, d->EdPosicao, d->edtipo, d->EdFonte2})
                vistos << c->currentText();
            for (QLineEdit* e :
                 {d->EdLargura, d->EdAltura, d->EdColunas, d->EdEspaco_Col, d->EdLinhas, d->EdEspaco_Lin,
                  d->EdSuperior, d->EdInferior, d->EdEsquerda, d->EdDireita, d->EdFonte})
                vistos << e->text();
            somenteLeitura = d->EdLargura->isReadOnly() && d->EdAltura->isReadOnly();
            problemas = shell::accessibilityProblems(d);
        });
        QCOMPARE(vistos,
                 QStringList({"A4 (210 x 297 mm)", "Retrato", "4 linhas (nome, endereço, uf+cep e cidade)",
                              "Arial", "210,00", "297,00", "3", "6,00", "10", "0,00", "5,00", "5,00", "4,00",
                              "4,00", "10"}));
        QVERIFY(somenteLeitura);
        QCOMPARE(problemas, QStringList());
        QVERIFY(!QFile::exists(ini)); // nothing saved by looking
    }

    // A saved number past what a sheet can be (a top margin of 1.01e119, written with all its
    // digits) brings back the defaults, as the file's rule says: the dialog shows them and saves
    // them without a word, instead of a number cut at the box's length that it then refuses.
    void outOfRangeFileGivesTheDefaults() {
        etiquetas::Configuracao fora;
        fora.superior = 1.01e119;
        QVERIFY(etiquetas::Salva_Configuracao(ini, fora));
        QVERIFY(arquivo().size() > 120);
        QStringList vistos;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            vistos << d->EdSuperior->text() << d->EdInferior->text() << d->EdLargura->text();
            d->BtConfirmar->click();
        });
        QCOMPARE(vistos, QStringList({"5,00", "5,00", "210,00"}));
        QCOMPARE(st->messages.size(), 0);
        QCOMPARE(etiquetas::Carrega_Configuracao(ini), etiquetas::Configuracao());
    }

    // Entry 2 of the sheet list unlocks the size boxes; entries 1 and 0 write their own sizes over
    // whatever was typed, so the 300 gives way to 216,00 and then to 210,00. The last value is
    // still "300" without decimals, as typed, because the focus has not left the box.
    void sheetTypeSetsTheSize() {
        QStringList vistos;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            d->EdTipo_Folha->setCurrentIndex(2);
            vistos << QString::number(d->EdLargura->isReadOnly());
            digita(d->EdLargura, "300");
            d->EdTipo_Folha->setCurrentIndex(1);
            vistos << d->EdLargura->text() << d->EdAltura->text();
            d->EdTipo_Folha->setCurrentIndex(0);
            vistos << d->EdLargura->text() << d->EdAltura->text();
            d->EdTipo_Folha->setCurrentIndex(2);
            digita(d->EdLargura, "300");
            d->EdPosicao->setCurrentIndex(1); // another list changing keeps typed sizes with "Outra"
            vistos << d->EdLargura->text();
        });
        QCOMPARE(vistos, QStringList({"0", "216,00", "279,00", "210,00", "297,00", "300"}));
    }

    // `texto` is what the box should hold right after the typing; the test itself compares with
    // that text less its first character.
    void numberBoxKeys_data() {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("decimal comma") << "EdSuperior"
                                       << "5,5"
                                       << "5,5";
        QTest::newRow("dot becomes the comma") << "EdSuperior"
                                               << "5.5"
                                               << "5,5";
        QTest::newRow("one comma only") << "EdSuperior"
                                        << "5,5,5"
                                        << "5,55";
        QTest::newRow("letters and signs dropped") << "EdSuperior"
                                                   << "a-5 b+"
                                                   << "5";
        QTest::newRow("whole number: digits only") << "EdColunas"
                                                   << "3,5"
                                                   << "35";
    }
    // Finds the box by object name, so one body covers both kinds of box: those that take a
    // decimal comma and those that take digits only.
    void numberBoxKeys() {
        QFETCH(QString, caixa);
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        QString visto;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            auto* ed = d->findChild<QLineEdit*>(caixa);
            digita(ed, digitado);
            // Arrows, Backspace and Delete always pass.
            QTest::keyClick(ed, Qt::Key_Home);
            // Home and Delete remove the first character, then the "1" typed at the end is taken
            // back by Backspace. "5,5" therefore ends as ",5", "35" as "5", and a lone "5" as an
            // empty box.
            QTest::keyClick(ed, Qt::Key_Delete);
            QTest::keyClick(ed, Qt::Key_End);
            QTest::keyClicks(ed, "1");
            QTest::keyClick(ed, Qt::Key_Backspace);
            visto = ed->text();
        });
        QCOMPARE(visto, texto.mid(1));
    }

    // Moving the focus away turns the lone comma into 0,00, and Confirmar then refuses the zero
    // width. Unlike this, the confirm rows have an unreadable margin or an empty count refused by
    // the name of its box.
    void unreadableSizeBecomesZeroAndIsRefused() {
        QString largura;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            // The width box is read-only for the other sheet types, so this choice must come
            // before typing.
            d->EdTipo_Folha->setCurrentIndex(2);
            digita(d->EdLargura, ",");
            d->EdAltura->setFocus();
            largura = d->EdLargura->text();
            d->BtConfirmar->click();
        });
        QCOMPARE(largura, QString("0,00"));
        QCOMPARE(textos(), QStringList{"0|A largura da folha deve ser maior que zero."});
        QVERIFY(!QFile::exists(ini));
    }

    // The rows give what is typed, the messages expected and whether the file gets written.
    // Messages starting with 0 are for numbers that break a rule, those with 2 for text that is
    // not a number.
    void confirm_data() {
        QTest::addColumn<QString>("colunas");
        QTest::addColumn<QString>("linhas");
        QTest::addColumn<QString>("superior");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<bool>("salvo");
        // 6 x 8 = 48 labels sits exactly on the limit; the next row's 7 x 7 = 49 is the first
        // count past it.
        QTest::newRow("6 x 8 accepted") << "6"
                                        << "8"
                                        << "5,00" << QStringList() << true;
        QTest::newRow("7 x 7 refused")
            << "7"
            << "7"
            << "5,00" << QStringList{"0|Não é possível gerar folhas com mais de 48 etiquetas."} << false;
        QTest::newRow("no columns")
            << "0"
            << "7"
            << "5,00"
            << QStringList{"0|A configuração das etiquetas deve ter pelo menos uma coluna e uma "
                           "linha."}
            << false;
        QTest::newRow("unreadable margin named")
            << "3"
            << "10"
            << "," << QStringList{"2|O valor de \"Margem Superior (mm)\" não é um número válido."} << false;
        QTest::newRow("empty rows named")
            << "3"
            << ""
            << "5,00" << QStringList{"2|O valor de \"Num. de Linhas\" não é um número válido."} << false;
    }
    // Checks three results that must agree: an accepted setting closes the dialog and writes the
    // file, a refused one leaves the dialog open for correction and writes nothing.
    void confirm() {
        QFETCH(QString, colunas);
        QFETCH(QString, linhas);
        QFETCH(QString, superior);
        QFETCH(QStringList, mensagens);
        QFETCH(bool, salvo);
        bool aberto = false;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            digita(d->EdColunas, colunas);
            digita(d->EdLinhas, linhas);
            digita(d->EdSuperior, superior);
            d->BtConfirmar->click();
            // Read inside the handler, because noDialogo rejects a dialog left open as soon as
            // this returns.
            aberto = d->isVisible();
        });
        QCOMPARE(textos(), mensagens);
        QCOMPARE(aberto, !salvo);
        QCOMPARE(QFile::exists(ini), salvo);
        if (salvo) {
            const Configuracao c = Carrega_Configuracao(ini);
            QCOMPARE(c.colunas, colunas.toInt());
            QCOMPARE(c.linhas, linhas.toInt());
            // Fixes both the number of lines in the file and their CRLF endings; a file written
            // with bare line feeds would count 0.
            QCOMPARE(arquivo().count("\r\n"), 15);
        }
    }

    // Opens the dialog twice, so the second one can show these values only by loading what the
    // first saved. The width was not typed: it came with the sheet type. The margin typed as
    // "12,7" comes back with two decimals as 12,70.
    void savedValuesComeBack() {
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            d->EdTipo_Folha->setCurrentIndex(1);
            digita(d->EdSuperior, "12,7");
            d->edtipo->setCurrentIndex(7);
            d->EdFonte2->setCurrentIndex(3);
            d->BtConfirmar->click();
        });
        QStringList vistos;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            vistos << d->EdTipo_Folha->currentText() << d->EdLargura->text() << d->EdSuperior->text()
                   << QString::number(d->edtipo->currentIndex()) << d->EdFonte2->currentText();
        });
        QCOMPARE(vistos, QStringList({"Carta (216 x 279 mm)", "216,00", "12,70", "7", "Times New Roman"}));
        QCOMPARE(st->messages.size(), 0);
    }

    // One modal inside another: the handler for the preview is registered from within the settings
    // dialog's handler, just before the button that opens it. The 6 x 8 typed values reach the
    // preview without being saved, and 48 labels fill one page.
    void previewShowsAFullSampleSheet() {
        // Starts at -1 so that a preview which did not open can't be taken for one with zero
        // pages.
        int paginas = -1;
        QString titulo;
        bool dialogoAberto = false, ajustada = false, maximizada = false;
        int bandeja = -1;
        noDialogo([&](TFConfigurar_Etiquetas* d) {
            digita(d->EdColunas, "6");
            digita(d->EdLinhas, "8");
            Station::onModal([&](QWidget* w) {
                titulo = w->windowTitle();
                if (auto* p = qobject_cast<TFPreview*>(w)) {
                    paginas = p->pageCount();
                    ajustada = p->ajustada();
                    bandeja = p->printer()->paperSource();
                }
                maximizada = w->windowState() & Qt::WindowMaximized;
                w->close();
            });
            d->BtVisualizar->click();
            dialogoAberto = d->isVisible();
        });
        QCOMPARE(titulo, QString("Visualização da Impressão"));
        QCOMPARE(paginas, 1);
        QVERIFY(ajustada);
        QVERIFY(maximizada);
        QCOMPARE(bandeja, int(QPrinter::Upper)); // the first tray
        QVERIFY(dialogoAberto);
        QVERIFY(!QFile::exists(ini)); // previewing saves nothing
        // The query behind the labels must not be left open once the preview has closed.
        QVERIFY(!st->modulos().DmEtiquetas.Qy_Lista.isOpen());
        // The sheet holds sample rows 1 to 48, in name order.
        const QVector<QStringList> amostra = Etiquetas_Exemplo(48, 1);
        QCOMPARE(amostra.size(), 48);
        QCOMPARE(nomes(amostra).first(), QString("Ana Costa"));
    }

    // With no contacts, both ways in are tried: the button, which must not show its menu, and the
    // menu action triggered directly. Each gives the same message, hence the two equal entries
    // expected.
    void emptyListRefused() {
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QVERIFY(contatos->Qy->isEmpty());
        QTest::mousePress(contatos->BtEtiquetas, Qt::LeftButton);
        QTest::mouseRelease(contatos->BtEtiquetas, Qt::LeftButton);
        QVERIFY(!contatos->Popup_etiquetas->isVisible());
        contatos->findChild<QAction*>("MiEtiquetas_Todos")->trigger();
        const QString t = "2|Você deve ter pelo menos um contato listado para realizar esta função.";
        QCOMPARE(textos(), QStringList({t, t}));
    }

    // The separator is written as "-" so that its place is checked too. The last part needs a
    // listed contact, since an empty list keeps the menu shut.
    void labelsMenu() {
        QStringList itens;
        for (QAction* a : contatos->Popup_etiquetas->actions())
            itens << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + "|" + a->text());
        QCOMPARE(itens,
                 QStringList({"MiEtiquetas_Selecionados|Imprimir etiquetas do(s) contato(s) selecionado(s)",
                              "MiEtiquetas_Todos|Imprimir etiquetas de todos contatos listados", "-",
                              "MiConfigurar_Impresso_Etiquetas|Configurar impressão de etiquetas"}));
        st->addContact("Ana");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        // The menu opens on the press, without waiting for the release; it may appear a little
        // later, so its visibility is polled.
        QTest::mousePress(contatos->BtEtiquetas, Qt::LeftButton);
        QTRY_VERIFY(contatos->Popup_etiquetas->isVisible());
        contatos->Popup_etiquetas->close();
        QVERIFY(st->messages.isEmpty());
    }

    // A screen reader's press opens the menu, which announces itself; its item is pressed the
    // same way and does its work. The keyboard opens it too.
    void labelsMenuWithoutMouse() {
        st->addContact("Ana");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QMenu* menu = contatos->Popup_etiquetas;
        contatos->BtEtiquetas->setFocus();
        // First the keyboard, then the menu is closed so that the accessible press below has to
        // open it again itself.
        QTest::keyClick(contatos->BtEtiquetas, Qt::Key_Return);
        QTRY_VERIFY(menu->isVisible());
        menu->close();
        QVERIFY(acessivel::pressiona(contatos->BtEtiquetas));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(acessivel::mostrado(menu, QAccessible::PopupMenu));
        // The separator is not among the accessible children, so three entries are expected here
        // against four in labelsMenu.
        QCOMPARE(acessivel::filhos(menu),
                 QStringList({"Imprimir etiquetas do(s) contato(s) selecionado(s)",
                              "Imprimir etiquetas de todos contatos listados",
                              "Configurar impressão de etiquetas"}));
        QString aberto;
        Station::onModal([&](QWidget* w) {
            aberto = w->windowTitle();
            w->close();
        });
        QVERIFY(acessivel::pressionaFilho(menu, "Configurar impressão de etiquetas"));
        // Polled because the dialog may open only after the accessible press has returned.
        QTRY_COMPARE(aberto, QString("Configurações das Etiquetas"));
        QVERIFY(!menu->isVisible());
        QVERIFY(st->messages.isEmpty());
    }

    // Two contacts selected among many print exactly two labels, in the first two places.
    void selectedContactsTakeTheFirstPlaces() {
        // Numbers are padded to two digits so that name order is number order and row 11 holds
        // C11; without the zero, C2 would sort after C11.
        for (int i = 0; i < 40; ++i)
            st->addContact(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), {},
                           QStringLiteral("R%1").arg(i));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        marca({11, 14});
        const Configuracao c;
        const QVector<QStringList> lista = Etiquetas_Da_Lista(contatos, false, c);
        QCOMPARE(nomes(lista), QStringList({"C11", "C14"}));
        const QString pdf = dir.filePath("selecionados.pdf");
        // The same defaults lay out the PDF and, below, the expected places; the last argument
        // leaves out the borders.
        QVERIFY(Salva_Pdf(pdf, c, lista, false));
        int paginas = 0;
        const auto w = palavras(pdf, &paginas);
        QCOMPARE(paginas, 1);
        // The expected places come from the same geometry the printing uses, so the check follows
        // a change in the default measures.
        const Geometria g = Carrega_Configuracoes(c);
        for (int n : {0, 1}) {
            const QString nome = lista[n][0];
            QVERIFY2(w.contains(nome), qPrintable(nome));
            const QRectF b = lugar(c, g, n).banda;
            // The name must start 7 / 3.77, about 1.86 mm, from the left of its band, give or take
            // 0.6 mm; vertically it must lie in the band's first 10 mm.
            QVERIFY(qAbs(w[nome].x() - (b.x() + 7 / 3.77)) < 0.6);
            QVERIFY(w[nome].y() >= b.y() && w[nome].y() < b.y() + 10);
        }
        QCOMPARE(w.keys(), QStringList({"C11", "C14", "R11", "R14"})); // nothing else on the sheet
    }

    // `atual` is the row made current before printing. In the first row it is 5 while 3 and 8 are
    // marked, so a current contact that isn't marked must not get a label.
    void selectionRules_data() {
        QTest::addColumn<bool>("todos");
        QTest::addColumn<QList<int>>("marcadas");
        QTest::addColumn<int>("atual");
        QTest::addColumn<int>("etiquetas");
        QTest::newRow("selected") << false << QList<int>{3, 8} << 5 << 2;
        QTest::newRow("none selected: the current one") << false << QList<int>{} << 33 << 1;
        QTest::newRow("all listed, past what the grid read") << true << QList<int>{3} << 0 << 35;
    }
    // Builds the list directly and also prints through the menu action, so the label count and the
    // preview's page count can be compared with the same row.
    void selectionRules() {
        QFETCH(bool, todos);
        QFETCH(QList<int>, marcadas);
        QFETCH(int, atual);
        QFETCH(int, etiquetas);
        for (int i = 0; i < 35; ++i)
            st->addContact(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        // The current row is set before the marks because marca does not move it.
        contatos->Grid->goToRow(atual);
        marca(marcadas);
        int paginas = -1;
        Station::onModal([&](QWidget* w) {
            if (auto* p = qobject_cast<TFPreview*>(w)) paginas = p->pageCount();
            w->close();
        });
        const QVector<QStringList> lista = Etiquetas_Da_Lista(contatos, todos, Configuracao());
        contatos->findChild<QAction*>(todos ? "MiEtiquetas_Todos" : "MiEtiquetas_Selecionados")->trigger();
        QCOMPARE(lista.size(), etiquetas);
        // Rounds up to whole sheets of 30: 1 or 2 labels need (2 + 29) / 30 = 1 page, 35 need 64 /
        // 30 = 2.
        QCOMPARE(paginas, (etiquetas + 29) / 30);
        // With nothing marked, the single label has to be that of the current row, 33, which is
        // D33.
        if (!todos && marcadas.isEmpty()) QCOMPARE(lista[0][0], QStringLiteral("D%1").arg(atual));
        QCOMPARE(contatos->Qy->currentRow(), atual); // back on the record that was current
        QVERIFY(st->messages.isEmpty());
    }

    // Ctrl+T marks the whole list, rows the grid never read included: the labels of the marked
    // contacts are every contact's, walked from the list, which reads no more rows for it.
    void allMarkedPrintsEveryContact() {
        // Enough contacts that the grid reads only some of them at first; the check on `lidas`
        // below stops the test if that no longer holds, since it would then prove nothing.
        const int n = 250;
        {
            // Inserts all rows in one transaction; the block ends the query and the transaction
            // before the page lists the contacts.
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("insert into contatos (nome, endereco) values (:nome, :endereco)"));
            for (int i = 0; i < n; ++i) {
                q.bind(QStringLiteral("nome"), QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')));
                q.bind(QStringLiteral("endereco"), QStringLiteral("Rua %1").arg(i));
                q.exec();
            }
            t.commit();
        }
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        ListQuery* q = contatos->Grid->query();
        const int lidas = q->fetchedCount();
        QVERIFY2(lidas < n, qPrintable(QString::number(lidas)));
        // A widget has the keyboard focus only in an active window, so the window is activated and
        // waited for before the grid gets Ctrl+T.
        contatos->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(contatos->window()));
        contatos->Grid->setFocus();
        QTest::keyClick(contatos->Grid, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(contatos->Grid->wholeListMarked());
        const QString pdf = dir.filePath("todos_marcados.pdf");
        // The records go to a file of the temp folder while the preview is open, and only then
        // (the system may keep it nameless: the files this process holds open are counted).
        QDir temp(dir.filePath("temp"));
        QVERIFY(temp.mkpath("."));
        const QByteArray antes = qgetenv("TMPDIR");
        // Qt takes its temp folder from TMPDIR on Unix. The canonical path is used because the
        // links under /proc show resolved paths, and the counter below compares by prefix.
        qputenv("TMPDIR", temp.canonicalPath().toLocal8Bit());
        // Counts this process's open descriptors whose link leads into the folder. A file without
        // a name still shows a path there, but the link is then a broken one, which Qt lists only
        // with the System flag. The inner n is the counter, not the number of contacts.
        const auto abertosNaPasta = [&] {
            qsizetype n = 0;
            for (const QFileInfo& fd :
                 QDir(QStringLiteral("/proc/self/fd"))
                     .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (fd.symLinkTarget().startsWith(temp.canonicalPath() + QLatin1Char('/'))) ++n;
            return n;
        };
        int paginas = -1;
        qsizetype arquivosAbertos = -1;
        QString erro;
        Station::onModal([&](QWidget* w) {
            if (auto* p = qobject_cast<TFPreview*>(w)) {
                // Counted while the preview is still open; the same count after it has closed must
                // be 0.
                arquivosAbertos = abertosNaPasta();
                paginas = p->pageCount();
                // A failure that gives no reason gets a text of its own, because the check
                // afterwards takes an empty text for success.
                if (!p->salvaPdf(pdf, &erro) && erro.isEmpty()) erro = "not saved";
            }
            w->close();
        });
        contatos->findChild<QAction*>("MiEtiquetas_Selecionados")->trigger();
        // Put back before any check, since a failing check leaves the function at once and later
        // tests would inherit the folder. An empty value is treated as unset.
        if (antes.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", antes);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(arquivosAbertos, 1);
        QCOMPARE(abertosNaPasta(), 0);
        QCOMPARE(temp.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // 250 contacts make (250 + 29) / 30 = 9 sheets: eight full ones and ten labels on the
        // ninth.
        QCOMPARE(paginas, (n + 29) / 30);
        QCOMPARE(q->fetchedCount(), lidas); // walked, not read into the list
        QVERIFY(contatos->Grid->wholeListMarked());
        // Every contact on the sheets, in list order, the last alone on the last sheet's places.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        QStringList vistos;
        // Takes only M and three digits as a whole word, so the numbers in the "Rua" lines are not
        // counted as contacts.
        static const QRegularExpression nome(QStringLiteral("\\bM(\\d{3})\\b"));
        for (auto m = nome.globalMatch(texto); m.hasNext();)
            vistos << m.next().captured(1);
        QCOMPARE(vistos.size(), n);
        QCOMPARE(vistos.first(), QString("000"));
        QCOMPARE(vistos.last(), QStringLiteral("%1").arg(n - 1, 3, 10, QLatin1Char('0')));
        // pdftotext ends each page with a form feed, so their number is the number of sheets in
        // the saved file, a check apart from the preview's own page count.
        QCOMPARE(int(texto.count(QLatin1Char('\f'))), (n + 29) / 30);
        QVERIFY(st->messages.isEmpty());
    }

    // The preview goes through its pages from the keyboard, and its buttons have names a screen
    // reader says; Tab reaches each of them, and the page area says which page it shows.
    void previewFromTheKeyboard_data() {
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QList<int>>("paginas"); // the page shown after each key
        QTest::newRow("page down to the end and past it")
            << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown}
            << QList<int>{2, 3, 4, 4};
        QTest::newRow("end, page up, home, page up")
            << QList<int>{Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageUp} << QList<int>{4, 3, 1, 1};
    }
    void previewFromTheKeyboard() {
        QFETCH(QList<int>, teclas);
        QFETCH(QList<int>, paginas);
        for (int i = 0; i < 95; ++i)
            st->addContact(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QList<int> vistas;
        QStringList nomes, descricoes, foraDoTab;
        QString dicaPrimeira;
        int total = -1;
        Station::onModal([&](QWidget* w) {
            auto* p = qobject_cast<TFPreview*>(w);
            if (p) {
                QTest::qWaitForWindowActive(p);
                total = p->pageCount();
                QWidget* pagina = p->findChild<QWidget*>("Rolagem");
                for (int t : teclas) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key(t));
                    vistas << p->currentPage();
                    descricoes << QAccessible::queryAccessibleInterface(pagina)->text(
                        QAccessible::Description);
                }
                const QList<QWidget*> tab = shell::tabOrder(p);
                for (QAction* a : p->Barra->actions())
                    if (QWidget* b = p->Barra->widgetForAction(a); b && !a->isSeparator()) {
                        nomes << b->accessibleName();
                        // Tab skips a command while it cannot run (the first page's "Primeira").
                        if (b->isEnabled() && !qobject_cast<QLabel*>(b) && !tab.contains(b))
                            foraDoTab << b->accessibleName();
                    }
                QCOMPARE(QAccessible::queryAccessibleInterface(pagina)->text(QAccessible::Name),
                         QString("Página"));
                dicaPrimeira = p->AcPrimeira->toolTip();
            }
            w->close();
        });
        contatos->findChild<QAction*>("MiEtiquetas_Todos")->trigger();
        QCOMPARE(total, 4);
        QCOMPARE(vistas, paginas);
        QStringList esperadas;
        for (int n : paginas)
            esperadas << QStringLiteral("Página %1 de 4").arg(n);
        QCOMPARE(descricoes, esperadas);
        QCOMPARE(foraDoTab, QStringList());
        QCOMPARE(dicaPrimeira, QStringLiteral("Primeira página (Home)"));
        for (const char* nome :
             {"Primeira", "Anterior", "Próxima", "Última", "Ajustar", "Largura", "Aumentar", "Diminuir",
              "Retrato", "Paisagem", "Configurar Página", "Imprimir", "Salvar PDF"})
            QVERIFY2(nomes.contains(QString::fromUtf8(nome)), nome);
        QVERIFY(!nomes.contains(QString()));
    }

    // The page on screen is the page as printed: its text as large as on the PDF (a font sized in
    // points on the screen's image once came out as many times smaller as the printer's dots are
    // finer), compared by the ink on the page drawn by the preview and by poppler from the PDF.
    void previewShowsThePageAsPrinted() {
        for (int i = 0; i < 30; ++i)
            st->addContact(QStringLiteral("Contato Impresso %1").arg(i, 2, 10, QLatin1Char('0')));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        const QString pdf = dir.filePath("na_tela.pdf");
        QImage tela;
        QString erro;
        constexpr int Dpi = 100;
        Station::onModal([&](QWidget* w) {
            if (auto* p = qobject_cast<TFPreview*>(w)) {
                if (!p->salvaPdf(pdf, &erro) && erro.isEmpty()) erro = "not saved";
                tela = p->imagemDaPagina(0, double(Dpi) / p->printer()->resolution());
            }
            w->close();
        });
        contatos->findChild<QAction*>("MiEtiquetas_Todos")->trigger();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QVERIFY(!tela.isNull());
        QProcess pp;
        pp.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                              QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf,
                                              dir.filePath("na_tela")});
        QVERIFY(pp.waitForFinished(60000));
        const QImage impressa(dir.filePath("na_tela.pgm"));
        QVERIFY(!impressa.isNull());
        QVERIFY(qAbs(impressa.width() - tela.width()) <= 2 && qAbs(impressa.height() - tela.height()) <= 2);
        // Dark pixels, and the rows and columns that hold any.
        const auto tinta = [](const QImage& img) {
            const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
            qint64 pontos = 0;
            QSet<int> linhas, colunas;
            for (int y = 0; y < g.height(); ++y) {
                const uchar* l = g.constScanLine(y);
                for (int x = 0; x < g.width(); ++x)
                    if (l[x] < 128) {
                        ++pontos;
                        linhas.insert(y);
                        colunas.insert(x);
                    }
            }
            return std::array<double, 3>{double(pontos), double(linhas.size()), double(colunas.size())};
        };
        const auto a = tinta(tela), b = tinta(impressa);
        QVERIFY(b[0] > 0);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(a[i] >= 0.7 * b[i] && a[i] <= 1.4 * b[i],
                     qPrintable(QStringLiteral("%1: %2 on screen, %3 printed").arg(i).arg(a[i]).arg(b[i])));
    }

    // The sheets drawn page by page from the record file are the sheets drawn from memory in one
    // go, byte for byte but for the PDF's date.
    void recordFileDrawsTheSameSheets_data() {
        // 95 labels at 30 a sheet run to a fourth, partly filled sheet, and the 48 bordered ones
        // to a second, so page changes are covered as well as a single label.
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("etiquetas");
        QTest::addColumn<bool>("bordas");
        QTest::newRow("layout 1, one label") << 1 << 1 << false;
        QTest::newRow("layout 8, three sheets and a bit") << 8 << 95 << false;
        QTest::newRow("sample sheet borders") << 3 << 48 << true;
    }
    // Feeds the same lines to a vector and to the record file, draws each into its own PDF and
    // compares the two. The record file is used in order: opened, filled, finished, and only then
    // read.
    void recordFileDrawsTheSameSheets() {
        QFETCH(int, layout);
        QFETCH(int, etiquetas);
        QFETCH(bool, bordas);
        Configuracao c;
        c.layout = layout;
        QVector<QStringList> lista;
        reports::Registros registros;
        QString erro;
        QVERIFY2(registros.abre(&erro), qPrintable(erro));
        for (int i = 0; i < etiquetas; ++i) {
            // The third field is empty and the name has accented letters, so a record that lost an
            // empty field or changed the encoding would make the PDFs differ.
            const QStringList l{QStringLiteral("Nome %1 Ção").arg(i), QStringLiteral("Rua %1").arg(i), QString(),
                                QStringLiteral("Recife PE"), QStringLiteral("50000-%1").arg(i)};
            lista << l;
            QVERIFY(registros.acrescenta(l));
        }
        QVERIFY2(registros.termina(&erro), qPrintable(erro));
        QCOMPARE(registros.quantos(), qint64(etiquetas));
        const QString velho = dir.filePath("memoria.pdf"), novo = dir.filePath("arquivo.pdf");
        QVERIFY(Salva_Pdf(velho, c, lista, bordas));
        QPrinter printer(QPrinter::HighResolution);
        // The document name and page setup go into the PDF, so they have to equal those of
        // Salva_Pdf for the bytes to match.
        printer.setDocName(QStringLiteral("Etiquetas"));
        Configura_Pagina(printer, c);
        QStringList linhas;
        // Fetches one label by number when the sheets ask for it; `linhas` is a buffer reused
        // between calls.
        Folhas folhas(c, bordas, registros.quantos(), [&](qint64 n) {
            registros.le(n, linhas);
            return linhas;
        });
        QVERIFY2(reports::preview::Salva_PDF(printer, folhas, novo, &erro), qPrintable(erro));
        // Latin-1 maps each byte to one character and back, so binary content survives the removal
        // of the date. A file that can't be opened gives an empty array.
        const auto semData = [](const QString& f) {
            QFile a(f);
            if (!a.open(QIODevice::ReadOnly)) return QByteArray();
            QByteArray b = a.readAll();
            static const QRegularExpression data(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
            return QString::fromLatin1(b).replace(data, QString()).toLatin1();
        };
        const QByteArray a = semData(velho), b = semData(novo);
        // Guards the comparison below: two empty results would be equal too.
        QVERIFY(a.size() > 1000);
        QVERIFY(a == b);
    }

    // A temp folder that takes no file: said in a message box, no preview, the program goes on.
    void tempFolderRefused_data() {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("missing folder") << QStringLiteral("nao/existe");
        QTest::newRow("a file, not a folder") << QStringLiteral("etiquetas_arquivo");
    }
    void tempFolderRefused() {
        QFETCH(QString, pasta);
        {
            QFile arquivo(dir.filePath("etiquetas_arquivo"));
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
        }
        st->addContact("Ana");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        const QByteArray antes = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir.filePath(pasta).toLocal8Bit());
        bool abriu = false;
        Station::onModal(
            [&](QWidget* w) {
                abriu = qobject_cast<TFPreview*>(w) != nullptr;
                w->close();
            },
            1500);
        contatos->findChild<QAction*>("MiEtiquetas_Todos")->trigger();
        if (antes.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", antes);
        QTest::qWait(1600);
        QVERIFY(!abriu);
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY2(st->messages[0].text.contains(QStringLiteral("arquivo temporário")), qPrintable(st->messages[0].text));
    }

    // From the preview, "Salvar PDF" writes the sheets the preview shows.
    void previewSavesPdf() {
        for (int i = 0; i < 4; ++i)
            st->addContact(QStringLiteral("P%1").arg(i));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        const QString pdf = dir.filePath("previa.pdf");
        QString falha;
        Station::onModal([&](QWidget* w) {
            QAction* salvar = w->findChild<QAction*>("AcSalvar_PDF");
            if (!salvar) {
                falha = "no Salvar PDF";
            } else {
                // The file dialog: the name typed and confirmed as a user would, until it has
                // closed (or give up after 20 s).
                auto* espera = new QTimer;
                // The clock and the flag live on the heap because the timer's ticks share them;
                // the tick that stops the timer deletes both.
                auto* relogio = new QElapsedTimer;
                auto* viu = new bool(false);
                relogio->start();
                QObject::connect(espera, &QTimer::timeout, [&, espera, relogio, viu] {
                    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    const bool esgotado = relogio->elapsed() > 20000;
                    if (fd && fd->isVisible() && !esgotado) {
                        *viu = true;
                        // This is the name box of Qt's own file dialog. The steps repeat every 20
                        // ms while the dialog is visible, so an accept that did not close it is
                        // tried again.
                        if (auto* nome = fd->findChild<QLineEdit*>("fileNameEdit")) nome->setText(pdf);
                        // Called by name because accept is protected in QFileDialog.
                        QMetaObject::invokeMethod(fd, "accept");
                        return;
                    }
                    // The dialog has not shown up yet and there is time left, so wait for the next
                    // tick. Past this point it has either closed after being seen or the time has
                    // run out.
                    if (!*viu && !esgotado) return;
                    if (esgotado) {
                        falha = *viu ? "the file dialog stayed open" : "no file dialog";
                        // Closing the window in the way lets the triggered action return, so the
                        // test fails with a message instead of hanging.
                        if (QWidget* m = QApplication::activeModalWidget()) m->close();
                    }
                    espera->stop();
                    // Deleted later because this code is running inside the timer's own signal.
                    espera->deleteLater();
                    delete relogio;
                    delete viu;
                });
                espera->start(20);
                salvar->trigger();
            }
            w->close();
        });
        contatos->findChild<QAction*>("MiEtiquetas_Todos")->trigger();
        QCOMPARE(falha, QString());
        // Read back from the saved file: one word per contact, as these were added with a name
        // only.
        QCOMPARE(palavras(pdf).keys(), QStringList({"P0", "P1", "P2", "P3"}));
        QVERIFY(st->messages.isEmpty());
    }

    // Triggers the contacts page's own menu entry, where noDialogo calls the dialog's function
    // directly.
    void pageMenuOpensTheSettings() {
        bool abriu = false;
        Station::onModal([&](QWidget* w) {
            abriu = qobject_cast<TFConfigurar_Etiquetas*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        });
        contatos->findChild<QAction*>("MiConfigurar_Impresso_Etiquetas")->trigger();
        QVERIFY(abriu);
    }

    // The main window's "Utilitários" > "Configurar Etiquetas" opens the same dialog, once per use
    // however many contacts pages were made.
    void mainMenuOpensTheSettings() {
        contacts::registerPages();
        // This window brings a contacts page of its own besides the one from initTestCase, so an
        // action wired once per page would open the dialog twice.
        TFPrincipal principal;
        int aberturas = 0;
        // Called again before each trigger, so that every opening has a handler to count it and
        // close it.
        const auto conta = [&] {
            Station::onModal([&](QWidget* w) {
                if (qobject_cast<TFConfigurar_Etiquetas*>(w)) ++aberturas;
                static_cast<QDialog*>(w)->reject();
            });
        };
        conta();
        principal.MiConfigurar_Etiquetas->trigger();
        QCOMPARE(aberturas, 1);
        conta();
        principal.FrContatos->findChild<QAction*>("MiConfigurar_Impresso_Etiquetas")->trigger();
        QCOMPARE(aberturas, 2);
        // Lets queued events run, so a second dialog opened late would be up when the next line
        // looks for one.
        QTest::qWait(200); // no second dialog waiting
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Creates the QApplication and runs the private slots in the order they are declared. The moc
// include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstEtiquetas)
#include "tst_etiquetas.moc"
