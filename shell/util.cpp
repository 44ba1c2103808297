#include "shell/util.h"

#include "data/primeiro_uso.h"
#include "data/schema.h"
#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/dm_db.h"
#include "shell/hosted_page.h"
#include "shell/messages.h"
#include "shell/shared.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

// The process's start-up object: the first one made (a test's own subclass, or FUtil's).
static QPointer<TFUtil>& unico() {
    static QPointer<TFUtil> util;
    return util;
}

TFUtil* FUtil() {
    return primeiroUso(unico(), [] { return new TFUtil; });
}

TFUtil::TFUtil() {
    setObjectName(QStringLiteral("FUtil"));
    if (!unico()) unico() = this;
}

TFUtil::~TFUtil() = default;

// ---- Single instance, names, paths -------------------------------------------------------------

bool TFUtil::Nao_Abrir_2_Vezes() {
    try {
        // The title at this moment is still the default one, made from the program file's name.
        const QString name = shell::instanceLockName(shell::defaultTitle(platform::ownProgramFile()));
        m_lock = std::make_unique<platform::InstanceLock>(name);
        if (m_lock->tryAcquire()) return false;
        platform::bringWindowForward(QString::fromLatin1(shell::kMainWindowClass),
                                     QString::fromUtf8(shell::kMainCaption));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString shell::Get_Nome_Computador() {
    return platform::computerName().toLower();
}

QString shell::Get_Save_Path(const QStringList& config, int linha) {
    return shell::composeSavePath(config.value(linha), QCoreApplication::applicationName(),
                                  Get_Nome_Computador());
}

bool TFUtil::Encerrar_Processo(const QString& programa) {
    try {
        return platform::terminateProcesses(programa, m_codigoSaida);
    } catch (const std::exception&) {
        return false;
    }
}

void TFUtil::Encerrar_Programa(int codigoSaida) {
    // The process ends without its exit handlers: what the editors left uncommitted is rolled
    // back and the engine stopped here, so neither is left to a dropped connection.
    if (m_conexao) {
        try {
            m_conexao->disconnect();
        } catch (const db::Error&) {
        }
        db::shutdownEngine();
    }
    m_codigoSaida = codigoSaida;
    Encerrar_Processo(platform::ownProgramFile());
}

// ---- Configuration and connection ------------------------------------------------------------------

bool TFUtil::Carrega_Arquivo_Config(QStringList& config, const QString& arquivo, bool mostraMensagem) {
    QStringList lines;
    if (!shell::readLines(arquivo, lines)) {
        if (mostraMensagem)
            shell::Avisa_Se(true, shell::msgConfigMissing(), nullptr, shell::MessageKind::Erro);
        Encerrar_Programa(shell::kStartupFailed);
        return false;
    }
    config = lines;
    // Both lines are needed: the database and the data folder.
    if (config.size() < 2) {
        if (mostraMensagem)
            shell::Avisa_Se(true, shell::msgConfigTooShort(), nullptr, shell::MessageKind::Erro);
        Encerrar_Programa(shell::kStartupFailed);
        return false;
    }
    return true;
}

bool TFUtil::Verifica_Config(const QStringList& config, int linha, bool mostraMensagem) {
    const QString line = config.value(linha);
    if (shell::databaseFilePresent(line)) return true;
    if (!mostraMensagem) return false;
    const QString reason = shell::folderReason(platform::probeFolder(line));
    shell::Avisa_Se(true, shell::msgDatabaseNotFoundLookedFor(line, linha, reason), nullptr,
                    shell::MessageKind::Erro);
    Encerrar_Programa(shell::kStartupFailed);
    return false;
}

bool TFUtil::Verifica_Conexao_DB(TDmDB& dm, const QString& arquivoLog, bool inicio) {
    QString error;
    long codigo = 0;
    try {
        dm.connect();
        // The engine installs its own Ctrl+C and SIGTERM handlers on its first connection.
        platform::TerminationSignals::reinstall();
        // A database of another schema is left as it is, before anything writes to it: an older one
        // lacks what the searches need, a newer one holds what this program would not keep.
        const int esquema = db::versaoDoEsquema(dm.Db);
        if (esquema != db::Versao_Esquema) {
            shell::Avisa_Se(
                true,
                esquema > db::Versao_Esquema
                    ? shell::msgSchemaNewer(esquema, db::Versao_Esquema)
                    : shell::msgSchemaOlder(dm.Db.databaseName, QCoreApplication::applicationDirPath() +
                                                                    QStringLiteral("/listavo-db")),
                nullptr, shell::MessageKind::Erro);
            dm.Db.disconnect();
            if (inicio) Encerrar_Programa(shell::kStartupFailed);
            return false;
        }
        if (inicio) {
            m_conexao = &dm.Db;
            // The lookup lists registered before the connection opened get their table and rows.
            shell::Registro()->setDatabase(m_conexao);
            shell::Registro()->Registra_Tabelas();
        }
        shell::Atualiza_Estatisticas_Indices(dm.Db, true);
        return true;
    } catch (const db::Error& e) {
        error = e.text();
        codigo = e.gdsCode();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    shell::writeLines(arquivoLog, error);
    shell::Avisa_Se(true, shell::msgConnectionFailed(dm.Db.databaseName, codigo, error), nullptr,
                    shell::MessageKind::Erro);
    if (inicio) Encerrar_Programa(shell::kStartupFailed);
    return false;
}

void shell::Atualiza_Estatisticas_Indices(db::Database& conexao, bool checaDia, const QDate& hoje) {
    if (checaDia && !shell::isStatisticsDay(hoje)) return;
    try {
        db::Transaction t(conexao);
        try {
            db::Query indices(t, QStringLiteral("select RDB$INDEX_name as indice from RDB$INDEX_SEGMENTS S"));
            SqlUtil::Abre_Com_Retentativa(indices);
            db::Query set(t);
            while (indices.next()) {
                // Index names come from the database's own catalogue, never from a user.
                set.setSql(QStringLiteral("set statistics index ") +
                           indices.asString(QStringLiteral("indice")));
                set.exec();
            }
            indices.close();
            t.commit();
        } catch (const db::Error&) {
            t.rollbackQuietly();
        }
    } catch (const db::Error&) {
    }
}
