// The CPF/CNPJ field: the check-digit and mask rules as a table, then the box itself when the
// user leaves it.
#include "contacts/doc_edit.h"
#include "shell/messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// Checks how CPF and CNPJ numbers are sorted into kinds, checked and masked, first through the
// plain functions in doc and then through a CheckDocEdit that is typed into, tabbed out of or
// filled by code. QtTest feeds each row of a _data slot to the slot of the same name without the
// suffix, and the metatype declared here lets doc::Tipo be a column of such a table. Around every
// row, init and cleanup install and remove a responder that stores messages in m_msgs, so a test
// asserts on the list of messages. The focus checks need a window that can become active.
Q_DECLARE_METATYPE(doc::Tipo)

class TstDocEdit : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // the messages of the one before.
    void init();
    void cleanup();
    void avalia_data();
    void avalia();
    void digitos();
    void sair_do_campo_data();
    void sair_do_campo();
    void texto_do_programa();
    void maiusculas_ao_digitar();

private:
    // Messages shown during the current row, in order; filled by the responder set in init.
    QList<shell::ShownMessage> m_msgs;
};

void TstDocEdit::init() {
    m_msgs.clear();
    // The responder captures this, so it must not stay installed after the test object is gone;
    // cleanup takes it out after each row.
    shell::testing::setMessageResponder([this](const shell::ShownMessage& m) {
        m_msgs << m;
        return true;
    });
}

void TstDocEdit::cleanup() {
    shell::testing::setMessageResponder({});
}

