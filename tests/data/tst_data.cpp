// The database layer and the generic SQL operations, against real databases made from the schema.
#include "data/cp1252.h"
#include "data/sql_util.h"
#include "data/texto_busca.h"
#include "support/testdb.h"

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the notices the operations would show.
class Util : public SqlUtil {
public:
    // Kept in order, so a test can compare the exact notices and also check that none was given.
    QStringList messages;
    // The table names for which an operation asked to have the combo lists reopened.
    QStringList combos;

protected:
    // The overrides only record and do not call the base class, so no notice is shown and no list
    // is reopened while the tests run.
    void SQL_Mensagem(const QString& t) override { messages << t; }
    void SQL_Open_Combos(const QString& t) override { combos << t; }
};

// Compared as a whole with what SQL_Del reports for a row that other rows refer to, so a change of
// wording there has to be made here as well.
const QString Associado = QStringLiteral(
    "Não foi possível excluir este registro, pois o mesmo está associado a outro cadastro no sistema.");

// Gives -1 when there is no row, which a count cannot return. The query runs in the caller's
// transaction and leaves it open, and some tests depend on that.
int scalar(db::Transaction& t, const QString& sql) {
    db::Query q(t, sql);
    q.open();
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// Each test that needs a database makes its own TempDatabase, so no rows pass from one test to
// another and a test can be run alone. A method ending in _data supplies the rows for the test of
// the same name.
class DataTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; childCount repeats the call because it works in a process
    // of its own.
    void initTestCase() { testdb::useBuildEngine(); }

    void codepage_data();
    void codepage();
    void searchKeyAsTheDatabaseMakesIt();
    void telephoneDigits_data();
    void telephoneDigits();
    void textFiles_data();
    void textFiles();
    void schemaShipsReferenceRows();
    void newKeysAscend();
    void textRoundTripsAnyCharacter_data();
    void textRoundTripsAnyCharacter();
    void halfACharacterIsRefused();
    void boundTextLength_data();
    void boundTextLength();
    void transactionsSeeOnlyCommittedWork();
    void lockConflictFailsAtOnce();
    void monitorReportsStatements();
    void namedParametersRepeatAndIgnoreQuotes();
    void twoLocalProcessesShareTheFile();
    void serverTwoStations();

    void primaryKeyAndTypes();
    void strToReal_data();
    void strToReal();
    void namesAreChecked();
    void deleteRules();
    void deleteReferencedRowRollsBackPendingWork();
    void duplicateCheck();
    void updateSingleField();
    void maxAndCount();
    void keyedReads();
    void foreignKeyMove();
};

// The bytes are Windows-1252, one for each character: ã is E3. The last row uses codes between 80
// and 9F, where this code page differs from Latin-1: the euro is 80, the quotes 93 and 94, the
// dash 96 and the trademark sign 99.
void DataTest::codepage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Rua A, 10") << QByteArray("Rua A, 10");
    QTest::newRow("accents") << QStringLiteral("São João") << QByteArray("S\xe3o Jo\xe3o");
    QTest::newRow("euro and quotes") << QStringLiteral("€ “x” – ™") << QByteArray("\x80 \x93x\x94 \x96 \x99");
}

void DataTest::codepage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QVERIFY(cp1252::encode(text, out));
    QCOMPARE(out, bytes);
    QCOMPARE(cp1252::decode(bytes), text);
    // A character outside the code page must be reported, so that a caller can choose another
    // encoding before text is lost.
    QVERIFY(!cp1252::canEncode(QStringLiteral("snow ☃")));
}

// A file whose format is Windows-1252 stays so byte for byte while its text fits, and is UTF-8 with
// its mark when it does not (or when its first bytes would read as a mark); a reader takes both,
// and UTF-16 with its mark.
void DataTest::textFiles_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("fits") << QStringLiteral("São João €\r\n") << QByteArray("S\xe3o Jo\xe3o \x80\r\n");
    // The flower has no place in Windows-1252, so the whole file turns to UTF-8: the mark EF BB
    // BF, the plain letters, then four bytes for the flower.
    QTest::newRow("emoji") << QStringLiteral("Maria 🌸") << QByteArray("\xEF\xBB\xBFMaria \xF0\x9F\x8C\xB8");
    // These three characters do fit Windows-1252, as EF BB BF, but a reader would take those bytes
    // for the UTF-8 mark and return only x. The text is therefore written with a real mark,
    // followed by two bytes for each of the three.
    QTest::newRow("looks like a mark")
        << QStringLiteral("ï»¿x") << QByteArray("\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBFx");
    // An empty text makes an empty file, without a mark.
    QTest::newRow("empty") << QString() << QByteArray();
}

void DataTest::textFiles() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1252::encodeFile(text), bytes);
    QCOMPARE(cp1252::decodeFile(bytes), text);
    // Builds a UTF-16 file by hand: the little-endian mark FF FE, then the string's own memory at
    // two bytes a unit, which has that byte order on a little-endian machine. In the empty case
    // the file is the mark alone and must still read as empty text.
    QCOMPARE(cp1252::decodeFile(QByteArray("\xFF\xFE") +
                                QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)),
             text);
}

