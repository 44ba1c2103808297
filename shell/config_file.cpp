#include "shell/config_file.h"

#include "data/cp1252.h"
#include "data/criacao.h"
#include "data/db.h"
#include "data/schema.h"
#include "platform/program_folder.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <ibase.h>

namespace shell {

QString msgConfigMissing() {
    return QStringLiteral("Não foi encontrado o arquivo de configuração.");
}

QString msgConfigTooShort() {
    return QStringLiteral("O arquivo de configuração está incompleto.\r\r"
                          "Ele deve ter duas linhas: a 1ª com a base de dados e a 2ª com a pasta "
                          "onde ela está, terminada por uma barra.");
}

QString msgConnection() {
    return QStringLiteral(
               "Não foi possível estabelecer conexão com a base de dados.\r\rPossíveis causas:\r"
               "                  » O sistema gerenciador de banco de dados, Firebird, não está ativo.\r"
               "                  » O servidor de banco de dados do sistema não está acessível.\r"
               "                  » Firewall do servidor está bloqueando a comunicação. Você deve "
               "liberar a porta TCP nº 3050.\r"
               "                  » Você está utilizando uma versão antiga do Firebird.\r"
               "                  » Há mais de uma versão do Firebird instalada ou sua dll (gds32.dll) "
               "está na pasta do sistema.\r"
               "                  » 1ª linha do arquivo de configuração do sistema é inválida.\r\r\r\r"
               "*Para fazer o download do Firebird acesse ") +
           QString::fromUtf8(settings::kFirebirdDownload);
}

namespace {

// A name the engine opens on this machine: no "host:" (a single letter before the colon is a
// drive) and no "protocol://" before the path.
bool localDatabase(const QString& database) {
    if (database.contains(QStringLiteral("://"))) return false;
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    const qsizetype slash = database.indexOf(QLatin1Char('/'));
    return colon < 0 || colon == 1 || (slash >= 0 && slash < colon);
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

QString connectionReason(const QString& database, long engineCode, const QString& engineText) {
    switch (engineCode) {
    case isc_io_error: {
        // A local file is looked at here: the engine's own words follow the station's language.
        // A server's come in English from its operating system.
        const QFileInfo file(database);
        const bool local = localDatabase(database);
        if (local ? !file.exists() : engineText.contains(QLatin1String("No such file or directory")))
            return QStringLiteral("o arquivo %1 não existe.").arg(quoted(database));
        if (local ? file.isDir() : engineText.contains(QLatin1String("Is a directory")))
            return QStringLiteral("%1 é uma pasta, não uma base de dados.").arg(quoted(database));
        if (local ? !file.isReadable() : engineText.contains(QLatin1String("Permission denied")))
            return QStringLiteral("sem permissão de leitura em %1.").arg(quoted(database));
        return QStringLiteral("o arquivo %1 não pôde ser aberto.").arg(quoted(database));
    }
    case isc_bad_db_format:
        return QStringLiteral("%1 não é uma base de dados.").arg(quoted(database));
    case isc_no_priv:
        if (engineText.contains(QLatin1String("read-write")))
            return QStringLiteral("sem permissão de escrita em %1.").arg(quoted(database));
        return QStringLiteral("sem permissão de acesso a %1.").arg(quoted(database));
    case isc_login:
        return QStringLiteral("o usuário ou a senha da base de dados (database.ini) não foram aceitos.");
    case isc_network_error:
        return QStringLiteral("o servidor de %1 não respondeu.").arg(quoted(database));
    default:
        return QString();
    }
}

QString msgConnectionFailed(const QString& database, long engineCode, const QString& engineText) {
    const QString reason = connectionReason(database, engineCode, engineText);
    return reason.isEmpty() ? msgConnection() : msgConnection() + QStringLiteral("\r\rMotivo: ") + reason;
}

QString msgVersion() {
    return QStringLiteral("A versão do sistema não é igual a versão da base de dados.\r\r"
                          "*Entre em contato com o suporte do sistema.");
}

QString msgSchemaOlder(const QString& base, const QString& programa) {
    return QStringLiteral("A base de dados foi feita por uma versão anterior do Listavo e precisa ser "
                          "convertida para esta versão, que guarda qualquer caractere e pesquisa sem "
                          "distinguir maiúsculas e acentos.\r\rFeche o Listavo em todas as estações e rode, "
                          "no computador onde está a base de dados:\r    %1 upgrade %2\r\rNada foi "
                          "alterado na base de dados.")
        .arg(programa, base);
}

QString msgSchemaNewer(int versao, int conhecida) {
    return QStringLiteral("A base de dados foi atualizada por uma versão mais nova do Listavo (esquema %1), "
                          "que esta versão (esquema %2) não conhece.\r\rAtualize o Listavo nesta estação. "
                          "Nada foi alterado na base de dados.")
        .arg(versao)
        .arg(conhecida);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    QString current;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) lines << current;
    return lines;
}

bool readLines(const QString& path, QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError) return false;
    lines = splitLines(cp1252::decodeFile(bytes));
    return true;
}

bool writeLines(const QString& path, const QString& text) {
    return cp1252::writeLines(path, splitLines(text));
}

QString folderReason(int shellCode) {
    switch (shellCode) {
    case 2:
        return QStringLiteral("\r(Arquivo não encontrado)");
    case 3:
        return QStringLiteral("\r(Pasta não encontrada)");
    case 5:
        return QStringLiteral("\r(Acesso negado)");
    case 8:
        return QStringLiteral("\r(Sem memória)");
    case 12:
        return QStringLiteral("\r(Acesso inválido)");
    case 14:
        return QStringLiteral("\r(Sem memória)");
    case 15:
        return QStringLiteral("\r(Partição não encontrada)");
    case 26:
        return QStringLiteral("\r(Erro no compartilhamento)");
    case 1156:
        return QStringLiteral("\r(Falha ao estabelecer conexão)");
    default:
        return {};
    }
}

QString msgDatabaseNotFound(const QString& line, int index, const QString& reason) {
    const QString n = QString::number(index + 1);
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Erro ao estabelecer a conexão com o servidor de arquivos.") + reason + cr + cr +
           QStringLiteral("Não foi encontrado a base de dados no caminho indicado pela ") + n +
           QStringLiteral("ª linha do arquivo de configuração.") + cr + QStringLiteral("(\"") + line +
           QStringLiteral("base.gdb\")") + cr + cr + QStringLiteral("Possíveis causas:") + cr +
           QStringLiteral("                  1- O servidor de arquivos do sistema não está acessível.") + cr +
           QStringLiteral("                  2- O usuário não tem permissão de acesso ao servidor.") + cr +
           QStringLiteral("                  3- A pasta de armazenamento não está compartilhada.") + cr +
           QStringLiteral("                  4- ") + n +
           QStringLiteral("ª linha do arquivo de configuração do sistema é inválida.");
}

QString msgDatabaseNotFoundLookedFor(const QString& line, int index, const QString& reason) {
    return msgDatabaseNotFound(line, index, reason) +
           QStringLiteral("\r\rMotivo: não existe %1 nem %2.")
               .arg(quoted(line + QStringLiteral("base.gdb")), quoted(line + QStringLiteral("base.fdb")));
}

bool databaseFilePresent(const QString& line) {
    // An empty line would make these names relative to wherever the program was started from.
    if (line.isEmpty()) return false;
    return QFileInfo(line + QStringLiteral("base.gdb")).isFile() ||
           QFileInfo(line + QStringLiteral("base.fdb")).isFile();
}

StationPaths stationPaths(const platform::StationFolders& folders, const QString& systemFolder) {
    const auto path = [](const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); };
    StationPaths p;
    p.installed = folders.installed;
    p.configFile = path(platform::configFile(folders, QFile::encodeName(systemFolder).toStdString()));
    p.logFile = path(folders.settings) + QLatin1Char('/') + QLatin1String(kLogFile);
    p.dataFolder = path(folders.data);
    p.loginFolder = path(folders.login);
    return p;
}

