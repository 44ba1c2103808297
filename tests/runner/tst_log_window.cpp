// The log window through its real widgets: layout, what a run shows, cancel, Ctrl+A, the
// splitter floor and the closing that ends the program's processes.
#include "compose/nao_enviados.h"
#include "compose/spool.h"
#include "platform/process_state.h"
#include "runner/log_window.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

using runner::TFLog_Email;

namespace {

const QString Sec = QString(QChar(0x00A7));
const QString Lib = QString(QChar(0x00A3));

struct Window {
    QTemporaryDir dir;
    QList<QStringList> started;
    std::unique_ptr<TFLog_Email> w;
    explicit Window(const std::optional<QStringList>& lines) {
        if (lines) spool::writeLines(dir.filePath(spool::ListaDeEnvio), *lines);
        w = std::make_unique<TFLog_Email>(dir.path(), [this](const QStringList& a, int) {
            started << a;
            return qint64(0);
        });
    }
    template <class T> T* get(const char* name) const {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    QString text(const char* name) const { return get<QLabel>(name)->text(); }
    QColor color(const char* name) const { return get<QLabel>(name)->palette().color(QPalette::WindowText); }
    QString memo(const char* name) const { return get<QPlainTextEdit>(name)->toPlainText(); }
    void show() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
};

const QColor Navy(0, 0, 0x80), Green(0, 0x80, 0), Red(0xFF, 0, 0);

} // namespace

class TestLogWindow : public QObject {
    Q_OBJECT
private slots:
    void layoutBeforeTheRun() {
        Window f(QStringList{});
        QCOMPARE(f.w->windowTitle(), QString("Log"));
        QCOMPARE(f.w->size(), QSize(603, 411));
        QCOMPARE(f.text("lb1"), QString("Número total de e-mails à serem enviados:"));
        QCOMPARE(f.text("lb3"), QString("Enviados corretamente:"));
        QCOMPARE(f.text("lb4"), QString("Erro ao enviar:"));
        QCOMPARE(f.text("lb2"), QString("Status:"));
        QCOMPARE(f.text("LbSucesso"), QString("  E-mails enviados com sucesso:"));
        QCOMPARE(f.text("LbErro"), QString("  E-mails não enviados:"));
        for (const char* c : {"LbTotal", "LbCerto", "LbErrado"})
            QCOMPARE(f.text(c), QString("0"));
        QCOMPARE(f.color("LbTotal"), Navy);
        QCOMPARE(f.color("LbCerto"), Green);
        QCOMPARE(f.color("LbErrado"), Red);
        QCOMPARE(f.text("LbParcial"), QString("Não há e-mails na lista de envio"));
        QCOMPARE(f.color("LbParcial"), Navy);
        auto* cancel = f.get<QPushButton>("BtCancelar");
        QCOMPARE(cancel->text(), QString("Cancelar Envio"));
        QVERIFY(!cancel->isEnabled());
        QVERIFY(f.get<QPushButton>("BtEnviar")->isHidden());
        for (const char* m : {"EdSucesso", "EdErro"}) {
            auto* e = f.get<QPlainTextEdit>(m);
            QVERIFY(e->isReadOnly());
            QCOMPARE(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(e->palette().color(QPalette::Text), QColor(0x80, 0, 0));
        }
        QCOMPARE(f.text("StatusPanel1"), QString("Versão 1.01"));
        // 50 pixels at the least, and the version whole.
        f.show();
        auto* versao = f.get<QLabel>("StatusPanel1");
        QVERIFY(versao->width() >= 50);
        QVERIFY(versao->width() >= versao->fontMetrics().horizontalAdvance(versao->text()));
        QCOMPARE(f.get<QLabel>("StatusPanel0")->width(), 500);
        QCOMPARE(f.text("StatusPanel0"), QString());
    }

    void runShownInTheWindow() {
        Window f(QStringList{"a@x", "b@x", "c@x"});
        f.show();
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}}));
        QCOMPARE(f.text("LbTotal"), QString("3"));
        QCOMPARE(f.text("LbParcial"), QString("Enviando e-mail de número 1"));
        QCOMPARE(f.color("LbParcial"), Navy);
        auto* cancel = f.get<QPushButton>("BtCancelar");
        QVERIFY(cancel->isVisible() && cancel->isEnabled());

        f.w->WMCopyData(Sec + "a@x");
        f.w->WMCopyData("b@x" + Lib + "ERRO: 550 recusado");
        QCOMPARE(f.text("LbParcial"), QString("Enviando e-mail de número 3"));
        f.w->WMCopyData(Sec + "c@x");
        QCOMPARE(f.memo("EdSucesso"), QString("a@x\nc@x"));
        QCOMPARE(f.memo("EdErro"), QString("b@x\nERRO: 550 recusado"));
        QCOMPARE(f.text("LbCerto"), QString("2"));
        QCOMPARE(f.text("LbErrado"), QString("1"));
        QCOMPARE(f.text("LbTotal"), QString("3"));
        QCOMPARE(f.text("LbParcial"), QString("Fim do envio de e-mails"));
        QCOMPARE(f.color("LbParcial"), Green);
        QVERIFY(!cancel->isVisible());
    }

    // The refusals listavo could not record yet stay in the file, this run's added; a file that
    // cannot be written is said in the status line, and no offer is promised.
    void permanentRefusalsLeftForListavo_data() {
        QTest::addColumn<bool>("gravavel");
        QTest::newRow("kept and added") << true;
        QTest::newRow("cannot be written") << false;
    }
    void permanentRefusalsLeftForListavo() {
        QFETCH(bool, gravavel);
        Window f(QStringList{"a@x", "b@x"});
        const QString arquivo = f.dir.filePath(spool::RecusasPermanentes);
        if (gravavel)
            QVERIFY(spool::writeLines(arquivo, {"velho@x" + Lib + "550 5.1.1 unknown"}));
        else
            QVERIFY(QDir(f.dir.path()).mkdir(spool::RecusasPermanentes)); // where the file should go
        f.show();
        f.w->WMCopyData(Sec + "a@x");
        f.w->WMCopyData("b@x" + Lib + QStringLiteral("ERRO: 550 5.1.1 Caixa postal ☃ inexistente"));
        QCOMPARE(f.text("LbPermanentes"), QString("Recusas permanentes: 1"));
        const QString dica = f.get<QLabel>("LbPermanentes")->toolTip();
        if (gravavel) {
            QCOMPARE(f.text("LbParcial"), QString("Fim do envio de e-mails"));
            QCOMPARE(spool::readLines(arquivo).value_or(QStringList{"<unread>"}),
                     QStringList({"b@x" + Lib + QStringLiteral("550 5.1.1 Caixa postal ☃ inexistente"),
                                  "velho@x" + Lib + "550 5.1.1 unknown"}));
            QVERIFY2(dica.contains("Ao fechar esta janela, o Listavo oferecerá"), qPrintable(dica));
        } else {
            QVERIFY2(f.text("LbParcial").startsWith("As recusas permanentes não puderam ser gravadas ("),
                     qPrintable(f.text("LbParcial")));
            QCOMPARE(f.color("LbParcial"), Red);
            QVERIFY2(!dica.contains("Ao fechar esta janela"), qPrintable(dica));
        }
    }

    // Over a long run the sent list keeps its last lines (the count is beside it), the not-sent
    // list every line.
    void longRunKeepsTheLastSentLines() {
        QStringList lista;
        for (int i = 1; i <= 6000; ++i)
            lista << QStringLiteral("c%1@x").arg(i);
        lista << "falha@x";
        Window f(lista);
        f.show();
        for (int i = 1; i <= 6000; ++i)
            f.w->WMCopyData(Sec + QStringLiteral("c%1@x").arg(i));
        f.w->WMCopyData("falha@x" + Lib + "ERRO: 550 5.1.1 unknown");
        QCOMPARE(f.text("LbCerto"), QString("6000"));
        const QStringList enviados = f.memo("EdSucesso").split('\n');
        QVERIFY2(enviados.size() < 6000 && enviados.first().contains("linhas mais antigas"),
                 qPrintable(enviados.first()));
        QCOMPARE(enviados.last(), QString("c6000@x"));
        QCOMPARE(f.memo("EdErro"), QString("falha@x\nERRO: 550 5.1.1 unknown"));
    }

    void nothingToSend_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("missing list") << false;
        QTest::newRow("empty list") << true;
    }
    void nothingToSend() {
        QFETCH(bool, fileExists);
        Window f(fileExists ? std::optional<QStringList>(QStringList{}) : std::nullopt);
        QCOMPARE(QFile::exists(f.dir.filePath(spool::ListaDeEnvio)), fileExists);
        f.show();
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.text("LbTotal"), QString("0"));
        QCOMPARE(f.text("LbParcial"), QString("Não há e-mails na lista de envio"));
        QVERIFY(!f.get<QPushButton>("BtCancelar")->isVisible());
        QVERIFY(!f.w->run().mudarStatus());
    }

    void cancelByTheButton() {
        Window f(QStringList{"1@x", "2@x", "3@x", "4@x", "5@x"});
        f.show();
        f.w->WMCopyData(Sec + "1@x");
        QCOMPARE(f.started.size(), 2);
        auto* cancel = f.get<QPushButton>("BtCancelar");
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(f.text("LbParcial"), QString("Envio de e-mails cancelado."));
        QCOMPARE(f.color("LbParcial"), Red);
        QVERIFY(!cancel->isVisible());
        f.w->WMCopyData("2@x" + Lib + "ERRO: x");
        QCOMPARE(f.memo("EdErro"), QString("2@x\nERRO: x"));
        QCOMPARE(f.text("LbErrado"), QString("1"));
        QCOMPARE(f.text("LbParcial"), QString("Envio de e-mails cancelado."));
        QCOMPARE(f.started.size(), 2);
    }

    // Esc and "Fechar" close the window once the run is over, not while it runs (only the window's
    // own close does, ending the program).
    void closesOnceTheRunIsOver_data() {
        QTest::addColumn<bool>("esc");
        QTest::newRow("Esc") << true;
        QTest::newRow("Fechar") << false;
    }
    void closesOnceTheRunIsOver() {
        QFETCH(bool, esc);
        Window f(QStringList{"a@x", "b@x"});
        f.show();
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        auto* fechar = f.get<QPushButton>("BtFechar");
        QCOMPARE(fechar->text(), QString("Fechar"));
        QVERIFY(fechar->isVisible() && !fechar->isEnabled());
        QTest::keyClick(f.get<QPlainTextEdit>("EdSucesso"), Qt::Key_Escape);
        QVERIFY(f.w->isVisible());
        f.w->WMCopyData(Sec + "a@x");
        QVERIFY(!fechar->isEnabled()); // the second is on its way
        f.w->WMCopyData(Sec + "b@x");
        QVERIFY(fechar->isEnabled());
        if (esc)
            QTest::keyClick(f.get<QPlainTextEdit>("EdSucesso"), Qt::Key_Escape);
        else
            QTest::mouseClick(fechar, Qt::LeftButton);
        QTRY_VERIFY(!f.w->isVisible());
    }

    // A screen reader hears each list by its caption and each count with what it counts.
    void namesForTheScreenReader() {
        Window f(QStringList{});
        f.show();
        auto nome = [&f](const char* n) {
            return QAccessible::queryAccessibleInterface(f.get<QWidget>(n))->text(QAccessible::Name);
        };
        QCOMPARE(nome("EdSucesso"), QString("E-mails enviados com sucesso"));
        QCOMPARE(nome("EdErro"), QString("E-mails não enviados"));
        for (auto [contagem, rotulo] :
             {std::pair{"LbTotal", "lb1"}, {"LbCerto", "lb3"}, {"LbErrado", "lb4"}}) {
            const auto rel = QAccessible::queryAccessibleInterface(f.get<QWidget>(contagem))
                                 ->relations(QAccessible::Label);
            QCOMPARE(rel.size(), 1);
            QCOMPARE(rel[0].first->object(), f.get<QLabel>(rotulo));
        }
    }

    void ctrlASelectsTheFocusedList() {
        Window f(QStringList{"a@x", "b@x"});
        f.show();
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        f.w->WMCopyData("a@x" + Lib + "ERRO: um");
        f.w->WMCopyData(Sec + "b@x");
        auto* erro = f.get<QPlainTextEdit>("EdErro");
        auto* sucesso = f.get<QPlainTextEdit>("EdSucesso");

        erro->setFocus();
        QTRY_VERIFY(erro->hasFocus());
        QTest::keyClick(erro, Qt::Key_A, Qt::ControlModifier);
        // What a copy of the selection gives.
        QCOMPARE(erro->textCursor().selection().toPlainText(), erro->toPlainText());
        QVERIFY(!sucesso->textCursor().hasSelection());

        // Through the hidden menu item: nothing happens unless a list has the focus.
        erro->moveCursor(QTextCursor::End);
        auto* action = f.w->findChild<QAction*>("Selecionartudo1");
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        f.w->setFocus();
        QTRY_VERIFY(f.w->hasFocus());
        action->trigger();
        QVERIFY(!erro->textCursor().hasSelection());
        QVERIFY(!sucesso->textCursor().hasSelection());
        sucesso->setFocus();
        QTRY_VERIFY(sucesso->hasFocus());
        action->trigger();
        QCOMPARE(sucesso->textCursor().selectedText(), QString("b@x"));
    }

    void splitterFloor() {
        Window f(QStringList{});
        f.show();
        auto* splitter = f.get<QSplitter>("Splitter1");
        QSplitterHandle* handle = splitter->handle(1);
        auto top = [&] { return handle->mapTo(f.w->centralWidget(), QPoint(0, 0)).y(); };
        QVERIFY(top() > 100);
        // Drag the handle up to the very top of the window.
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, QPoint(grip.x(), grip.y() - top() - 50));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(grip.x(), grip.y() - top() - 50));
        QTRY_COMPARE(top(), 100);
        // Dragging to a place below the floor is left alone: the handle stays where it was put.
        const int target = 160;
        const QPoint to(grip.x(), grip.y() + target - top());
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        QTRY_COMPARE(top(), target);
    }

    void withoutReportChannelNothingRuns() {
        Window f(QStringList{"a@x", "b@x"});
        f.w->semCanal();
        f.show();
        QCOMPARE(f.text("LbParcial"), runner::TextoSemCanal);
        QCOMPARE(f.color("LbParcial"), Red);
        QVERIFY(f.started.isEmpty());
        QVERIFY(!f.get<QPushButton>("BtCancelar")->isVisible());
        QVERIFY(!f.get<QPushButton>("BtReenviar")->isVisible());
    }

    void closingEndsTheProgramProcesses() {
        // A copy of a harmless program stands for the runner's own program file.
        QTemporaryDir bin;
        const QString program = bin.filePath("log");
        QVERIFY(QFile::copy("/bin/sleep", program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess other;
        other.start(program, {"600"});
        QVERIFY(other.waitForStarted());

        Window f(QStringList{});
        f.w->setOwnProgramFile(program);
        f.show();
        QCOMPARE(other.state(), QProcess::Running);
        f.w->close();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitStatus(), QProcess::CrashExit); // ended from outside, not by itself
    }

    // The lists keep their lines a few dozen to a paragraph: what they show and give as text is
    // what one paragraph per line gives, and the view still follows the end.
    void memoLikeAppendPlainText_data() {
        QTest::addColumn<QStringList>("lines");
        QStringList many;
        for (int i = 1; i <= 100; ++i)
            many << QStringLiteral("contato%1@listavo.test").arg(i);
        QTest::newRow("one") << QStringList{"a@x"};
        QTest::newRow("many paragraphs") << many;
        QTest::newRow("empty first") << QStringList{"", "a@x", "b@x"};
        QTest::newRow("empty inside and last") << QStringList{"a@x", "", "", "b@x", ""};
        QTest::newRow("line breaks inside") << QStringList{"a@x", "b\nc", "d@x", "e\n"};
    }
    void memoLikeAppendPlainText() {
        QFETCH(QStringList, lines);
        runner::MemoLog memo;
        QPlainTextEdit plain;
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&memo), &plain}) {
            e->resize(300, 120);
            e->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        for (int round = 0; round < 2; ++round) {
            memo.clear();
            plain.clear();
            for (const QString& l : lines) {
                memo.acrescenta(l);
                plain.appendPlainText(l);
            }
            QCOMPARE(memo.toPlainText(), plain.toPlainText());
            QVERIFY(memo.document()->blockCount() <=
                    1 + lines.size() / runner::MemoLog::LinhasPorParagrafo + 2 * lines.join("").count('\n'));
            QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
        }
        memo.selectAll();
        memo.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), plain.toPlainText());
    }

    // A list with a limit keeps its last lines, whole paragraphs of them, after a first line that
    // says how many went, whatever the length of the run; emptied, it starts again.
    void memoKeepsTheLastLines_data() {
        QTest::addColumn<int>("maximo");
        QTest::addColumn<int>("total");
        QTest::newRow("under the limit") << 20 << 20;
        QTest::newRow("just over") << 20 << 21;
        QTest::newRow("far over") << 20 << 100;
        QTest::newRow("a long run") << 100 << 20000;
    }
    void memoKeepsTheLastLines() {
        QFETCH(int, maximo);
        QFETCH(int, total);
        runner::MemoLog memo;
        memo.setMaximoLinhas(maximo);
        memo.resize(300, 120);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        for (int round = 0; round < 2; ++round) {
            memo.clear();
            QStringList todas;
            for (int i = 1; i <= total; ++i) {
                todas << QStringLiteral("contato%1@listavo.test").arg(i);
                memo.acrescenta(todas.last());
            }
            QCOMPARE(memo.linhas(), qint64(total));
            const QStringList mostradas = memo.toPlainText().split('\n');
            if (total <= maximo) {
                QCOMPARE(mostradas, todas);
                continue;
            }
            const int ficam = int(mostradas.size()) - 1;
            QVERIFY2(ficam <= maximo && ficam > maximo - runner::MemoLog::LinhasPorParagrafo,
                     qPrintable(QString::number(ficam)));
            QCOMPARE(mostradas.first(), runner::MemoLog::textoOmitidas(total - ficam));
            QCOMPARE(mostradas.mid(1), todas.mid(total - ficam));
            QVERIFY(memo.document()->blockCount() <= 2 + maximo / runner::MemoLog::LinhasPorParagrafo);
            QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
        }
    }

    void memoTripleClickSelectsOneLine() {
        runner::MemoLog memo;
        memo.resize(300, 400);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        for (int i = 1; i <= runner::MemoLog::LinhasPorParagrafo; ++i)
            memo.acrescenta(QStringLiteral("linha%1@x").arg(i));
        QCOMPARE(memo.document()->blockCount(), 1);
        QTextCursor at(memo.document());
        at.setPosition(memo.toPlainText().indexOf("linha4@") + 2);
        const QPoint p = memo.cursorRect(at).center();
        QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, p);
        QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(memo.textCursor().selectedText(), QString("linha4@x"));
        // Later clicks are plain clicks again.
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, p);
        QVERIFY(!memo.textCursor().hasSelection());
    }

    // A sender that has ended is reaped at once, even while one started before it still runs, so
    // the check on given-up senders never takes an ended one for a live one.
    void endedSendersReapedWhileAnEarlierRuns() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString email = dir.filePath(spool::ProgramaEmail);
        {
            QFile f(email);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexec sleep \"$1\"\n");
        }
        QFile::setPermissions(email, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto start = runner::emailStarter(dir.path());
        const qint64 longo = start({"3"}, 0);
        QVERIFY(longo > 0);
        QList<qint64> curtos;
        for (int i = 0; i < 10; ++i)
            curtos << start({"0"}, 0);
        for (qint64 pid : std::as_const(curtos)) {
            QVERIFY(pid > 0);
            QTRY_VERIFY_WITH_TIMEOUT(!platform::processRunning(pid), 10000);
        }
        QVERIFY(platform::processRunning(longo));
        QTRY_VERIFY_WITH_TIMEOUT(!platform::processRunning(longo), 10000);
    }

    // The sender is told its row in its own environment; without a row it gets none, not even
    // one this program was started with, and this program's environment stays as it was.
    void senderStartedWithItsRow_data() {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QByteArray>("propria");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("row") << 7 << QByteArray() << "a@x|7";
        QTest::newRow("row over our own") << 12 << QByteArray("99") << "a@x|12";
        QTest::newRow("no row") << 0 << QByteArray() << "a@x|-";
        QTest::newRow("no row, ours left out") << 0 << QByteArray("99") << "a@x|-";
    }
    void senderStartedWithItsRow() {
        QFETCH(int, linha);
        QFETCH(QByteArray, propria);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString email = dir.filePath(spool::ProgramaEmail);
        {
            QFile f(email);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nd=$(dirname \"$0\")\n"
                    "printf '%s|%s' \"$1\" \"${LISTAVO_CAMPOS_LINHA:--}\" > \"$d/saida.tmp\"\n"
                    "mv \"$d/saida.tmp\" \"$d/saida\"\n");
        }
        QFile::setPermissions(email, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (propria.isEmpty())
            qunsetenv("LISTAVO_CAMPOS_LINHA");
        else
            qputenv("LISTAVO_CAMPOS_LINHA", propria);

        QVERIFY(runner::emailStarter(dir.path())({"a@x"}, linha) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("saida")), 10000);
        QFile out(dir.filePath("saida"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(out.readAll()), esperado);
        QCOMPARE(qgetenv("LISTAVO_CAMPOS_LINHA"), propria);
        qunsetenv("LISTAVO_CAMPOS_LINHA");
    }
};

QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