// The program's search key of a text is the database's (TEXTO_BUSCA, which every stored key
// comes from): character by character over the whole Basic Multilingual Plane and the planes'
// cased and everyday characters beyond it, and on words as people write them.
void DataTest::searchKeyAsTheDatabaseMakesIt() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    // rdb$database has exactly one row, so each open calls the function once.
    db::Query q(t, "select texto_busca(:t) from rdb$database");
    // One query serves all calls; it is closed after each reading so that the next text can be
    // bound and opened.
    auto doBanco = [&](const QString& texto) {
        q.bind("t", texto);
        q.open();
        q.next();
        const QString r = q.value(0).toString();
        q.close();
        return r;
    };
    QList<char32_t> pontos;
    // Surrogates are left out because half a pair is no character and the database layer refuses
    // it. The loop starts at the blank, so the control characters below it are left out too.
    for (char32_t c = 0x20; c < 0x10000; ++c)
        if (!QChar::isSurrogate(c) && c != 0x7F) pontos << c;
    // Both ends of these ranges are included, unlike the loop above, which stops before 0x10000.
    // Each of these characters takes two UTF-16 units, hence the list of char32_t and fromUcs4.
    for (const auto& [de, ate] : {std::pair<char32_t, char32_t>{0x10400, 0x1044F},
                                  {0x104B0, 0x104FB},
                                  {0x16E40, 0x16E7F},
                                  {0x1E900, 0x1E943},
                                  {0x1F300, 0x1F64F},
                                  {0x20000, 0x2001F}})
        for (char32_t c = de; c <= ate; ++c)
            pontos << c;
    QStringList diferentes;
    // Comparing 120 characters at a time brings about 64,600 characters down to 539 blocks. Only a
    // block whose keys differ is gone through again character by character, to name the ones at
    // fault.
    for (qsizetype i = 0; i < pontos.size(); i += 120) {
        QString texto;
        for (qsizetype k = i; k < qMin(pontos.size(), i + 120); ++k)
            texto += QString::fromUcs4(&pontos[k], 1);
        if (busca::chave(texto) == doBanco(texto)) continue;
        // Stops collecting at 20 differences, so the failure message stays readable even if a
        // whole script is off. Each entry shows the code point, the program's key and the
        // database's key.
        for (qsizetype k = i; k < qMin(pontos.size(), i + 120) && diferentes.size() < 20; ++k) {
            const QString um = QString::fromUcs4(&pontos[k], 1);
            if (busca::chave(um) != doBanco(um))
                diferentes << QStringLiteral("U+%1: %2 / %3")
                                  .arg(uint(pontos[k]), 4, 16, QLatin1Char('0'))
                                  .arg(busca::chave(um), doBanco(um));
        }
    }
    QVERIFY2(diferentes.isEmpty(), qPrintable(diferentes.join("; ")));
    for (const QString& palavra :
         {QStringLiteral("Conceição"), QStringLiteral("SÃO PAULO"), QStringLiteral("Straße"),
          QStringLiteral("Œuvre ÆØÅ"), QStringLiteral("Ὀδυσσεύς"), QStringLiteral("Ёлка Йога"),
          QStringLiteral("Việt Nam"), QStringLiteral("İstanbul"), QStringLiteral("Maria 🌸 李伟"),
          QStringLiteral("50% de_desconto \\o/")})
        QCOMPARE(busca::chave(palavra), doBanco(palavra));
    // A fixed expectation, because the comparisons above would also pass if both sides were wrong
    // in the same way: accents go, capitals become small and ß becomes ss.
    QCOMPARE(busca::chave(QStringLiteral("Conceição MÜLLER Straße")),
             QStringLiteral("conceicao muller strasse"));
    // And a telephone's digits (SO_DIGITOS, which the stored digits come from).
    db::Query d(t, "select so_digitos(:t) from rdb$database");
    // The samples include full-width digits, a text without a digit and an empty one. Only
    // agreement between the database and the program is checked.
    for (const QString& tel : {QStringLiteral("(11) 98765-4321"), QStringLiteral("+55.11.98765/4321 ramal 2"),
                               QStringLiteral("０１２ 3"), QStringLiteral("sem número"), QString()}) {
        d.bind("t", tel);
        d.open();
        QVERIFY(d.next());
        QCOMPARE(d.value(0).toString(), busca::digitos(tel));
        d.close();
    }
}

