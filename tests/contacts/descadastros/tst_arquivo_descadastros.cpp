// The addresses of a file for the opt-out list: the e-mail column of a CSV split as the import
// page splits it (a quoted name holding the separator keeps the address), in its encodings.

#include "contacts/descadastros_arquivo.h"

#include <QTest>

class TstArquivoDescadastros : public QObject {
    Q_OBJECT
private slots:
    void enderecos_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("nome entre aspas com virgula")
            << QByteArray("Nome,E-mail\n\"Silva, Ana\",ana@example.com\nBeto,beto@example.com\n")
            << QStringList{"ana@example.com", "beto@example.com"};
        QTest::newRow("ponto e virgula entre aspas")
            << QByteArray("email;nome\r\n\"ANA@example.com\";\"Lima; Ana\"\r\n")
            << QStringList{"ana@example.com"};
        QByteArray utf16("\xFF\xFE", 2);
        for (char c : QByteArray("E-mail\r\nzoe@example.com\r\n"))
            utf16.append(c).append('\0');
        QTest::newRow("utf-16 com marca") << utf16 << QStringList{"zoe@example.com"};
        QTest::newRow("uma por linha") << QByteArray("a@example.com\nb@example.com\na@example.com\n")
                                       << QStringList{"a@example.com", "b@example.com"};
    }
    void enderecos() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, esperado);
        QCOMPARE(descadastro::enderecosDoArquivo(bytes), esperado);
    }
};

QTEST_GUILESS_MAIN(TstArquivoDescadastros)
#include "tst_arquivo_descadastros.moc"
