#include "transfer/import/pacote.h"

#include "transfer/import/celulas.h"
#include "transfer/import/coletor.h"
#include "transfer/import/conteudo.h"
#include "transfer/import/xls.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QXmlStreamReader>
#include <map>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace importacao {

namespace {

// Reads named entries of a zip package within the limits.
class Pacote {
public:
    explicit Pacote(const QString& arquivo) : m_zip(arquivo) {}

    QString abre() {
        if (!QFile::exists(arquivo())) return QStringLiteral("O arquivo não existe.");
        if (!m_zip.open(QuaZip::mdUnzip)) return QStringLiteral("O arquivo não é um pacote zip válido.");
        if (m_zip.getEntriesCount() > Max_Entradas)
            return QStringLiteral("O pacote tem entradas demais (mais de %1).").arg(Max_Entradas);
        const QStringList nomes = m_zip.getFileNameList();
        m_nomes = QSet<QString>(nomes.begin(), nomes.end());
        return QString();
    }
    bool tem(const QString& nome) const { return m_nomes.contains(nome); }
    // The entry's bytes; an error text when it cannot be read or the limit is passed.
    QString le(const QString& nome, QByteArray& dados) {
        dados.clear();
        if (!m_zip.setCurrentFile(nome)) return QStringLiteral("O pacote não tem a parte \"%1\".").arg(nome);
        QuaZipFile f(&m_zip);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("A parte \"%1\" está danificada.").arg(nome);
        char bloco[65536];
        for (;;) {
            const qint64 n = f.read(bloco, sizeof bloco);
            if (n < 0) return QStringLiteral("A parte \"%1\" está danificada.").arg(nome);
            if (n == 0) break;
            m_lidos += n;
            if (m_lidos > Max_Descompactado)
                return QStringLiteral("O conteúdo descompactado passa de %1 MB.")
                    .arg(Max_Descompactado >> 20);
            dados.append(bloco, n);
        }
        f.close();
        if (f.getZipError() != 0) return QStringLiteral("A parte \"%1\" está danificada.").arg(nome);
        return QString();
    }
    QString arquivo() const { return m_zip.getZipName(); }

private:
    QuaZip m_zip;
    QSet<QString> m_nomes;
    qint64 m_lidos = 0;
};

QString celulaLonga() {
    return QStringLiteral("Uma célula da planilha tem mais de %1 caracteres.").arg(Max_Texto_Celula);
}

QString erroXml(const QXmlStreamReader& x, const QString& parte) {
    return QStringLiteral("A parte \"%1\" não é um XML válido: %2").arg(parte, x.errorString());
}

// ---- .xlsx ---------------------------------------------------------------------------------

// "BC12" -> column 54, row 11 (0-based); false when it is no cell reference.
bool referencia(QStringView ref, qint64& linha, qint64& coluna) {
    qint64 c = 0, l = 0;
    int i = 0;
    while (i < ref.size() && i < 4 && ref[i].toUpper() >= QLatin1Char('A') && ref[i].toUpper() <= QLatin1Char('Z')) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i >= ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (ref[i] < QLatin1Char('0') || ref[i] > QLatin1Char('9') || l > 100000000) return false;
        l = l * 10 + (ref[i].unicode() - '0');
    }
    if (l < 1) return false;
    linha = l - 1;
    coluna = c - 1;
    return true;
}

bool formatoDeData(int id, const QString& codigo) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (codigo.isEmpty()) return false;
    // Date and time letters outside quoted text and bracketed sections ([Red], [$-416]).
    bool aspas = false, colchete = false;
    for (QChar ch : codigo) {
        if (ch == QLatin1Char('"'))
            aspas = !aspas;
        else if (!aspas && ch == QLatin1Char('['))
            colchete = true;
        else if (!aspas && ch == QLatin1Char(']'))
            colchete = false;
        else if (!aspas && !colchete && QStringLiteral("dDyY").contains(ch))
            return true;
    }
    return false;
}

// Text of an <si> or <is>: every <t>, phonetic runs left out.
QString textoRico(QXmlStreamReader& x) {
    QString t;
    const QString fim = x.name().toString();
    int fonetico = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++fonetico;
            else if (x.name() == QLatin1String("t") && fonetico == 0)
                t += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --fonetico;
            else if (x.name() == fim)
                break;
        }
    }
    return t;
}

} // namespace