StationPaths stationPaths() {
    return stationPaths(platform::stationFolders(), QString::fromLatin1(platform::kSystemSettingsFolder));
}

QString msgOwnStationFailed(const QString& reason) {
    return QStringLiteral("Não foi possível preparar a base de dados deste usuário.\r\r") + reason;
}

bool prepareOwnStation(const StationPaths& paths, const db::Login& login, QString* error) {
    if (!paths.installed || QFileInfo::exists(paths.configFile)) return true;
    const QString folder = paths.dataFolder + QStringLiteral("/dados/");
    const QString base = folder + QStringLiteral("base.fdb");
    if (!QDir().mkpath(folder) || !QDir().mkpath(QFileInfo(paths.configFile).absolutePath())) {
        *error = QStringLiteral("Não foi possível criar a pasta %1.").arg(folder);
        return false;
    }
    if (!QFileInfo::exists(base)) {
        // Made under another name and renamed, so a start cut short leaves no half-made base.fdb;
        // what such a start left (base.fdb is not there yet) goes first.
        for (const QString& resto :
             QDir(folder).entryList({QStringLiteral("base.fdb.criando-*")}, QDir::Files | QDir::Hidden))
            QFile::remove(folder + resto);
        const QString temp = db::nomeProvisorio(base);
        db::Database database;
        try {
            db::createDatabase(database, temp, login);
            database.disconnect();
        } catch (const db::Error& e) {
            if (database.connected()) {
                try {
                    database.drop();
                } catch (const db::Error&) {
                }
            }
            QFile::remove(temp);
            *error = e.text();
            return false;
        }
        try {
            db::poeNoLugar(temp, base);
        } catch (const db::Error&) {
            QFile::remove(temp);
            *error = QStringLiteral("Não foi possível criar o arquivo %1.").arg(base);
            return false;
        }
    }
    if (!writeLines(paths.configFile, base + QStringLiteral("\r\n") + folder)) {
        *error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(paths.configFile);
        return false;
    }
    return true;
}

QString composeSavePath(const QString& dataFolder, const QString& title, const QString& computer) {
    QString t = title;
    t.replace(QLatin1Char(' '), QLatin1Char('_'));
    return dataFolder + QLatin1Char('/') + t + QLatin1Char('_') + computer.toLower() + QLatin1Char('_');
}

QString defaultTitle(const QString& programFile) {
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

bool isStatisticsDay(const QDate& day) {
    const QString dd = day.toString(QStringLiteral("dd"));
    return dd == QLatin1String("01") || dd.toInt() % 10 == 0;
}

QPoint keepOnScreen(QPoint pos, QSize windowSize, QSize screen) {
    if (pos.x() > screen.width() - 150) pos.setX(screen.width() - 150);
    if (pos.y() > screen.height() - 150) pos.setY(screen.height() - 150);
    if (pos.x() < 150 - windowSize.width()) pos.setX(150 - windowSize.width());
    if (pos.y() < 0) pos.setY(0);
    return pos;
}

} // namespace shell
