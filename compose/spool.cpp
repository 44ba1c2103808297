#include "compose/spool.h"

#include "compose/lista_envio.h"
#include "compose/nao_enviados.h"

#include "compose/campos_text.h"
#include "compose/spool_text.h"
#include "data/cp1252.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace spool {

namespace {

QString withSeparator(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

} // namespace

QString spoolFolder(const QString& programFolder) {
    return withSeparator(programFolder) + PastaEnvio + '/';
}
QString messageFolder(const QString& spoolFolderPath) {
    return withSeparator(spoolFolderPath) + PastaEmail + '/';
}

bool toWindows1252(const QString& text, QByteArray* out) {
    return cp1252::encode(text, *out);
}

QString fromWindows1252(const QByteArray& bytes) {
    return cp1252::decode(bytes);
}

QByteArray encodeLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return cp1252::encodeFile(text);
}

QString fromUtf8Text(std::string_view utf8) {
    QString out;
    out.reserve(qsizetype(utf8.size()));
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = texto::nextCodePoint(utf8, &i);
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

QStringList decodeLines(const QByteArray& bytes) {
    QStringList lines;
    for (const std::string& line : texto::decodeLines(std::string_view(bytes.constData(), size_t(bytes.size()))))
        lines << fromUtf8Text(line);
    return lines;
}

bool writeLines(const QString& path, const QStringList& lines, QString* error) {
    QString reason;
    if (cp1252::writeLines(path, lines, &reason)) return true;
    if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

std::optional<QStringList> readLines(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    return decodeLines(bytes);
}

void CreatePath(const QString& path) {
    // Each level on its own, so one that cannot be made does not stop the attempt.
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString current = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        current += part;
        if (!QFileInfo(current).isDir()) QDir().mkdir(current);
        current += QLatin1Char('/');
    }
}

bool Apaga_Diretorio(const QString& path) {
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    return platform::moveFolderToTrash(folder);
}

QStringList jpegPictures(const QString& folder) {
    QStringList names;
    for (const std::string& name : texto::jpegPictures(QFile::encodeName(folder).toStdString()))
        names << QFile::decodeName(QByteArray::fromStdString(name));
    return names;
}

QString rewritePictureReferences(const QString& html, const QStringList& names) {
    QStringList byLength = names;
    byLength.removeAll(QString());
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    if (byLength.isEmpty()) return html;
    QString out;
    out.reserve(html.size() + 64);
    qsizetype i = 0;
    while (i < html.size()) {
        bool matched = false;
        for (const QString& name : byLength) {
            if (QStringView(html).mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("cid:") + name;
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += html.at(i++);
    }
    return out;
}

bool Extrai_Executavel_envio_email(const QString& programFolder, QString* error) {
    const QString folder = spoolFolder(programFolder);
    CreatePath(folder);
    const struct {
        const char* resource;
        QString file;
    } programs[] = {{":/exe/email", ProgramaEmail},
                    {":/exe/log", ProgramaLog},
                    {":/exe/email_janelas", ModuloJanelasEmail}};
    for (const auto& p : programs) {
        const QString target = folder + p.file;
        if (!platform::writeResourceToFile(QString::fromLatin1(p.resource), target, true)) {
            if (error)
                *error = QStringLiteral("Não foi possível gravar o arquivo %1.")
                             .arg(QDir::toNativeSeparators(target));
            return false;
        }
    }
    return true;
}

namespace {

qsizetype linhasDe(const Mensagem& m) {
    return m.linhasDaLista ? m.linhasDaLista->size() : m.lista->size();
}
qsizetype linhaNaLista(const Mensagem& m, qsizetype i) {
    return m.linhasDaLista ? m.linhasDaLista->at(i) : i;
}
// The text of the list's line `k` as the spool writes it.
QString textoDaLinha(const Mensagem& m, qsizetype k) {
    if (!m.linhasReduzidas.isEmpty())
        if (const auto r = m.linhasReduzidas.constFind(k); r != m.linhasReduzidas.cend()) return *r;
    return m.lista->at(k);
}

// Commits a long list's file, through Mensagem::aParte when it has one.
bool commitLongo(QSaveFile& f, const Mensagem& m) {
    if (!m.aParte) return f.commit();
    bool ok = false;
    m.aParte([&f, &ok] { ok = f.commit(); });
    return ok;
}

// The recipient list from a ListaEnvio, with the bytes encodeLines gives, written as it goes:
// Windows-1252 first; a line that needs UTF-8, or a start that reads as a byte-order mark, and
// the file is written again from its start as UTF-8 with its mark (never shorter, so nothing of
// the first attempt is left).
bool gravaListaLonga(const QString& path, const Mensagem& m, QString* error) {
    QSaveFile f(path);
    auto falha = [&] {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    };
    if (!f.open(QIODevice::WriteOnly)) return falha();
    const qsizetype n = linhasDe(m);
    QByteArray bloco, bytes;
    bool utf8 = false;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (utf8) {
            if (!f.seek(0)) return falha();
            bloco = QByteArray("\xEF\xBB\xBF");
        }
        QByteArray comeco; // the file's first bytes, for the byte-order-mark check
        bool refaz = false;
        for (qsizetype i = 0; i < n && !refaz; ++i) {
            if (m.aoAndar && i % 512 == 0) m.aoAndar();
            const QString linha = textoDaLinha(m, linhaNaLista(m, i)) + QStringLiteral("\r\n");
            if (utf8) {
                bloco += linha.toUtf8();
            } else if (!toWindows1252(linha, &bytes)) {
                refaz = true;
                break;
            } else {
                if (comeco.size() < 3) comeco += bytes.left(3 - comeco.size());
                bloco += bytes;
            }
            if (bloco.size() >= 256 * 1024) {
                if (f.write(bloco) != bloco.size()) return falha();
                bloco.clear();
            }
        }
        if (!utf8 && (refaz || comeco.startsWith("\xFF\xFE") || comeco.startsWith("\xFE\xFF") ||
                      comeco.startsWith("\xEF\xBB\xBF"))) {
            utf8 = true;
            bloco.clear();
            continue;
        }
        break;
    }
    if (f.write(bloco) != bloco.size() || !commitLongo(f, m)) return falha();
    return true;
}

// The values file from a ListaEnvio, with the lines campos::linhasDoArquivo gives, written as
// it goes.
bool gravaCamposLongos(const QString& path, const Mensagem& m, QString* error) {
    QSaveFile f(path);
    QString motivo;
    QByteArray bloco("\xEF\xBB\xBF");
    bloco += campos::Cabecalho;
    for (const QString& c : m.campos)
        bloco.append('\t').append(QByteArray::fromStdString(campos::escapa(c.toStdString())));
    bloco += "\r\n";
    bool ok = f.open(QIODevice::WriteOnly);
    const qsizetype n = linhasDe(m);
    const int chaves = int(m.campos.size());
    QByteArray celulas;
    for (qsizetype i = 0; ok && i < n; ++i) {
        if (m.aoAndar && i % 512 == 0) m.aoAndar();
        const qsizetype k = linhaNaLista(m, i);
        const QByteArray d = textoDaLinha(m, k).toUtf8();
        bloco += QByteArray::fromStdString(campos::escapa(std::string_view(d.constData(), size_t(d.size()))));
        if (!m.lista->celulas(k, chaves, celulas)) {
            motivo = m.lista->erro();
            ok = false;
            break;
        }
        bloco += celulas;
        bloco += "\r\n";
        if (bloco.size() >= 256 * 1024) {
            ok = f.write(bloco) == bloco.size();
            bloco.clear();
        }
    }
    ok = ok && f.write(bloco) == bloco.size() && commitLongo(f, m);
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), motivo.isEmpty() ? f.errorString() : motivo);
    return ok;
}

} // namespace