Leitura leXlsx(const QByteArray& workbook, const QByteArray& rels, const QByteArray& sharedStrings,
               const QByteArray& styles, const QByteArray& planilha) {
    Q_UNUSED(workbook);
    Q_UNUSED(rels);
    Leitura r;
    QStringList compartilhadas;
    if (!sharedStrings.isEmpty()) {
        QXmlStreamReader x(sharedStrings);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) compartilhadas << textoRico(x);
        }
        if (x.hasError()) {
            r.erro = erroXml(x, QStringLiteral("sharedStrings.xml"));
            return r;
        }
    }
    QList<bool> estiloData;
    if (!styles.isEmpty()) {
        QMap<int, QString> formatos;
        QXmlStreamReader x(styles);
        bool emXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    formatos[x.attributes().value(QLatin1String("numFmtId")).toInt()] =
                        x.attributes().value(QLatin1String("formatCode")).toString();
                else if (x.name() == QLatin1String("cellXfs"))
                    emXfs = true;
                else if (emXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    estiloData << formatoDeData(id, formatos.value(id));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                emXfs = false;
            }
        }
        if (x.hasError()) {
            r.erro = erroXml(x, QStringLiteral("styles.xml"));
            return r;
        }
    }

    Coletor col;
    QXmlStreamReader x(planilha);
    qint64 linha = -1, coluna = -1;
    while (!x.atEnd() && col.erro().isEmpty()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const auto rr = x.attributes().value(QLatin1String("r"));
            if (rr.isEmpty()) {
                linha = avanca(linha, 1, Max_Linhas);
            } else {
                bool ok = false;
                const qint64 n = rr.toLongLong(&ok);
                if (!ok || n < 1) {
                    r.erro = QStringLiteral("A planilha tem um número de linha inválido.");
                    return r;
                }
                linha = std::min<qint64>(n, Max_Linhas + 1) - 1; // past the limit: refused if it holds a value
            }
            coluna = -1;
        } else if (x.name() == QLatin1String("c")) {
            const auto a = x.attributes();
            const QString tipo = a.value(QLatin1String("t")).toString();
            const int estilo = a.value(QLatin1String("s")).toInt();
            qint64 l = linha, c = coluna + 1;
            if (a.hasAttribute(QLatin1String("r")) && !referencia(a.value(QLatin1String("r")), l, c)) {
                r.erro = QStringLiteral("A planilha tem uma referência de célula inválida.");
                return r;
            }
            coluna = std::min<qint64>(c, Max_Colunas);
            QString valor, texto;
            bool temValor = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v")) {
                        valor = x.readElementText();
                        temValor = true;
                    } else if (x.name() == QLatin1String("is")) {
                        texto = textoRico(x);
                    } else {
                        x.skipCurrentElement();
                    }
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString celula;
            if (tipo == QLatin1String("s")) {
                bool ok = false;
                const int i = valor.toInt(&ok);
                if (ok && i >= 0 && i < compartilhadas.size()) celula = compartilhadas[i];
            } else if (tipo == QLatin1String("inlineStr")) {
                celula = texto;
            } else if (tipo == QLatin1String("str")) {
                celula = valor;
            } else if (tipo == QLatin1String("b")) {
                celula = valor == QLatin1String("1") ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
            } else if (tipo == QLatin1String("e")) {
                celula.clear();
            } else if (tipo == QLatin1String("d")) {
                celula = formataDataIso(valor);
            } else if (temValor) {
                bool ok = false;
                const double v = valor.toDouble(&ok);
                if (!ok)
                    celula = valor;
                else if (estilo >= 0 && estilo < estiloData.size() && estiloData[estilo])
                    celula = formataDataSerial(v);
                else
                    celula = formataNumero(v);
            }
            if (celula.size() > Max_Texto_Celula) {
                r.erro = celulaLonga();
                return r;
            }
            col.poe(l, c, celula);
        }
    }
    if (x.hasError()) {
        r.erro = erroXml(x, QStringLiteral("planilha"));
        return r;
    }
    return col.tabela();
}

