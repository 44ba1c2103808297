// The CPF/CNPJ field: the check-digit and mask rules as a table, then the box itself when the
// user leaves it.
#include "contacts/doc_edit.h"
#include "shell/messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

Q_DECLARE_METATYPE(doc::Tipo)

class TstDocEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void avalia_data();
    void avalia();
    void digitos();
    void sair_do_campo_data();
    void sair_do_campo();
    void texto_do_programa();

private:
    QList<shell::ShownMessage> m_msgs;
};

void TstDocEdit::init() {
    m_msgs.clear();
    shell::testing::setMessageResponder([this](const shell::ShownMessage& m) {
        m_msgs << m;
        return true;
    });
}

void TstDocEdit::cleanup() {
    shell::testing::setMessageResponder({});
}

void TstDocEdit::avalia_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<doc::Tipo>("tipo");
    QTest::addColumn<QString>("texto");
    using T = doc::Tipo;
    QTest::newRow("vazio") << "" << T::Vazio << "";
    QTest::newRow("so pontuacao") << " .-/ " << T::Vazio << "";
    QTest::newRow("cpf digitos") << "52998224725" << T::Cpf << "529.982.247-25";
    QTest::newRow("cpf mascarado") << "529.982.247-25" << T::Cpf << "529.982.247-25";
    QTest::newRow("cpf com brancos") << " 529 982 247 25 " << T::Cpf << "529.982.247-25";
    QTest::newRow("cpf digito resto<2") << "12345678909" << T::Cpf << "123.456.789-09";
    QTest::newRow("cpf errado") << "52998224724" << T::Descartado << "";
    QTest::newRow("cpf errado mascarado") << "529.982.247-24" << T::Descartado << "";
    QTest::newRow("cnpj digitos") << "11222333000181" << T::Cnpj << "11.222.333/0001-81";
    QTest::newRow("cnpj mascarado") << "45.997.418/0001-53" << T::Cnpj << "45.997.418/0001-53";
    QTest::newRow("cnpj zeros a esquerda") << "00000000000191" << T::Cnpj << "00.000.000/0001-91";
    QTest::newRow("cnpj errado") << "11222333000182" << T::CnpjInvalido << "11222333000182";
    QTest::newRow("cnpj errado mascarado") << "11.222.333/0001-82" << T::CnpjInvalido << "11.222.333/0001-82";
    QTest::newRow("dez digitos") << "5299822472" << T::Descartado << "";
    QTest::newRow("doze digitos") << "529982247251" << T::Descartado << "";
    QTest::newRow("quinze digitos") << "112223330001810" << T::Descartado << "";
    QTest::newRow("letras") << "abc.def.ghi-jk" << T::Descartado << "";
    QTest::newRow("letra no meio de cnpj") << "1122233300018a" << T::Descartado << "";
    QTest::newRow("outro separador") << "529,982,247,25" << T::Descartado << "";
}

void TstDocEdit::avalia() {
    QFETCH(QString, entrada);
    QFETCH(doc::Tipo, tipo);
    QFETCH(QString, texto);
    const doc::Resultado r = doc::Avalia(entrada);
    QCOMPARE(r.tipo, tipo);
    QCOMPARE(r.texto, texto);
}

void TstDocEdit::digitos() {
    // Every single wrong last digit of a valid number is refused.
    const QString cpf = QStringLiteral("52998224725"), cnpj = QStringLiteral("11222333000181");
    for (int d = 0; d <= 9; ++d) {
        QString c = cpf, j = cnpj;
        c[10] = QChar('0' + d);
        j[13] = QChar('0' + d);
        QCOMPARE(doc::Cpf_Valido(c), d == 5);
        QCOMPARE(doc::Cnpj_Valido(j), d == 1);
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
}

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
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    doc->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(doc->hasFocus(), 10000);
    QTest::keyClicks(doc, digitado);
    QTest::keyClick(doc, Qt::Key_Tab);
    QCOMPARE(doc->text(), mostrado);
    if (erro) {
        QCOMPARE(m_msgs.size(), 1);
        QCOMPARE(m_msgs[0].kind, 1);
        QCOMPARE(m_msgs[0].text, QStringLiteral("O CNPJ que você informou é inválido."));
        QTRY_VERIFY_WITH_TIMEOUT(doc->hasFocus(), 10000);
        QCOMPARE(doc->selectedText(), digitado);
        // Corrected, it can be left.
        doc->setText(QStringLiteral("11222333000181"));
        QTest::keyClick(doc, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(outro->hasFocus(), 10000);
        QCOMPARE(doc->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(m_msgs.size(), 1);
    } else {
        QVERIFY(m_msgs.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(outro->hasFocus(), 10000);
    }
}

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
    QCOMPARE(QString::fromLatin1(doc.metaObject()->className()), QStringLiteral("CheckDocEdit"));
}

QTEST_MAIN(TstDocEdit)
#include "tst_doc_edit.moc"
