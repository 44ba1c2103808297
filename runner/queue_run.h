#pragma once
// The run over one recipient list: one sender at a time, a time limit per recipient, the two
// logs, the counters and the status line. No widgets here; the log window shows what this reports.
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace runner {

enum class Log { Sucesso, Erro };
enum class Cor { Navy, Verde, Vermelho };

inline constexpr int DefaultTimeoutMs = 240000;
// LISTAVO_LOG_TIMEOUT_MS when set to a positive number (used by tests), else 240000.
int timeoutFromEnvironment();

// Marks added to reports that do not belong to the recipient in progress.
QString lateMark();
QString strayMark();

class QueueRun : public QObject {
    Q_OBJECT
public:
    // startSender receives the arguments for one `email` run.
    using Starter = std::function<void(const QStringList& arguments)>;
    explicit QueueRun(Starter startSender, QObject* parent = nullptr);

    void setTimeoutMs(int ms) { Timer_Espera.setInterval(ms); }
    int timeoutMs() const { return Timer_Espera.interval(); }

    // The start of the run with the loaded recipient lines.
    void start(const QStringList& lines);
    // "Cancelar Envio".
    void cancel();
    // A result report as received (text up to its first null).
    void WMCopyData(const QString& text);

    int total() const { return m_total; }
    int certo() const { return m_certo; }
    int erro() const { return m_erro; }
    bool mudarStatus() const { return mudar_status; }
    const QStringList& lista() const { return m_lista; }
    QString status() const { return m_status; }
    Cor statusCor() const { return m_statusCor; }
    bool cancelAvailable() const { return !m_lista.isEmpty(); }
    bool waiting() const { return Timer_Espera.isActive(); }
    // The address given to the sender we wait for; empty when none.
    QString inFlight() const { return m_inFlight; }

signals:
    void lineAdded(runner::Log log, const QString& line);
    void statusChanged(const QString& text, runner::Cor cor);
    void countersChanged(int certo, int erro);
    void listChanged(const QStringList& lista);
    void cancelAvailableChanged(bool available);

private:
    void Enviar_Proximo();
    void Atualiza_Resumo();
    void Adiciona_no_Log(Log log, const QString& msg);
    void Timer_EsperaTimer();

    void write(Log log, const QString& msg);
    void setStatus(const QString& text, Cor cor);
    void removeFirst();
    bool names(const QString& text, const QString& address) const;

    Starter m_start;
    QTimer Timer_Espera;
    QStringList m_lista;
    int m_total = 0;
    int m_certo = 0;
    int m_erro = 0;
    bool mudar_status = false;
    QString m_status;
    Cor m_statusCor = Cor::Navy;
    bool m_hasInFlight = false;
    QString m_inFlight;
    // Addresses given up on after their time limit whose sender may still report.
    QStringList m_timedOut;
};

} // namespace runner