QString planilhaAtivaXlsx(const QByteArray& workbook, const QByteArray& rels) {
    // The sheets in tab order (their relationship ids) and the tab the workbook view shows.
    QStringList ids;
    qint64 ativa = 0;
    {
        QXmlStreamReader x(workbook);
        bool vista = false;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookView") && !vista) {
                vista = true;
                bool ok = false;
                const qint64 n = x.attributes().value(QLatin1String("activeTab")).toLongLong(&ok);
                ativa = ok && n >= 0 ? n : 0;
            } else if (x.name() == QLatin1String("sheet")) {
                QString id;
                for (const auto& at : x.attributes())
                    if (at.name() == QLatin1String("id")) id = at.value().toString();
                ids << id;
            }
        }
    }
    QHash<QString, std::pair<QString, bool>> alvos; // id -> (target, is a worksheet)
    {
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                const auto a = x.attributes();
                alvos.insert(a.value(QLatin1String("Id")).toString(),
                             {a.value(QLatin1String("Target")).toString(),
                              a.value(QLatin1String("Type")).endsWith(QLatin1String("/worksheet"))});
            }
        }
    }
    // The active tab when it is a worksheet (a chart sheet has no cells), else the first worksheet.
    QList<qsizetype> ordem;
    if (ativa < ids.size()) ordem << qsizetype(ativa);
    for (qsizetype i = 0; i < ids.size(); ++i)
        ordem << i;
    for (qsizetype i : ordem) {
        const auto it = alvos.constFind(ids[i]);
        if (ids[i].isEmpty() || it == alvos.constEnd() || it->first.isEmpty() || !it->second) continue;
        const QString& alvo = it->first;
        return alvo.startsWith(QLatin1Char('/')) ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
    }
    return QString();
}

namespace {

Leitura leXlsxDoPacote(Pacote& p) {
    Leitura r;
    QByteArray workbook, rels, shared, styles, planilha;
    if ((r.erro = p.le(QStringLiteral("xl/workbook.xml"), workbook)).size()) return r;
    if ((r.erro = p.le(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)).size()) return r;
    const QString alvo = planilhaAtivaXlsx(workbook, rels);
    if (alvo.isEmpty()) {
        r.erro = QStringLiteral("A pasta de trabalho não tem planilhas.");
        return r;
    }
    if ((r.erro = p.le(alvo, planilha)).size()) return r;
    if (p.tem(QStringLiteral("xl/sharedStrings.xml")) &&
        (r.erro = p.le(QStringLiteral("xl/sharedStrings.xml"), shared)).size())
        return r;
    if (p.tem(QStringLiteral("xl/styles.xml")) &&
        (r.erro = p.le(QStringLiteral("xl/styles.xml"), styles)).size())
        return r;
    return leXlsx(workbook, rels, shared, styles, planilha);
}

Leitura leOdsDoPacote(Pacote& p) {
    Leitura r;
    QByteArray content, settings;
    if ((r.erro = p.le(QStringLiteral("content.xml"), content)).size()) return r;
    // The settings only say which table was active; a package without them reads the first.
    if (p.tem(QStringLiteral("settings.xml")) && p.le(QStringLiteral("settings.xml"), settings).size())
        settings.clear();
    return leOds(content, tabelaAtivaOds(settings));
}

// Either kind of package, whichever the file turns out to be: the filter chosen in the dialog
// decides only what a package with neither set of parts is said not to be.
Leitura carregaPacote(const QString& arquivo, bool preferidoXlsx) {
    Leitura r;
    if (ehOle2(arquivo)) return carregaXls(arquivo);
    Pacote p(arquivo);
    if ((r.erro = p.abre()).size()) return r;
    if (p.tem(QStringLiteral("xl/workbook.xml"))) return leXlsxDoPacote(p);
    if (p.tem(QStringLiteral("content.xml"))) return leOdsDoPacote(p);
    return preferidoXlsx ? leXlsxDoPacote(p) : leOdsDoPacote(p);
}

} // namespace

Leitura carregaXlsx(const QString& arquivo) {
    return carregaPacote(arquivo, true);
}

Leitura carregaOds(const QString& arquivo) {
    return carregaPacote(arquivo, false);
}

// ---- .ods ----------------------------------------------------------------------------------

namespace {
const QString NsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString NsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString NsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString NsConfig = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");

// A repeat count as the file gives it; anything that is not a positive number counts once. The
// value may be far past every limit: callers advance with avanca().
qint64 repeticoes(QStringView valor) {
    bool ok = false;
    const qint64 n = valor.toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// The shown text of a cell: its paragraphs one a line, with spaces, tabs and breaks. False when
// it passes Max_Texto_Celula characters (a few bytes of "<text:s text:c=...>" ask for many).
bool textoOds(QXmlStreamReader& x, QString& t) {
    int paragrafos = 0;
    auto cabe = [&](qint64 mais) { return mais <= Max_Texto_Celula - t.size(); };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.namespaceUri() == NsOffice && x.name() == QLatin1String("annotation")) {
                x.skipCurrentElement();
            } else if (x.namespaceUri() == NsText) {
                qint64 mais = 0;
                QChar c;
                if (x.name() == QLatin1String("p") || x.name() == QLatin1String("h")) {
                    if (paragrafos++ > 0) mais = 1, c = QLatin1Char('\n');
                } else if (x.name() == QLatin1String("s")) {
                    mais = repeticoes(x.attributes().value(NsText, QLatin1String("c")));
                    c = QLatin1Char(' ');
                } else if (x.name() == QLatin1String("tab")) {
                    mais = 1, c = QLatin1Char('\t');
                } else if (x.name() == QLatin1String("line-break")) {
                    mais = 1, c = QLatin1Char('\n');
                }
                if (!cabe(mais)) return false;
                if (mais > 0) t += QString(qsizetype(mais), c);
            }
        } else if (x.isCharacters()) {
            if (!cabe(x.text().size())) return false;
            t += x.text();
        } else if (x.isEndElement() && x.namespaceUri() == NsTable) {
            break;
        }
    }
    return true;
}