// A telephone typed in a search, by its digits, as the contacts list finds it.
void DataTest::telephoneDigits_data() {
    QTest::addColumn<QString>("digitado");
    // The digit strings to look for, in order: first all the digits as typed, then the same
    // without a recognised prefix.
    QTest::addColumn<QStringList>("procurados");
    QTest::addColumn<bool>("casa"); // with DDD 11, number 98765-4321
    QTest::newRow("as the list shows it") << "(11) 98765-4321" << QStringList{"11987654321"} << true;
    QTest::newRow("blanks") << "11 98765 4321" << QStringList{"11987654321"} << true;
    QTest::newRow("digits") << "11987654321" << QStringList{"11987654321"} << true;
    QTest::newRow("number only") << "98765-4321" << QStringList{"987654321"} << true;
    // A part is enough: 8765 lies inside 11987654321.
    QTest::newRow("part") << "8765" << QStringList{"8765"} << true;
    // The stored telephone has no country code, so 5511987654321 alone would find nothing; the
    // second form, without the 55, is the one that matches.
    QTest::newRow("country code") << "+55 11 98765-4321" << QStringList{"5511987654321", "11987654321"}
                                  << true;
    // Here 0055 comes off as a whole: 005511987654321 leaves 11987654321.
    QTest::newRow("international prefix")
        << "0055 11 98765-4321" << QStringList{"005511987654321", "11987654321"} << true;
    QTest::newRow("trunk 0") << "0 11 98765-4321" << QStringList{"011987654321", "11987654321"} << true;
    // Four digits are too few to be a country code and a telephone, so the 55 is kept and no
    // second form is made. 5598 does not occur in 11987654321.
    QTest::newRow("short 55 is a number") << "5598" << QStringList{"5598"} << false;
    // The last nine digits agree, but the typed DDD counts: 21987654321 is not part of
    // 11987654321.
    QTest::newRow("another DDD") << "(21) 98765-4321" << QStringList{"21987654321"} << false;
    // Without a digit there is nothing to look for, and that must match no telephone; an empty
    // string would otherwise be found inside every number.
    QTest::newRow("no digit") << "ramal" << QStringList{} << false;
}

void DataTest::telephoneDigits() {
    QFETCH(QString, digitado);
    QFETCH(QStringList, procurados);
    QFETCH(bool, casa);
    QCOMPARE(busca::digitosProcurados(digitado), procurados);
    // The same telephone is tried as it may be stored: with the DDD in its own field, then with an
    // empty DDD and everything in the number. Both must give the same answer, whatever the
    // punctuation.
    QCOMPARE(busca::telefoneCasa(digitado, "11", "98765-4321"), casa);
    QCOMPARE(busca::telefoneCasa(digitado, "", "(11) 987654321"), casa);
}

// Pins the rows that a new database must bring along. Other tests here and in the modules depend
// on them, above all on contact 0, which owns telephones and links until their contact has a key.
void DataTest::schemaShipsReferenceRows() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    QCOMPARE(scalar(t, "select count(*) from contatos where cod_contato = 0"), 1);
    // Ordered by key, so the first row is option 0 with 2.00 and the second is option 1 with an
    // empty value; keyedReads opens the same two by key.
    db::Query q(t, "select valor from opcoes order by cod_opcao");
    q.open();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("2.00"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString());
    QVERIFY(scalar(t, "select count(*) from tipos_telefones where cod_tipo > 0") >= 5);
    QVERIFY(scalar(t, "select count(*) from etiquetas where cod between 1 and 48") == 48);
    QCOMPARE(
        scalar(t,
               "select count(*) from atualizacoes_combos where tabela in ('CATEGORIAS','TIPOS_TELEFONES')"),
        2);
}

void DataTest::newKeysAscend() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    db::Query ins(t, "insert into categorias (nome) values (:nome)");
    int last = 0;
    // The names are out of alphabetical order, so keys that ascend can only follow the order of
    // insertion.
    for (const char* n : {"B", "A", "C"}) {
        ins.bind("nome", QString::fromLatin1(n));
        ins.exec();
        // Must use the transaction of the insert: the row is not committed, so another transaction
        // would not count it.
        const int k = u.SQL_Get_Max("categorias", "cod_categoria", t);
        QVERIFY(k > last);
        last = k;
    }
    // Rows deleted at the top do not make a later key repeat.
    QVERIFY(u.SQL_Del(false, "categorias", last, nullptr, t, false, false));
    ins.bind("nome", QStringLiteral("D"));
    ins.exec();
    // The highest row was deleted just before. A key made as maximum plus one would give the
    // deleted key again; this one must be higher.
    QVERIFY(u.SQL_Get_Max("categorias", "cod_categoria", t) > last);
}

void DataTest::textRoundTripsAnyCharacter_data() {
    QTest::addColumn<QString>("texto");
    QTest::newRow("Windows-1252") << QStringLiteral("Conceição D'Ávila – “€”");
    QTest::newRow("emoji from a phone") << QStringLiteral("Maria 🌸");
    QTest::newRow("han") << QStringLiteral("Li Wei 李伟");
    QTest::newRow("greek and cyrillic") << QStringLiteral("Ελένη Дмитрий");
    // The letter e and the accent U+0301 are two characters. Turning them into a single é would
    // look the same but change the text, and the comparison would fail.
    QTest::newRow("combining mark kept as typed") << QStringLiteral("Jose\u0301");
    QTest::newRow("snowman") << QStringLiteral("Boneco ☃ de neve");
}

