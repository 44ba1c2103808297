// Export, then import into the emptied database: the same contacts come back. The list is written
// from the real contacts page's grid by the export's writers (the vCard from the whole contacts)
// and read back by the real import page, on a real database.
#include "contacts/fr_contatos.h"
#include "data/db.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "shell/principal.h"
#include "support/station.h"
#include "transfer/export/exportar_grid.h"
#include "transfer/export/texto_writers.h"
#include "transfer/export/xls_writer.h"
#include "transfer/export/xlsx_writer.h"
#include "transfer/import/fr_importar.h"
#include "transfer/import/pacote.h"
#include "transfer/import/texto.h"
#include "transfer/import/xls.h"
#include "transfer/transfer.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using exportacao::Formato;
using station::Station;
using namespace importacao;

namespace {

// The grid's columns in the order exported, with the import field that reads each back (-1: the
// text import has no field for it). The shown-only ones sit between the others on purpose.
struct Coluna {
    const char* campo;
    const char* titulo;
    int importa;
};
const Coluna Colunas[] = {
    {"NOME", "Nome", Nome},
    {"TELEFONE", "Telefone", -1},
    {"EMAIL", "E-mail", Email},
    {"CNPJ_CPF", "Cpf/Cnpj", CnpjCpf},
    {"ENDERECO", "Endereço", Endereco},
    {"CEP", "CEP", Cep},
    {"BAIRRO", "Bairro", Bairro},
    {"CIDADE", "Cidade", Cidade},
    {"ESTADO", "Estado", Uf},
    {"DATA_ANIVERSARIO", "Aniversário", -1},
    {"PAIS", "País", Pais},
    {"CARGO", "Cargo", Cargo},
    {"EMPRESA", "Empresa", Empresa},
    {"SITE", "Site", Site},
};
// What the grid carries, and what only the whole contact (the vCard) adds.
const char* const Da_Lista =
    "nome, email, cnpj_cpf, endereco, cep, bairro, cidade, estado, pais, cargo, empresa, site";
const char* const Do_Contato = ", obs, contato, dados_bancarios, inscricao_estadual, data_aniversario";

struct Telefone {
    const char *ddd, *numero, *tipo;
    bool principal;
};

} // namespace

class TstIdaEVolta : public QObject {
    Q_OBJECT
    std::unique_ptr<Station> st;
    std::unique_ptr<TFPrincipal> w;
    TFrContatos* contatos = nullptr;
    TFrImportar* imp = nullptr;
    QTemporaryDir dados, saida;

    int insere(const QVariantMap& campos, const QList<Telefone>& telefones = {}) {
        db::Transaction t(st->base().database());
        const QStringList nomes = campos.keys();
        db::Query q(t, QStringLiteral("insert into contatos (%1) values (:%2)")
                           .arg(nomes.join(QLatin1Char(',')), nomes.join(QStringLiteral(",:"))));
        for (const QString& n : nomes)
            q.bind(n, campos[n]);
        q.exec();
        db::Query k(t, QStringLiteral("select max(cod_contato) from contatos"));
        k.open();
        k.next();
        const int codigo = k.value(0).toInt();
        k.close();
        db::Query f(
            t, QStringLiteral(
                   "insert into contatos_telefones (cod_contato, ddd_ddi, telefone, principal, cod_tipo) "
                   "values (:c, :d, :t, :p, (select cod_tipo from tipos_telefones where nome = :tipo))"));
        for (const Telefone& x : telefones) {
            f.bind(QStringLiteral("c"), codigo);
            f.bind(QStringLiteral("d"), QString::fromUtf8(x.ddd));
            f.bind(QStringLiteral("t"), QString::fromUtf8(x.numero));
            f.bind(QStringLiteral("p"), x.principal ? QStringLiteral("P") : QStringLiteral(""));
            f.bind(QStringLiteral("tipo"), QString::fromUtf8(x.tipo));
            f.exec();
        }
        t.commit();
        return codigo;
    }

