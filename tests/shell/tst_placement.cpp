// Where the main window opens, on two screens side by side (the offscreen platform's own
// screens): the first time whole and centred on the screen with the mouse; a stored place that no
// longer lies on any screen (a monitor removed) brought back whole; one that still does kept.
#include "shell/placement.h"
#include "shell/principal.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QRect kTelaA(0, 0, 1280, 800);
const QRect kTelaB(1280, 0, 1920, 1080);

// The frame of the window when it is shown, around its own area.
QRect comMoldura(const QWidget& w) {
    return w.frameGeometry();
}

} // namespace

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void centred_data() {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QRect>("tela");
        QTest::addColumn<QRect>("esperada");
        QTest::newRow("fits") << QSize(808, 560) << kTelaA << QRect(236, 133, 808, 560);
        QTest::newRow("second screen") << QSize(808, 560) << kTelaB << QRect(1836, 273, 808, 560);
        // Taller than the screen: the title bar stays on it, the bottom is what is cut.
        QTest::newRow("taller than the screen")
            << QSize(808, 560) << QRect(0, 0, 1024, 500) << QRect(108, 30, 808, 560);
    }
    void centred() {
        QFETCH(QSize, tamanho);
        QFETCH(QRect, tela);
        QFETCH(QRect, esperada);
        QCOMPARE(shell::centrada(tamanho, QMargins(4, 30, 4, 4), tela), esperada);
    }

    void broughtBack_data() {
        QTest::addColumn<QRect>("guardada");
        QTest::addColumn<int>("preferida");
        QTest::addColumn<QRect>("esperada");
        QTest::newRow("on the first screen, kept")
            << QRect(100, 100, 900, 600) << 0 << QRect(100, 100, 900, 600);
        QTest::newRow("across both screens, kept")
            << QRect(900, 100, 900, 600) << 0 << QRect(900, 100, 900, 600);
        QTest::newRow("partly off to the right, title bar on, kept")
            << QRect(2900, 100, 900, 600) << 0 << QRect(2900, 100, 900, 600);
        QTest::newRow("where a third screen was")
            << QRect(3400, 200, 900, 600) << 0 << QRect(190, 113, 900, 600);
        QTest::newRow("where a third screen was, mouse on the second")
            << QRect(3400, 200, 900, 600) << 1 << QRect(1790, 253, 900, 600);
        QTest::newRow("title bar above the screen")
            << QRect(300, 5, 900, 600) << 0 << QRect(300, 30, 900, 600);
        QTest::newRow("bigger than the screen it was on")
            << QRect(-1800, 0, 1700, 1000) << 0 << QRect(4, 30, 1272, 766);
    }
    void broughtBack() {
        QFETCH(QRect, guardada);
        QFETCH(int, preferida);
        QFETCH(QRect, esperada);
        QCOMPARE(shell::trazParaATela(guardada, QMargins(4, 30, 4, 4), {kTelaA, kTelaB}, preferida,
                                      QSize(808, 560)),
                 esperada);
    }

    // The real window on the platform's two screens.
    void firstTimeOnTheScreenWithTheMouse() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCursor::setPos(kTelaB.center() + QPoint(300, 200));
        QTemporaryDir dir;
        TFPrincipal w;
        w.usePlacementFile(dir.filePath("form_principal.ini"));
        w.Mostra();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(kTelaB.contains(comMoldura(w)));
        // Centred as far as the frame the window manager adds was foreseen (its title bar on top).
        QVERIFY(qAbs(comMoldura(w).center().x() - kTelaB.center().x()) <= 2);
        QVERIFY(qAbs(comMoldura(w).center().y() - kTelaB.center().y()) <= 20);
    }

    void storedPlaceOnARemovedScreen() {
        QCursor::setPos(kTelaA.center());
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("form_principal.ini");
        {
            QSettings ini(arquivo, QSettings::IniFormat);
            ini.beginGroup("TFPrincipal");
            ini.setValue("ShowCmd", 1);
            ini.setValue("NormPos", "3500,200,4400,800");
        }
        TFPrincipal w;
        w.usePlacementFile(arquivo);
        w.Mostra();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY2(kTelaA.contains(comMoldura(w)), qPrintable(QString("%1,%2 %3x%4")
                                                                    .arg(comMoldura(w).x())
                                                                    .arg(comMoldura(w).y())
                                                                    .arg(comMoldura(w).width())
                                                                    .arg(comMoldura(w).height())));
        QCOMPARE(w.size(), QSize(900, 600));

        // Where it still lies on a screen it stays.
        QSettings ini(arquivo, QSettings::IniFormat);
        ini.beginGroup("TFPrincipal");
        ini.setValue("NormPos", "1400,100,2300,700");
        ini.sync();
        TFPrincipal v;
        v.usePlacementFile(arquivo);
        v.Mostra();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTRY_COMPARE(v.geometry(), QRect(1400, 100, 900, 600));
    }
};

int main(int argc, char** argv) {
    // Two screens side by side, in the offscreen platform's own configuration file.
    QTemporaryDir dir;
    QFile telas(dir.filePath("telas.json"));
    if (!telas.open(QIODevice::WriteOnly)) return 1;
    telas.write(QStringLiteral(R"({"screens": [
        {"name": "A", "x": %1, "y": %2, "width": %3, "height": %4, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "B", "x": %5, "y": %6, "width": %7, "height": %8, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(kTelaA.x())
                    .arg(kTelaA.y())
                    .arg(kTelaA.width())
                    .arg(kTelaA.height())
                    .arg(kTelaB.x())
                    .arg(kTelaB.y())
                    .arg(kTelaB.width())
                    .arg(kTelaB.height())
                    .toUtf8());
    telas.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + telas.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    PlacementTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_placement.moc"