// Any character goes in and comes back as it was, in every kind of text column (a VARCHAR, the
// long notes, a CHAR), and is found by a search as typed.
void DataTest::textRoundTripsAnyCharacter() {
    QFETCH(QString, texto);
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    db::Query ins(t, "insert into contatos (nome, obs, cidade) values (:nome, :obs, :cidade)");
    ins.bind("nome", texto);
    ins.bind("obs", texto + "\n" + texto);
    // left counts UTF-16 units, so a cut could split a surrogate pair. With these samples it does
    // not: the flower ends at unit 8.
    ins.bind("cidade", texto.left(10));
    ins.exec();
    db::Query sel(t, "select nome, obs, cidade, email, data_aniversario from contatos where nome = :nome");
    // Searching by the same text also checks the comparison in the database; a character altered
    // on the way in would leave no row here.
    sel.bind("nome", texto);
    sel.open();
    QVERIFY(sel.next());
    // Field names are found in either case: the select says nome, the lookup NOME.
    QCOMPARE(sel.asString("NOME"), texto);
    QCOMPARE(sel.asString("OBS"), texto + "\n" + texto);
    QCOMPARE(sel.asString("CIDADE"), texto.left(10));
    QCOMPARE(sel.asString("email"), QString()); // absent text is the empty string
    QVERIFY(sel.isNull("data_aniversario"));
    sel.close();
    // A fixed-width text of several bytes a character comes back at its width in characters.
    const QString seis = texto.left(6);
    db::Query fixo(t, "select cast(:t as char(12)) from rdb$database");
    fixo.bind("t", seis);
    fixo.open();
    QVERIFY(fixo.next());
    // The padding goes by characters, not by bytes or UTF-16 units. "Maria " has 6, so 6 blanks
    // follow; the name with the combining accent has 5, so 7 follow.
    QCOMPARE(fixo.value(0).toString(), seis + QString(12 - busca::caracteres(seis), QLatin1Char(' ')));
}

// Half of a surrogate pair is no character: refused with a message that names the value, never
// stored as a replacement mark.
void DataTest::halfACharacterIsRefused() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    db::Query ins(t, "insert into contatos (nome) values (:nome)");
    // D83C is the first half of a surrogate pair, here with no second half after it.
    const QString metade = QStringLiteral("Maria ") + QChar(0xD83C);
    ins.bind("nome", metade);
    try {
        ins.exec();
        QFAIL("half a character was accepted");
    } catch (const db::Error& e) {
        QVERIFY2(e.text().contains(QStringLiteral("Maria ")), qPrintable(e.text()));
    }
    // Shows that no row was written in any form, and that the transaction can still be used after
    // the refusal.
    QCOMPARE(scalar(t, "select count(*) from contatos where nome starting with 'Maria'"), 0);
}

void DataTest::boundTextLength_data() {
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal"); // empty: stored whole
    // The column takes 120 characters: 120 are stored whole, and one more is refused with the
    // database's truncation error.
    QTest::newRow("the column's size") << "dados_bancarios" << 120 << QString();
    QTest::newRow("one over the column") << "dados_bancarios" << 121 << QStringLiteral("truncation");
    QTest::newRow("largest a value can carry") << "dados_bancarios" << 65535 << QStringLiteral("truncation");
    // The length of a bound text travels in 16 bits, so 65535 is the most it can express. One more
    // has to be refused before it is sent, with a message that gives the size.
    QTest::newRow("one byte over what a value carries")
        << "dados_bancarios" << 65536 << QStringLiteral("65536 bytes");
    QTest::newRow("the consent text is a long text") << "texto_consentimento" << 20000 << QString();
    // Cut to 16 bits, 65636 becomes 100. The notes column would take those 100 characters without
    // an error, so the rest would be lost unnoticed if the size were not checked first.
    QTest::newRow("wraps to a short text unless refused")
        << "obs" << 65536 + 100 << QStringLiteral("65636 bytes");
    QTest::newRow("the notes are a long text") << "obs" << 65535 << QString();
}

void DataTest::boundTextLength() {
    QFETCH(QString, coluna);
    QFETCH(int, length);
    QFETCH(QString, refusal);
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    // The column name is joined into the statement because a parameter can stand only for a value.
    db::Query ins(t, "insert into contatos (nome, " + coluna + ") values ('Longo', :v)");
    // The letter x takes one byte, so length is the number of bytes and of characters at once.
    ins.bind("v", QString(length, QLatin1Char('x')));
    try {
        ins.exec();
        QVERIFY2(refusal.isEmpty(), "a text too long was stored");
    } catch (const db::Error& e) {
        // An exception is right only for a row that expects a refusal, and its text must show the
        // reason, so one kind of refusal cannot pass for the other.
        QVERIFY2(!refusal.isEmpty(), qPrintable(e.text()));
        QVERIFY2(e.text().contains(refusal, Qt::CaseInsensitive), qPrintable(e.text()));
    }
    // A refused value must leave no row behind, not even a shortened one.
    QCOMPARE(scalar(t, "select count(*) from contatos where nome = 'Longo'"), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty())
        QCOMPARE(scalar(t, "select char_length(" + coluna + ") from contatos where nome = 'Longo'"), length);
}

void DataTest::transactionsSeeOnlyCommittedWork() {
    testdb::TempDatabase tdb;
    // Two transactions on the same connection are as separate from each other as those of two
    // stations.
    db::Transaction reader(tdb.database()), writer(tdb.database());
    db::Query ins(writer, "insert into categorias (nome) values ('Nova')");
    ins.exec();
    // This also starts the reader's transaction before the commit. It stays open, and yet the same
    // count gives 1 after the commit: each statement sees what is committed by then, not the state
    // at the transaction's start.
    QCOMPARE(scalar(reader, "select count(*) from categorias where nome = 'Nova'"), 0);
    QCOMPARE(scalar(writer, "select count(*) from categorias where nome = 'Nova'"), 1);
    writer.commit();
    QVERIFY(!writer.active());
    QCOMPARE(scalar(reader, "select count(*) from categorias where nome = 'Nova'"), 1);
    // A statement after the commit starts the transaction again by itself.
    ins.exec();
    QVERIFY(writer.active());
    writer.rollback();
    // The second insert went away with the rollback, so the count is still 1 and not 2.
    QCOMPARE(scalar(reader, "select count(*) from categorias where nome = 'Nova'"), 1);
}