    // Accents, the delimiters, quotes, a backslash and line breaks in values; an empty e-mail.
    void semeia(bool outrosAlfabetos = false) {
        insere({{"NOME", "José Araújo"},
                {"EMAIL", "jose@exemplo.com.br"},
                {"CNPJ_CPF", "012.345.678-90"},
                {"ENDERECO", "Rua das Flores, 10; fundos"},
                {"CEP", "01310-000"},
                {"BAIRRO", "Bela Vista"},
                {"CIDADE", "São Paulo"},
                {"ESTADO", "SP"},
                {"PAIS", "Brasil"},
                {"CARGO", "Diretor \"comercial\""},
                {"EMPRESA", "Ação & Cia; Ltda"},
                {"SITE", "https://exemplo.com.br/a,b"},
                // Long enough to be folded, across accents and escapes; the spaces at its ends kept.
                {"OBS", QStringLiteral("  Primeira linha\nSegunda; com vírgula, e \\ barra\n\nQuarta ") +
                            QStringLiteral("ação; opção, ").repeated(20)},
                {"CONTATO", "Maria Souza"},
                {"DADOS_BANCARIOS", "Ag 1234; CC 5678-9"},
                {"INSCRICAO_ESTADUAL", "110.042.490.114"},
                {"FORMA_TRATAMENTO", "Sr."},
                {"DATA_ANIVERSARIO", QDate(1975, 2, 28)}},
               {{"11", "3333-4444", "Comercial", false},
                {"11", "99999-8888", "Celular", true},
                {"", "3333-0000", "Fax", false},
                {"", "5555-1212", "Recado", false},
                {"55 21", "2222-1111", "Residencial", false}});
        // A CNPJ with letters goes out and comes back with them.
        insere({{"NOME", "Zoé Lima"},
                {"CIDADE", "Natal"},
                {"CNPJ_CPF", "12.ABC.345/01DE-35"},
                {"DATA_ANIVERSARIO", QDate(2000, 12, 31)}},
               {{"84", "98888-7777", "Celular", true}});
        insere({{"NOME", "Ângela, Ltda; Filial"},
                {"EMAIL", "angela@x.com"},
                {"ENDERECO", "Av. Brasil, 500"},
                {"BAIRRO", "Centro"},
                {"OBS", "só uma linha"}});
        // Any character goes out and comes back: other scripts, emoji from a phone.
        if (outrosAlfabetos)
            insere({{"NOME", QStringLiteral("Li Wei 李伟 🌸")},
                    {"CIDADE", QStringLiteral("Αθήνα")},
                    {"EMPRESA", QStringLiteral("Дмитрий и Ко")},
                    {"OBS", QStringLiteral("備考 🌸\nŁódź")}},
                   {{"", "98888-0000", "Celular", true}});
    }

    // Every contact as "campo=valor|…" (and, with the whole contact, its telephones), by name.
    QStringList retrato(bool inteiro) {
        db::Transaction t(st->base().database());
        db::Query q(
            t,
            QStringLiteral("select cod_contato, %1%2 from contatos where cod_contato > 0 order by nome")
                .arg(QString::fromLatin1(Da_Lista), inteiro ? QString::fromLatin1(Do_Contato) : QString()));
        db::Query f(
            t, QStringLiteral("select t.ddd_ddi, t.telefone, p.nome, t.principal from contatos_telefones t "
                              "join tipos_telefones p on p.cod_tipo = t.cod_tipo where t.cod_contato = :c "
                              "order by t.telefone"));
        QStringList r;
        q.open();
        while (q.next()) {
            QStringList l;
            for (int i = 1; i < q.fieldCount(); ++i)
                l << q.fieldName(i) + QLatin1Char('=') + q.value(i).toString();
            if (inteiro) {
                f.bind(QStringLiteral("c"), q.value(0));
                f.open();
                while (f.next())
                    l << QStringLiteral("tel=(%1) %2 %3 %4")
                             .arg(f.asString("DDD_DDI"), f.asString("TELEFONE"), f.asString("NOME"),
                                  f.asString("PRINCIPAL").trimmed());
                f.close();
            }
            r << l.join(QLatin1Char('|'));
        }
        q.close();
        t.commit();
        return r;
    }

    // Writes the contacts page's whole list as the export does.
    QString exporta(Formato formato, const QString& nome) {
        w->BtContatos->click();
        QVector<DbGridColumn> colunas;
        for (const Coluna& c : Colunas)
            colunas.append({QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo)});
        contatos->Grid->setColumns(colunas);
        contatos->Grid->query()->fetchAll();
        const exportacao::TabelaGrid tabela(contatos->Grid);
        const QString arquivo = saida.filePath(nome);
        QString erro;
        if (!exportacao::gravaArquivo(arquivo, formato, tabela, &erro))
            return QStringLiteral("erro: ") + erro;
        return arquivo;
    }

    // Empties the database and opens the import page on the file, nothing mapped yet.
    void carrega(const QString& arquivo, TipoArquivo tipo) {
        st->reset();
        QCOMPARE(st->count(QStringLiteral("contatos"), QStringLiteral(" where cod_contato > 0")), 0);
        w->BtImportar->click();
        for (int c = 0; c < Num_Campos; ++c)
            if (imp->Inexistentes[c] && !imp->Inexistentes[c]->isChecked()) imp->Inexistentes[c]->click();
        QVERIFY(imp->Carrega_Arquivo(arquivo, tipo));
    }
    QString recusas() const { return imp->Ultimo_Resultado.recusas.join(QLatin1Char('\n')); }

