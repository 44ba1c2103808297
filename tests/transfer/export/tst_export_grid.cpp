// "Exportar Contatos" from the main window through the real contacts page, grid and save dialog,
// against a real database: what is written, in which order, and what the user is told.
#include "contacts/fr_contatos.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "support/office.h"
#include "shell/principal.h"
#include "support/station.h"
#include "transfer/export/export_format.h"
#include "transfer/export/exportar_grid.h"
#include "transfer/export/vcard_writer.h"
#include "transfer/transfer.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using station::Station;

class TstExportGrid : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    std::unique_ptr<TFPrincipal> w;
    TFrContatos* page = nullptr;
    QTemporaryDir dados, saida;

    // Presses "Exportar Contatos" (or runs `comando`) and answers the save dialog with a filter
    // index and a name; returns the dialog's title and filters ("" when no dialog came).
    QString exporta(int indice, const QString& nome, QStringList* filtros = nullptr, int esperaMs = 60000,
                    const std::function<void()>& comando = {}) {
        QString titulo;
        Station::onModal(
            [&](QWidget* m) {
                auto* d = qobject_cast<QFileDialog*>(m);
                if (!d) {
                    titulo = QStringLiteral("<outra janela: %1>").arg(m->metaObject()->className());
                    m->close();
                    return;
                }
                titulo = d->windowTitle();
                if (filtros) *filtros = d->nameFilters();
                // As a user does: the folder, the format, then the name typed in its box.
                d->setDirectory(QFileInfo(nome).absolutePath());
                d->selectNameFilter(d->nameFilters().value(indice - 1));
                QTest::qWait(50);
                auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (edit) edit->setText(QFileInfo(nome).fileName());
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
                if (d->isVisible()) {
                    titulo = QStringLiteral("<o diálogo recusou o nome>");
                    d->reject();
                }
            },
            esperaMs);
        if (comando)
            comando();
        else
            w->BtExportar->click();
        return titulo;
    }
    QStringList textos() const {
        QStringList t;
        for (const auto& m : st->messages)
            t << QString::number(int(m.kind)) + ":" + m.text;
        return t;
    }
    static QByteArray le(const QString& f) {
        QFile x(f);
        return x.open(QIODevice::ReadOnly) ? x.readAll() : QByteArray();
    }
    void aniversario(int codigo, const QDate& d) {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("update contatos set data_aniversario = :d where cod_contato = :c"));
        q.bind(QStringLiteral("d"), d);
        q.bind(QStringLiteral("c"), codigo);
        q.exec();
        t.commit();
    }
    // `n` contacts in one transaction, in name order by their number: names with the delimiters,
    // quotes and letters outside ASCII, some without e-mail, some with a birthday and a telephone.
    void muitosContatos(int n) {
        db::Transaction t(st->base().database());
        db::Query q(t, QStringLiteral("insert into contatos (nome, email, cidade, data_aniversario) "
                                      "values (:nome, :email, :cidade, :aniversario) returning cod_contato"));
        db::Query tel(t, QStringLiteral("insert into contatos_telefones (cod_contato, telefone, principal, ddd_ddi, cod_tipo) "
                                        "values (:c, :t, 'P', '11', (select min(cod_tipo) from tipos_telefones "
                                        "where cod_tipo > 0))"));
        for (int i = 0; i < n; ++i) {
            q.bind(QStringLiteral("nome"), QStringLiteral("Contato %1 %2").arg(i, 5, 10, QChar('0')).arg(QStringList{
                                               "Ana; Maria", "Bruno \"Bê\"", "Çécile, Ltda", "João\r\nSilva"}[i % 4]));
            q.bind(QStringLiteral("email"), i % 5 ? QStringLiteral("c%1@x.com").arg(i) : QString(""));
            q.bind(QStringLiteral("cidade"), i % 3 ? QStringLiteral("São Paulo") : QString(""));
            q.bind(QStringLiteral("aniversario"), i % 7 ? QVariant(QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28))
                                                        : QVariant());
            q.exec();
            if (i % 11 == 0) {
                tel.bind(QStringLiteral("c"), q.asInt(QStringLiteral("COD_CONTATO")));
                tel.bind(QStringLiteral("t"), QStringLiteral("9%1").arg(i, 8, 10, QChar('0')));
                tel.exec();
            }
        }
        t.commit();
    }
    // The contents of a zip file, entry by entry, but for the entries that carry the time of
    // writing; empty when it cannot be read.
    static QByteArray conteudoZip(const QString& arquivo) {
        QProcess p;
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "for n in z.namelist():\n"
                                "    if n != 'docProps/core.xml':\n"
                                "        sys.stdout.buffer.write(n.encode() + b'\\n' + z.read(n) + b'\\n')\n"),
                 arquivo});
        p.waitForFinished(60000);
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }
    // Three contacts, and the grid showing birthday, name and e-mail in that visual order.
    void tresContatos() {
        const int ana = st->addContact(QStringLiteral("Ana; Maria"), QStringLiteral("ana@x.com"));
        aniversario(ana, QDate(1980, 2, 1));
        st->addPhone(ana, QStringLiteral("98765-4321"), true, QStringLiteral("11"));
        st->addContact(QStringLiteral("Bruno \"Bê\""));
        st->addContact(QStringLiteral("Çécile, Ltda"), QStringLiteral("c@x"));
        w->BtContatos->click();
        page->Grid->setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")},
                                {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
                                {QStringLiteral("DATA_ANIVERSARIO"), QStringLiteral("Aniversário")}});
        page->Grid->horizontalHeader()->moveSection(2, 0);
    }

