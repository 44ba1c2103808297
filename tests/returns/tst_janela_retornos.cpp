// The window of "Verificar retornos" through its real widgets: one branch per send with its date
// and subject, each return with its address, what it was, the original message's date and subject
// and the server's words; every control announced.
#include "returns/janela_retornos.h"
#include "shell/accessibility.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

class TestJanelaRetornos : public QObject {
    Q_OBJECT
private slots:
    void listsPerSend() {
        retornos::Resultado r;
        r.ok = true;
        r.novas = 5;
        r.pendentes = 2;
        auto achado = [](retornos::Achado::Tipo t, const QString& endereco, const QString& envio,
                         const QString& dia) {
            retornos::Achado a;
            a.tipo = t;
            a.endereco = endereco;
            a.destino.envio = envio;
            a.destino.data = QDateTime::fromString(dia, Qt::ISODate);
            a.destino.assunto = "Boletim " + envio;
            a.dataOriginal = "04/03/2025 10:21";
            a.assuntoOriginal = "Promoção de março";
            a.status = "5.1.1";
            a.diagnostico = "User unknown";
            a.adicionado = true;
            return a;
        };
        r.achados
            << achado(retornos::Achado::Permanente, "ausente@longe.test", "AAAAAAAA", "2025-03-04T10:00:00")
            << achado(retornos::Achado::Descadastro, "jose@cliente.test", "BBBBBBBB", "2025-02-01T09:30:00")
            << achado(retornos::Achado::Temporario, "cheia@longe.test", "AAAAAAAA", "2025-03-04T10:00:00");
        r.achados[2].seguidos = 2;
        retornos::TFRetornos w(r);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LsRetornos->topLevelItemCount(), 2);
        QTreeWidgetItem* primeiro = w.LsRetornos->topLevelItem(0);
        QCOMPARE(primeiro->text(0), QStringLiteral("Envio de 04/03/2025 10:00"));
        QCOMPARE(primeiro->text(3), QStringLiteral("Boletim AAAAAAAA"));
        QCOMPARE(primeiro->childCount(), 2);
        QCOMPARE(primeiro->child(0)->text(0), QStringLiteral("ausente@longe.test"));
        QCOMPARE(primeiro->child(0)->text(1), QStringLiteral("Endereço inexistente"));
        QCOMPARE(primeiro->child(0)->text(2), QStringLiteral("04/03/2025 10:21"));
        QCOMPARE(primeiro->child(0)->text(3), QStringLiteral("Promoção de março"));
        QCOMPARE(primeiro->child(0)->text(4), QStringLiteral("5.1.1 User unknown"));
        QCOMPARE(primeiro->child(1)->text(1), QStringLiteral("Retorno temporário (2 seguido(s))"));
        QCOMPARE(w.LsRetornos->topLevelItem(1)->child(0)->text(1),
                 QStringLiteral("Pedido de descadastro: incluído nos Descadastros"));
        QVERIFY(
            w.LbResumo->text().contains(QStringLiteral("2 mensagem(ns) ficaram para a próxima verificação")));
        QCOMPARE(shell::accessibilityProblems(&w), QStringList());
        QTest::keyClick(w.BtFechar, Qt::Key_Space);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestJanelaRetornos)
#include "tst_janela_retornos.moc"