private slots:
    void initTestCase() {
        st = std::make_unique<Station>();
        contacts::registerPages();
        transfer::registerTransfer();
        w = std::make_unique<TFPrincipal>();
        w->LsConfig = QStringList{st->base().name(), dados.path() + "/"};
        w->show();
        contatos = qobject_cast<TFrContatos*>(w->FrContatos);
        QVERIFY(contatos);
        w->BtImportar->click();
        imp = qobject_cast<TFrImportar*>(w->FrImportar);
        QVERIFY(imp);
    }
    void cleanupTestCase() {
        w.reset();
        st.reset();
    }
    void init() {
        st->reset();
        imp->CkNao_Importar->setChecked(true);
        imp->CkNao_Importar2->setChecked(true);
    }

    // The grid's fields of contacts in the database through every table format.
    void tabelas_data() {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("outros"); // a contact in other scripts and with an emoji
        const auto linha = [](const char* nome, Formato f, const char* arquivo, TipoArquivo t,
                              bool outros = false) {
            QTest::newRow(nome) << int(f) << QString::fromLatin1(arquivo) << int(t) << outros;
        };
        linha("csv ,", Formato::CsvVirgula, "lista.csv", TipoArquivo::Csv);
        linha("csv ;", Formato::CsvPontoVirgula, "lista.csv", TipoArquivo::Csv);
        linha("txt ,", Formato::TxtVirgula, "lista.txt", TipoArquivo::Texto);
        linha("xls", Formato::Xls, "lista.xls", TipoArquivo::Xls);
        linha("xlsx", Formato::Xlsx, "lista.xlsx", TipoArquivo::Xlsx);
        linha("csv ; any character", Formato::CsvPontoVirgula, "lista.csv", TipoArquivo::Csv, true);
        linha("xls any character", Formato::Xls, "lista.xls", TipoArquivo::Xls, true);
        linha("xlsx any character", Formato::Xlsx, "lista.xlsx", TipoArquivo::Xlsx, true);
    }
    void tabelas() {
        QFETCH(int, formato);
        QFETCH(QString, arquivo);
        QFETCH(int, tipo);
        QFETCH(bool, outros);
        semeia(outros);
        const QStringList antes = retrato(false);
        QCOMPARE(antes.size(), outros ? 4 : 3);
        const QString escrito = exporta(Formato(formato), arquivo);
        QVERIFY2(QFile::exists(escrito), qPrintable(escrito));
        if (tipo == int(TipoArquivo::Csv) || tipo == int(TipoArquivo::Texto)) {
            // Windows-1252 while every character fits it ("ã" one byte); UTF-8 with its mark
            // when one does not.
            QFile f(escrito);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), outros);
            QVERIFY(bytes.contains(outros ? QByteArray("S\xC3\xA3o Paulo") : QByteArray("S\xE3o Paulo")));
        }
        carrega(escrito, TipoArquivo(tipo));
        QCOMPARE(imp->grid->columnCount(), int(std::size(Colunas)));
        for (int i = 0; i < int(std::size(Colunas)); ++i) {
            const int campo = Colunas[i].importa;
            if (campo < 0) continue;
            if (QCheckBox* c = imp->Inexistentes[campo]; c && c->isChecked()) c->click();
            imp->Numeros[campo]->setValue(i + 1);
        }
        imp->BtImportarClick();
        QCOMPARE(recusas(), QString());
        QCOMPARE(retrato(false), antes);
    }

    // Cells that are hard on a format, written by the export's writers and read by the import's
    // readers: the same texts come back. Text in Windows-1252, or in UTF-8 with a byte-order mark
    // when a character needs it; the .xls with a shared-string table longer than one record.
    void celulas_data() {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("bom");
        const QString polones = QStringLiteral("Łódź, \"Wójcik\"");
        QTest::newRow("csv , 1252") << int(Formato::CsvVirgula) << QStringLiteral("Ação") << false;
        QTest::newRow("csv , utf-8") << int(Formato::CsvVirgula) << polones << true;
        QTest::newRow("csv ; 1252") << int(Formato::CsvPontoVirgula) << QStringLiteral("a;b") << false;
        QTest::newRow("txt ; utf-8") << int(Formato::TxtPontoVirgula) << polones << true;
        QTest::newRow("xls") << int(Formato::Xls) << polones << false;
        QTest::newRow("xls longo") << int(Formato::Xls) << QString(5000, QChar(0x00E7)) + polones << false;
        QTest::newRow("xlsx") << int(Formato::Xlsx) << polones << false;
    }
    void celulas() {
        QFETCH(int, formato);
        QFETCH(QString, extra);
        QFETCH(bool, bom);
        const QVector<QStringList> linhas = {
            {QStringLiteral("José Araújo"), QStringLiteral("Rua A, 10; fundos"), QStringLiteral("012345")},
            {QStringLiteral("Diz \"olá\""), QString(), QStringLiteral("linha 1\nlinha 2\n\nlinha 4")},
            {QStringLiteral("\"\""), QStringLiteral("  espaços  "), QStringLiteral("1,5")},
            {extra, QStringLiteral("#|\t"), QStringLiteral("=1+1")},
            // What the delimited export marks as text comes back without its mark.
            {QStringLiteral("- Maria -"), QStringLiteral("+55 11 98765-4321"), QStringLiteral("'@x")},
            {QStringLiteral("'Ana"), QStringLiteral("-5"), QStringLiteral("\t=SOMA(1;2)")},
        };
        const exportacao::TabelaMemoria tabela(3, linhas);
        const Formato f = Formato(formato);
        const QString arquivo = saida.filePath(QStringLiteral("celulas") + QString::number(formato));
        Leitura lida;
        QString erro;
        if (f == Formato::Xlsx) {
            QVERIFY2(exportacao::escreveXlsx(arquivo, tabela, QStringLiteral("Contatos"), &erro),
                     qPrintable(erro));
            lida = carregaXlsx(arquivo);
        } else {
            QFile saidaArquivo(arquivo);
            QVERIFY(saidaArquivo.open(QIODevice::ReadWrite | QIODevice::Truncate));
            if (f == Formato::Xls) {
                QVERIFY2(exportacao::escreveXls(saidaArquivo, tabela, QStringLiteral("Contatos"), &erro),
                         qPrintable(erro));
                saidaArquivo.close();
                lida = carregaXls(arquivo);
            } else {
                exportacao::Codificacao usada{};
                QVERIFY(
                    exportacao::escreveDelimitado(saidaArquivo, tabela, exportacao::delimitador(f), &usada));
                QCOMPARE(usada == exportacao::Codificacao::Utf8ComBom, bom);
                saidaArquivo.close();
                lida = carregaTexto(arquivo);
            }
        }
        QVERIFY2(lida.ok(), qPrintable(lida.erro));
        QCOMPARE(lida.tabela.colunas, 3);
        QList<QStringList> voltou = lida.tabela.linhas;
        for (QStringList& l : voltou)
            while (l.size() < 3)
                l << QString();
        QCOMPARE(voltou, QList<QStringList>(linhas.begin(), linhas.end()));
    }

    // The whole contact through a vCard: its notes with line breaks, birthday, the fields vCard has
    // no property for, and the telephones with their kinds and the main one (a DDD stored with the
    // country, "55 21", comes back as the DDD alone). Imported again over itself with "update",
    // nothing changes and no telephone is doubled.
    void vcard() {
        semeia();
        QStringList antes = retrato(true);
        QVERIFY(antes.join(QString()).contains(QStringLiteral("99999-8888 Celular P")));
        antes.replaceInStrings(QStringLiteral("(55 21) 2222-1111"), QStringLiteral("(21) 2222-1111"));
        const QString escrito = exporta(Formato::VCard, QStringLiteral("lista.vcf"));
        QVERIFY2(QFile::exists(escrito), qPrintable(escrito));
        carrega(escrito, TipoArquivo::VCard);
        QCOMPARE(imp->grid->rowCount(), 3);
        imp->BtImportarClick();
        QCOMPARE(recusas(), QString());
        QCOMPARE(retrato(true), antes);

        // Over itself: the names are updated, and their e-mails are their own.
        imp->CkAtualizar->setChecked(true);
        imp->CkDuplicar2->setChecked(true);
        QVERIFY(imp->Carrega_Arquivo(escrito, TipoArquivo::VCard));
        imp->BtImportarClick();
        QCOMPARE(recusas(), QString());
        QCOMPARE(retrato(true), antes);
    }
};

QTEST_MAIN(TstIdaEVolta)
#include "tst_ida_e_volta.moc"
