/*
 * Converts documents through soffice and reads CSV, XLS and HTML tables into one shape: rows of
 * text cells. converte() can take its filter from filtroCsv(), whose text output leCsv() parses,
 * while leXls() reads a workbook through freexl and leHtml() hands the page to a small Python
 * parser.
 */
#include "office.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <freexl.h>

namespace office {

// The separate profile keeps the conversion apart from the user's own office settings and running
// instance. It is static, so later calls in the same test program use it again.
bool converte(const QStringList& arquivos, const QString& filtro, const QString& pasta, QString* log) {
    // One profile for the test program's run, removed when it ends.
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("listavo_lo_XXXXXX")));
    const QString perfil = dir.path();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = {QStringLiteral("-env:UserInstallation=file://") + perfil,
                        QStringLiteral("--headless"),
                        QStringLiteral("--norestore"),
                        QStringLiteral("--convert-to"),
                        filtro,
                        QStringLiteral("--outdir"),
                        pasta};
    // The files go last, after the options, and one soffice run converts them all within the
    // three-minute limit.
    p.start(QStringLiteral("soffice"), args + arquivos);
    const bool ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (log) *log = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// The filter has to write the comma and the double quote that leCsv() has built in.
QString filtroCsv() {
    return QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");
}

// Reads character by character: `aspas` is true inside quotes, where commas and line ends are
// plain text, and `algo` is true once the current row has begun. The line a,"x,""y""" gives the
// two cells a and x,"y".
QVector<QStringList> leCsv(const QString& t) {
    QVector<QStringList> linhas;
    QStringList linha;
    QString cel;
    bool aspas = false, algo = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (aspas) {
            if (c == '"') {
                // A doubled quote inside quotes stands for one quote character, and the second is
                // skipped; a single one closes the quoted part.
                if (i + 1 < t.size() && t[i + 1] == '"') {
                    cel += '"';
                    ++i;
                } else
                    aspas = false;
            } else
                cel += c;
        } else if (c == '"') {
            // Setting `algo` here keeps a last row that holds only an empty quoted cell.
            aspas = algo = true;
        } else if (c == ',') {
            linha << cel;
            cel.clear();
            algo = true;
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, or each such line would be followed by an extra row. A
            // blank line gives a row with one empty cell.
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            linha << cel;
            linhas << linha;
            linha.clear();
            cel.clear();
            algo = false;
        } else {
            cel += c;
            algo = true;
        }
    }
    // Adds a last row that has no line end. After a final line end `algo` is false and the cell is
    // empty, so no extra row appears.
    if (algo || !cel.isEmpty()) {
        linha << cel;
        linhas << linha;
    }
    return linhas;
}

// `r` carries the first freexl error through both loops and ends them. On failure `linhas` may
// hold the rows read up to then.
bool leXls(const QString& arquivo, QVector<QStringList>& linhas, QString* erro) {
    linhas.clear();
    const void* h = nullptr;
    int r = freexl_open(QFile::encodeName(arquivo).constData(), &h);
    if (r != FREEXL_OK) {
        if (erro) *erro = QStringLiteral("freexl_open %1").arg(r);
        return false;
    }
    unsigned int nl = 0;
    unsigned short nc = 0;
    // The sheet must be selected first, since the dimensions and cell values are those of the
    // active sheet; index 0 is the first one.
    r = freexl_select_active_worksheet(h, 0);
    if (r == FREEXL_OK) r = freexl_worksheet_dimensions(h, &nl, &nc);
    for (unsigned int i = 0; r == FREEXL_OK && i < nl; ++i) {
        QStringList linha;
        for (unsigned short c = 0; r == FREEXL_OK && c < nc; ++c) {
            FreeXL_CellValue v;
            r = freexl_get_cell_value(h, i, c, &v);
            if (r != FREEXL_OK) break;
            // Only text and empty cells are read as they are. Another type becomes a marker with
            // its type number, so a number stored as a number cannot pass for the same digits
            // stored as text.
            if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                linha << QString::fromUtf8(v.value.text_value);
            else if (v.type == FREEXL_CELL_NULL)
                linha << QString();
            else
                linha << QStringLiteral("<tipo %1>").arg(v.type);
        }
        linhas << linha;
    }
    freexl_close(h);
    if (r != FREEXL_OK && erro) *erro = QStringLiteral("freexl %1").arg(r);
    return r == FREEXL_OK;
}

// The script prints a JSON array of rows. It keeps only text inside td cells, turns br into a line
// break and decodes character references.
bool leHtml(const QString& arquivo, QVector<QStringList>& linhas, QString* erro) {
    static const char* script = R"(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        elif tag == 'td': self.cell = ''
        elif tag == 'br' and self.cell is not None: self.cell += '\n'
    def handle_endtag(self, tag):
        if tag == 'td': self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps(p.rows))
)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), arquivo});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (erro) *erro = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    // Cleared only once the script has succeeded, so a failure leaves the caller's rows untouched.
    linhas.clear();
    for (const QJsonValue& r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList l;
        for (const QJsonValue& c : r.toArray())
            l << c.toString();
        linhas << l;
    }
    return true;
}

} // namespace office