bool gravaCampos(const QString& spoolFolderPath, const Mensagem& m, QString* error) {
    const QString path = withSeparator(spoolFolderPath) +
                         QString::fromLatin1(m.teste ? campos::ArquivoTeste : campos::Arquivo);
    if (m.campos.isEmpty()) {
        QFile::remove(path);
        return true;
    }
    if (m.lista) return gravaCamposLongos(path, m, error);
    std::vector<std::string> chaves;
    for (const QString& c : m.campos)
        chaves.push_back(c.toStdString());
    std::vector<campos::Linha> linhas;
    for (qsizetype i = 0; i < m.destinatarios.size(); ++i) {
        campos::Linha l{m.destinatarios.at(i).toStdString(), {}};
        for (const QString& v : m.valores.value(i))
            l.valores.push_back(v.toStdString());
        linhas.push_back(std::move(l));
    }
    QByteArray bytes("\xEF\xBB\xBF");
    for (const std::string& linha : campos::linhasDoArquivo(chaves, linhas))
        bytes.append(linha.data(), qsizetype(linha.size())).append("\r\n");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

bool gravaIdentificadores(const QString& spoolFolderPath, const Mensagem& m, QString* error) {
    const QString spoolDir = withSeparator(spoolFolderPath);
    const QString path = spoolDir + QString::fromLatin1(identificacao::Arquivo);
    if (!m.envio) {
        if (!m.teste) QFile::remove(path);
        return true;
    }
    const QStringList config = readLines(spoolDir + ConfigMail).value_or(QStringList());
    const std::string remetente = config.value(1).trimmed().toStdString();
    const qsizetype n = m.lista ? linhasDe(m) : m.destinatarios.size();
    QSaveFile f(path);
    QByteArray bloco("\xEF\xBB\xBF");
    bloco += QByteArray::fromStdString(identificacao::cabecalho(*m.envio)) + "\r\n";
    bool ok = f.open(QIODevice::WriteOnly);
    for (qsizetype i = 0; ok && i < n; ++i) {
        if (m.lista && m.aoAndar && i % 512 == 0) m.aoAndar();
        const QString linha = m.lista ? textoDaLinha(m, linhaNaLista(m, i)) : m.destinatarios.at(i);
        bloco += QByteArray::fromStdString(
            identificacao::linhaDoArquivo(linha.toStdString(), *m.envio, long(i + 1), remetente));
        bloco += "\r\n";
        if (bloco.size() >= 256 * 1024) {
            ok = f.write(bloco) == bloco.size();
            bloco.clear();
        }
    }
    ok = ok && f.write(bloco) == bloco.size() && (m.lista ? commitLongo(f, m) : f.commit());
    if (!ok && error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
    return ok;
}

bool Salvar_Email(const QString& spoolFolderPath, const Mensagem& m, DocumentExporter& exporter,
                  QString* error) {
    const QString spoolDir = withSeparator(spoolFolderPath);
    const QString msgDir = messageFolder(spoolDir);
    const QString lista = m.teste ? QString::fromLatin1(campos::ListaTeste) : ListaDeEnvio;
    if (m.lista ? !gravaListaLonga(spoolDir + lista, m, error) : !writeLines(spoolDir + lista, m.destinatarios, error))
        return false;
    if (!gravaCampos(spoolDir, m, error)) return false;
    if (!gravaIdentificadores(spoolDir, m, error)) return false;
    // Written at every send, empty too, so that no earlier send's lines are shown again; a test
    // send leaves the real send's file alone.
    if (!m.teste && !writeLines(spoolDir + NaoEnviados, m.naoEnviados, error)) return false;
    Apaga_Diretorio(msgDir); // the result does not matter: the files below are written anyway
    CreatePath(msgDir);
    QString exportError;
    if (!exporter.exportHtml(msgDir + EmailHtm, TituloDocumento, PrefixoFiguras, &exportError)) {
        if (error) *error = exportError;
        return false;
    }
    if (!exporter.exportText(msgDir + EmailTxt, LarguraTexto, &exportError)) {
        if (error) *error = exportError;
        return false;
    }
    if (!writeLines(msgDir + Assunto, {m.assunto}, error)) return false;
    if (!writeLines(msgDir + Anexos, m.anexos, error)) return false;

    const std::optional<QStringList> html = readLines(msgDir + EmailHtm, error);
    if (!html) return false;
    const QStringList pictures = jpegPictures(msgDir);
    QStringList rewritten; // names hold no line breaks, so line by line is the same as the whole text
    for (const QString& line : *html)
        rewritten << rewritePictureReferences(line, pictures);
    return writeLines(msgDir + EmailHtm, rewritten, error);
}

} // namespace spool