void TstDocEdit::avalia_data() {
    // The values streamed into each row must follow the order and the types of these columns,
    // because avalia fetches them by name and type.
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<doc::Tipo>("tipo");
    QTest::addColumn<QString>("texto");
    using T = doc::Tipo;
    QTest::newRow("vazio") << "" << T::Vazio << "";
    // Space, point, hyphen and slash are dropped before anything is counted, so an entry made only
    // of them is empty, not wrong.
    QTest::newRow("so pontuacao") << " .-/ " << T::Vazio << "";
    QTest::newRow("cpf digitos") << "52998224725" << T::Cpf << "529.982.247-25";
    QTest::newRow("cpf mascarado") << "529.982.247-25" << T::Cpf << "529.982.247-25";
    QTest::newRow("cpf com brancos") << " 529 982 247 25 " << T::Cpf << "529.982.247-25";
    // The first nine digits, weighted 10 down to 2, sum to 210, and 210 mod 11 is 1. A remainder
    // below 2 gives check digit 0, where 11 minus the remainder would give 10. The second sum is
    // 255, remainder 2, digit 9.
    QTest::newRow("cpf digito resto<2") << "12345678909" << T::Cpf << "123.456.789-09";
    QTest::newRow("cpf errado") << "52998224724" << T::Descartado << "";
    QTest::newRow("cpf errado mascarado") << "529.982.247-24" << T::Descartado << "";
    QTest::newRow("cnpj digitos") << "11222333000181" << T::Cnpj << "11.222.333/0001-81";
    QTest::newRow("cnpj mascarado") << "45.997.418/0001-53" << T::Cnpj << "45.997.418/0001-53";
    // Leading zeros count as digits. The first sum is 1*2 = 2, giving 9, and the second is 1*3 +
    // 9*2 = 21, remainder 10, giving 1.
    QTest::newRow("cnpj zeros a esquerda") << "00000000000191" << T::Cnpj << "00.000.000/0001-91";
    // Unlike a wrong CPF, a wrong CNPJ keeps its text exactly as entered, with no mask added or
    // removed, so the user can correct it.
    QTest::newRow("cnpj errado") << "11222333000182" << T::CnpjInvalido << "11222333000182";
    QTest::newRow("cnpj errado mascarado") << "11.222.333/0001-82" << T::CnpjInvalido << "11.222.333/0001-82";
    // Only 11 or 14 characters make a number; a short one is not padded with zeros.
    QTest::newRow("dez digitos") << "5299822472" << T::Descartado << "";
    QTest::newRow("doze digitos") << "529982247251" << T::Descartado << "";
    QTest::newRow("quinze digitos") << "112223330001810" << T::Descartado << "";
    QTest::newRow("letras") << "abc.def.ghi-jk" << T::Descartado << "";
    QTest::newRow("letra no meio de cnpj") << "1122233300018a" << T::Descartado << "";
    // A comma is not among the dropped separators, so it stays in the text and spoils the number.
    QTest::newRow("outro separador") << "529,982,247,25" << T::Descartado << "";
    // CNPJs with letters: each character counts its code minus 48 in the same sums.
    QTest::newRow("cnpj letras exemplo") << "12.ABC.345/01DE-35" << T::Cnpj << "12.ABC.345/01DE-35";
    // A to E count 17 to 21. The first sum is 459, remainder 8, digit 3; the second is 424,
    // remainder 6, digit 5.
    QTest::newRow("cnpj letras sem mascara") << "12ABC34501DE35" << T::Cnpj << "12.ABC.345/01DE-35";
    QTest::newRow("cnpj letras minusculas") << "12abc34501de35" << T::Cnpj << "12.ABC.345/01DE-35";
    QTest::newRow("cnpj so letras") << "ZZ.ZZZ.ZZZ/ZZZZ-62" << T::Cnpj << "ZZ.ZZZ.ZZZ/ZZZZ-62";
    QTest::newRow("cnpj letras no inicio") << "AB123456789082" << T::Cnpj << "AB.123.456/7890-82";
    QTest::newRow("cnpj letras digito errado") << "12.ABC.345/01DE-36" << T::CnpjInvalido << "12.ABC.345/01DE-36";
    QTest::newRow("cnpj letra trocada") << "12ABC34501DF35" << T::CnpjInvalido << "12ABC34501DF35";
    // The refused text keeps its small letters here: Avalia capitalises only what it accepts. In
    // the box the capitals come from the typing itself.
    QTest::newRow("cnpj minusculas errado") << "12abc34501de53" << T::CnpjInvalido << "12abc34501de53";
    // Letters may stand only in the first twelve places; the last two must be digits. With a
    // letter there the entry is discarded as no number at all, not refused as a wrong CNPJ.
    QTest::newRow("letra no digito verificador") << "12ABC34501DE3A" << T::Descartado << "";
    QTest::newRow("letra acentuada") << "12ABC34501DÉ35" << T::Descartado << "";
    QTest::newRow("letra em cpf") << "5299822472A" << T::Descartado << "";
    QTest::newRow("treze caracteres com letras") << "12ABC34501D35" << T::Descartado << "";
    // One digit repeated passes the check digits but is no number: a CPF so is emptied as any
    // wrong CPF, a CNPJ refused as any wrong CNPJ.
    QTest::newRow("cpf de uns") << "111.111.111-11" << T::Descartado << "";
    QTest::newRow("cpf de zeros") << "000.000.000-00" << T::Descartado << "";
    QTest::newRow("cpf de noves sem mascara") << "99999999999" << T::Descartado << "";
    QTest::newRow("cnpj de zeros") << "00.000.000/0000-00" << T::CnpjInvalido << "00.000.000/0000-00";
    QTest::newRow("cnpj de zeros sem mascara") << "00000000000000" << T::CnpjInvalido << "00000000000000";
}

void TstDocEdit::avalia() {
    QFETCH(QString, entrada);
    QFETCH(doc::Tipo, tipo);
    QFETCH(QString, texto);
    const doc::Resultado r = doc::Avalia(entrada);
    QCOMPARE(r.tipo, tipo);
    QCOMPARE(r.texto, texto);
}