void DataTest::lockConflictFailsAtOnce() {
    testdb::TempDatabase tdb;
    db::Transaction setup(tdb.database());
    db::Query(setup, "insert into categorias (nome) values ('X')").exec();
    setup.commit();
    // A second attachment stands for another station.
    auto other = tdb.attach();
    db::Transaction a(tdb.database()), b(*other);
    // Left uncommitted on purpose of the test: a holds the row for as long as this method runs, so
    // the update by b must meet it.
    db::Query(a, "update categorias set nome = 'Y' where nome = 'X'").exec();
    QElapsedTimer timer;
    timer.start();
    try {
        // Both transactions live in this one thread, so if b waited for a to finish, the wait
        // could not end.
        db::Query(b, "update categorias set nome = 'Z' where nome = 'X'").exec();
        QFAIL("the second update did not fail");
    } catch (const db::Error& e) {
        // The engine may report this as a lock conflict or as an update conflict, so either text
        // is accepted.
        QVERIFY2(e.text().contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive) ||
                     e.text().contains(QStringLiteral("update conflict"), Qt::CaseInsensitive),
                 qPrintable(e.text()));
    }
    QVERIFY2(timer.elapsed() < 5000, "the conflict waited instead of failing");
}

void DataTest::monitorReportsStatements() {
    testdb::TempDatabase tdb;
    QSignalSpy spy(tdb.database().monitor(), &db::StatementMonitor::statementExecuted);
    db::Transaction t(tdb.database());
    db::Query q(t, "insert into categorias (nome) values (:n)");
    q.bind("n", QStringLiteral("a"));
    q.exec();
    db::Query s(t, "select count(*) from categorias");
    s.open();
    // Exactly one signal for each statement run; binding the value adds none.
    QCOMPARE(spy.count(), 2);
    // The text is reported as the caller wrote it, with :n in place, and not in the form with ? or
    // with the value filled in.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("insert into categorias (nome) values (:n)"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("select count(*) from categorias"));
}

void DataTest::namedParametersRepeatAndIgnoreQuotes() {
    QStringList names;
    // Only a name in running SQL is a parameter. :x stands inside quotes, :c in a line comment and
    // :e in a block comment, so they stay; the line break ends the first comment, so :d counts
    // again.
    const QString native =
        db::translateParams("select ':x' from t where a = :a and b = :A -- :c\n and d = :d /* :e */", names);
    QCOMPARE(native, QStringLiteral("select ':x' from t where a = ? and b = ? -- :c\n and d = ? /* :e */"));
    // One entry for each ?, in order and spelled as written, so a and A are both listed although
    // they name the same parameter.
    QCOMPARE(names, (QStringList{"a", "A", "d"}));

    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    db::Query q(t, "select count(*) from rdb$database where :v = 1 and :V + 1 = 2");
    // A single bind fills both :v and :V. With 1 the condition reads 1 = 1 and 1 + 1 = 2, so the
    // one row of rdb$database is counted.
    q.bind("v", 1);
    q.open();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void DataTest::twoLocalProcessesShareTheFile() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    db::Query(t, "insert into categorias (nome) values ('Compartilhada')").exec();
    // The child can see only committed rows, so this has to come before it starts.
    t.commit();
    // While this process holds its attachment, another process opens the same file.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--child-count", tdb.path()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    // The child prints nothing but the count and a line break, which trimmed takes off.
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("1"));
    // And this process still works afterwards.
    QCOMPARE(scalar(t, "select count(*) from categorias where nome = 'Compartilhada'"), 1);
}

void DataTest::serverTwoStations() {
    if (testdb::server().isEmpty()) QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
    testdb::TempDatabase tdb(true);
    // Another connection to the same server database, held in this process in place of a second
    // program.
    auto station2 = tdb.attach();
    db::Transaction a(tdb.database()), b(*station2);
    db::Query ins(a, "insert into categorias (nome) values (:n)");
    ins.bind("n", QStringLiteral("Remota ção"));
    ins.exec();
    // The name was inserted as a bound value but is searched as a literal in the statement, so the
    // accents must survive both ways.
    QCOMPARE(scalar(b, "select count(*) from categorias where nome = 'Remota ção'"), 0);
    a.commit();
    QCOMPARE(scalar(b, "select count(*) from categorias where nome = 'Remota ção'"), 1);
}