// One table's rows into `col`, up to the table's end. False on a refusal (in `erro` or col's).
bool leTabelaOds(QXmlStreamReader& x, Coletor& col, QString& erro) {
    qint64 linha = 0;
    int profundidade = 1;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.namespaceUri() == NsTable && x.name() == QLatin1String("table")) {
            if (--profundidade == 0) return true;
            continue;
        }
        if (!x.isStartElement() || x.namespaceUri() != NsTable) continue;
        if (x.name() == QLatin1String("table")) {
            ++profundidade;
            continue;
        }
        if (x.name() != QLatin1String("table-row")) continue;
        // A repeated row repeats its cells, and a repeated cell its value: each is kept once with
        // its counts, which the collector checks before anything is added or allocated.
        const qint64 repete = repeticoes(x.attributes().value(NsTable, QLatin1String("number-rows-repeated")));
        qint64 coluna = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("table-row")) break;
            if (!x.isStartElement() || x.namespaceUri() != NsTable) continue;
            const bool coberta = x.name() == QLatin1String("covered-table-cell");
            if (!coberta && x.name() != QLatin1String("table-cell")) continue;
            const auto a = x.attributes();
            const qint64 n = repeticoes(a.value(NsTable, QLatin1String("number-columns-repeated")));
            const QString tipo = a.value(NsOffice, QLatin1String("value-type")).toString();
            QString valor;
            if (tipo == QLatin1String("float")) {
                valor = formataNumero(a.value(NsOffice, QLatin1String("value")).toDouble());
                x.skipCurrentElement();
            } else if (tipo == QLatin1String("date")) {
                valor = formataDataIso(a.value(NsOffice, QLatin1String("date-value")).toString());
                x.skipCurrentElement();
            }
            if (valor.isEmpty() && x.isStartElement() && !textoOds(x, valor)) {
                erro = celulaLonga();
                return false;
            }
            if (!coberta && !col.poe(linha, coluna, valor, repete, n)) return false;
            coluna = avanca(coluna, n, Max_Colunas);
        }
        linha = avanca(linha, repete, Max_Linhas);
    }
    return true;
}
} // namespace

QString tabelaAtivaOds(const QByteArray& settings) {
    if (settings.isEmpty()) return QString();
    QXmlStreamReader x(settings);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.namespaceUri() == NsConfig && x.name() == QLatin1String("config-item") &&
            x.attributes().value(NsConfig, QLatin1String("name")) == QLatin1String("ActiveTable"))
            return x.readElementText(QXmlStreamReader::SkipChildElements);
    }
    return QString();
}

Leitura leOds(const QByteArray& content, const QString& ativa) {
    // The active table, or the first when none is named or no table has that name: the first is
    // kept aside until the active one turns up.
    Leitura r;
    QXmlStreamReader x(content);
    Coletor primeira, achada;
    int tabelas = 0;
    bool temAtiva = false;
    QString erro;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.namespaceUri() != NsTable || x.name() != QLatin1String("table")) continue;
        const bool ehAtiva = !ativa.isEmpty() && x.attributes().value(NsTable, QLatin1String("name")) == ativa;
        if (++tabelas == 1 || ehAtiva) {
            Coletor& col = ehAtiva && tabelas > 1 ? achada : primeira;
            if (!leTabelaOds(x, col, erro)) {
                r.erro = !erro.isEmpty() ? erro : col.erro();
                return r;
            }
            if (ehAtiva || ativa.isEmpty()) {
                temAtiva = ehAtiva && tabelas > 1;
                break;
            }
        } else {
            x.skipCurrentElement();
        }
    }
    if (x.hasError()) {
        r.erro = erroXml(x, QStringLiteral("content.xml"));
        return r;
    }
    if (tabelas == 0) {
        r.erro = QStringLiteral("O documento não tem planilhas.");
        return r;
    }
    return temAtiva ? achada.tabela() : primeira.tabela();
}

} // namespace importacao
