// Every window of the program as a keyboard-only and screen-reader user meets it, through the real
// widgets and the interfaces Qt gives a screen reader (shell::accessibilityProblems): each control
// named by what it is, counts tied to what they count, Tab walking out of every table and
// Shift+Tab back, no access key twice in a menu, every text whole on a screen of 1024 x 768. And
// every command that deletes or anonymises for good asks with "Não" as its default button, so a
// stray Enter keeps everything. A new window joins with one row in `janelas()`, a new such command
// with one row in `destrutivos()`.

#include "compose/editor/editor.h"
#include "compose/editor/editor_mail.h"
#include "compose/spool.h"
#include "contacts/cad_contatos.h"
#include "contacts/descadastros_acoes.h"
#include "contacts/duplicates/duplicados.h"
#include "contacts/fr_categorias.h"
#include "contacts/fr_contatos.h"
#include "contacts/titular/acoes.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/descadastros.h"
#include "data/modules/modules.h"
#include "reports/labels/configurar_etiquetas.h"
#include "reports/report/listagem.h"
#include "reports/reports.h"
#include "runner/log_window.h"
#include "shell/accessibility.h"
#include "shell/copias/copias.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/principal.h"
#include "shell/senha.h"
#include "support/station.h"
#include "transfer/import/fr_importar.h"
#include "transfer/transfer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using station::Station;

namespace {

// Opens a window with something in it, runs `olha` on it and closes it again.
using Olha = std::function<void(QWidget*)>;
using Abre = std::function<void(const Olha& olha)>;

// One row of the window table. The object holds no window itself: `abre` creates or shows it when
// called, and must run `olha` before returning, because callers pass lambdas that write to their
// own local variables.
struct Janela {
    // Both the label of the test row and the key `janelaDe` looks up. It has to be unique, since
    // the first match wins, and `Destrutivo::janela` and the rows of `ordemDoTab_data` must spell
    // it exactly the same.
    QString nome;
    Abre abre;
};

// A command that deletes or anonymises for good, pressed in an open window: it asks `perguntas`
// questions (each answered "Sim" but the last), and `conta` says what it would have taken away.
struct Destrutivo {
    QString nome;
    // The `nome` of the row in `janelas()` that opens the window where the command is pressed;
    // `janelaDe` aborts the run on a name it can't find.
    QString janela;
    // At least 1. With 2, the queued answers are true, false, and the test expects exactly two
    // confirmations.
    int perguntas;
    std::function<void(QWidget*)> faz;
    // Called before and after `faz`. The first count must be above zero, or the test would prove
    // nothing, and the second must equal it.
    std::function<int(QWidget*)> conta;
    std::function<void(QWidget*)> prepara = {}; // what there is to lose, before `conta`
};

// Does nothing for a null or hidden window, so `olha` may end the window itself before `modal`
// gets here.
void fecha(QWidget* w) {
    if (!w || !w->isVisible()) return;
    // A dialog run with exec() returns to its caller through reject(), as if cancelled.
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

// Runs `olha` on the next modal window `abre` opens and closes it. It waits until the window has
// been on screen a moment and `pronta` says its own work is done; being a timer of the window's
// event loop, it never runs inside a wait of that work.
void modal(const std::function<void()>& abre, const Olha& olha,
           const std::function<bool(QWidget*)>& pronta = {}) {
    // Set just before `olha` runs, so it stays false both when no window came up and when the one
    // that came up was not ready in time.
    bool aberta = false;
    QElapsedTimer vista, prazo;
    // The limit counts from before `abre`, but is tested only while some modal window is active.
    // With none on screen, it is the return of `abre` that ends the wait.
    prazo.start();
    QTimer espera;
    espera.setInterval(20);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        // With nested calls this is the topmost modal window. The outer call has stopped its timer
        // by then, so only the inner one acts on it.
        QWidget* w = QApplication::activeModalWidget();
        // Without this way out a window that never satisfies `pronta` would keep `abre` blocked in
        // its event loop for good. After 60 s it is closed with `aberta` still false, which fails
        // the check at the end.
        if (w && prazo.elapsed() > 60000) {
            espera.stop();
            fecha(w); // it never got ready: the test goes on to report it
            return;
        }
        if (!w || !w->isVisible()) return;
        // The first tick that sees the window starts this clock. With ticks at 20, 40, 60 and 80
        // ms, the window seen at 20 is examined at 80 at the earliest, and `pronta` isn't asked
        // before that.
        if (!vista.isValid()) vista.start();
        if (vista.elapsed() < 60 || (pronta && !pronta(w))) return;
        // Has to stop before `olha`, which may run an event loop of its own (a nested `modal`, a
        // wait): a further tick there would enter `olha` a second time on the same window.
        espera.stop();
        aberta = true;
        olha(w);
        fecha(w);
    });
    // Started before `abre`, since `abre` doesn't return while a modal window is open; the ticks
    // are delivered by that window's event loop.
    espera.start();
    abre();
    espera.stop();
    // A failed check here leaves only this function. The caller goes on, which is why the tests
    // also keep a flag or a starting value showing whether `olha` ran.
    QVERIFY2(aberta, "a janela não abriu ou não ficou pronta");
}