void DataTest::primaryKeyAndTypes() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    // The name comes back in capitals, as Firebird stores names written without quotes, and the
    // table may be given in either case.
    QCOMPARE(u.SQL_Get_Nome_PK("contatos", t), QStringLiteral("COD_CONTATO"));
    QCOMPARE(u.SQL_Get_Nome_PK("Opcoes", t), QStringLiteral("COD_OPCAO"));
    // An unknown table gives an empty name and not an error, so a caller has to test for it.
    QCOMPARE(u.SQL_Get_Nome_PK("nao_existe", t), QString());
    QCOMPARE(u.SQL_Get_Tipo_Campo("contatos", "nome", t), QStringLiteral("VARCHAR"));
    QCOMPARE(u.SQL_Get_Tipo_Campo("contatos", "cod_contato", t), QStringLiteral("INTEGER"));
    QCOMPARE(u.SQL_Get_Tipo_Campo("contatos", "data_aniversario", t), QStringLiteral("DATE"));
    QCOMPARE(u.SQL_Get_Tipo_Campo("atualizacoes_combos", "data", t), QStringLiteral("TIMESTAMP"));
    QCOMPARE(u.SQL_Get_Tipo_Campo("contatos_telefones", "principal", t), QStringLiteral("VARCHAR"));
}

void DataTest::strToReal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("ok");
    // Brazilian notation: the point groups thousands and the comma marks the decimals, so 1.234,5
    // is 1234.5.
    QTest::newRow("thousands and decimal") << "1.234,5" << 1234.5 << true;
    QTest::newRow("plain") << "42" << 42.0 << true;
    QTest::newRow("negative") << "-0,25" << -0.25 << true;
    // The 0.0 is only a filler, as StrToReal must throw before it could be compared.
    QTest::newRow("not a number") << "abc" << 0.0 << false;
}

void DataTest::strToReal() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, ok);
    // Checks both directions: a result without an exception is right only when ok is true, an
    // exception only when it is false.
    try {
        QCOMPARE(SqlUtil::StrToReal(text), value);
        QVERIFY(ok);
    } catch (const db::Error&) {
        QVERIFY(!ok);
    }
    // A quote inside an SQL text literal is written twice, so the two in O'Neil's become four.
    QCOMPARE(SqlUtil::Normaliza_Sql("O'Neil's"), QStringLiteral("O''Neil''s"));
}

void DataTest::namesAreChecked() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    // Table and field names cannot be bound as parameters and end up in the statement's text, so
    // they are checked first. Dollar sign and underscore pass; a blank, a semicolon or an empty
    // name does not.
    QVERIFY(SqlUtil::Nome_Valido("RDB$DATABASE") && SqlUtil::Nome_Valido("cod_contato"));
    QVERIFY(!SqlUtil::Nome_Valido("nome; drop table contatos") && !SqlUtil::Nome_Valido("a b") &&
            !SqlUtil::Nome_Valido(""));
    QVERIFY_THROWS_EXCEPTION(db::Error, u.SQL_Get_Max("contatos", "cod_contato) from contatos; --", t));
    QVERIFY_THROWS_EXCEPTION(db::Error,
                             u.SQL_Check_Campo_Duplicado("categorias", {"nome = nome or 1"}, {"x"}, -1, t));
    // Only the schema's contact 0 is there, so the refused calls changed nothing and the
    // transaction still works.
    QCOMPARE(scalar(t, "select count(*) from contatos"), 1);
}

void DataTest::deleteRules() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    QAction refresh(nullptr);
    int refreshed = 0;
    QObject::connect(&refresh, &QAction::triggered, [&] { ++refreshed; });
    // Keys 0 and below: nothing happens, not even a message.
    QVERIFY(!u.SQL_Del(true, "contatos", 0, &refresh, t, true, true));
    QVERIFY(!u.SQL_Del(true, "contatos", -5, &refresh, t, true, true));
    QVERIFY(u.messages.isEmpty() && refreshed == 0);
    // Contact 0 does exist, so the refusals above came from the rule about keys and not from a
    // missing row.
    QCOMPARE(scalar(t, "select count(*) from contatos where cod_contato = 0"), 1);

    db::Query(t, "insert into categorias (nome) values ('Apagar')").exec();
    const int k = u.SQL_Get_Max("categorias", "cod_categoria", t);
    QVERIFY(u.SQL_Del(true, "categorias", k, &refresh, t, true, true));
    QCOMPARE(u.messages, QStringList{QStringLiteral("Registro excluído com sucesso.")});
    // The lists are reopened for the table name exactly as it was passed in.
    QCOMPARE(u.combos, QStringList{QStringLiteral("categorias")});
    QCOMPARE(refreshed, 1);
    QCOMPARE(scalar(t, "select count(*) from categorias"), 0);
    // A disabled command is not run.
    refresh.setEnabled(false);
    db::Query(t, "insert into categorias (nome) values ('Outra')").exec();
    QVERIFY(u.SQL_Del(true, "categorias", u.SQL_Get_Max("categorias", "cod_categoria", t), &refresh, t, false,
                      false));
    // Triggering a disabled QAction does nothing, so the count stays at 1 while the deletion
    // itself still succeeds.
    QCOMPARE(refreshed, 1);
}