private slots:
    void initTestCase() {
        st = std::make_unique<Station>();
        contacts::registerPages();
        transfer::registerTransfer();
        w = std::make_unique<TFPrincipal>();
        w->LsConfig = QStringList{st->base().name(), dados.path() + "/"};
        w->show();
        page = qobject_cast<TFrContatos*>(w->FrContatos);
        QVERIFY(page);
    }
    void cleanupTestCase() {
        w.reset();
        st.reset();
    }
    void init() { st->reset(); }

    void listaVazia() {
        w->MiExportar_Contatos->trigger();
        QCOMPARE(exporta(2, saida.filePath("nada"), nullptr, 2000), QString());
        QTest::qWait(2200); // the watcher gives up before the next test
        QVERIFY(st->messages.isEmpty());
        QVERIFY(page->isVisible());
        QVERIFY(!w->BtExportar->isChecked());
        QVERIFY(QDir(saida.path()).isEmpty());
    }

    void formatos_data() {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QByteArray>("esperado"); // the bytes, or what the file starts with
        const QByteArray pv = "01/02/1980;\"Ana; Maria\";ana@x.com\r\n\"\";\"Bruno \"\"B\xEA\"\"\";\"\"\r\n"
                              "\"\";\xC7\xE9\x63ile, Ltda;c@x\r\n";
        const QByteArray v = "01/02/1980,Ana; Maria,ana@x.com\r\n\"\",\"Bruno \"\"B\xEA\"\"\",\"\"\r\n"
                             "\"\",\"\xC7\xE9\x63ile, Ltda\",c@x\r\n";
        QTest::newRow("1 xls") << 1 << ".xls" << QByteArray("\xD0\xCF\x11\xE0");
        QTest::newRow("2 csv comma") << 2 << ".csv" << v;
        QTest::newRow("3 csv semicolon") << 3 << ".csv" << pv;
        QTest::newRow("4 doc") << 4 << ".doc" << QByteArray("{\\rtf1");
        QTest::newRow("5 html") << 5 << ".html" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("6 txt comma") << 6 << ".txt" << v;
        QTest::newRow("7 txt semicolon") << 7 << ".txt" << pv;
        QTest::newRow("8 xlsx") << 8 << ".xlsx" << QByteArray("PK");
        QTest::newRow("9 vcard") << 9 << ".vcf" << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\n");
    }
    void formatos() {
        QFETCH(int, indice);
        QFETCH(QString, ext);
        QFETCH(QByteArray, esperado);
        tresContatos();
        page->Grid->goToRow(1);
        QStringList filtros;
        const QString nome = saida.filePath(QStringLiteral("lista%1").arg(indice));
        QCOMPARE(exporta(indice, nome, &filtros), QStringLiteral("Exportar Registros"));
        QCOMPARE(filtros, exportacao::filtrosDialogo());
        QCOMPARE(textos(), QStringList{"2:Exportação realizada com sucesso."});
        QCOMPARE(page->Qy->currentRow(), 1);
        const QByteArray b = le(nome + ext);
        // Made with the user's usual permissions, like any file the user saves there.
        QFile comum(saida.filePath("comum"));
        QVERIFY(comum.open(QIODevice::WriteOnly));
        comum.close();
        QCOMPARE(QFileInfo(nome + ext).permissions(), QFileInfo(comum).permissions());
        QVERIFY2(b.startsWith(esperado), b.left(200).constData());
        const QVector<QStringList> tabela = {
            {"01/02/1980", "Ana; Maria", "ana@x.com"}, {"", "Bruno \"Bê\"", ""}, {"", "Çécile, Ltda", "c@x"}};
        QVector<QStringList> lido;
        QString erro;
        if (indice == 1) {
            QVERIFY2(office::leXls(nome + ext, lido, &erro), qPrintable(erro));
            QCOMPARE(lido, tabela);
        } else if (indice == 5) {
            QVERIFY2(office::leHtml(nome + ext, lido, &erro), qPrintable(erro));
            QCOMPARE(lido, tabela);
        } else if (indice == 9) {
            // Every listed contact, whole: the telephone is not a grid column.
            QCOMPARE(b.count("BEGIN:VCARD"), 3);
            QVERIFY(b.contains("\r\nTEL;TYPE=cell;PREF=1:(11) 98765-4321\r\n"));
            QVERIFY(b.contains("\r\nBDAY:19800201\r\n"));
            QVERIFY(b.contains("\r\nFN:Bruno \"B\xC3\xAA\"\r\n"));
        }
    }

    // The grid reads rows as it shows them; the export writes them all and leaves the user's place.
    void todasAsLinhas() {
        for (int i = 0; i < 400; ++i)
            st->addContact(QStringLiteral("Contato %1").arg(i, 4, 10, QChar('0')));
        w->BtContatos->click();
        page->Grid->setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")}});
        QVERIFY(page->Qy->fetchedCount() < 400);
        page->Grid->goToRow(7);
        const QString nome = saida.filePath("todas.csv");
        QCOMPARE(exporta(3, nome), QStringLiteral("Exportar Registros"));
        const QList<QByteArray> linhas = le(nome).split('\n');
        QCOMPARE(linhas.size(), 401);
        QCOMPARE(linhas[0], QByteArray("Contato 0000\r"));
        QCOMPARE(linhas[399], QByteArray("Contato 0399\r"));
        QCOMPARE(page->Qy->currentRow(), 7);
        QCOMPARE(page->Grid->currentRowNumber(), 7);
    }

    // After Ctrl+T on a list longer than the grid has read (and longer than one batch of the
    // walk), every format writes the same bytes as from the list read whole.
    void linhasNaoLidasComoLidas_data() {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("ext");
        for (const exportacao::FormatoInfo& f : exportacao::formatos()) {
            const int indice = int(&f - exportacao::formatos().constData()) + 1;
            QTest::newRow(qPrintable(QString::number(indice) + f.extensao)) << indice << f.extensao;
        }
    }
    void linhasNaoLidasComoLidas() {
        QFETCH(int, indice);
        QFETCH(QString, ext);
        const int n = 5000;
        muitosContatos(n);
        w->BtContatos->click();
        page->Grid->setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")},
                                {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
                                {QStringLiteral("CIDADE"), QStringLiteral("Cidade")},
                                {QStringLiteral("DATA_ANIVERSARIO"), QStringLiteral("Aniversário")}});
        // The shortcut acts in the active window (a save dialog was the last one).
        QApplication::setActiveWindow(w.get());
        page->Grid->setFocus();
        QTest::keyClick(page->Grid, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(page->Grid->wholeListMarked());
        const int lidas = page->Qy->fetchedCount();
        QVERIFY2(lidas < n, qPrintable(QString::number(lidas)));
        const QString andando = saida.filePath(QStringLiteral("andando%1").arg(indice));
        QCOMPARE(exporta(indice, andando), QStringLiteral("Exportar Registros"));
        QCOMPARE(textos(), QStringList{"2:Exportação realizada com sucesso."});
        // The grid's own rows are as they were: the export did not read them into the list.
        QCOMPARE(page->Qy->fetchedCount(), lidas);

        page->Qy->fetchAll();
        QCOMPARE(page->Qy->fetchedCount(), n);
        st->messages.clear();
        const QString lidaInteira = saida.filePath(QStringLiteral("inteira%1").arg(indice));
        QCOMPARE(exporta(indice, lidaInteira), QStringLiteral("Exportar Registros"));
        QCOMPARE(textos(), QStringList{"2:Exportação realizada com sucesso."});

        const QByteArray a = le(andando + ext), b = le(lidaInteira + ext);
        QVERIFY(a.size() > n * 10);
        if (ext == QLatin1String(".xlsx")) {
            // The zip and its document properties carry the time of writing.
            const QByteArray za = conteudoZip(andando + ext);
            QVERIFY(za.contains("xl/worksheets/sheet1.xml"));
            QVERIFY(za == conteudoZip(lidaInteira + ext));
        } else {
            QVERIFY2(a == b, qPrintable(QStringLiteral("%1 x %2 bytes").arg(a.size()).arg(b.size())));
        }
        if (ext == QLatin1String(".vcf")) QCOMPARE(a.count("BEGIN:VCARD"), n);
        if (ext == QLatin1String(".csv") || ext == QLatin1String(".txt")) {
            QVERIFY(a.contains("Contato 04999 "));
            QVERIFY(a.endsWith("\r\n"));
        }
    }

    // A database error while the rows are walked: the user is told, and nothing half-written is
    // left under the name or beside it.
    void erroNoMeioDaLista_data() {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("ext");
        QTest::newRow("csv") << 3 << ".csv";
        QTest::newRow("xlsx") << 8 << ".xlsx";
        QTest::newRow("vcard") << 9 << ".vcf";
        QTest::newRow("xls") << 1 << ".xls";
    }
    void erroNoMeioDaLista() {
        QFETCH(int, indice);
        QFETCH(QString, ext);
        muitosContatos(3000);
        int ultimo = 0;
        {
            db::Transaction t(st->base().database());
            db::Query q(t, QStringLiteral("select max(cod_contato) from contatos"));
            q.open();
            QVERIFY(q.next());
            ultimo = q.value(0).toInt();
        }
        // A list whose last rows the engine cannot give: a division by zero in the row before them.
        db::Transaction t(st->base().database());
        ListQuery qy(t);
        qy.setLines({QStringLiteral("select c.cod_contato, c.nome, 1 / (c.cod_contato - %1) as d").arg(ultimo - 10),
                     QStringLiteral("from contatos c"), QStringLiteral("where c.cod_contato > 0"),
                     QStringLiteral("order by c.cod_contato")});
        QWidget janela;
        auto* grid = new DbGrid(&janela);
        grid->setQuery(&qy);
        qy.open();
        grid->setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")}});
        janela.resize(600, 400);
        janela.show();
        QVERIFY(qy.fetchedCount() < 3000);
        const QString nome = saida.filePath(QStringLiteral("quebrada"));
        QCOMPARE(exporta(indice, nome, nullptr, 60000, [&] { exportacao::Exportar_DBGrid(grid, true); }),
                 QStringLiteral("Exportar Registros"));
        const QStringList t2 = textos();
        QCOMPARE(t2.size(), 1);
        QVERIFY2(t2[0].startsWith("1:Não foi possível exportar para o arquivo") && t2[0].contains(nome + ext),
                 qPrintable(t2.join('|')));
        QCOMPARE(QDir(saida.path()).entryList({"quebrada*"}, QDir::Files | QDir::Hidden), QStringList());
        // The window lives on and the grid's list is as it was.
        QVERIFY(janela.isVisible());
        QVERIFY(qy.isOpen());
    }

    // Cards are read a group of contacts at a time: each card has its own contact's telephones
    // (the main one first) and categories (by name), in the list's order across groups, and a
    // contact the list shows twice gets two cards.
    void vcardEmGrupos() {
        const int n = 150;
        QMap<QString, exportacao::ContatoVCard> esperados;
        {
            db::Transaction t(st->base().database());
            auto um = [&t](const QString& sql) {
                db::Query q(t, sql);
                q.open();
                return q.next() ? q.value(0) : QVariant();
            };
            const int celular = um(QStringLiteral("select cod_tipo from tipos_telefones where nome = 'Celular'")).toInt();
            const int fax = um(QStringLiteral("select cod_tipo from tipos_telefones where nome = 'Fax'")).toInt();
            QVERIFY(celular > 0 && fax > 0);
            QVector<QPair<int, QString>> categorias;
            for (const QString& nome : {QStringLiteral("Zeta"), QStringLiteral("Alfa"), QStringLiteral("Meio")}) {
                db::Query c(t, QStringLiteral("insert into categorias (nome) values (:n) returning cod_categoria"));
                c.bind(QStringLiteral("n"), nome);
                c.exec();
                categorias.push_back({int(c.asInt(QStringLiteral("COD_CATEGORIA"))), nome});
            }
            db::Query q(t, QStringLiteral("insert into contatos (nome, email, cidade) values (:nome, :email, :cidade) "
                                          "returning cod_contato"));
            db::Query tel(t, QStringLiteral("insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, "
                                            "principal) values (:c, :t, '', :tipo, :p)"));
            db::Query liga(t, QStringLiteral("insert into contatos_categorias (cod_contato, cod_categoria) values (:c, :k)"));
            for (int i = 0; i < n; ++i) {
                exportacao::ContatoVCard e;
                e.nome = QStringLiteral("Pessoa %1").arg(i, 3, 10, QChar('0'));
                e.email = QStringLiteral("p%1@x.com").arg(i);
                e.cidade = i % 2 ? QStringLiteral("Recife") : QString();
                q.bind(QStringLiteral("nome"), e.nome);
                q.bind(QStringLiteral("email"), e.email);
                q.bind(QStringLiteral("cidade"), e.cidade);
                q.exec();
                const int codigo = int(q.asInt(QStringLiteral("COD_CONTATO")));
                // A fax first, then the main mobile: the card lists the main one first.
                for (int k = 0; k < i % 3; ++k) {
                    const bool principal = k == 1;
                    const QString numero = QStringLiteral("%1%2").arg(principal ? 9 : 3).arg(i, 7, 10, QChar('0'));
                    tel.bind(QStringLiteral("c"), codigo);
                    tel.bind(QStringLiteral("t"), numero);
                    tel.bind(QStringLiteral("tipo"), principal ? celular : fax);
                    tel.bind(QStringLiteral("p"), principal ? QStringLiteral("P") : QString());
                    tel.exec();
                }
                if (i % 3 == 2)
                    e.telefones = {{QString(), QStringLiteral("9%1").arg(i, 7, 10, QChar('0')), QStringLiteral("Celular"), true},
                                   {QString(), QStringLiteral("3%1").arg(i, 7, 10, QChar('0')), QStringLiteral("Fax"), false}};
                else if (i % 3 == 1)
                    e.telefones = {{QString(), QStringLiteral("3%1").arg(i, 7, 10, QChar('0')), QStringLiteral("Fax"), false}};
                // Linked in the order Zeta, Alfa, Meio; the card has them by name.
                for (int k = 0; k < i % 4; ++k) {
                    liga.bind(QStringLiteral("c"), codigo);
                    liga.bind(QStringLiteral("k"), categorias[k].first);
                    liga.exec();
                }
                QStringList cats;
                for (int k = 0; k < i % 4; ++k)
                    cats << categorias[k].second;
                cats.sort();
                e.categorias = cats;
                esperados.insert(e.nome, e);
            }
            t.commit();
        }
        // The list: names from last to first, each contact twice in a row.
        db::Transaction t(st->base().database());
        ListQuery qy(t);
        qy.setLines({QStringLiteral("select c.cod_contato, c.nome from contatos c"),
                     QStringLiteral("join (select 1 as v from rdb$database union all select 2 from rdb$database) d on 1 = 1"),
                     QStringLiteral("where c.cod_contato > 0"), QString(), QStringLiteral("order by c.nome desc, d.v")});
        QWidget janela;
        auto* grid = new DbGrid(&janela);
        grid->setQuery(&qy);
        qy.open();
        grid->setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome")}});
        janela.resize(600, 400);
        janela.show();
        QByteArray esperado;
        const QList<exportacao::ContatoVCard> porNome = esperados.values();
        for (auto it = porNome.crbegin(); it != porNome.crend(); ++it)
            esperado += exportacao::vcard(*it) + exportacao::vcard(*it);
        const QString arquivo = saida.filePath(QStringLiteral("grupos.vcf"));
        QString erro;
        QVERIFY2(exportacao::exportaGrid(grid, arquivo, exportacao::Formato::VCard, &erro), qPrintable(erro));
        const QByteArray escrito = le(arquivo);
        QCOMPARE(escrito.count("BEGIN:VCARD"), 2 * n);
        QCOMPARE(escrito, esperado);
    }

    // The name written differs from the name chosen: replacing it is asked, and refusing keeps it.
    void substituir_data() {
        QTest::addColumn<bool>("sim");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void substituir() {
        QFETCH(bool, sim);
        tresContatos();
        const QString alvo = saida.filePath("existente.csv");
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("antigo");
        f.close();
        st->answers << sim;
        exporta(3, saida.filePath("existente"));
        QCOMPARE(st->messages.size(), sim ? 2 : 1);
        QCOMPARE(st->messages[0].kind, shell::MessageKind::Confirmacao);
        QVERIFY(st->messages[0].text.contains(alvo));
        QCOMPARE(le(alvo) == "antigo", !sim);
        if (sim) QCOMPARE(st->messages[1].text, QStringLiteral("Exportação realizada com sucesso."));
    }

    // A file that cannot be written: an error naming it, no success, nothing left behind.
    void falhaAoGravar() {
        tresContatos();
        const QString alvo = saida.filePath("pasta.csv");
        QVERIFY(QDir().mkpath(alvo));
        exporta(2, saida.filePath("pasta"));
        const QStringList t = textos();
        QCOMPARE(t.size(), 2); // the question about replacing, then the error
        QVERIFY2(t[1].startsWith("1:") && t[1].contains(alvo), qPrintable(t.join('|')));
        QVERIFY(QFileInfo(alvo).isDir());
        QCOMPARE(QDir(saida.path()).entryList({"pasta.csv.*"}, QDir::Files), QStringList());
    }
};

QTEST_MAIN(TstExportGrid)
#include "tst_export_grid.moc"
