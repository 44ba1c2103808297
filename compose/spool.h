#pragma once
// The mail spool: the folder "envio" beside listavo, through which a composed e-mail and its
// recipients reach `log` and `email`. One definition of its files and text format, shared by
// compose/, runner/ and sender/.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "compose/identificacao_text.h"
#include "compose/spool_text.h"

namespace spool {

inline const QString PastaEnvio = QStringLiteral("envio");
// The message folder. Not "email": on this platform the sender program itself is the file
// "email" in the same spool folder, and a folder cannot share its name.
inline const QString PastaEmail = QLatin1String(texto::PastaEmail);
inline const QString ListaDeEnvio = QStringLiteral("lista_de_envio.ini");
inline const QString ConfigMail = QLatin1String(texto::ConfigMail);
inline const QString EmailHtm = QLatin1String(texto::EmailHtm);
inline const QString EmailTxt = QLatin1String(texto::EmailTxt);
inline const QString Assunto = QLatin1String(texto::Assunto);
inline const QString Anexos = QLatin1String(texto::Anexos);
inline const QString ProgramaEmail = QStringLiteral("email");
inline const QString ProgramaLog = QStringLiteral("log");
// The windows of `email` (its settings dialog), loaded by it only when a run needs them.
inline const QString ModuloJanelasEmail = QStringLiteral("libemail_janelas.so");
inline const QString PrefixoFiguras = QStringLiteral("email");
inline const QString TituloDocumento = QStringLiteral("Email");
inline constexpr int LarguraTexto = 500;

// Folder names end with a separator, as CreatePath expects.
// The spool folder inside the folder of the running program (listavo's).
QString spoolFolder(const QString& programFolder);
// The message folder inside a spool folder.
QString messageFolder(const QString& spoolFolder);

// ---- Text files ----------------------------------------------------------------------------
// Windows-1252 bytes of `text`; false when a character has no Windows-1252 byte.
bool toWindows1252(const QString& text, QByteArray* out);
QString fromWindows1252(const QByteArray& bytes);

// The bytes of a spool text file: every line followed by CR LF, no byte-order mark, in
// Windows-1252. A line with a character Windows-1252 cannot hold, or a text whose first bytes
// would read as a byte-order mark, makes the whole file UTF-8 with its byte-order mark instead,
// which every reader honours, so every file reads back as it was written.
QByteArray encodeLines(const QStringList& lines);
// Reads bytes with the byte-order-mark rule (FF FE, FE FF, EF BB BF; else Windows-1252) and
// splits at CR LF, lone CR and lone LF; a break at the very end makes no extra empty line. The
// lines of texto::decodeLines, which `email` reads: only the file's own first bytes are a mark, a
// U+FEFF at the start of a line is part of it.
QStringList decodeLines(const QByteArray& bytes);
// UTF-8 text as it stands (QString::fromUtf8 would drop a U+FEFF at its start); an invalid
// sequence gives U+FFFD, as texto::nextCodePoint reads it.
QString fromUtf8Text(std::string_view utf8);

// Writes the file, replacing it. False with `error` set on failure.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);
// Reads the file; nothing when it cannot be opened or read.
std::optional<QStringList> readLines(const QString& path, QString* error = nullptr);

// ---- Folders -------------------------------------------------------------------------------
// Creates every missing folder along `path`; folders that exist or cannot be made are passed over.
void CreatePath(const QString& path);
// Moves the folder with all its contents to the trash (deleting it where there is no trash);
// one trailing separator is stripped first. False on any failure, without a message.
bool Apaga_Diretorio(const QString& path);

// The "*.jpg" files of a folder (letter case ignored), in ascending name order.
QStringList jpegPictures(const QString& folder);
// Replaces every occurrence of each name (letter case ignored) by "cid:" + the name as given.
// A single left-to-right pass that prefers the longest name, so one name inside another or
// inside an earlier replacement is never rewritten twice.
QString rewritePictureReferences(const QString& html, const QStringList& names);

// ---- Writing the spool ----------------------------------------------------------------------
// Writes the built `email` and `log` (resources ":/exe/email" and ":/exe/log") into the spool
// folder beside the program, replacing what is there. False with `error` on failure.
bool Extrai_Executavel_envio_email(const QString& programFolder, QString* error = nullptr);

// The editor's document as the spool needs it. Exports write their text files through
// writeLines (so readers find the encoding), pictures as JPEG files named with the prefix
// beside the HTML, referred to by bare file name.
class DocumentExporter {
public:
    virtual ~DocumentExporter() = default;
    virtual bool exportHtml(const QString& path, const QString& title, const QString& picturePrefix,
                            QString* error) = 0;
    virtual bool exportText(const QString& path, int lineWidth, QString* error) = 0;
};

class ListaEnvio;

struct Mensagem {
    QStringList destinatarios; // LsLista, one line per entry
    QString assunto;           // EdAssunto as typed
    QStringList anexos;        // LsAnexos, full paths
    // The contact fields' keys and each recipient line's values in that order (see
    // compose/campos_text.h); no keys: no values file.
    QStringList campos;
    QList<QStringList> valores;
    // The editor's test send: the list and the values go to the test files, so the send's own
    // list stays as it is.
    bool teste = false;
    // Recipient lines left out of the list, "<address>£<reason>" (see nao_enviados.h).
    QStringList naoEnviados;
    // A long list: the recipients and their values come from `lista` instead of `destinatarios`
    // and `valores`; with `linhasDaLista`, only its lines of those numbers, in that order. The
    // files written are the same as from the lists of strings.
    const ListaEnvio* lista = nullptr;
    std::optional<QList<qsizetype>> linhasDaLista = std::nullopt;
    // Of those lines, the ones written with another text (by their number in `lista`): in the
    // list, the values file and the run's file alike, so that each row still names its line.
    QHash<qsizetype, QString> linhasReduzidas = {};
    // Called every few hundred lines while a long list is written (the editor lets its window
    // paint there: a million lines take seconds).
    std::function<void()> aoAndar = {};
    // Runs a long step of writing a long list (a file's sync to disk) and returns when it is done;
    // the editor runs it away from its window. None: in place.
    std::function<void(const std::function<void()>&)> aParte = {};
    // The send's identifier and key: each row's Message-ID and token go into the run's file
    // (identificacao_text.h) beside its list line. None (a test send): no such file is written.
    std::optional<identificacao::Envio> envio = std::nullopt;
};

// The values file of a message (beside its list), UTF-8 with its byte-order mark. Without keys
// an old values file is removed, so it cannot be taken for this message's.
bool gravaCampos(const QString& spoolFolder, const Mensagem& mensagem, QString* error = nullptr);

// The run's file of a message with `envio`: each row's Message-ID and token beside its list line,
// the Message-IDs on the domain of the sender address of "config_mail.ini".
bool gravaIdentificadores(const QString& spoolFolder, const Mensagem& mensagem, QString* error = nullptr);

// Writes the recipient list and the message folder in the fixed order. The first failure
// stops it with `error` set (files written before stay).
bool Salvar_Email(const QString& spoolFolder, const Mensagem& mensagem, DocumentExporter& exporter,
                  QString* error = nullptr);

} // namespace spool