void DataTest::deleteReferencedRowRollsBackPendingWork() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    db::Query(t, "insert into categorias (nome) values ('Clientes')").exec();
    db::Query(t, "insert into contatos (nome) values ('Ana')").exec();
    // Commits the two rows first, so that the rollback tested below can reach only what is written
    // later.
    t.commit();
    const int cat = u.SQL_Get_Max("categorias", "cod_categoria", t);
    const int con = u.SQL_Get_Max("contatos", "cod_contato", t);
    db::Query link(t, "insert into contatos_categorias (cod_contato, cod_categoria) values (:c, :k)");
    link.bind("c", con);
    link.bind("k", cat);
    link.exec();
    t.commit();
    // Pending work of the caller's transaction goes with the failed deletion.
    db::Query(t, "insert into contatos (nome) values ('Pendente')").exec();
    // The link row refers to this category, so the foreign key stops the deletion. SQL_Del then
    // returns false, gives its notice and rolls back the whole transaction, not just its own
    // statement. Callers must not keep unsaved work in a transaction they pass to it.
    QVERIFY(!u.SQL_Del(false, "categorias", cat, nullptr, t, false, true));
    QCOMPARE(u.messages, QStringList{Associado});
    QVERIFY(!t.active());
    // The transaction has ended, so this read starts it again and finds only what was committed.
    QCOMPARE(scalar(t, "select count(*) from contatos where nome = 'Pendente'"), 0);
    QCOMPARE(scalar(t, "select count(*) from categorias"), 1);
    // Dependent rows: deleted by owner without a message.
    QVERIFY(u.SQL_Del_Lixo(false, "Contatos_categorias", {"cod_contato"}, {QString::number(con)}, t));
    QCOMPARE(scalar(t, "select count(*) from contatos_categorias"), 0);
    // The deletion before it was not committed. This call fails on the unknown column and rolls
    // back, which brings the deleted link back: the count goes from 0 to 1.
    QVERIFY(!u.SQL_Del_Lixo(false, "Contatos_categorias", {"coluna_que_nao_existe"}, {"1"}, t));
    QCOMPARE(scalar(t, "select count(*) from contatos_categorias"), 1); // rolled back
}

void DataTest::duplicateCheck() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    for (const char* n : {"Clientes", "O'Neil & Filhos"}) {
        db::Query q(t, "insert into categorias (nome) values (:n)");
        q.bind("n", QString::fromUtf8(n));
        q.exec();
    }
    db::Query k(t, "select cod_categoria from categorias where nome = 'Clientes'");
    k.open();
    QVERIFY(k.next());
    const int clientes = k.value(0).toInt();
    // The record's own key is left out of the search, so saving it again under an unchanged name
    // is no duplicate. The -1 in the next calls matches no row, as for a record not saved yet.
    QVERIFY(!u.SQL_Check_Campo_Duplicado("CATEGORIAS", {"nome"}, {"Clientes"}, clientes, t));
    QVERIFY(u.SQL_Check_Campo_Duplicado("CATEGORIAS", {"nome"}, {"Clientes"}, -1, t));
    QVERIFY(u.SQL_Check_Campo_Duplicado("CATEGORIAS", {"nome"}, {"O'Neil & Filhos"}, -1, t));
    QVERIFY(!u.SQL_Check_Campo_Duplicado("CATEGORIAS", {"nome"}, {"clientes"}, -1, t)); // exact comparison
    // Blank further pairs are left out; a filled one narrows the match.
    QVERIFY(u.SQL_Check_Campo_Duplicado("CATEGORIAS", {"nome", "cod_categoria"}, {"Clientes", " "}, -1, t));
    // Filled pairs must all match the same row. There is a Clientes, but not under key 999, so
    // this is no duplicate.
    QVERIFY(
        !u.SQL_Check_Campo_Duplicado("CATEGORIAS", {"nome", "cod_categoria"}, {"Clientes", "999"}, -1, t));
}

void DataTest::updateSingleField() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    db::Query(t, "insert into contatos (nome, data_aniversario) values ('Ana', '2000-05-06')").exec();
    const int k = u.SQL_Get_Max("contatos", "cod_contato", t);
    // Reads a single field of Ana's row back through the same transaction, as none of the updates
    // is committed.
    auto read = [&](const char* col) {
        db::Query q(t, QStringLiteral("select %1 from contatos where cod_contato = %2").arg(col).arg(k));
        q.open();
        q.next();
        return q.value(0);
    };
    // The quote and the two blanks at the end must both be kept as typed.
    u.SQL_Up_Campo_Especifico(false, "contatos", "nome", "D'Ávila  ", k, t);
    QCOMPARE(read("nome").toString(), QStringLiteral("D'Ávila  "));
    // Dates are given as day/month/year, so 15/03/1990 is the 15th of March.
    u.SQL_Up_Campo_Especifico(false, "contatos", "data_aniversario", "15/03/1990", k, t);
    QCOMPARE(read("data_aniversario").toDate(), QDate(1990, 3, 15));
    // The field held the 1990 date, so the null shows that the date in 1890 was turned into no
    // date and not just skipped.
    u.SQL_Up_Campo_Especifico(false, "contatos", "data_aniversario", "15/03/1890", k, t);
    QVERIFY(read("data_aniversario").isNull());
    // A real date goes in first; otherwise the field would still be null from the step before and
    // the next check would prove nothing. The word null counts in any mix of capitals.
    u.SQL_Up_Campo_Especifico(false, "contatos", "data_aniversario", "01/02/2001", k, t);
    u.SQL_Up_Campo_Especifico(false, "contatos", "data_aniversario", "NuLl", k, t);
    QVERIFY(read("data_aniversario").isNull());
    u.SQL_Up_Campo_Especifico(false, "contatos", "data_aniversario", "não é data", k, t);
    QVERIFY(read("data_aniversario").isNull());
    // A date field takes unreadable text as null, but a number field must throw.
    QVERIFY_THROWS_EXCEPTION(db::Error, u.SQL_Up_Campo_Especifico(false, "opcoes", "cod_opcao", "x", 1, t));
    // Every row with a positive key: the temporary owner 0 keeps its name.
    u.SQL_Up_Campo_Especifico(false, "contatos", "cidade", "Recife", SqlUtil::Chave_Sem_Filtro, t);
    QCOMPARE(scalar(t, "select count(*) from contatos where cidade = 'Recife'"), 1);
    // Contact 0 still has its own empty cidade, which shows that the update without a key filter
    // passed it by.
    QCOMPARE(scalar(t, "select count(*) from contatos where cod_contato = 0 and cidade = ''"), 1);
}