// Searches the whole tree of children under `dono` by object name. The warning puts a misspelt
// name in the log, as the callers trigger the result directly.
QAction* acao(QObject* dono, const char* nome) {
    auto* a = dono->findChild<QAction*>(QString::fromLatin1(nome));
    if (!a) qWarning("sem a ação %s", nome);
    return a;
}

} // namespace

// One database and one main window serve all the rows. initTestCase() fills them, the data
// functions turn `janelas()` and `destrutivos()` into rows, and the tests look the row up again to
// run it. As nothing is rebuilt between rows, a row must leave the contacts, categories and
// opt-outs as it found them, which answering "Não" ensures for the destructive ones.
class TstJanelas : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    // Owned here without a smart pointer, because it must be deleted before `st`, at the point
    // cleanupTestCase() chooses.
    TFPrincipal* principal = nullptr;
    // Separate folders for the station's data, the editor's program folder and the session's
    // runtime folder, so the run keeps to temporary places. They are removed with the test object.
    QTemporaryDir pasta, programa, runtime;
    QString csv;
    // Key of the contact that has the phone, the category and the opt-out; zero until
    // initTestCase() has added her.
    int ana = 0;

    // This and the two below read the page from `principal`, so they can be used only once
    // initTestCase() has made the main window.
    TFrContatos* contatos() const { return qobject_cast<TFrContatos*>(principal->FrContatos); }
    TFrCategorias* categorias() const { return qobject_cast<TFrCategorias*>(principal->FrCategorias); }
    TFrImportar* importar() const { return qobject_cast<TFrImportar*>(principal->FrImportar); }

    // The short wait runs the event loop, so that what the click set off, such as the new page's
    // layout, is done before the caller looks.
    void mostra(QToolButton* pagina) {
        pagina->click();
        QTest::qWait(30);
    }
    // The contacts page on Ana's row, the one with a telephone and a category.
    void naAna() {
        if (!contatos()->isVisible()) mostra(principal->BtContatos);
        // The commands run after this act on the grid's current row, so a missed key would have
        // them work on some other contact.
        QVERIFY(contatos()->Grid->goToKey(QStringLiteral("COD_CONTATO"), ana));
    }
    // The e-mail editor over Ana's address, with nothing typed yet.
    void noEditor(const Olha& olha) {
        naAna();
        // The same editor object is handed out for row after row and lives until
        // cleanupTestCase(), so what an earlier row typed is still in it. Subject and text are
        // emptied here, before it opens.
        compose::TFEditor_Mail* ed = compose::Editor_Mail();
        ed->EdAssunto->clear();
        ed->edtexto->clear();
        // An unmodified document keeps the editor from taking the emptied text for unsaved work.
        ed->edtexto->document()->setModified(false);
        modal([this] { acao(contatos(), "listavo_selecionados")->trigger(); }, olha);
    }
    // A dialog of the editor, opened by its command.
    Janela doEditor(const QString& nome, const std::function<void(compose::TFEditor_Mail*)>& comando) {
        // Two modal windows, one inside the other: `noEditor` opens the editor, and from within
        // its `olha` the command opens the dialog. The dialog is closed first, then the editor.
        // `comando` is captured by value because the row outlives this call; the inner lambdas can
        // use references, as they run before it returns.
        return {nome, [this, comando](const Olha& olha) {
                    noEditor([&](QWidget* w) {
                        auto* ed = qobject_cast<compose::TFEditor_Mail*>(w);
                        modal([&] { comando(ed); }, olha);
                    });
                }};
    }
    // For commands found by their caption instead of an object name. The comparison is exact,
    // including the "&" of the access key and the three dots, so a change of caption must be
    // repeated in `janelas()`.
    QAction* doEditorPorTexto(compose::TFEditor_Mail* ed, const QString& texto) {
        for (QAction* a : ed->actions())
            if (a->text() == texto) return a;
        qWarning("sem o comando %s", qPrintable(texto));
        return nullptr;
    }

    // Builds the table afresh on each call without opening anything. The page buttons are read
    // from `principal` right here, so it can't be called before the main window exists.
    // `janela_data` takes the names from it and `janelaDe` the opener.
    QList<Janela> janelas() {
        // Makes the opener of a main window page. `olha` gets the whole main window, not just the
        // page, so menus and page buttons are examined with it; it stays open afterwards.
        auto pagina = [this](QToolButton* b) {
            return [this, b](const Olha& olha) {
                mostra(b);
                olha(principal);
            };
        };
        // `aba` is the tab index in the contact editor: 0 for Dados, 1 for Categorias, 2 for
        // Consentimento. The tab is turned before `olha` runs, so the examined window shows that
        // tab in front.
        auto editorDeContatos = [this](int aba) {
            return [this, aba](const Olha& olha) {
                naAna();
                modal([this] { contatos()->BtAlterar->click(); },
                      [&](QWidget* w) {
                          qobject_cast<TFCad_Contatos*>(w)->PageControl->setCurrentIndex(aba);
                          olha(w);
                      });
            };
        };
        auto importacao = [this](int aba) {
            return [this, aba](const Olha& olha) {
                mostra(principal->BtImportar);
                // Loaded again for each of the three tabs, so a row also works when run alone. If
                // loading fails, the check leaves this lambda without calling `olha`, and the test
                // reports that the window was not examined.
                QVERIFY(importar()->Carrega_Arquivo(csv, TipoArquivo::Csv));
                importar()->PageControl1->setCurrentIndex(aba);
                olha(principal);
            };
        };
        // Goes to the contacts page first, so the command starts from the same page whatever row
        // ran before. `item` is the object name of an action under the main window.
        auto doMenu = [this](const char* item) {
            return [this, item](const Olha& olha) {
                mostra(principal->BtContatos);
                modal([&] { acao(principal, item)->trigger(); }, olha);
            };
        };
        return {
            {"Contatos", pagina(principal->BtContatos)},
            {"Categorias", pagina(principal->BtCategorias)},
            {"Importar Contatos: Colunas", importacao(0)},
            {"Importar Contatos: Configurar Categorias", importacao(1)},
            {"Importar Contatos: Avançado", importacao(2)},
            {"Cadastro de Contatos: Dados", editorDeContatos(0)},
            {"Cadastro de Contatos: Categorias", editorDeContatos(1)},
            {"Cadastro de Contatos: Consentimento", editorDeContatos(2)},
            {"Cadastro de Categorias",
             [this](const Olha& olha) {
                 mostra(principal->BtCategorias);
                 modal([this] { categorias()->BtInserir->click(); }, olha);
             }},
            {"Localizar Duplicados",
             [this](const Olha& olha) {
                 mostra(principal->BtContatos);
                 // Once its search, run as it is shown, has found the pairs.
                 modal([this] { acao(principal, "MiLocalizar_Duplicados")->trigger(); }, olha,
                       [](QWidget* w) {
                           // The cast gives null while another kind of modal window is in front,
                           // which counts as not ready. The button alone would not do: it could be
                           // enabled before the search begins, so at least one pair is required
                           // too.
                           auto* d = qobject_cast<TFDuplicados*>(w);
                           return d && d->BtPesquisar->isEnabled() && d->GridPares->rowCount() > 0;
                       });
             }},
            {"Descadastros", doMenu("MiDescadastros")},
            {"Configurar Colunas", doMenu("MiConfigurar_Colunas")},
            {"Configurações das Etiquetas", doMenu("MiConfigurar_Etiquetas")},
            {"Alterar Senha de Acesso", doMenu("MiCriar_Alterar_Senha")},
            {"Cópia de Segurança", doMenu("MiCopia_Seguranca")},
            {"Restaurar Cópia", doMenu("MiRestaurar_Copia")},
            {"Sobre o Listavo", doMenu("Sobre1")},
            {"Senha de Acesso",
             [](const Olha& olha) {
                 modal([] { shell::senha::FLogin()->exec(); },
                       [&](QWidget* w) {
                           olha(w);
                           // Ends exec() with done() directly, without passing through reject().
                           // The `fecha` that follows in `modal` then finds the window already
                           // hidden and leaves it alone.
                           static_cast<QDialog*>(w)->done(QDialog::Rejected);
                       });
             }},
            {"Visualização da listagem",
             [this](const Olha& olha) {
                 naAna();
                 modal([this] { contatos()->BtImprimir->click(); }, olha);
             }},
            {"Visualização das etiquetas",
             [this](const Olha& olha) {
                 naAna();
                 modal([this] { acao(contatos(), "MiEtiquetas_Todos")->trigger(); }, olha);
             }},
            {"Editor de E-mails", [this](const Olha& olha) { noEditor(olha); }},
            doEditor("Editor: Fontes", [](compose::TFEditor_Mail* ed) { acao(ed, "AcFontes")->trigger(); }),
            doEditor("Editor: Fonte", [](compose::TFEditor_Mail* ed) { acao(ed, "AcFonte")->trigger(); }),
            doEditor("Editor: Parágrafo",
                     [](compose::TFEditor_Mail* ed) { acao(ed, "AcParagrafo")->trigger(); }),
            doEditor("Editor: Bordas", [](compose::TFEditor_Mail* ed) { acao(ed, "AcBordas")->trigger(); }),
            doEditor("Editor: Marcadores e numeração",
                     [](compose::TFEditor_Mail* ed) { acao(ed, "AcMarcadores")->trigger(); }),
            doEditor("Editor: Fundo", [](compose::TFEditor_Mail* ed) { acao(ed, "AcFundo")->trigger(); }),
            doEditor("Editor: Inserir campo",
                     [](compose::TFEditor_Mail* ed) { acao(ed, "MiCampoComPadrao")->trigger(); }),
            doEditor(
                "Editor: Visualizar e-mail",
                [](compose::TFEditor_Mail* ed) { ed->findChild<QPushButton*>("PreviewButton")->click(); }),
            doEditor(
                "Editor: Substituir",
                [this](compose::TFEditor_Mail* ed) { doEditorPorTexto(ed, "&Substituir...")->trigger(); }),
            doEditor(
                "Editor: Inserir hiperlink",
                [this](compose::TFEditor_Mail* ed) { doEditorPorTexto(ed, "&Hiperlink...")->trigger(); }),
            {"Log",
             [](const Olha& olha) {
                 // One recipient line without an address: the run ends at once.
                 QTemporaryDir envio;
                 // `envio` is declared before `log`, so the folder outlives the window that works
                 // in it.
                 QVERIFY(spool::writeLines(envio.filePath(spool::ListaDeEnvio), {QString()}));
                 runner::TFLog_Email log(envio.path(), [](const QStringList&, int) { return qint64(0); });
                 log.show();
                 QVERIFY(QTest::qWaitForWindowExposed(&log));
                 // Waits for the run to end, so the window is examined with its final counts and
                 // texts instead of changing under the examination.
                 QTRY_VERIFY(log.run().finished());
                 olha(&log);
             }},
            {"Pergunta de exclusão",
             [](const Olha& olha) {
                 // Shown with show(), which returns at once, so no `modal` timer is needed. The
                 // unique_ptr destroys the box after `olha`, with no answer given.
                 std::unique_ptr<QMessageBox> caixa(
                     shell::buildMessageBox(shell::MessageKind::Confirmacao,
                                            QStringLiteral("Você realmente deseja excluir este registro?"),
                                            true, nullptr, shell::Padrao::Nao));
                 caixa->show();
                 QVERIFY(QTest::qWaitForWindowExposed(caixa.get()));
                 olha(caixa.get());
             }},
        };
    }

    Janela janelaDe(const QString& nome) {
        // The loop keeps the temporary list alive and the row is returned as a copy, so its
        // functions stay valid after the list is gone.
        for (const Janela& j : janelas())
            if (j.nome == nome) return j;
        // Ends the process: an unknown name is a mistake in the tables, not a failed test, and
        // there is no row to return.
        qFatal("sem a janela %s", qPrintable(nome));
    }

    // Like `janelas()`, rebuilt on each call. `perguntaDestrutiva_data` hands out positions in
    // this list and the test takes the row back by position, so the order must not depend on
    // anything that changes between the two calls.
    QList<Destrutivo> destrutivos() {
        // Counts in the database rather than in the grid, so a contact that had merely vanished
        // from the screen would not be mistaken for a deleted one. initTestCase() adds three.
        auto contatosNaBase = [this](QWidget*) { return st->count("contatos", "where cod_contato > 0"); };
        auto descadastrados = [this](QWidget*) { return st->count("descadastros"); };
        // Counts the rows of a grid in the open dialog, which is where a phone or category taken
        // from the contact would be missed. Only the pointer `grade` is captured, so it must be a
        // string literal.
        auto linhas = [](const char* grade) {
            return [grade](QWidget* w) {
                return w->findChild<QAbstractItemView*>(QString::fromLatin1(grade))->model()->rowCount();
            };
        };
        return {
            {"Excluir contatos", "Contatos", 2,
             [this](QWidget*) {
                 naAna();
                 contatos()->BtExcluir->click();
             },
             contatosNaBase},
            {"Excluir e Anonimizar", "Contatos", 2,
             [this](QWidget*) {
                 naAna();
                 acao(contatos(), "MiExcluir_Anonimizar")->trigger();
             },
             contatosNaBase},
            {"Excluir categoria", "Categorias", 1,
             [this](QWidget*) {
                 // The category initTestCase() links to no contact; the other one, "Clientes", is
                 // Ana's.
                 QVERIFY(categorias()->Grid->goToKey(QStringLiteral("NOME"), QStringLiteral("Sem uso")));
                 categorias()->BtExcluir->click();
             },
             [this](QWidget*) { return st->count("categorias", "where cod_categoria > 0"); }},
            {"Excluir telefone do contato", "Cadastro de Contatos: Dados", 1,
             [](QWidget* w) { qobject_cast<TFCad_Contatos*>(w)->BtExcluir_Telefone->click(); },
             linhas("Grid_Telefones")},
            {"Desvincular categoria do contato", "Cadastro de Contatos: Categorias", 1,
             [](QWidget* w) { qobject_cast<TFCad_Contatos*>(w)->BtExcluir->click(); },
             linhas("Grid_Categoria")},
            {"Voltar a receber e-mails", "Cadastro de Contatos: Dados", 1,
             [](QWidget* w) { w->findChild<QPushButton*>("BtDescadastro")->click(); }, descadastrados},
            {"Excluir dos Descadastros", "Descadastros", 1,
             [](QWidget* w) { w->findChild<QPushButton*>("BtExcluir")->click(); }, descadastrados},
            {"Mesclar duplicados", "Localizar Duplicados", 1,
             [](QWidget* w) { qobject_cast<TFDuplicados*>(w)->BtMesclar->click(); }, contatosNaBase},
            {"Novo documento sobre o texto digitado", "Editor de E-mails", 1,
             [](QWidget* w) { acao(w, "AcNovo")->trigger(); },
             [](QWidget* w) {
                 // The typed "Prezados clientes" has 17 characters, so the count is 17 before the
                 // command and must be 17 after it.
                 return int(qobject_cast<compose::TFEditor_Mail*>(w)->edtexto->toPlainText().size());
             },
             [](QWidget* w) {
                 // `noEditor` opens the editor empty. Without this typing the first count would be
                 // 0 and the row would fail.
                 QTest::keyClicks(qobject_cast<compose::TFEditor_Mail*>(w)->edtexto,
                                  QStringLiteral("Prezados clientes"));
             }},
            {"Esc no editor com o assunto digitado", "Editor de E-mails", 1,
             [](QWidget* w) {
                 QTest::keyClick(qobject_cast<compose::TFEditor_Mail*>(w)->EdAssunto, Qt::Key_Escape);
             },
             [](QWidget* w) { return int(w->isVisible()); },
             [](QWidget* w) {
                 QTest::keyClicks(qobject_cast<compose::TFEditor_Mail*>(w)->EdAssunto,
                                  QStringLiteral("Promocao"));
             }},
        };
    }

