// "Exportar Contatos" from the main window through the real contacts page, grid and save dialog,
// against a real database: what is written, in which order, and what the user is told.
#include "contacts/fr_contatos.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "office.h"
#include "shell/principal.h"
#include "station.h"
#include "transfer/export/export_format.h"
#include "transfer/transfer.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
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

    // Presses "Exportar Contatos" and answers the save dialog with a filter index and a name;
    // returns the dialog's title and filters ("" when no dialog came).
    QString exporta(int indice, const QString& nome, QStringList* filtros = nullptr, int esperaMs = 60000) {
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
        w->BtExportar->click();
        return titulo;
    }
    QStringList textos() const {
        QStringList t;
        for (const auto& m : st->messages)
            t << QString::number(m.kind) + ":" + m.text;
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
        QCOMPARE(st->messages[0].kind, 3);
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