void DataTest::maxAndCount() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    // An empty table gives 0 and not an error.
    QCOMPARE(u.SQL_Get_Max("categorias", "cod_categoria", t), 0);
    db::Query(t, "insert into contatos (nome, data_aniversario) values ('A', '2000-01-01')").exec();
    db::Query(t, "insert into contatos (nome) values ('B')").exec();
    // Counting a field leaves out its nulls: of A and B only A has a birthday. The result is a
    // double, hence 1.0.
    QCOMPARE(u.SQL_Get_Count("contatos", "data_aniversario", "where cod_contato > 0", t), 1.0);
    QCOMPARE(u.SQL_Get_Count("contatos", "nome", "where nome = 'B'", t), 1.0);
}

void DataTest::keyedReads() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    db::Query& q = u.SQL_Abre_Por_PK("opcoes", 0, t);
    QCOMPARE(q.asString("valor"), QStringLiteral("2.00"));
    db::Query& q2 = u.SQL_Abre_Campo_Por_PK("opcoes", "valor", t, 1);
    // Both calls return the same object, so the second read has replaced the row that q showed. A
    // caller must take what it needs before the next keyed read.
    QCOMPARE(&q2, &q); // the shared query
    QCOMPARE(q2.fieldCount(), 1);
    QVERIFY(!q2.eof());
    // Option 1 exists with an empty value; the eof check before it tells that apart from a missing
    // row.
    QCOMPARE(q2.asString("valor"), QString());
    // A key without a row leaves the query at its end and does not throw.
    QVERIFY(u.SQL_Abre_Por_PK("opcoes", 99, t).eof());
    // Fields and values pair up by position. The inner read uses the shared query too, but its
    // text has been taken out before the outer read opens that query again.
    db::Query& byName = u.SQL_Abre_Por_Campos("etiquetas", {"cod", "estado"}, t,
                                              {"1", u.SQL_Abre_Por_PK("etiquetas", 1, t).asString("estado")});
    QCOMPARE(byName.value("cod").toInt(), 1);
    QVERIFY(u.SQL_Abre_Por_Campos("etiquetas", {"cod"}, t, {"0"}).eof());
}

void DataTest::foreignKeyMove() {
    testdb::TempDatabase tdb;
    db::Transaction t(tdb.database());
    Util u;
    db::Query(t, "insert into contatos (nome) values ('Novo')").exec();
    const int k = u.SQL_Get_Max("contatos", "cod_contato", t);
    // Two telephones are entered under owner 0, as for a contact that has no key yet.
    for (int i = 0; i < 2; ++i)
        db::Query(t, "insert into contatos_telefones (cod_contato, telefone, cod_tipo, principal) values (0, "
                     "'1', 1, '')")
            .exec();
    // Moves every row that has 0 in cod_contato over to the new key in one call.
    u.SQL_Up_Foreign_Key(false, "contatos_telefones", "cod_contato", "0", QString::number(k), t);
    QCOMPARE(
        scalar(t, QStringLiteral("select count(*) from contatos_telefones where cod_contato = %1").arg(k)),
        2);
    // Together with the count before it, this shows that the rows were moved and not copied.
    QCOMPARE(scalar(t, "select count(*) from contatos_telefones where cod_contato = 0"), 0);
}

// A second process that opens the database given on its command line and prints a count.
static int childCount(const QString& path) {
    testdb::useBuildEngine();
    try {
        db::Database d;
        d.databaseName = path;
        d.login = testdb::login();
        d.connect();
        db::Transaction t(d);
        // The parent compares the whole output with the count, so nothing else may be printed to
        // stdout here; errors go to stderr.
        QTextStream(stdout) << scalar(t, "select count(*) from categorias where nome = 'Compartilhada'")
                            << "\n";
        return 0;
    } catch (const db::Error& e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
}

// The child mode is handled before qExec, which would refuse the flag as an unknown option. It
// only opens a database and needs no more than QCoreApplication, while the tests create a QAction
// and so run under QGuiApplication.
int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--child-count") {
        QCoreApplication app(argc, argv);
        return childCount(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    DataTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_data.moc"