private slots:
    // The order counts: environment, locale and page registration come before the main window is
    // made, and the database is filled before the window is shown and reads it.
    void initTestCase() {
        QVERIFY(pasta.isValid() && programa.isValid() && runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The folders register their pages, menus and buttons as the program's start does.
        contacts::registerPages();
        contacts::registerDuplicados();
        contacts::registerTitular();
        transfer::registerTransfer();
        reports::registerReports();
        compose::setProgramFolder(programa.path());
        compose::registerEditor();
        copias::registerCopias();
        // Returns a path prefix, not a folder: a name appended to it gives a file such as
        // "estacao_x" inside `pasta`.
        reports::setSavePathSource([this] { return pasta.filePath("estacao_"); });
        etiquetas::Usa_Arquivo_Configuracao(pasta.filePath("etiquetas.ini"));
        st = std::make_unique<Station>();

        ana = st->addContact("Ana Souza", "ana@exemplo.com.br", "Rua das Flores, 10", "Centro", "Recife",
                             "50000-000", "PE", "Souza Ltda");
        // Phone, category link and opt-out give the destructive rows something to count: each of
        // those counts must start above zero.
        st->addPhone(ana, "3333-4444", true, "81");
        st->link(ana, st->addCategory("Clientes"));
        st->addCategory("Sem uso");
        // Same address as Ana and the same name but for the capitals, so that the duplicates
        // window has a pair to show and to merge.
        st->addContact("ANA SOUZA", "ana@exemplo.com.br");
        st->addContact("Bruno Lima", "bruno@exemplo.com.br");
        QVERIFY(descadastro::adiciona(*descadastro::base(), "ana@exemplo.com.br", descadastro::MotivoPedido,
                                      "estacao"));
        csv = pasta.filePath("contatos.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A heading line and two contacts, separated by semicolons and ended by CR LF. These rows
        // are only loaded into the import page, so they don't add to the contacts counted
        // elsewhere.
        f.write("Nome;E-mail;Cidade\r\nCarla Dias;carla@exemplo.com.br;Olinda\r\nDavi "
                "Reis;davi@exemplo.com.br;Recife\r\n");
        // Closed here so the buffered text is on disk before the import page opens the file by its
        // path.
        f.close();

        principal = new TFPrincipal;
        // The two configuration lines in their fixed order: the database at index 0, the data
        // folder at index 1, with its closing slash. Set before show(), so they are there when the
        // pages load.
        principal->LsConfig = {st->base().name(), pasta.path() + QLatin1Char('/')};
        Dm()->contexto.atualizarListas = principal->Atualizar_Listas;
        principal->show();
        QVERIFY(QTest::qWaitForWindowActive(principal));
        // The contact list may still be opening when the window becomes active, so this retries
        // for a few seconds. `naAna` can find its row only in an open list.
        QTRY_VERIFY(contatos()->Qy && contatos()->Qy->isOpen() && !contatos()->Qy->isEmpty());
        st->messages.clear();
    }
    void cleanupTestCase() {
        // Editor and main window go before the station, because they still hold queries on its
        // database.
        delete compose::Editor_Mail();
        delete principal;
        st.reset();
    }
    // Qt Test calls this before every data row too, so messages and unused answers of one row
    // can't be taken for those of the next.
    void init() {
        st->messages.clear();
        st->answers.clear();
    }

    // Names, counts, tables, menus and texts of the window, and its Tab walk there and back.
    void janela_data() {
        QTest::addColumn<QString>("nome");
        // Only the name travels in the row; `janela` builds the opener again through `janelaDe`.
        for (const Janela& j : janelas())
            QTest::newRow(qPrintable(j.nome)) << j.nome;
    }
    void janela() {
        QFETCH(QString, nome);
        QStringList problemas;
        // Tells "no problems" from "never looked". If an opener gives up before calling `olha`,
        // the problem list is empty as well and would pass.
        bool vista = false;
        janelaDe(nome).abre([&](QWidget* w) {
            vista = true;
            problemas = shell::accessibilityProblems(w);
        });
        QVERIFY2(vista, "a janela não foi examinada");
        QVERIFY2(problemas.isEmpty(), qPrintable(QLatin1Char('\n') + problemas.join(QLatin1Char('\n'))));
    }

    // Tab goes as the window reads, top to bottom and left to right: these controls come in this
    // order (others may stand between them), counted from the control the window opens on.
    void ordemDoTab_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("ordem");
        QTest::newRow("Configurar Colunas")
            << "Configurar Colunas" << QStringList{"LsOpcoes",  "BtSubir",     "BtDescer", "BtLimpar",
                                                   "CkRetrato", "BtConfirmar", "BtVoltar"};
        QTest::newRow("Cadastro de Contatos: Dados")
            << "Cadastro de Contatos: Dados"
            << QStringList{"EdForma_Tratamento", "EdNome",      "EdEmail", "EdData_Aniversario",
                           "BtDescadastro",      "EdEmpresa",   "EdObs",   "EdDDD_DDI",
                           "Grid_Telefones",     "BtConfirmar", "BtVoltar"};
        QTest::newRow("Cadastro de Contatos: Categorias")
            << "Cadastro de Contatos: Categorias"
            << QStringList{"EdCategoria", "BtNova_Categoria", "BtAlterar_Categoria", "BtAdicionar",
                           "BtExcluir",   "Grid_Categoria",   "BtConfirmar",         "BtVoltar"};
        QTest::newRow("Cadastro de Contatos: Consentimento")
            << "Cadastro de Contatos: Consentimento"
            << QStringList{"EdBase_Legal",          "EdData_Consentimento", "EdOrigem_Consentimento",
                           "EdTexto_Consentimento", "BtConfirmar",          "BtVoltar"};
        QTest::newRow("Categorias") << "Categorias"
                                    << QStringList{"Grid",      "EdNome",    "BtPesquisar", "BtLimpar",
                                                   "BtInserir", "BtAlterar", "BtExcluir"};
        // A window that opens on a button low down lists that button first, as the walk starts
        // from there and comes round to the top.
        QTest::newRow("Log") << "Log" << QStringList{"BtFechar", "EdSucesso", "EdErro"};
        QTest::newRow("Visualização da listagem")
            << "Visualização da listagem" << QStringList{"Rolagem", "EdPagina", "Rolagem"};
        QTest::newRow("Localizar Duplicados")
            << "Localizar Duplicados" << QStringList{"BtPesquisar", "GridPares",        "GridCampos",
                                                     "BtMesclar",   "BtNao_Duplicados", "BtFechar"};
    }
    void ordemDoTab() {
        QFETCH(QString, nome);
        QFETCH(QStringList, ordem);
        QStringList vistos;
        janelaDe(nome).abre([&](QWidget* w) {
            // Tab twice round: a control the walk meets again closes the round.
            const QList<QWidget*> volta = shell::tabOrder(w);
            // A walk of Rolagem, EdPagina is recorded as Rolagem, EdPagina, Rolagem, EdPagina, and
            // the expected Rolagem, EdPagina, Rolagem is found in its first three entries. A
            // single round would match just two.
            for (int i = 0; i < 2; ++i)
                for (QWidget* c : volta)
                    vistos << c->objectName();
        });
        // `k` is the number of expected names met so far. It moves on only when the next expected
        // one turns up, so controls in between are passed over. On failure ordem.value(k) names
        // the first one not reached, and gives an empty string when `k` equals the size.
        int k = 0;
        for (const QString& v : vistos)
            if (k < ordem.size() && v == ordem[k]) ++k;
        QVERIFY2(k == ordem.size(),
                 qPrintable(QStringLiteral("falta %1 em: %2").arg(ordem.value(k), vistos.join(' '))));
    }

    // Ctrl+N, Ctrl+F and Ctrl+P work on the contacts page and stand beside their items in the menu
    // "Contatos", which the main window shows with the page only.
    void atalhosDosContatos() {
        naAna();
        principal->activateWindow();
        // Shortcuts are delivered only in the active window, and an earlier row may have left
        // another one in front.
        QVERIFY(QTest::qWaitForWindowActive(principal));
        QMenu* menu = principal->findChild<QMenu*>(QStringLiteral("MiContatos_Pagina"));
        QVERIFY(menu);
        QVERIFY(menu->menuAction()->isVisible());
        QStringList itens;
        // toString() gives the portable form, "Ctrl+N", whatever the locale. The whole list is
        // compared, so an added, missing or moved item fails too.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) itens << a->text() + QLatin1Char('\t') + a->shortcut().toString();
        QCOMPARE(itens, QStringList({"&Novo Contato\tCtrl+N", "&Localizar\tCtrl+F",
                                     "&Imprimir Listagem\tCtrl+P", "Selecionar &Todos\tCtrl+T"}));
        // The focus is put in the grid first, so that finding it in `EdNome` afterwards can only
        // come from Ctrl+F.
        contatos()->Grid->setFocus();
        QTest::keyClick(contatos()->Grid, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(contatos()->EdNome->hasFocus());
        QString aberta;
        // Pressed while the search field has the focus, to show that the shortcut also works from
        // a text field.
        modal([this] { QTest::keyClick(contatos()->EdNome, Qt::Key_N, Qt::ControlModifier); },
              [&](QWidget* w) {
                  // The caption "Inserir" shows that the editor opened for a new contact. With any
                  // other window `aberta` stays empty and the comparison fails.
                  if (auto* ed = qobject_cast<TFCad_Contatos*>(w)) aberta = ed->BtConfirmar->text();
              });
        QCOMPARE(aberta, QStringLiteral("Inserir"));
        aberta.clear();
        // The closed dialog took the activation with it; without getting it back, Ctrl+P would
        // reach no shortcut.
        principal->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(principal));
        contatos()->Grid->setFocus();
        QTRY_VERIFY(contatos()->Grid->hasFocus());
        modal([this] { QTest::keyClick(contatos()->Grid, Qt::Key_P, Qt::ControlModifier); },
              [&](QWidget* w) { aberta = w->objectName(); });
        QCOMPARE(aberta, QStringLiteral("FPreview"));
        mostra(principal->BtCategorias);
        QVERIFY(!menu->menuAction()->isVisible());
        mostra(principal->BtContatos);
        QVERIFY(menu->menuAction()->isVisible());
    }

    // Each question of the command opens on "Não"; answered "Não", nothing is taken away.
    void perguntaDestrutiva_data() {
        QTest::addColumn<int>("indice");
        // The row carries a position because a `Destrutivo` is made of functions, which a data
        // column doesn't take as they are.
        const QList<Destrutivo> lista = destrutivos();
        for (int i = 0; i < lista.size(); ++i)
            QTest::newRow(qPrintable(lista[i].nome)) << i;
    }
    void perguntaDestrutiva() {
        QFETCH(int, indice);
        // A copy, since the list it comes from is gone at the end of this line.
        const Destrutivo d = destrutivos().at(indice);
        QList<shell::ShownMessage> vistas;
        // -1 means not counted. If the window never opens, `antes` stays -1 and the check for more
        // than zero fails.
        int antes = -1, depois = -1;
        janelaDe(d.janela).abre([&](QWidget* w) {
            if (d.prepara) d.prepara(w);
            antes = d.conta(w);
            // Drops whatever opening and preparing the window reported, so only the command's own
            // questions are examined.
            st->messages.clear();
            // Starts at 1 to leave out the last question. For 2 questions it queues one "Sim", and
            // the "Não" comes after the loop; for 1 it queues nothing.
            for (int i = 1; i < d.perguntas; ++i)
                st->answers << true;
            st->answers << false;
            d.faz(w);
            // Copied while the window is still open, because closing it may raise messages of its
            // own.
            vistas = st->messages;
            depois = d.conta(w);
            st->answers.clear();
        });
        QStringList padroes;
        // Notices and errors are skipped; only confirmations have a default to check. The list
        // must hold exactly `perguntas` entries, so a question too few or too many fails as well
        // as a wrong default.
        for (const shell::ShownMessage& m : vistas)
            if (m.kind == shell::MessageKind::Confirmacao) padroes << m.defaultButton;
        QCOMPARE(padroes, QStringList(d.perguntas, QStringLiteral("&Não")));
        QVERIFY(antes > 0);
        QCOMPARE(depois, antes);
    }

    // The real box of such a question: Enter, pressed at once, answers "Não".
    void enterNaPerguntaDestrutiva() {
        std::unique_ptr<QMessageBox> caixa(shell::buildMessageBox(shell::MessageKind::Confirmacao,
                                                                  QStringLiteral("Deseja excluir?"), true,
                                                                  nullptr, shell::Padrao::Nao));
        caixa->show();
        QVERIFY(QTest::qWaitForWindowActive(caixa.get()));
        QCOMPARE(caixa->defaultButton()->objectName(), QStringLiteral("BtNao"));
        // Sent to whatever has the focus, not to the "Não" button by name, so it also proves that
        // the focus starts there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(caixa->clickedButton());
        QCOMPARE(caixa->clickedButton()->objectName(), QStringLiteral("BtNao"));
        // Any other question still opens on "Sim".
        std::unique_ptr<QMessageBox> outra(
            shell::buildMessageBox(shell::MessageKind::Confirmacao, QStringLiteral("Deseja?"), true));
        // The last argument is left out here, so this checks the function's own default.
        QCOMPARE(outra->defaultButton()->objectName(), QStringLiteral("BtSim"));
    }
};

// The screen has to be described before QApplication is constructed, because that is when Qt loads
// the platform plugin and reads its settings.
int main(int argc, char** argv) {
    // The smallest screen an office works on: every text must be whole on it.
    QTemporaryDir tela;
    const QString config = tela.filePath(QStringLiteral("tela.json"));
    QFile f(config);
    // Without the screen file the texts would be judged on another size, so the program stops
    // before running any test.
    if (!f.open(QIODevice::WriteOnly)) return 2;
    // One screen at the origin, at 96 dpi and a pixel ratio of 1, so a widget's logical size
    // equals its pixels and 1024 x 768 is the real limit.
    f.write(R"({"screens":[{"name":"tela","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,)"
            R"("logicalBaseDpi":96,"dpr":1}]})");
    // Closed before the application starts, so the plugin reads the complete file.
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    // Made after `app` and so destroyed before it, as its members need a running application.
    TstJanelas t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_janelas.moc"
