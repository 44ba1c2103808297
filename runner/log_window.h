#pragma once
// The runner window "Log": summary, status line and the lists of e-mails sent and not sent.
#include "compose/spool.h"
#include "runner/memo_log.h"
#include "runner/queue_run.h"

#include <QMainWindow>
#include <QMap>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace platform {
class WindowEndpoint;
}

namespace runner {

class TFLog_Email : public QMainWindow {
    Q_OBJECT
public:
    // `folder` holds the recipient list; `startSender` starts one `email` run.
    TFLog_Email(const QString& folder, QueueRun::Starter startSender, QWidget* parent = nullptr);

    // The program file whose processes end when the window closes; empty: none.
    void setOwnProgramFile(const QString& file) { m_programFile = file; }
    // The recipient list of the run: "lista_de_envio.ini", or the test send's list.
    void setArquivoLista(const QString& name) { m_arquivoLista = name; }
    QueueRun& run() { return *m_run; }

    // Ends every running process whose program file matches sFile.
    static bool Encerrar_Processo(const QString& sFile);

    // The report channel could not be opened: the window says so and runs nothing, since no
    // sender could tell it how the sending went.
    void semCanal();

public slots:
    void WMCopyData(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void BtEnviarClick();
    void BtCancelarClick();
    void BtReenviarClick();
    void atualizaReenvio();
    void runFinished();
    void carregaRitmo();
    void preparaNaoEnviados();
    void gravaRecusas();
    void Selecionartudo1Click();
    void Splitter1Moved();

    void addLine(Log log, const QString& line);
    void showStatus(const QString& text, Cor cor);

    QString m_folder;
    QString m_programFile;
    QString m_arquivoLista = spool::ListaDeEnvio;
    QueueRun* m_run = nullptr;
    bool m_shown = false;
    bool m_semCanal = false;
    // Permanent refusals of this window's runs, by address in lower case: "<address>£<reply>".
    QMap<QString, QString> m_recusas;

    QFrame* Panel1 = nullptr;
    QLabel* lb1 = nullptr;
    QLabel* LbTotal = nullptr;
    QLabel* lb3 = nullptr;
    QLabel* LbCerto = nullptr;
    QLabel* lb4 = nullptr;
    QLabel* LbErrado = nullptr;
    QLabel* lb5 = nullptr;
    QLabel* LbLimite = nullptr;
    QPushButton* BtCancelar = nullptr;
    QPushButton* BtEnviar = nullptr;
    QPushButton* BtReenviar = nullptr;
    QPushButton* BtFechar = nullptr;
    QCheckBox* CkPermanentes = nullptr;
    QLabel* LbPermanentes = nullptr;
    QLabel* lb2 = nullptr;
    QLabel* LbParcial = nullptr;
    MemoLog* EdSucesso = nullptr;
    MemoLog* EdErro = nullptr;
    QSplitter* Splitter1 = nullptr;
    QAction* Selecionartudo1 = nullptr;
    QAction* AcFechar = nullptr; // Esc: closes the window once the run is over
};

// The colours of the window, as the counters and the status line use them.
QColor corDe(Cor cor);

inline const QString TextoSemCanal = QStringLiteral(
    "Não foi possível abrir o canal de respostas dos envios (outra janela \"Log\" aberta ou pasta "
    "de execução indisponível). Nenhum e-mail foi enviado.");

// Starts `email` from `folder` with the given arguments, detached, as the runner does; returns
// its process id (0 when it could not be started).
QueueRun::Starter emailStarter(const QString& folder);
// The same, with the next line's `email` loaded while the one before sends: it waits for its turn
// and is released when that line starts, or ended unused when another line comes first or the run
// ends. The run's starter and preparer are replaced.
void startAhead(QueueRun& run, const QString& folder);

// Lets the window receive the reports and the bring-forward requests that reach `endpoint`.
void attachEndpoint(platform::WindowEndpoint& endpoint, TFLog_Email& window);

// The program `log`: "open" as the first argument opens the window and starts the run from the
// program's own folder; anything else ends at once. Without its report channel the window
// says so (and so does standard error) and runs nothing. Returns the exit code.
int runLogProgram(int argc, char** argv);

} // namespace runner
