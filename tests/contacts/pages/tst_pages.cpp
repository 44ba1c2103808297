// The contacts and categories pages and the category editor, driven through their real widgets
// against a real database.

#include "contacts/cad_categorias.h"
#include "contacts/cad_contatos.h"
#include "contacts/condicao.h"
#include "contacts/fr_categorias.h"
#include "contacts/fr_contatos.h"
#include "contacts/gravacao_contato.h"
#include "data/grid/db_grid.h"
#include "data/grid/lookup_combo.h"
#include "data/modules/modules.h"
#include "data/texto_busca.h"
#include "shell/accessibility.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/shared.h"
#include "support/station.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <QTimer>

using station::Station;

class TstPages : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    TFrContatos* contatos = nullptr;
    TFrCategorias* categorias = nullptr;

    QStringList nomesListados(ListQuery* q) {
        QStringList n;
        if (!q->isOpen()) return n;
        q->fetchAll();
        for (int r = 0; r < q->fetchedCount(); ++r)
            n << q->value(r, QStringLiteral("NOME")).toString().trimmed();
        return n;
    }
    QStringList textos() {
        QStringList t;
        for (const auto& m : st->messages)
            t << m.text;
        return t;
    }
    int linhaDe(const QString& nome) { return nomesListados(contatos->Qy).indexOf(nome); }