// Calls the validators directly with unmasked text, changing one character at a time.
void TstDocEdit::digitos() {
    // Every single wrong last digit of a valid number is refused.
    const QString cpf = QStringLiteral("52998224725"), cnpj = QStringLiteral("11222333000181");
    for (int d = 0; d <= 9; ++d) {
        QString c = cpf, j = cnpj;
        // Index 10 is the second check digit of a CPF, as 13 is of a CNPJ. Only the original
        // digit, 5 and 1 here, may pass.
        c[10] = QChar('0' + d);
        j[13] = QChar('0' + d);
        QCOMPARE(doc::Cpf_Valido(c), d == 5);
        QCOMPARE(doc::Cnpj_Valido(j), d == 1);
    }
    // The same for the published CNPJ with letters, and a letter anywhere in its first twelve.
    const QString alfa = QStringLiteral("12ABC34501DE35");
    for (int d = 0; d <= 9; ++d) {
        QString j = alfa;
        j[13] = QChar('0' + d);
        QCOMPARE(doc::Cnpj_Valido(j), d == 5);
    }
    // (A change by a multiple of 11 in a character's value keeps the check digits: 0 and Q, say.)
    for (int i = 0; i < 12; ++i) {
        QString j = alfa;
        const QChar c = j[i];
        // Moves the character to its neighbour among 0-9 and A-Z, so it stays an allowed one and
        // only the check digits can refuse it. A step of 1 shifts the first sum by a weight from 2
        // to 9, never a multiple of 11, so the first digit no longer fits.
        j[i] = c == QLatin1Char('Z') ? QLatin1Char('Y') : c == QLatin1Char('9') ? QLatin1Char('A') : QChar(c.unicode() + 1);
        QVERIFY2(!doc::Cnpj_Valido(j), qPrintable(j));
    }
    // Every number of one repeated digit: none is valid, though all of the CPFs (and the CNPJ of
    // zeros) pass the check digits.
    for (char d = '0'; d <= '9'; ++d) {
        // For eleven ones the first sum is 54, remainder 10, digit 1, and the second is 65, again
        // digit 1. Only a separate rule against repeated digits can refuse it.
        QVERIFY(!doc::Cpf_Valido(QString(11, QLatin1Char(d))));
        QVERIFY(!doc::Cnpj_Valido(QString(14, QLatin1Char(d))));
    }
    QCOMPARE(doc::Sem_Mascara(QStringLiteral(" 11.222/333-00 ")), QStringLiteral("1122233300"));
}

void TstDocEdit::sair_do_campo_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<bool>("erro");
    QTest::newRow("cpf valido") << "52998224725"
                                << "529.982.247-25" << false;
    QTest::newRow("cnpj valido") << "11222333000181"
                                 << "11.222.333/0001-81" << false;
    QTest::newRow("cpf errado some") << "52998224724"
                                     << "" << false;
    QTest::newRow("letras somem") << "abc"
                                  << "" << false;
    QTest::newRow("vazio aceito") << ""
                                  << "" << false;
    QTest::newRow("cnpj errado recusado") << "11222333000182"
                                          << "11222333000182" << true;
    QTest::newRow("cnpj letras valido") << "12abc34501de35"
                                        << "12.ABC.345/01DE-35" << false;
    QTest::newRow("cnpj letras mascarado") << "12.ABC.345/01DE-35"
                                           << "12.ABC.345/01DE-35" << false;
    // The text shown differs from the text typed: the letters became capitals on typing, but no
    // mask was added because the number is refused.
    QTest::newRow("cnpj letras errado recusado") << "12abc34501de36"
                                                 << "12ABC34501DE36" << true;
    QTest::newRow("cpf de uns some") << "111.111.111-11"
                                     << "" << false;
    QTest::newRow("cnpj de zeros recusado") << "00.000.000/0000-00"
                                            << "00.000.000/0000-00" << true;
}

