#pragma once
// The configuration file, the start-up messages and the small rules of the frame that need no
// window: kept apart so they can be checked directly.

#include <QByteArray>
#include <QDate>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace db {
struct Login;
}
namespace platform {
struct StationFolders;
}

namespace shell {

inline constexpr const char* kConfigFile = "config.ini";
inline constexpr const char* kLogFile = "logDB.ini";
inline constexpr const char* kDatabaseVersion = "2.00";
inline constexpr const char* kMainWindowClass = "TFPrincipal";
inline constexpr const char* kMainCaption = "Listavo 2011";
inline constexpr const char* kApplicationTitle = "Listavo";
// The exit status of a start that failed (a check of config.ini, the database or its version).
inline constexpr int kStartupFailed = 1;

QString msgConfigMissing();
QString msgConfigTooShort();
QString msgConnection();
QString msgVersion();
// A database of an older schema (made by an earlier version): `base` is its name, `programa` the
// listavo-db that converts it.
QString msgSchemaOlder(const QString& base, const QString& programa);
// A database of a newer schema than this program's.
QString msgSchemaNewer(int versao, int conhecida);
// What the database engine's error on connecting says went wrong, in Portuguese, for a user
// who can act on it: "o arquivo "<database>" não existe.", ""<database>" não é uma base de
// dados.", "sem permissão de escrita em "<database>"."... `database` is the first line of
// config.ini as written. Empty when the error is none of the causes it knows.
QString connectionReason(const QString& database, long engineCode, const QString& engineText);
// The connection message with, below it, "Motivo: " and the reason when there is one.
QString msgConnectionFailed(const QString& database, long engineCode, const QString& engineText);

// Splits text the way the stations' files were always read: a line ends at CR LF, a lone CR or
// a lone LF; a final line break adds no empty line; lines keep their blanks.
QStringList splitLines(const QString& text);
// Reads a file of lines in Windows-1252, or in UTF-8 or UTF-16 after their byte-order mark. False
// when it cannot be read.
bool readLines(const QString& path, QStringList& lines);
// Replaces the file's content by `text`, every line ended by CR LF: in Windows-1252 when every
// character fits, else in UTF-8 with its byte-order mark.
bool writeLines(const QString& path, const QString& text);

// The reason shown for a shell result code ("\r(Pasta não encontrada)", ...); empty for others.
QString folderReason(int shellCode);
// The message shown when line `index` does not name a folder holding the database.
QString msgDatabaseNotFound(const QString& line, int index, const QString& reason);
// The same with, below it, the two files that were looked for, named as the line writes them.
QString msgDatabaseNotFoundLookedFor(const QString& line, int index, const QString& reason);
// The files looked for, in order: line + "base.gdb", then line + "base.fdb" (concatenated as
// written, so the line must end with a separator).
bool databaseFilePresent(const QString& line);

// Data folder + "/" + title with blanks as "_" + "_" + computer name in lower case + "_".
QString composeSavePath(const QString& dataFolder, const QString& title, const QString& computer);
// The title a program has before it sets its own: its file name up to the first ".", the first
// character as it is and the rest in lower case ("LISTAVO.EXE" -> "Listavo").
QString defaultTitle(const QString& programFile);
inline QString instanceLockName(const QString& title) {
    return QStringLiteral("InstanciaIniciada") + title;
}

// Where this station's files are (platform::stationFolders as paths of this program).
struct StationPaths {
    bool installed = false;
    QString configFile;  // config.ini
    QString logFile;     // logDB.ini, beside the station's own config.ini
    QString dataFolder;  // the spool "envio" lives in it
    QString loginFolder; // database.ini
};
StationPaths stationPaths(const platform::StationFolders& folders, const QString& systemFolder);
StationPaths stationPaths();

// The first start of an installed copy for a user: when config.ini does not exist, makes the
// user's own empty database in <data folder>/dados/base.fdb (kept when it is already there) and a
// config.ini pointing at it. True when nothing was missing or everything was made; otherwise
// false with the reason in `error`, and no config.ini is written.
bool prepareOwnStation(const StationPaths& paths, const db::Login& login, QString* error);
QString msgOwnStationFailed(const QString& reason);

// Index statistics are refreshed on the 1st, 10th, 20th and 30th only.
bool isStatisticsDay(const QDate& day);

// Where a moved window must go so that 150 pixels of it stay on a screen of `screen` size and
// its top never leaves the screen.
QPoint keepOnScreen(QPoint pos, QSize windowSize, QSize screen);

} // namespace shell