private slots:
    void initTestCase() {
        st = std::make_unique<Station>();
        contatos = new TFrContatos(st->modulos());
        categorias = new TFrCategorias(st->modulos());
        st->showPage(contatos);
    }
    void cleanupTestCase() { st.reset(); }
    void init() { st->reset(); }

    // No tool tip over a page's background or its grids (the page's hint is the window's title,
    // the grid's mark turns type-ahead on); the buttons keep their hints.
    void noStrayToolTips() {
        for (QWidget* pagina : {static_cast<QWidget*>(contatos), static_cast<QWidget*>(categorias)}) {
            QCOMPARE(pagina->toolTip(), QString());
            QVERIFY(!pagina->property("Hint").toString().isEmpty());
            const auto grades = pagina->findChildren<QAbstractItemView*>();
            QVERIFY(!grades.isEmpty());
            for (QAbstractItemView* g : grades)
                QVERIFY2(g->toolTip().isEmpty(), qPrintable(g->objectName() + ": " + g->toolTip()));
        }
        QCOMPARE(contatos->property("Hint").toString(), QStringLiteral("Contatos"));
        QCOMPARE(contatos->BtEtiquetas->toolTip(), QStringLiteral("Imprimir etiquetas"));
        // Type-ahead still follows the grid's mark.
        QVERIFY(contatos->Grid->keyPressHandler);
    }

    // ---- contacts: search ----------------------------------------------------------------------

    void search_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("all-empty") << ""
                                   << ""
                                   << QStringList{"Ana Paula", "Bruno Santos", "Carla Dias", "O'Neil Souza"};
        QTest::newRow("quote-in-name") << "EdNome"
                                       << "O'Neil" << QStringList{"O'Neil Souza"};
        QTest::newRow("blank-only") << "EdNome"
                                    << "   "
                                    << QStringList{"Ana Paula", "Bruno Santos", "Carla Dias", "O'Neil Souza"};
        QTest::newRow("trailing-blank-kept") << "EdNome"
                                             << "Ana " << QStringList{"Ana Paula"};
        QTest::newRow("email") << "EdEmail"
                               << "@corp" << QStringList{"Bruno Santos"};
        QTest::newRow("empresa") << "EdEmpresa"
                                 << "Acme" << QStringList{"Carla Dias"};
        // State of one, street, district, city and postcode of the others.
        QTest::newRow("address-five-columns")
            << "EdEndereco"
            << "SP" << QStringList{"Ana Paula", "Bruno Santos", "Carla Dias", "O'Neil Souza"};
        QTest::newRow("address-city") << "EdEndereco"
                                      << "Campinas" << QStringList{"Bruno Santos"};
        QTest::newRow("phone-not-main") << "EdTelefone"
                                        << "5555" << QStringList{"Carla Dias"};
        // Digits over DDD/DDI and number together: Carla's main telephone is (11) 1111.
        QTest::newRow("phone-ddd-and-number") << "EdTelefone"
                                              << "(11) 1111" << QStringList{"Carla Dias"};
        QTest::newRow("phone-digits-spread") << "EdTelefone"
                                             << "5 5 5 5 0" << QStringList{"Carla Dias"};
        QTest::newRow("phone-no-digit-as-typed") << "EdTelefone"
                                                 << "ramal" << QStringList{};
        QTest::newRow("no-result") << "EdNome"
                                   << "Zé Ninguém" << QStringList{};
    }
    void search() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QStringList, esperados);
        st->addContact("Ana Paula", "ana@x.com", "Rua SPx 1");
        st->addContact("Bruno Santos", "bruno@corp.com", "", "SPlanalto", "Campinas");
        const int carla = st->addContact("Carla Dias", "", "", "", "SPolis", "", "", "Acme");
        st->addContact("O'Neil Souza", "", "", "", "", "SP-0100", "RJ");
        st->addContact("Sem Filtro", "", "", "", "", "", "SP");
        st->addPhone(carla, "1111", true, "11");
        st->addPhone(carla, "5555-0000", false);
        esperados.append("Sem Filtro"); // only address filters find it
        if (campo != "EdEndereco" || texto != "SP") esperados.removeAll("Sem Filtro");
        if (campo.isEmpty() || texto.trimmed().isEmpty()) esperados.append("Sem Filtro");
        esperados.sort();

        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        if (!campo.isEmpty()) {
            auto* ed = contatos->findChild<QLineEdit*>(campo);
            QVERIFY(ed);
            ed->setFocus();
            ed->setText(texto);
            QTest::keyClick(ed, Qt::Key_Return); // Enter in a filter searches
        }
        QStringList achados = nomesListados(contatos->Qy);
        achados.sort();
        QCOMPARE(achados, esperados);
        QCOMPARE(contatos->LbTotal->text(), QString::number(esperados.size()));
        QCOMPARE(contatos->EdTexto->isVisible(), esperados.isEmpty());
        if (esperados.isEmpty())
            QCOMPARE(contatos->EdTexto->toPlainText(),
                     QStringLiteral(" A pesquisa foi concluída; não há resultados a serem exibidos."));
        // The count's caption sits right before the count.
        QCOMPARE(contatos->LbTotal_Aux->geometry().right() + 1, contatos->LbTotal->geometry().left());
    }

    // Every filter ignores case and accents, a telephone is found by its digits however it is
    // written, "%", "_" and "\" are themselves, and text in any script (an emoji from a phone)
    // is stored, found and shown without an error.
    void searchAsPeopleWriteIt_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperados");
        const QString joao = QStringLiteral("João Araújo da Silva");
        const QStringList soJoao{joao};
        QTest::newRow("name without accents") << "EdNome"
                                              << "joao" << soJoao;
        QTest::newRow("name in capitals") << "EdNome"
                                          << "JOAO ARAUJO" << soJoao;
        QTest::newRow("name, accents typed elsewhere") << "EdNome" << QStringLiteral("jõão") << soJoao;
        QTest::newRow("umlaut") << "EdNome"
                                << "MULLER" << QStringList{QStringLiteral("Hans Müller")};
        QTest::newRow("emoji") << "EdNome" << QStringLiteral("🌸") << QStringList{QStringLiteral("Maria 🌸")};
        QTest::newRow("han") << "EdNome" << QStringLiteral("李")
                             << QStringList{QStringLiteral("Li Wei 李伟")};
        QTest::newRow("greek") << "EdNome" << QStringLiteral("ΕΛΕΝΗ")
                               << QStringList{QStringLiteral("Ελένη Παππά")};
        QTest::newRow("cyrillic") << "EdNome" << QStringLiteral("дмитрий")
                                  << QStringList{QStringLiteral("Дмитрий Ёлкин")};
        QTest::newRow("percent is itself") << "EdNome"
                                           << "%" << QStringList{};
        QTest::newRow("underscore is itself") << "EdNome"
                                              << "a_b" << QStringList{QStringLiteral("Ana_Beatriz")};
        QTest::newRow("underscore is no wildcard") << "EdNome"
                                                   << "na_" << QStringList{QStringLiteral("Ana_Beatriz")};
        QTest::newRow("email in capitals") << "EdEmail"
                                           << "JOAO.SILVA@" << soJoao;
        QTest::newRow("company") << "EdEmpresa"
                                 << "padaria pao" << soJoao;
        QTest::newRow("company percent") << "EdEmpresa"
                                         << "50%" << QStringList{QStringLiteral("Hans Müller")};
        QTest::newRow("street") << "EdEndereco"
                                << "conceicao" << soJoao;
        QTest::newRow("city") << "EdEndereco"
                              << "SAO PAULO" << soJoao;
        QTest::newRow("district") << "EdEndereco" << QStringLiteral("MUNCHEN")
                                  << QStringList{QStringLiteral("Hans Müller")};
        QTest::newRow("state in small letters") << "EdEndereco"
                                                << "sp" << soJoao;
        QTest::newRow("backslash is itself")
            << "EdEndereco" << QStringLiteral("c:\\d") << QStringList{QStringLiteral("Maria 🌸")};
        for (const char* t : {"(11) 98765-4321", "11 98765 4321", "11987654321", "98765-4321", "987654321",
                              "+55 11 98765-4321"})
            QTest::addRow("phone %s", t) << "EdTelefone" << QString::fromLatin1(t) << soJoao;
        QTest::newRow("phone of another DDD") << "EdTelefone"
                                              << "(21) 98765-4321" << QStringList{};
    }
    void searchAsPeopleWriteIt() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QStringList, esperados);
        const int joao =
            st->addContact(QStringLiteral("João Araújo da Silva"), "Joao.Silva@Exemplo.com.br",
                           QStringLiteral("Rua da Conceição, 10"), "Centro", QStringLiteral("São Paulo"),
                           "01001-000", "SP", QStringLiteral("Padaria Pão Dourado"));
        st->addPhone(joao, "98765-4321", true, "11");
        const int hans = st->addContact(QStringLiteral("Hans Müller"), "hans@x.de", "Marienplatz 1",
                                        QStringLiteral("München"), "Baviera", "", "", "50% Desconto");
        st->addPhone(hans, "987654320", true, "21");
        st->addContact(QStringLiteral("Maria 🌸"), "", QStringLiteral("C:\\dados"));
        st->addContact(QStringLiteral("Li Wei 李伟"));
        st->addContact(QStringLiteral("Ελένη Παππά"));
        st->addContact(QStringLiteral("Дмитрий Ёлкин"));
        st->addContact(QStringLiteral("Ana_Beatriz"));
        st->addContact(QStringLiteral("Anaxbeatriz"));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        auto* ed = contatos->findChild<QLineEdit*>(campo);
        QVERIFY(ed);
        ed->setFocus();
        ed->setText(texto);
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(nomesListados(contatos->Qy), esperados);
        QCOMPARE(textos(), QStringList()); // never an error box
        // What is shown is what was stored.
        for (int r = 0; r < esperados.size(); ++r)
            QCOMPARE(contatos->Grid->model()->index(r, 0).data().toString(), esperados[r]);
    }

    // The list's order is the dictionary's: case and accents do not split the alphabet, whatever
    // the title clicked (a column with a search key or one without), and ties keep a stable order.
    void listInPortugueseOrder() {
        for (const char* n : {"Zeca", "ana lima", "Álvaro Dias", "Ana Pinto", "Érica Souza", "Bruno", "élio",
                              "Ângela", "Eduardo"})
            st->addContact(QString::fromUtf8(n), "", "", "", QString::fromUtf8(n));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        const QStringList esperado{QStringLiteral("Álvaro Dias"),
                                   "ana lima",
                                   "Ana Pinto",
                                   QStringLiteral("Ângela"),
                                   "Bruno",
                                   "Eduardo",
                                   QStringLiteral("élio"),
                                   QStringLiteral("Érica Souza"),
                                   "Zeca"};
        QCOMPARE(nomesListados(contatos->Qy), esperado);
        // What the grid shows, row by row.
        for (int r = 0; r < esperado.size(); ++r)
            QCOMPARE(contatos->Grid->model()->index(r, 0).data().toString(), esperado[r]);
        // A title click on the name: descending, then ascending, in the same order.
        QHeaderView* h = contatos->Grid->horizontalHeader();
        const QPoint nome(h->sectionViewportPosition(0) + 5, 5);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nome);
        QStringList desc = esperado;
        std::reverse(desc.begin(), desc.end());
        QCOMPARE(nomesListados(contatos->Qy), desc);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nome);
        QCOMPARE(nomesListados(contatos->Qy), esperado);
        // Ordered by a column without a key of its own (the post holds the same texts here), and
        // by one with (the city).
        {
            db::Transaction t(st->base().database());
            db::Query(t, "update contatos set cargo = nome where cod_contato > 0").exec();
            t.commit();
        }
        contatos->Qy->close();
        contatos->Grid->setColumns({{"CARGO", {}, 0, {}, 0}, {"NOME", {}, 0, {}, 0}});
        contatos->BtPesquisar->click();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(nomesListados(contatos->Qy), desc);
        contatos->Qy->close();
        contatos->Grid->setColumns({{"CIDADE", {}, 0, {}, 0}, {"NOME", {}, 0, {}, 0}});
        contatos->BtPesquisar->click();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(nomesListados(contatos->Qy), desc);
        contatos->Grid->setColumns({{"NOME", {}, 395, {}, 0}, {"EMAIL", {}, 367, {}, 0}});
        contatos->BtPesquisar->click();
        // Equal but for case and accents: together, in the order they were stored.
        const int a = st->addContact(QStringLiteral("JOSÉ"));
        const int b = st->addContact(QStringLiteral("jose"));
        const int c = st->addContact(QStringLiteral("José"));
        contatos->BtPesquisar->click();
        QList<int> jose;
        for (int r = 0; r < contatos->Qy->fetchedCount(); ++r)
            if (busca::chave(contatos->Qy->value(r, QStringLiteral("NOME")).toString()) ==
                QStringLiteral("jose"))
                jose << contatos->Qy->value(r, QStringLiteral("COD_CONTATO")).toInt();
        QCOMPARE(jose, (QList<int>{a, b, c}));
    }

    // The page hands what its six filters hold to the condition's rule, and nothing else.
    void conditionFromTheFilters() {
        const int vip = st->addCategory("VIP");
        contatos->EdNome->setText("O'Neil");
        contatos->EdEmail->setText("Ana@");
        contatos->EdTelefone->setText("(11) 9");
        contatos->EdEndereco->setText("a'b");
        contatos->EdEmpresa->setText("50%");
        contatos->EdCategoria->setKeyValue(vip);
        contacts::FiltrosContatos f;
        f.nome = "O'Neil";
        f.email = "Ana@";
        f.telefone = "(11) 9";
        f.endereco = "a'b";
        f.empresa = "50%";
        f.categoria = vip;
        QCOMPARE(contatos->Condicao(), contacts::condicaoContatos(f));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QCOMPARE(contatos->Condicao(), QString());
    }

    void searchOrdering_data() {
        QTest::addColumn<bool>("filtro");
        QTest::addColumn<int>("amostra");
        QTest::addColumn<int>("casados");
        QTest::addColumn<QString>("ordem");
        const int n = contacts::kAmostraOrdem;
        const QString indice = TDmContatos::Ordem_Padrao, ordenacao = TDmContatos::Ordem_Por_Ordenacao();
        QCOMPARE(indice, QStringLiteral("order by c.nome_busca"));
        QVERIFY(ordenacao.startsWith(QStringLiteral("order by c.nome_busca || '', ")));
        QTest::newRow("no-filter") << false << n << 0 << indice;
        QTest::newRow("many-match") << true << n << 20 << indice;
        QTest::newRow("two-match") << true << n << 2 << indice;
        QTest::newRow("one-match") << true << n << 1 << ordenacao;
        QTest::newRow("none-match") << true << n << 0 << ordenacao;
        QTest::newRow("small-table") << true << n - 1 << 0 << indice;
        QTest::newRow("sample-failed") << true << 0 << 0 << indice;
    }
    void searchOrdering() {
        QFETCH(bool, filtro);
        QFETCH(int, amostra);
        QFETCH(int, casados);
        QFETCH(QString, ordem);
        QCOMPARE(contacts::ordemDaPesquisa(filtro, amostra, casados), ordem);
    }

    // The ordering a few matches get lists them exactly as the name index does.
    void sortedMatchesKeepTheNameOrder() {
        for (const char* n : {"bruno", "Bruno", "Álvaro", "Alvaro", "Zé", "ana", "Ana Maria", "Ana", " Ana",
                              "ANA", "Ângela", "zeca"})
            st->addContact(QString::fromUtf8(n));
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        const QStringList pelaChave = nomesListados(contatos->Qy);
        QCOMPARE(pelaChave.size(), 12);
        shell::Lista()->SQL_Open_Qy_Lista("c.COD_CONTATO", {" and c.nome <> ''"},
                                          contacts::ordemDaPesquisa(true, contacts::kAmostraOrdem, 0),
                                          *contatos->Qy, {4}, 5, contatos->Grid, contatos->LbTotal,
                                          contatos->EdTexto);
        QCOMPARE(contatos->Qy->line(5), TDmContatos::Ordem_Por_Ordenacao());
        QCOMPARE(nomesListados(contatos->Qy), pelaChave);
    }

    void categoryFilterSearchesAndDeleteClears() {
        const int a = st->addContact("Ana");
        st->addContact("Beto");
        const int vip = st->addCategory("VIP");
        st->link(a, vip);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QCOMPARE(nomesListados(contatos->Qy), (QStringList{"Ana", "Beto"}));
        contatos->EdCategoria->setKeyValue(vip); // choosing searches at once
        QCOMPARE(nomesListados(contatos->Qy), QStringList{"Ana"});
        contatos->EdCategoria->setFocus();
        QTest::keyClick(contatos->EdCategoria, Qt::Key_Delete);
        QCOMPARE(contatos->EdCategoria->keyValue(), -1);
        QCOMPARE(nomesListados(contatos->Qy), (QStringList{"Ana", "Beto"}));
    }

    void f2ClearsEverythingWithOneSearchAndF5Searches() {
        const int a = st->addContact("Ana", "ana@x");
        st->addContact("Beto");
        const int vip = st->addCategory("VIP");
        st->link(a, vip);
        contatos->EdNome->setText("Ana");
        contatos->EdEmail->setText("ana");
        contatos->EdCategoria->setKeyValue(vip);
        QCOMPARE(nomesListados(contatos->Qy), QStringList{"Ana"});

        int buscas = 0;
        auto c =
            connect(st->dm().Db.monitor(), &db::StatementMonitor::statementExecuted, this,
                    [&buscas](const QString& sql) {
                        if (sql.contains("from contatos c") &&
                            sql.trimmed().endsWith(TDmContatos::Ordem_Padrao) && !sql.contains("count(1)"))
                            ++buscas;
                    });
        st->limparPesquisas()->trigger(); // F2
        QCoreApplication::processEvents();
        disconnect(c);
        QCOMPARE(buscas, 1);
        QVERIFY(contatos->EdNome->text().isEmpty());
        QVERIFY(contatos->EdEmail->text().isEmpty());
        QCOMPARE(contatos->EdCategoria->keyValue(), -1);
        QCOMPARE(nomesListados(contatos->Qy), (QStringList{"Ana", "Beto"}));

        st->addContact("Caio");
        st->atualizarListas()->trigger(); // F5
        QCOMPARE(nomesListados(contatos->Qy), (QStringList{"Ana", "Beto", "Caio"}));
    }

    // Another station (another attachment) changes one contact and deletes another through the
    // contact-saving service: this station's list shows both at its next search, not before.
    void anotherStationsChangesAtTheNextSearch() {
        const int ana = st->addContact("Ana");
        const int beto = st->addContact("Beto");
        st->addPhone(ana, "1111", true);
        st->atualizarListas()->trigger();
        QCOMPARE(nomesListados(contatos->Qy), (QStringList{"Ana", "Beto"}));
        auto outra = st->base().attach();
        std::optional<contacts::Contato> c;
        {
            db::Transaction t(*outra);
            c = contacts::GravadorContatos(t).le(ana);
            t.commit();
        }
        QVERIFY(c);
        contacts::Contato mudado = *c;
        mudado.nome = QStringLiteral("Ana Maria");
        mudado.telefones[0].numero = QStringLiteral("2222");
        QVERIFY(contacts::GravadorContatos::grava(*outra, &*c, mudado).salvo());
        {
            db::Transaction t(*outra);
            QCOMPARE(int(contacts::GravadorContatos(t).exclui(beto)), int(contacts::Situacao::Gravado));
            t.commit();
        }
        QCOMPARE(nomesListados(contatos->Qy), (QStringList{"Ana", "Beto"}));
        st->atualizarListas()->trigger(); // F5
        QCOMPARE(nomesListados(contatos->Qy), QStringList{"Ana Maria"});
        QCOMPARE(contatos->Qy->value(0, QStringLiteral("TELEFONE")).toString(), QStringLiteral("2222"));
    }

    void ctrlTMarksAllAndOpenRefusesSeveral() {
        for (const char* n : {"A1", "A2", "A3", "A4"})
            st->addContact(n);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->Grid->setFocus();
        contatos->Grid->goToRow(2);
        QTest::keyClick(contatos->Grid, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(contatos->Grid->markedRows(), (QList<int>{0, 1, 2, 3}));
        QCOMPARE(contatos->Qy->currentRow(), 2);
        st->messages.clear();
        contatos->BtAlterar->click();
        QCOMPARE(textos(), QStringList{"Você só pode abrir um contato de cada vez."});
        QVERIFY(!QApplication::activeModalWidget());
        st->messages.clear();
        contatos->BtDuplicar->click();
        QCOMPARE(textos(), QStringList{"Você só pode duplicar um contato de cada vez."});
    }

    void enterInGridOpensCurrentContact() {
        st->addContact("Ana");
        const int b = st->addContact("Beto");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->Grid->goToRow(1);
        int codigo = 0;
        QString modo;
        Station::onModal([&](QWidget* w) {
            if (auto* f = qobject_cast<TFCad_Contatos*>(w)) {
                codigo = f->Codigo;
                modo = f->BtConfirmar->text();
            }
            static_cast<QDialog*>(w)->reject();
        });
        contatos->Grid->setFocus();
        QTest::keyClick(contatos->Grid, Qt::Key_Return);
        QCOMPARE(codigo, b);
        QCOMPARE(modo, QStringLiteral("Alterar"));
    }

    // "Duplicar" opens the editor on the source's telephones and links as new ones of the copy;
    // nothing is stored (under key 0 or any other) until the copy is confirmed, and closing it
    // leaves the database as it was.
    void duplicateStartsFromTheSourcesChildren() {
        const int a = st->addContact("Ana");
        const int k1 = st->addCategory("K1"), k2 = st->addCategory("K2");
        st->addPhone(a, "111", true);
        st->addPhone(a, "222", false);
        st->link(a, k1);
        st->link(a, k2);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        const int contatosAntes = st->count("contatos"), telefonesAntes = st->count("contatos_telefones");
        int codigo = -1, armazenados = -1;
        QString modo, telefones, categorias;
        Station::onModal([&](QWidget* w) {
            auto* f = qobject_cast<TFCad_Contatos*>(w);
            if (f) {
                codigo = f->Codigo;
                modo = f->BtConfirmar->text();
                telefones = f->lbtotal2->text();
                categorias = f->LbTotal->text();
                armazenados = st->count("contatos_telefones");
            }
            static_cast<QDialog*>(w)->reject();
        });
        contatos->BtDuplicar->click();
        QCOMPARE(modo, QStringLiteral("Duplicar"));
        QCOMPARE(codigo, 0);
        QCOMPARE(telefones, QStringLiteral("2"));
        QCOMPARE(categorias, QStringLiteral("2"));
        QCOMPARE(armazenados, telefonesAntes);
        QCOMPARE(st->count("contatos"), contatosAntes);
        QCOMPARE(st->count("contatos_telefones"), telefonesAntes);
        QCOMPARE(st->count("contatos_categorias", " where cod_contato = 0"), 0);
    }

    void rightClickOnTitleRowOnly() {
        st->addContact("A1");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QHeaderView* h = contatos->Grid->horizontalHeader();
        QTest::mouseClick(contatos->Grid->viewport(), Qt::RightButton, {}, QPoint(20, 5));
        QVERIFY(!contatos->Popup_Colunas->isVisible());
        QTest::mousePress(h->viewport(), Qt::RightButton, {}, QPoint(20, h->height() / 2));
        QTRY_VERIFY(contatos->Popup_Colunas->isVisible());
        QCOMPARE(contatos->Popup_Colunas->actions().first()->text(), QStringLiteral("Escolher Colunas"));
        QTest::keyClick(contatos->Popup_Colunas, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // The user's contact stays current across searches even when another sorts in above it:
    // "Abrir" then opens that contact, not the one now standing on its old row number.
    void searchKeepsTheSameContactCurrent() {
        st->addContact("Bia");
        const int carlos = st->addContact("Carlos");
        st->addContact("Davi");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        QVERIFY(contatos->Grid->goToKey("COD_CONTATO", carlos));
        QCOMPARE(contatos->Qy->currentRow(), 1);
        st->addContact("Ana"); // sorts above Carlos
        contatos->BtPesquisar->click();
        QCOMPARE(contatos->Qy->currentRow(), 2);
        QCOMPARE(contatos->Qy->currentValue("COD_CONTATO").toInt(), carlos);
        int aberto = 0;
        Station::onModal([&](QWidget* w) {
            if (auto* f = qobject_cast<TFCad_Contatos*>(w)) aberto = f->Codigo;
            static_cast<QDialog*>(w)->reject();
        });
        contatos->BtAlterar->click();
        QCOMPARE(aberto, carlos);
    }

    // ---- contacts: deleting --------------------------------------------------------------------

    void deleteCurrentContactWithChildren() {
        const int a = st->addContact("Ana");
        st->addContact("Beto");
        const int k = st->addCategory("K");
        st->addPhone(a, "123", true);
        st->link(a, k);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->Grid->goToRow(0);
        st->messages.clear();
        contatos->Grid->setFocus();
        QTest::keyClick(contatos->Grid, Qt::Key_Delete); // Delete in the grid presses "Excluir"
        QCOMPARE(textos(),
                 (QStringList{"Esta operação excluirá todos os contatos selecionados. Deseja Continuar?",
                              "Há 1 contato(s) selecionado(s). Você realmente deseja excluí-los?",
                              "Registro excluído com sucesso."}));
        QCOMPARE(st->count("contatos", QString(" where cod_contato=%1").arg(a)), 0);
        QCOMPARE(st->count("contatos_telefones"), 0);
        QCOMPARE(st->count("contatos_categorias"), 0);
        QCOMPARE(nomesListados(contatos->Qy), QStringList{"Beto"});
    }

    void deleteStopsOnNo() {
        st->addContact("Ana");
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        st->answers = {true, false};
        contatos->BtExcluir->click();
        QCOMPARE(st->messages.size(), 2);
        QCOMPARE(st->count("contatos", " where cod_contato>0"), 1);
    }

    // Another station holds the contact's telephone: the contact stays whole and the user is told.
    void deleteCurrentContactFailingOnItsChildren() {
        const int a = st->addContact("Ana");
        const int k = st->addCategory("K");
        st->addPhone(a, "123", true);
        st->link(a, k);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->Grid->goToRow(0);
        db::Transaction outra(st->base().database());
        db::Query trava(outra, "update contatos_telefones set telefone = telefone where cod_contato = :c");
        trava.bind("c", a);
        trava.exec();
        st->messages.clear();
        contatos->BtExcluir->click();
        outra.rollback();
        QCOMPARE(textos().size(), 3);
        QVERIFY2(textos()[2].startsWith("Não foi possível excluir este contato.\r\r"),
                 qPrintable(textos()[2]));
        QVERIFY(textos()[2].size() > QString("Não foi possível excluir este contato.\r\r").size());
        QCOMPARE(st->messages[2].kind, shell::MessageKind::Erro);
        QCOMPARE(st->count("contatos", QString(" where cod_contato=%1").arg(a)), 1);
        QCOMPARE(st->count("contatos_telefones"), 1);
        QCOMPARE(st->count("contatos_categorias"), 1);
    }

    void deleteSeveralPaintsProgress() {
        QList<int> keys;
        for (const char* n : {"A1", "A2", "A3", "A4"})
            keys << st->addContact(n);
        st->addPhone(keys[1], "9", true);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        auto* sel = contatos->Grid->selectionModel();
        for (int r : {0, 1, 3})
            sel->select(contatos->Grid->model()->index(r, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(contatos->Grid->markedRows().size(), 3);

        // What the memo shows each time it is painted.
        struct Pintura : QObject {
            QPlainTextEdit* memo;
            QStringList vistas;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) {
                    const QString l = memo->toPlainText().section('\n', 1, 1);
                    if (vistas.isEmpty() || vistas.last() != l) vistas << l;
                }
                return false;
            }
        } pintura;
        pintura.memo = contatos->EdTexto;
        contatos->EdTexto->viewport()->installEventFilter(&pintura);
        st->messages.clear();
        contatos->BtExcluir->click();
        contatos->EdTexto->viewport()->removeEventFilter(&pintura);

        QCOMPARE(textos().value(1),
                 QStringLiteral("Há 3 contato(s) selecionado(s). Você realmente deseja excluí-los?"));
        QCOMPARE(textos().value(2), QStringLiteral("Registro(s) excluído(s) com sucesso."));
        QVERIFY2(pintura.vistas.contains(QStringLiteral(" Excluindo 0 de 3")), qPrintable(pintura.vistas.join('|')));
        QCOMPARE(nomesListados(contatos->Qy), QStringList{"A3"});
        QCOMPARE(st->count("contatos_telefones"), 0);
    }

    // Ctrl+T on a list longer than the grid read: every contact goes, in batches, without the
    // list being read to its end for it.
    void deleteAllMarkedWalksTheList() {
        const int total = Exclusao_Contatos::kLote * 2 + 37;
        db::Transaction t(st->base().database());
        db::Query ins(t, "insert into contatos (nome, email, endereco, bairro, cidade, cep, estado, empresa) "
                         "values (:n, '', '', '', '', '', '', '')");
        for (int i = 0; i < total; ++i) {
            ins.bind("n", QString("Massa %1").arg(i, 4, 10, QChar('0')));
            ins.exec();
            // Not listed, amid the keys of those that are: consecutive keys go by ranges, and
            // this one must stay.
            if (i == total / 2) {
                ins.bind("n", QString("Fica"));
                ins.exec();
            }
        }
        t.commit();
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->EdNome->setText("Massa");
        QTest::keyClick(contatos->BtPesquisar, Qt::Key_Space);
        const int lidas = contatos->Qy->fetchedCount();
        QVERIFY(lidas < total);
        contatos->AcSelecionar_Todos->trigger();
        const qint64 antes = contatos->Qy->rowsReadTotal();
        st->messages.clear();
        contatos->BtExcluir->click();
        QCOMPARE(textos(), (QStringList{
                               "Esta operação excluirá todos os contatos selecionados. Deseja Continuar?",
                               QString("Há %1 contato(s) selecionado(s). Você realmente deseja excluí-los?").arg(total),
                               "Registro(s) excluído(s) com sucesso.",
                           }));
        QCOMPARE(st->count("contatos", " where cod_contato>0"), 1);
        QCOMPARE(st->count("contatos", " where nome='Fica'"), 1);
        QVERIFY2(contatos->Qy->rowsReadTotal() - antes < total - lidas,
                 qPrintable(QString::number(contatos->Qy->rowsReadTotal() - antes)));
    }

    // A contact locked by another station is left whole; the others are deleted and the message
    // says which one stayed and why.
    void deleteSeveralWithOneLocked() {
        QList<int> keys;
        for (const char* n : {"A1", "A2", "A3"})
            keys << st->addContact(n);
        const int k = st->addCategory("K");
        for (int c : keys) {
            st->addPhone(c, "1", true);
            st->link(c, k);
        }
        auto outra = st->base().attach();
        db::Transaction tOutra(*outra);
        db::Query trava(tOutra, "update contatos set obs = 'editando' where cod_contato = :c");
        trava.bind("c", keys[1]);
        trava.exec();

        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->AcSelecionar_Todos->trigger();
        QCOMPARE(contatos->Grid->markedRows().size(), 3);
        st->messages.clear();
        contatos->BtExcluir->click();
        tOutra.rollback();

        QCOMPARE(st->messages.size(), 3);
        const shell::ShownMessage fim = st->messages.last();
        QVERIFY2(fim.text.startsWith("2 contato(s) excluído(s) com sucesso."), qPrintable(fim.text));
        QVERIFY2(fim.text.contains("Não foi possível excluir 1 contato(s):\r- A2: "), qPrintable(fim.text));
        QVERIFY(!fim.text.contains("Registro(s) excluído(s) com sucesso."));
        QCOMPARE(nomesListados(contatos->Qy), QStringList{"A2"});
        QCOMPARE(st->count("contatos_telefones"), 1);
        QCOMPARE(st->count("contatos_categorias"), 1);
        QCOMPARE(st->count("contatos_telefones", QString(" where cod_contato=%1").arg(keys[1])), 1);
    }

    // While several contacts are being deleted, a key pressed on another page (here "Delete" in
    // the categories list, which would commit the same transaction) does nothing.
    void deleteSeveralKeepsOtherPagesOut() {
        QList<int> keys;
        for (const char* n : {"A1", "A2", "A3", "A4"})
            keys << st->addContact(n);
        const int livre = st->addCategory("Livre");
        st->showPage(categorias);
        QVERIFY(categorias->Grid->goToKey("COD_CATEGORIA", livre));
        st->showPage(contatos);
        QTest::keyClick(contatos->BtLimpar, Qt::Key_Space);
        contatos->AcSelecionar_Todos->trigger();
        QCOMPARE(contatos->Grid->markedRows().size(), 4);
        bool tentou = false;
        // Runs from inside the deletion, while it lets the progress be painted.
        auto* vigia = new QTimer(this);
        vigia->setInterval(0);
        connect(vigia, &QTimer::timeout, this, [&] {
            if (!contatos->ocupado()) return;
            vigia->stop();
            tentou = true;
            QTest::keyClick(categorias->Grid, Qt::Key_Delete);
            QTest::mouseClick(categorias->BtExcluir, Qt::LeftButton);
        });
        vigia->start();
        st->messages.clear();
        contatos->BtExcluir->click();
        vigia->stop();
        delete vigia;
        QVERIFY(tentou);
        QCOMPARE(textos(), (QStringList{
                               "Esta operação excluirá todos os contatos selecionados. Deseja Continuar?",
                               "Há 4 contato(s) selecionado(s). Você realmente deseja excluí-los?",
                               "Registro(s) excluído(s) com sucesso.",
                           }));
        QCOMPARE(st->count("categorias", QString(" where cod_categoria=%1").arg(livre)), 1);
        QCOMPARE(st->count("contatos", " where cod_contato>0"), 0);
        // Input works again afterwards.
        st->showPage(categorias);
        QVERIFY(categorias->Grid->goToKey("COD_CATEGORIA", livre));
        st->messages.clear();
        categorias->Grid->setFocus();
        QTest::keyClick(categorias->Grid, Qt::Key_Delete);
        QCOMPARE(textos().value(0), QStringLiteral("Você realmente deseja excluir este registro?"));
        QCOMPARE(st->count("categorias", QString(" where cod_categoria=%1").arg(livre)), 0);
        st->showPage(contatos);
    }

    // ---- categories ----------------------------------------------------------------------------

    // Both pages count their lists on an attachment of their own: a search whose first screen does
    // not reach the end runs no count on the list's transaction, and the label gets the number (in
    // its place) when the count comes.
    void pagesCountTheirListsApart() {
        for (int i = 0; i < 150; ++i) {
            st->addContact(QStringLiteral("Contato %1").arg(i, 3, 10, QLatin1Char('0')));
            st->addCategory(QStringLiteral("Categoria %1").arg(i, 3, 10, QLatin1Char('0')));
        }
        for (shell::HostedPage* pagina : {static_cast<shell::HostedPage*>(categorias),
                                          static_cast<shell::HostedPage*>(contatos)}) {
            QStringList contagens;
            auto c = connect(st->dm().Db.monitor(), &db::StatementMonitor::statementExecuted, this,
                             [&contagens](const QString& sql) {
                                 if (sql.startsWith("select count(1) from")) contagens << sql;
                             });
            st->showPage(pagina);
            st->atualizarListas()->trigger(); // F5
            disconnect(c);
            const bool ehContatos = pagina == contatos;
            ListQuery* qy = ehContatos ? contatos->Qy : categorias->Qy;
            QLabel* total = ehContatos ? contatos->LbTotal : categorias->LbTotal;
            QLabel* legenda = ehContatos ? contatos->LbTotal_Aux : categorias->LbTotal_Aux;
            QVERIFY(qy->countApart());
            QVERIFY(qy->fetchedCount() < 150);
            QCOMPARE(contagens, QStringList());
            QTRY_COMPARE(total->text(), QStringLiteral("150"));
            QCOMPARE(legenda->geometry().right() + 1, total->geometry().left());
        }
    }

    void categoriesSearch() {
        st->addCategory("Clientes");
        st->addCategory("Fornecedores");
        st->addCategory("Amigos");
        st->showPage(categorias);
        QCOMPARE(nomesListados(categorias->Qy), (QStringList{"Amigos", "Clientes", "Fornecedores"}));
        categorias->EdNome->setFocus();
        QTest::keyClicks(categorias->EdNome, "ente");
        QTest::keyClick(categorias->EdNome, Qt::Key_Return);
        QCOMPARE(nomesListados(categorias->Qy), QStringList{"Clientes"});
        QVERIFY(categorias->EdTexto->isHidden());
        categorias->EdNome->setText(QStringLiteral("ÉNTE")); // case and accents aside
        categorias->BtPesquisar->click();
        QCOMPARE(nomesListados(categorias->Qy), QStringList{"Clientes"});
        categorias->EdNome->setText("ente_"); // "_" is itself, not any character
        categorias->BtPesquisar->click();
        QCOMPARE(categorias->LbTotal->text(), QStringLiteral("0"));
        QVERIFY(categorias->EdTexto->isVisible());
        st->limparPesquisas()->trigger();
        QCOMPARE(categorias->LbTotal->text(), QStringLiteral("3"));
        st->showPage(contatos);
    }

    void newCategoryTwiceStaysOpenAndFeedsLookups() {
        st->showPage(categorias);
        Station::onModal([this](QWidget* w) {
            auto* f = qobject_cast<TFCad_Categorias*>(w);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), QStringLiteral("Cadastro de Categorias"));
            QCOMPARE(f->BtConfirmar->text(), QStringLiteral("Inserir"));
            QTest::keyClicks(f->EdNome, "Primeira");
            f->BtConfirmar->click();
            QVERIFY(f->isVisible());
            QVERIFY(f->EdNome->text().isEmpty());
            QTest::keyClicks(f->EdNome, "Segunda");
            f->BtConfirmar->click();
            QTest::keyClick(f->EdNome, Qt::Key_Escape);
        });
        categorias->BtInserir->click();
        QCOMPARE(textos(),
                 (QStringList{"Cadastrado efetuado com sucesso.", "Cadastrado efetuado com sucesso."}));
        QCOMPARE(nomesListados(categorias->Qy), (QStringList{"Primeira", "Segunda"}));
        // The contacts page's filter offers them at once.
        QCOMPARE(contatos->EdCategoria->findText("Segunda") >= 0, true);
        st->showPage(contatos);
    }

    // The window system showing the editor again (another workspace, restored from minimized)
    // is not a new opening: what was typed in a new category stays.
    void categoryEditorPreparedOncePerOpening() {
        st->showPage(categorias);
        QString depois;
        int aberturas = 0;
        auto preenche = [&](QWidget* w) {
            auto* f = qobject_cast<TFCad_Categorias*>(w);
            QVERIFY(f);
            ++aberturas;
            QTest::keyClicks(f->EdNome, "Meio digitado");
            QShowEvent denovo;
            QApplication::sendEvent(f, &denovo);
            depois = f->EdNome->text();
            f->BtVoltar->click();
        };
        Station::onModal(preenche);
        categorias->BtInserir->click();
        QCOMPARE(depois, QStringLiteral("Meio digitado"));
        // A new opening starts clean again.
        Station::onModal([&](QWidget* w) {
            auto* f = qobject_cast<TFCad_Categorias*>(w);
            QVERIFY(f);
            depois = f->EdNome->text();
            f->BtVoltar->click();
        });
        categorias->BtInserir->click();
        QCOMPARE(aberturas, 1);
        QCOMPARE(depois, QString());
        QCOMPARE(st->count("categorias", " where nome = 'Meio digitado'"), 0);
        st->showPage(contatos);
    }

    void duplicateNamesRefused() {
        st->addCategory("Clientes");
        const int forn = st->addCategory("Fornecedores");
        st->showPage(categorias);
        Station::onModal([](QWidget* w) {
            auto* f = static_cast<TFCad_Categorias*>(w);
            QTest::keyClicks(f->EdNome, "Clientes");
            f->BtConfirmar->click();
            QVERIFY(f->isVisible());
            f->BtVoltar->click();
        });
        categorias->BtInserir->click();
        QCOMPARE(textos(), QStringList{"Nome já existente."});

        // Renaming onto another's name is refused; keeping one's own name is accepted.
        categorias->Grid->goToKey("COD_CATEGORIA", forn);
        st->messages.clear();
        Station::onModal([](QWidget* w) {
            auto* f = static_cast<TFCad_Categorias*>(w);
            QCOMPARE(f->EdNome->text(), QStringLiteral("Fornecedores"));
            QCOMPARE(f->BtConfirmar->text(), QStringLiteral("Alterar"));
            f->EdNome->setText("Clientes");
            f->BtConfirmar->click();
            QVERIFY(f->isVisible());
            f->EdNome->setText("Fornecedores");
            f->BtConfirmar->click();
        });
        categorias->BtAlterar->click();
        QCOMPARE(textos(), QStringList{"Nome já existente."});
        QCOMPARE(Cad_Categorias()->Confirmou, true);
        QCOMPARE(st->count("categorias", " where cod_categoria>0"), 2);
        st->showPage(contatos);
    }

    void deleteCategoryRules() {
        const int usada = st->addCategory("Usada");
        const int livre = st->addCategory("Livre");
        st->link(st->addContact("Ana"), usada);
        st->showPage(categorias);
        categorias->Grid->goToKey("COD_CATEGORIA", usada);
        st->messages.clear();
        categorias->BtExcluir->click();
        QCOMPARE(textos(),
                 QStringList{"Você não pode excluir este registro, pois ele está associado a um contato."});
        QCOMPARE(st->count("categorias", " where cod_categoria>0"), 2);

        categorias->Grid->goToKey("COD_CATEGORIA", livre);
        QCOMPARE(contatos->EdCategoria->findData(livre) >= 0, true);
        st->messages.clear();
        categorias->Grid->setFocus();
        QTest::keyClick(categorias->Grid, Qt::Key_Delete);
        QCOMPARE(textos(), (QStringList{"Você realmente deseja excluir este registro?",
                                        "Registro excluído com sucesso."}));
        QCOMPARE(nomesListados(categorias->Qy), QStringList{"Usada"});
        QCOMPARE(contatos->EdCategoria->findData(livre), -1);
        st->showPage(contatos);
    }

    // Another station holds the row: the rename fails at once with the database's message, the
    // window keeps what was typed, and a retry after the lock is gone succeeds.
    void renameLockedCategory() {
        const int k = st->addCategory("Antigo");
        auto outra = st->base().attach();
        db::Transaction tOutra(*outra);
        db::Query trava(tOutra, "update categorias set nome = 'Outro' where cod_categoria = :k");
        trava.bind("k", k);
        trava.exec();
        st->showPage(categorias);
        categorias->Grid->goToKey("COD_CATEGORIA", k);
        st->messages.clear();
        QString depoisDoErro;
        bool abertaDepoisDoErro = false;
        Station::onModal([&](QWidget* w) {
            auto* f = static_cast<TFCad_Categorias*>(w);
            f->EdNome->setText("Novo Nome");
            f->BtConfirmar->click();
            abertaDepoisDoErro = f->isVisible();
            depoisDoErro = f->EdNome->text();
            tOutra.rollback();
            f->BtConfirmar->click();
        });
        categorias->BtAlterar->click();
        QVERIFY(abertaDepoisDoErro);
        QCOMPARE(depoisDoErro, QStringLiteral("Novo Nome"));
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY2(st->messages[0].text.contains("conflict", Qt::CaseInsensitive) ||
                     st->messages[0].text.contains("lock", Qt::CaseInsensitive),
                 qPrintable(st->messages[0].text));
        QCOMPARE(st->count("categorias", " where nome = 'Novo Nome'"), 1);
        st->showPage(contatos);
    }

    // ---- both pages ----------------------------------------------------------------------------

    void accessibleNamesAndCaptions() {
        st->showPage(contatos);
        QCOMPARE(shell::accessibilityProblems(contatos), QStringList{});
        for (const char* n : {"Nome:", "E-mail:", "Telefone:", "Endereço:", "Categoria:", "Empresa:"}) {
            bool achou = false;
            for (QWidget* w : contatos->findChildren<QWidget*>())
                achou = achou || w->accessibleName() == QString::fromUtf8(n);
            QVERIFY2(achou, n);
        }
        st->showPage(categorias);
        QCOMPARE(shell::accessibilityProblems(categorias), QStringList{});
        QCOMPARE(shell::accessibilityProblems(Cad_Categorias()), QStringList{});
        QCOMPARE(Cad_Categorias()->EdNome->accessibleName(), QStringLiteral("Nome:"));
        st->showPage(contatos);
    }
};

QTEST_MAIN(TstPages)
#include "tst_pages.moc"