// Types into the box and leaves it with Tab, as a user would. The second line edit is there to
// receive the focus; without it Tab would have nowhere to go.
void TstDocEdit::sair_do_campo() {
    QFETCH(QString, digitado);
    QFETCH(QString, mostrado);
    QFETCH(bool, erro);
    QWidget janela;
    auto* v = new QVBoxLayout(&janela);
    auto* doc = new CheckDocEdit(&janela);
    auto* outro = new QLineEdit(&janela);
    v->addWidget(doc);
    v->addWidget(outro);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // A widget has focus only in the active window, so the keys and focus checks below wait for
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    doc->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(doc->hasFocus(), 10000);
    QTest::keyClicks(doc, digitado);
    QTest::keyClick(doc, Qt::Key_Tab);
    QCOMPARE(doc->text(), mostrado);
    if (erro) {
        // The size is compared first because QCOMPARE leaves the function on failure, so the index
        // below is reached only with a message present.
        QCOMPARE(m_msgs.size(), 1);
        QCOMPARE(m_msgs[0].kind, shell::MessageKind::Erro);
        QCOMPARE(m_msgs[0].text, QStringLiteral("O CNPJ que você informou é inválido."));
        QTRY_VERIFY_WITH_TIMEOUT(doc->hasFocus(), 10000);
        // The whole refused entry is selected when focus comes back, so typing replaces it.
        QCOMPARE(doc->selectedText(), mostrado);
        // Corrected, it can be left.
        doc->setText(QStringLiteral("11222333000181"));
        QTest::keyClick(doc, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(outro->hasFocus(), 10000);
        QCOMPARE(doc->text(), QStringLiteral("11.222.333/0001-81"));
        // Still one message: leaving with the corrected number added none.
        QCOMPARE(m_msgs.size(), 1);
    } else {
        QVERIFY(m_msgs.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(outro->hasFocus(), 10000);
    }
}

// Text set by the program goes through the same rules as typed text, but a refusal stays silent.
void TstDocEdit::texto_do_programa() {
    CheckDocEdit doc;
    doc.Define_Texto(QStringLiteral("52998224725"));
    QCOMPARE(doc.text(), QStringLiteral("529.982.247-25"));
    doc.Define_Texto(QStringLiteral("52998224724"));
    QCOMPARE(doc.text(), QString());
    // A stored wrong CNPJ is shown as stored, without a box while the window loads.
    doc.Define_Texto(QStringLiteral("11.222.333/0001-82"));
    QCOMPARE(doc.text(), QStringLiteral("11.222.333/0001-82"));
    QVERIFY(m_msgs.isEmpty());
    // A stored CNPJ with letters, even in small letters, is shown in its masked capitals.
    doc.Define_Texto(QStringLiteral("12abc34501de35"));
    QCOMPARE(doc.text(), QStringLiteral("12.ABC.345/01DE-35"));
    // Without Q_OBJECT in the class, the meta-object would report the name of a base class
    // instead.
    QCOMPARE(QString::fromLatin1(doc.metaObject()->className()), QStringLiteral("CheckDocEdit"));
}

void TstDocEdit::maiusculas_ao_digitar() {
    // Small letters become capitals as they are typed or pasted, before the field is left.
    CheckDocEdit doc;
    doc.show();
    QTest::keyClicks(&doc, QStringLiteral("12.abc"));
    QCOMPARE(doc.text(), QStringLiteral("12.ABC"));
    // Changing the letters must leave the cursor where typing put it.
    QCOMPARE(doc.cursorPosition(), 6);
    doc.setCursorPosition(3);
    // Typed in the middle, after "12.", the x must land at index 3 and leave the cursor at 4.
    // Rewriting the whole text with setText alone would send the cursor to the end.
    QTest::keyClick(&doc, Qt::Key_X);
    QCOMPARE(doc.text(), QStringLiteral("12.XABC"));
    QCOMPARE(doc.cursorPosition(), 4);
    doc.clear();
    // Insert puts the whole string in at once, as a paste does, so the capitals cannot depend on
    // single key presses.
    doc.insert(QStringLiteral("12.abc.345/01de-35"));
    QCOMPARE(doc.text(), QStringLiteral("12.ABC.345/01DE-35"));
    QVERIFY(doc.Verifica());
    QCOMPARE(doc.Texto_Para_Gravar(), QStringLiteral("12.ABC.345/01DE-35"));
    QVERIFY(m_msgs.isEmpty());
}

// Supplies main with a QApplication, which the widgets need, and runs the slots. The moc file
// included after it is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TstDocEdit)
#include "tst_doc_edit.moc"
