// The import page through its real widgets against a real database: loading, mapping, removing
// rows and columns, and the import run with each rule for repeated names and e-mails.

#include "contacts/cad_contatos.h"
#include "contacts/fr_categorias.h"
#include "data/modules/modules.h"
#include "shell/accessibility.h"
#include "shell/dm_db.h"
#include "station.h"
#include "transfer/import/fr_importar.h"
#include "transfer/import/importador.h"
#include "transfer/import/vcard.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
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

using namespace importacao;
using station::Station;

class TstPagina : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    TFrImportar* pg = nullptr;
    QTemporaryDir dir;

    QString escreve(const QByteArray& bytes, const QString& nome = QStringLiteral("contatos.csv")) {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(bytes);
        return caminho;
    }
    void carrega(const QString& csv) {
        QVERIFY(pg->Carrega_Arquivo(escreve(csv.toUtf8()), TipoArquivo::Csv));
    }
    // Maps a field to the 1-based column as a user does: unticks "Inexistente", sets the number.
    void mapeia(Campo campo, int coluna) {
        if (QCheckBox* c = pg->Inexistentes[campo]; c && c->isChecked()) c->click();
        pg->Numeros[campo]->setValue(coluna);
    }
    void marcaCategoria(const QString& nome) {
        const auto itens = pg->LsCategorias->findItems(nome, Qt::MatchExactly);
        QCOMPARE(itens.size(), 1);
        itens[0]->setCheckState(Qt::Checked);
    }
    QStringList textos() {
        QStringList t;
        for (const auto& m : st->messages)
            t << m.text;
        return t;
    }
    // "nome|email|endereco|cidade|obs" of every contact, by key.
    QStringList contatos() {
        db::Transaction t(st->base().database());
        db::Query q(
            t, QStringLiteral("select nome, email, endereco, cidade, obs, forma_tratamento from contatos "
                              "where cod_contato > 0 order by cod_contato"));
        q.open();
        QStringList l;
        while (q.next())
            l << QStringList{q.asString("NOME"),   q.asString("EMAIL"), q.asString("ENDERECO"),
                             q.asString("CIDADE"), q.asString("OBS"),   q.asString("FORMA_TRATAMENTO")}
                     .join(QLatin1Char('|'));
        q.close();
        t.commit();
        return l;
    }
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
        st = std::make_unique<Station>();
        pg = new TFrImportar(st->modulos());
        st->showPage(pg);
    }
    void cleanupTestCase() { st.reset(); }
    void init() {
        st->reset();
        for (int c = 0; c < Num_Campos; ++c) {
            if (pg->Inexistentes[c] && !pg->Inexistentes[c]->isChecked()) pg->Inexistentes[c]->click();
            pg->Numeros[c]->setValue(1);
        }
        pg->CkNao_Importar->setChecked(true);
        pg->CkNao_Importar2->setChecked(true);
        st->showPage(pg);
    }

    void acessivel() { QCOMPARE(shell::accessibilityProblems(pg), QStringList()); }

    // Each category is a check box a screen reader sees as one (checkable, checked or not), ticked
    // with the space bar on the keyboard.
    void categoriasPeloTeclado() {
        st->addCategory(QStringLiteral("Clientes"));
        st->addCategory(QStringLiteral("Fornecedores"));
        st->showPage(pg);
        pg->PageControl1->setCurrentWidget(pg->TbCategorias);
        QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(pg->LsCategorias);
        QVERIFY(lista && lista->childCount() >= 2);
        auto estado = [lista](int i) { return lista->child(i)->state(); };
        QCOMPARE(lista->child(1)->text(QAccessible::Name), QStringLiteral("Fornecedores"));
        QVERIFY(estado(1).checkable);
        QVERIFY(!estado(1).checked);
        pg->LsCategorias->setFocus();
        pg->LsCategorias->setCurrentRow(0);
        QTest::keyClick(pg->LsCategorias, Qt::Key_Down);
        QTest::keyClick(pg->LsCategorias, Qt::Key_Space);
        QCOMPARE(pg->LsCategorias->item(1)->checkState(), Qt::Checked);
        QCOMPARE(pg->LsCategorias->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(estado(1).checked);
        QVERIFY(pg->LsCategorias->toolTip().contains(QStringLiteral("barra de espaço")));
        QTest::keyClick(pg->LsCategorias, Qt::Key_Space);
        QCOMPARE(pg->LsCategorias->item(1)->checkState(), Qt::Unchecked);
    }

    void titulosEMapeamento() {
        carrega(QStringLiteral("a;b;c\nd;e;f\n"));
        QCOMPARE(pg->Numeros[Email]->maximum(), 3);
        mapeia(Email, 2);
        mapeia(Obs, 2);
        QCOMPARE(pg->grid->titulo(0), QStringLiteral("Coluna 1(Nome)"));
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)(Obs)"));
        QCOMPARE(pg->grid->titulo(2), QStringLiteral("Coluna 3"));
        // Ticking "Inexistente" again takes the field off its column; the number box is clamped.
        pg->Inexistentes[Obs]->click();
        QVERIFY(!pg->Numeros[Obs]->isEnabled());
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)"));
        pg->Numeros[Email]->setValue(9);
        QCOMPARE(pg->Numeros[Email]->value(), 3);
    }

    void removerLinhasEColunas() {
        carrega(QStringLiteral("a;b;c\nd;e;f\n"));
        mapeia(Email, 3);
        pg->grid->setCurrentCell(0, 1);
        pg->MiRemover_Coluna_GridClick();
        QCOMPARE(pg->grid->columnCount(), 2);
        QCOMPARE(pg->Numeros[Email]->maximum(), 2);
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(E-mail)"));
        pg->grid->setCurrentCell(0, 0);
        pg->MiRemover_Linha_GridClick();
        QCOMPARE(pg->grid->rowCount(), 1);
        QCOMPARE(pg->grid->texto(0, 0), QStringLiteral("d"));
        // The only row and the only column are emptied, not removed.
        pg->MiRemover_Linha_GridClick();
        QCOMPARE(pg->grid->rowCount(), 1);
        QVERIFY(pg->grid->texto(0, 0).isEmpty() && pg->grid->texto(0, 1).isEmpty());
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
        pg->grid->setCurrentCell(0, 1);
        if (shiftF10) {
            QTest::keyClick(pg->grid, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            QContextMenuEvent tecla(QContextMenuEvent::Keyboard, QPoint(1, 1));
            QApplication::sendEvent(pg->grid, &tecla);
        }
        QTRY_VERIFY_WITH_TIMEOUT(pg->Popup->isVisible(), 5000);
        pg->MiRemover_Linha_Grid->trigger();
        pg->Popup->close();
        QCOMPARE(pg->grid->rowCount(), 1);
        QCOMPARE(pg->grid->texto(0, 0), QStringLiteral("c"));
    }

    void nadaCarregado() {
        pg->BtImportarClick();
        QVERIFY(st->messages.isEmpty());
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 0);
    }

    void arquivoIlegivel() {
        const QString nome = dir.filePath(QStringLiteral("sumiu.csv"));
        QVERIFY(!pg->Carrega_Arquivo(nome, TipoArquivo::Csv));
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
        const QString arquivo = escreve("Ana;ana@x.com\n", QStringLiteral("lista.txt"));
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return static_cast<QDialog*>(w)->reject();
            d->selectNameFilter(d->nameFilters().value(1)); // Excel (.xls)
            digita(d, arquivo);
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        });
        pg->BtCarregarClick();
        QCOMPARE(st->messages.size(), 1);
        QVERIFY(st->messages[0].text.contains(QStringLiteral("lista.txt")));
        Station::onModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) return static_cast<QDialog*>(w)->reject();
            d->selectNameFilter(d->nameFilters().value(0));
            digita(d, arquivo);
            static_cast<QDialog*>(d)->done(QDialog::Accepted);
        });
        pg->BtCarregarClick();
        QCOMPARE(pg->grid->columnCount(), 2);
        QCOMPARE(pg->grid->texto(0, 1), QStringLiteral("ana@x.com"));
    }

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
            db::Transaction t(st->base().database());
            db::Query q(
                t, QStringLiteral("update contatos set forma_tratamento = 'Sr.' where cod_contato = :k"));
            q.bind(QStringLiteral("k"), joao);
            q.exec();
            t.commit();
        }
        st->link(joao, st->addCategory(QStringLiteral("Antiga")));
        st->addCategory(QStringLiteral("Nova"));
        st->showPage(pg);
        carrega(QStringLiteral(" João ;JOAO@Novo.com\nMaria;\n"));
        mapeia(Email, 2);
        for (const QString& c : marcadas)
            marcaCategoria(c);
        pg->findChild<QRadioButton*>(modo)->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(contatos(), esperado);
        QCOMPARE(categoriasDe(joao), categorias);
        QCOMPARE(pg->Ultimo_Resultado.recusados, recusados);
        QCOMPARE(textos().constLast(), QStringLiteral("Importação finalizada."));
        QCOMPARE(pg->GbListagem->title(),
                 QStringLiteral("Importando contato 2 de 2 (Importado:%1 Não importado:%2)")
                     .arg(2 - recusados)
                     .arg(recusados));
        if (recusados)
            QCOMPARE(
                textos().constFirst(),
                QStringLiteral("Os seguintes contatos não puderam ser importadas:\r\rJoão - joao@novo.com"));
        QVERIFY(pg->BtImportar->isEnabled());
    }

    // An update goes through the contact-saving service: a contact another station holds in an
    // open change is refused whole (its fields and categories untouched), the other rows go in, and
    // what that station saved before the run stays where the file brings nothing.
    void atualizarContatoSeguroPorOutraEstacao() {
        const int ana = st->addContact(QStringLiteral("Ana"), QStringLiteral("ana@x.com"));
        const int bia = st->addContact(QStringLiteral("Bia"), QStringLiteral("bia@x.com"));
        st->addCategory(QStringLiteral("Nova"));
        auto outra = st->base().attach();
        {
            db::Transaction t(*outra);
            db::Query q(t,
                        QStringLiteral("update contatos set obs = 'da outra estação' where cod_contato = %1")
                            .arg(bia));
            q.exec();
            t.commit();
        }
        db::Transaction segura(*outra);
        db::Query trava(
            segura, QStringLiteral("update contatos set cargo = 'editando' where cod_contato = %1").arg(ana));
        trava.exec();
        st->showPage(pg);
        carrega(QStringLiteral("Ana;Natal\nBia;Olinda\n"));
        mapeia(Cidade, 2);
        marcaCategoria(QStringLiteral("Nova"));
        pg->CkAtualizar->setChecked(true);
        pg->CkDuplicar2->setChecked(true);
        pg->BtImportarClick();
        segura.rollback();
        QCOMPARE(pg->Ultimo_Resultado.recusas, QStringList{QStringLiteral("Ana -")});
        QCOMPARE(contatos(), (QStringList{"Ana|ana@x.com||||", "Bia|bia@x.com||Olinda|da outra estação|"}));
        QCOMPARE(categoriasDe(ana), QStringList{});
        QCOMPARE(categoriasDe(bia), QStringList{"Nova"});
    }

    void numeroSegueContando() {
        st->addContact(QStringLiteral("João"));
        st->addContact(QStringLiteral("João (1)"));
        carrega(QStringLiteral("João\n"));
        pg->CkNumero->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome = 'João (2)'")), 1);
    }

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
        pg->CkDuplicar2->setChecked(duplicar);
        pg->BtImportarClick();
        QCOMPARE(contatos(), esperado);
    }

    // Every kind of failing row is undone alone and listed; the others go in.
    void linhasRecusadas() {
        const QString longo(71, QLatin1Char('x'));
        carrega(QStringLiteral("Ana;a@x\n%1;l@x\n   ;vazio@x\nŁukasz;p@x\nBeto;b@x\n").arg(longo));
        mapeia(Email, 2);
        pg->BtImportarClick();
        // Any character is stored: a name in Polish goes in like any other.
        QCOMPARE(contatos(), (QStringList{"Ana|a@x||||", QStringLiteral("Łukasz|p@x||||"), "Beto|b@x||||"}));
        QCOMPARE(pg->Ultimo_Resultado.recusas, (QStringList{longo + " - l@x", "- vazio@x"}));
        QCOMPARE(textos().constLast(), QStringLiteral("Importação finalizada."));
    }

    void atualizaOMenorCodigo() {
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
        QTest::newRow("windows-1252") << QByteArray("Nome,Cidade\nJo\xE3o,S\xE3o Paulo\n");
    }
    void textoEmUtf8EWindows1252() {
        QFETCH(QByteArray, bytes);
        QVERIFY(pg->Carrega_Arquivo(escreve(bytes), TipoArquivo::Texto));
        mapeia(Cidade, 2);
        pg->grid->setCurrentCell(0, 0);
        pg->MiRemover_Linha_GridClick(); // the titles' row
        pg->BtImportarClick();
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
        const QString largo = escreve("n;x;e;c\n", QStringLiteral("largo.csv"));
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        mapeia(Email, 3);
        mapeia(Cidade, 4);
        if (acao == QLatin1String("pagina mostrada de novo")) {
            st->showPage(pg);
        } else if (acao == QLatin1String("dialogo cancelado")) {
            Station::onModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
            pg->BtCarregarClick();
            QCOMPARE(pg->grid->columnCount(), 1);
        } else if (acao == QLatin1String("arquivo mais estreito")) {
            QVERIFY(pg->Carrega_Arquivo(escreve("n;e\n", QStringLiteral("estreito.csv")), TipoArquivo::Csv));
            // While the grid is narrower both fields read its last column, and the titles say so.
            QCOMPARE(pg->Numeros[Email]->value(), 2);
            QCOMPARE(pg->Mapa()[Cidade], 1);
            QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2(Cidade)(E-mail)"));
        }
        if (acao != QLatin1String("mesmo arquivo")) {
            // The columns gone, no field reads a column the grid does not have.
            for (int c = 0; c < Num_Campos; ++c)
                QVERIFY(pg->Mapa()[c] < pg->grid->columnCount());
        }
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        QCOMPARE(pg->Numeros[Email]->value(), 3);
        QCOMPARE(pg->Numeros[Cidade]->value(), 4);
        QCOMPARE(pg->Mapa()[Email], 2);
        QCOMPARE(pg->Mapa()[Cidade], 3);
        QCOMPARE(pg->grid->titulo(1), QStringLiteral("Coluna 2"));
        QCOMPARE(pg->grid->titulo(2), QStringLiteral("Coluna 3(E-mail)"));
        QCOMPARE(pg->grid->titulo(3), QStringLiteral("Coluna 4(Cidade)"));
    }

    // A number the user types while the box is clamped is the user's from then on, even when the
    // box already showed it.
    void numeroDigitadoNaCaixaLimitada() {
        const QString largo = escreve("n;x;e\n", QStringLiteral("largo.csv"));
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
        mapeia(Email, 3);
        QVERIFY(pg->Carrega_Arquivo(escreve("n;e\n", QStringLiteral("estreito.csv")), TipoArquivo::Csv));
        QCOMPARE(pg->Numeros[Email]->value(), 2);
        pg->Numeros[Email]->setFocus();
        pg->Numeros[Email]->selectAll();
        QTest::keyClicks(pg->Numeros[Email], QStringLiteral("2"));
        QTest::keyClick(pg->Numeros[Email], Qt::Key_Return);
        QVERIFY(pg->Carrega_Arquivo(largo, TipoArquivo::Csv));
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
        Importador imp(st->modulos());
        Opcoes o;
        o.mapa.fill(-1);
        o.mapa[Nome] = 0;
        o.categorias = {categoria};
        const int n = 20;
        auto abreEFecha = [&] {
            if (janela == QLatin1String("pagina de categorias")) {
                TFrCategorias cats(st->modulos());
                st->showPage(&cats);
                st->showPage(pg);
                return;
            }
            TFCad_Contatos* w = Cad_Contatos();
            w->Carrega_Campos(false, true, true, -1, QStringLiteral("Inserir"));
            w->open();
            QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 10000);
            if (janela == QLatin1String("editor confirmado")) {
                w->EdNome->setText(QStringLiteral("Do Editor"));
                QTest::mouseClick(w->BtConfirmar, Qt::LeftButton);
            }
            if (w->isVisible()) QTest::mouseClick(w->BtVoltar, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        };
        const Resultado r = imp.executa(
            n, [](int l, int) { return QStringLiteral("Pessoa %1").arg(l); }, o,
            [&](int linha, const Resultado&) {
                if (linha == n / 2) abreEFecha();
            });
        QVERIFY2(r.confirmado, qPrintable(r.erro));
        QCOMPARE(r.importados, n);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome like 'Pessoa %'")), n);
        QCOMPARE(st->count(QStringLiteral("contatos_categorias"),
                           QStringLiteral("where cod_contato in (select cod_contato from contatos where nome "
                                          "like 'Pessoa %')")),
                 n);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where nome = 'Do Editor'")),
                 janela == QLatin1String("editor confirmado") ? 1 : 0);
    }

    // During the run the windows paint and the progress line moves, but a press or a key reaches
    // nothing; afterwards they work again.
    void entradaSuspensaDuranteARun() {
        QPushButton outro(QStringLiteral("Outro"), st->host());
        outro.show();
        int cliques = 0;
        connect(&outro, &QPushButton::clicked, this, [&] { ++cliques; });
        Tabela t;
        for (int i = 0; i < 300; ++i)
            t.acrescenta({QStringLiteral("Pessoa %1").arg(i)});
        QVERIFY(pg->Mostra_Tabela(t));
        QString progresso;
        QTimer::singleShot(0, this, [&] {
            progresso = pg->GbListagem->title();
            QTest::mouseClick(&outro, Qt::LeftButton);
            QTest::keyClick(&outro, Qt::Key_Space);
        });
        pg->BtImportarClick();
        QVERIFY2(progresso.startsWith(QStringLiteral("Importando contato ")), qPrintable(progresso));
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
        int vistos = -1;
        const Resultado r = imp.executa(
            3, [](int l, int) { return QStringLiteral("Pessoa %1").arg(l); }, o,
            [&](int linha, const Resultado&) {
                if (linha == 2)
                    vistos = st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0"));
            });
        QVERIFY(r.confirmado);
        QCOMPARE(vistos, 0);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 3);
    }

    // A commit that the database refuses undoes the whole run and says so; nothing is imported.
    void commitQueFalha() {
        st->base().database().executeScript(
            QStringLiteral("CREATE EXCEPTION E_TESTE_COMMIT 'commit recusado';\n"
                           "SET TERM ^ ;\n"
                           "CREATE TRIGGER T_TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN\n"
                           "  IF (EXISTS(SELECT 1 FROM CONTATOS WHERE NOME = 'Recusa o commit')) THEN "
                           "EXCEPTION E_TESTE_COMMIT;\n"
                           "END^\n"
                           "SET TERM ; ^\n"));
        Resultado r;
        {
            // A station that connects after the trigger exists (attachments load it when they start).
            auto conexao = st->base().attach();
            db::Transaction leitura(*conexao), escrita(*conexao);
            ModulosContexto ctx = st->modulos().contexto;
            ctx.registro = nullptr;
            ctx.atualizarListas = nullptr;
            Modulos modulos(*conexao, leitura, escrita, ctx);
            st->addCategory(QStringLiteral("Clientes"));
            // The page of that station, as the user runs it.
            TFrImportar pagina(modulos);
            pagina.Inicializa();
            Tabela t;
            for (const char* n : {"Ana", "Recusa o commit", "Beto"})
                t.acrescenta({QString::fromUtf8(n)});
            pagina.Mostra_Tabela(t);
            pagina.LsCategorias->item(0)->setCheckState(Qt::Checked);
            pagina.BtImportarClick();
            r = pagina.Ultimo_Resultado;
            QVERIFY(pagina.BtImportar->isEnabled());
            QCOMPARE(&modulos.DmContatos.Qy_Ins.transaction(), &escrita);
        }
        QVERIFY(!r.confirmado);
        QCOMPARE(r.importados, 0);
        QVERIFY2(r.erro.contains(QStringLiteral("commit recusado")), qPrintable(r.erro));
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral("where cod_contato > 0")), 0);
        QCOMPARE(st->count(QStringLiteral("contatos_categorias")), 0);
        QCOMPARE(st->messages.size(), 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Erro);
        QVERIFY(st->messages[0].text.contains(QStringLiteral("nenhum contato foi importado")));
    }

    void recusasLongas() {
        QStringList r;
        for (int i = 1; i <= 53; ++i)
            r << QStringLiteral("N%1 - e").arg(i);
        const QString t = textoRecusas(r);
        QCOMPARE(t.count(QLatin1Char('\r')), 50);
        QVERIFY(t.startsWith(QStringLiteral("N1 - e\rN2 - e")));
        QVERIFY(t.endsWith(QStringLiteral("N50 - e\r… e mais 3")));
    }

    // A vCard file maps its own columns; the cards go in with their fields.
    void vcard() {
        const QString arquivo =
            escreve(QStringLiteral("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zoé Lima\r\n"
                                   "EMAIL:Zoe@X.com\r\nORG:Ótica\\, Ltda\r\n"
                                   "ADR:;;Rua B\\, 5;Natal;RN;59000-000;Brasil\r\nEND:VCARD\r\n")
                        .toUtf8(),
                    QStringLiteral("cartao.vcf"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::VCard));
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
        QCOMPARE(v.join(QLatin1Char('|')),
                 QStringLiteral("Zoé Lima|zoe@x.com|Ótica, Ltda|Rua B, 5|Natal|RN|59000-000|Brasil"));
        QVERIFY(!q.next());
    }

    // "(ddd) telefone tipo P" of a contact's telephones, by number.
    QStringList telefonesDe(int contato) {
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

    // A phone's card: the preferred telephone becomes the main one, kinds follow the card (an
    // unknown kind takes the first one; a number twice is stored once), the DDD in parentheses
    // goes to its own column, and the birthday is kept. A telephone too long for the database
    // refuses its card alone.
    void vcardTelefones() {
        const QString arquivo = escreve(
            QStringLiteral(
                "BEGIN:VCARD\nVERSION:3.0\nFN:Carla Dias\nTEL;TYPE=WORK:(11) 3333-4444\n"
                "TEL;TYPE=CELL,pref:+55 11 98888-7777\nTEL:5555\nTEL;TYPE=X-OUTRO:6666\nTEL;TYPE=HOME:5555\n"
                "BDAY:1990-05-10\nEND:VCARD\n"
                "BEGIN:VCARD\nVERSION:3.0\nFN:Número Comprido\nTEL:123456789012345678901234\n"
                "END:VCARD\n")
                .toUtf8(),
            QStringLiteral("telefone.vcf"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::VCard));
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.recusas, QStringList{QStringLiteral("Número Comprido -")});
        const int carla = codigoDe(QStringLiteral("Carla Dias"));
        QVERIFY(carla > 0);
        QCOMPARE(telefonesDe(carla),
                 (QStringList{"() +55 11 98888-7777 Celular P", "(11) 3333-4444 Comercial", "() 5555 Celular",
                              "() 6666 Celular"}));
        QCOMPARE(aniversarioDe(carla), QStringLiteral("10/05/1990"));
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
        st->addPhone(ana, QStringLiteral("5555"), true);
        {
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral(
                               "update contatos set data_aniversario = '1970-01-02' where cod_contato = :k"));
            q.bind(QStringLiteral("k"), ana);
            q.exec();
            t.commit();
        }
        const QString arquivo = escreve(QStringLiteral("BEGIN:VCARD\nVERSION:4.0\nFN:Ana Reis\nTEL:5555\n"
                                                       "TEL;TYPE=home;PREF=1:(21) 7777\nEND:VCARD\n")
                                            .toUtf8(),
                                        QStringLiteral("atualiza.vcf"));
        QVERIFY(pg->Carrega_Arquivo(arquivo, TipoArquivo::VCard));
        QCOMPARE(pg->grid->titulo(VcTelefones), QStringLiteral("Coluna 14(Telefones)"));
        if (semColuna) {
            pg->grid->setCurrentCell(0, VcTelefones);
            pg->MiRemover_Coluna_GridClick();
            QCOMPARE(pg->grid->titulo(VcTelefones), QStringLiteral("Coluna 14"));
            QCOMPARE(pg->grid->titulo(VcAniversario),
                     QStringLiteral("Coluna 13(Aniversário)"));
        }
        pg->CkAtualizar->setChecked(true);
        pg->CkDuplicar2->setChecked(true);
        pg->BtImportarClick();
        QCOMPARE(pg->Ultimo_Resultado.importados, 1);
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral(" where cod_contato > 0")), 1);
        QCOMPARE(telefonesDe(ana), semColuna ? QStringList{"() 5555 Celular P"}
                                             : (QStringList{"() 5555 Celular P", "(21) 7777 Residencial"}));
        QCOMPARE(aniversarioDe(ana), QStringLiteral("02/01/1970"));
    }

    void planilhaXls() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString csv = escreve(QStringLiteral("Nome,E-mail,CPF\nJosé Araújo,jose@x.com,12345678901\n"
                                                   "José Araújo,outro@x.com,1\n,,\nLia,,\n")
                                        .toUtf8(),
                                    QStringLiteral("planilha.csv"));
        QProcess p;
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("--headless"),
                 QStringLiteral("-env:UserInstallation=file://") + dir.filePath("perfil"),
                 QStringLiteral("--infilter=CSV:44,34,76,1,,1046,false,true"), QStringLiteral("--convert-to"),
                 QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), csv});
        p.waitForFinished(180000);
        QVERIFY(pg->Carrega_Arquivo(dir.filePath(QStringLiteral("planilha.xls")), TipoArquivo::Xls));
        QCOMPARE(pg->grid->rowCount(), 5);
        mapeia(Email, 2);
        mapeia(CnpjCpf, 3);
        pg->grid->setCurrentCell(0, 0);
        pg->MiRemover_Linha_GridClick();
        pg->BtImportarClick();
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral(
                           "select nome, email, cnpj_cpf from contatos where cod_contato > 0 order by 1, 2"));
        q.open();
        QStringList l;
        while (q.next())
            l << q.asString("NOME") + "|" + q.asString("EMAIL") + "|" + q.asString("CNPJ_CPF");
        QCOMPARE(l, (QStringList{"José Araújo|jose@x.com|12345678901", "Lia||"}));
        // The repeated name and the empty row are the refused ones.
        QCOMPARE(pg->Ultimo_Resultado.recusas, (QStringList{"José Araújo - outro@x.com", "-"}));
    }

    // The consent record comes in through the mapping; an update keeps the parts the file lacks.
    void consentimentoMapeado() {
        const int ana = st->addContact(QStringLiteral("Ana"), QStringLiteral("a@x"));
        {
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("update contatos set texto_consentimento = 'Texto antigo' where cod_contato = %1")
                               .arg(ana));
            q.exec();
            t.commit();
        }
        carrega(QStringLiteral("Ana;Consentimento;05/03/2026;Formulário do site\nBeto;Legítimo interesse;2026-01-02;\n"));
        mapeia(BaseLegal, 2);
        mapeia(DataConsentimento, 3);
        mapeia(OrigemConsentimento, 4);
        QVERIFY(pg->grid->titulo(1).endsWith(QStringLiteral("(Base legal)")));
        pg->CkAtualizar->setChecked(true);
        pg->BtImportarClick();
        db::Transaction t(st->base().database());
        db::Query q(
            t, QStringLiteral(
                   "select nome || '|' || base_legal || '|' || coalesce(data_consentimento, '') || '|' || "
                   "origem_consentimento || '|' || coalesce(texto_consentimento, '') from contatos "
                   "where cod_contato > 0 order by cod_contato"));
        q.open();
        QStringList l;
        while (q.next())
            l << q.value(0).toString();
        QCOMPARE(l, (QStringList{"Ana|Consentimento|2026-03-05|Formulário do site|Texto antigo",
                                 "Beto|Legítimo interesse|2026-01-02||"}));
    }
};

QTEST_MAIN(TstPagina)
#include "tst_pagina.moc"
