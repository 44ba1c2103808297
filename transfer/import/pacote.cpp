#include "transfer/import/pacote.h"

#include "transfer/import/celulas.h"

#include <QFile>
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

// Collects non-empty cells and turns their bounds into a table.
class Coletor {
public:
    QString erro;
    bool poe(qint64 linha, qint64 coluna, const QString& texto) {
        if (texto.isEmpty()) return true;
        if (linha >= Max_Linhas || coluna >= Max_Colunas || linha < 0 || coluna < 0) {
            erro = QStringLiteral("A planilha é grande demais para a importação.");
            return false;
        }
        m_celulas[int(linha)][int(coluna)] = texto;
        m_colMin = std::min(m_colMin, int(coluna));
        m_colMax = std::max(m_colMax, int(coluna));
        return true;
    }
    Leitura tabela() {
        Leitura r;
        if (!erro.isEmpty()) {
            r.erro = erro;
            return r;
        }
        if (m_celulas.empty()) return r;
        const int primeira = m_celulas.begin()->first, ultima = m_celulas.rbegin()->first;
        const int largura = m_colMax - m_colMin + 1;
        if (qint64(ultima - primeira + 1) * largura > Max_Celulas) {
            r.erro = QStringLiteral("A planilha é grande demais para a importação.");
            return r;
        }
        for (int l = primeira; l <= ultima; ++l) {
            QStringList linha;
            linha.resize(largura);
            auto it = m_celulas.find(l);
            if (it != m_celulas.end())
                for (const auto& [c, t] : it->second)
                    linha[c - m_colMin] = t;
            r.tabela.acrescenta(std::move(linha));
        }
        r.tabela.colunas = largura;
        return r;
    }

private:
    std::map<int, std::map<int, QString>> m_celulas;
    int m_colMin = Max_Colunas, m_colMax = -1;
};

QString erroXml(const QXmlStreamReader& x, const QString& parte) {
    return QStringLiteral("A parte \"%1\" não é um XML válido: %2").arg(parte, x.errorString());
}

// ---- .xlsx ---------------------------------------------------------------------------------

// "BC12" -> column 54, row 11 (0-based); false when it is no cell reference.
bool referencia(QStringView ref, qint64& linha, qint64& coluna) {
    qint64 c = 0, l = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter() && i < 4) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i >= ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || l > 100000000) return false;
        l = l * 10 + ref[i].digitValue();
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
    while (!x.atEnd() && col.erro.isEmpty()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const auto rr = x.attributes().value(QLatin1String("r"));
            linha = rr.isEmpty() ? linha + 1 : rr.toLongLong() - 1;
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
            coluna = c;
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
            col.poe(l, c, celula);
        }
    }
    if (x.hasError()) {
        r.erro = erroXml(x, QStringLiteral("planilha"));
        return r;
    }
    return col.tabela();
}

Leitura carregaXlsx(const QString& arquivo) {
    Leitura r;
    Pacote p(arquivo);
    if ((r.erro = p.abre()).size()) return r;
    QByteArray workbook, rels, shared, styles, planilha;
    if ((r.erro = p.le(QStringLiteral("xl/workbook.xml"), workbook)).size()) return r;
    if ((r.erro = p.le(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)).size()) return r;
    // The first sheet of the workbook and the part its relationship points at.
    QString id;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd() && id.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                for (const auto& at : x.attributes())
                    if (at.name() == QLatin1String("id")) id = at.value().toString();
        }
    }
    QString alvo;
    {
        QXmlStreamReader x(rels);
        while (!x.atEnd() && alvo.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Id")) == id)
                alvo = x.attributes().value(QLatin1String("Target")).toString();
        }
    }
    if (id.isEmpty() || alvo.isEmpty()) {
        r.erro = QStringLiteral("A pasta de trabalho não tem planilhas.");
        return r;
    }
    alvo = alvo.startsWith(QLatin1Char('/')) ? alvo.mid(1) : QStringLiteral("xl/") + alvo;
    if ((r.erro = p.le(alvo, planilha)).size()) return r;
    if (p.tem(QStringLiteral("xl/sharedStrings.xml")) &&
        (r.erro = p.le(QStringLiteral("xl/sharedStrings.xml"), shared)).size())
        return r;
    if (p.tem(QStringLiteral("xl/styles.xml")) &&
        (r.erro = p.le(QStringLiteral("xl/styles.xml"), styles)).size())
        return r;
    return leXlsx(workbook, rels, shared, styles, planilha);
}

// ---- .ods ----------------------------------------------------------------------------------

namespace {
const QString NsTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString NsText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString NsOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

// The shown text of a cell: its paragraphs one a line, with spaces, tabs and breaks.
QString textoOds(QXmlStreamReader& x) {
    QString t;
    int paragrafos = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.namespaceUri() == NsOffice && x.name() == QLatin1String("annotation")) {
                x.skipCurrentElement();
            } else if (x.namespaceUri() == NsText) {
                if (x.name() == QLatin1String("p") || x.name() == QLatin1String("h")) {
                    if (paragrafos++ > 0) t += QLatin1Char('\n');
                } else if (x.name() == QLatin1String("s")) {
                    const int n =
                        std::clamp(x.attributes().value(NsText, QLatin1String("c")).toInt(), 1, 1000);
                    t += QString(n, QLatin1Char(' '));
                } else if (x.name() == QLatin1String("tab")) {
                    t += QLatin1Char('\t');
                } else if (x.name() == QLatin1String("line-break")) {
                    t += QLatin1Char('\n');
                }
            }
        } else if (x.isCharacters()) {
            t += x.text();
        } else if (x.isEndElement() && x.namespaceUri() == NsTable) {
            break;
        }
    }
    return t;
}
} // namespace

Leitura leOds(const QByteArray& content) {
    Leitura r;
    Coletor col;
    QXmlStreamReader x(content);
    int tabelas = 0;
    qint64 linha = 0, coluna = 0;
    while (!x.atEnd() && col.erro.isEmpty()) {
        x.readNext();
        if (x.isEndElement() && x.namespaceUri() == NsTable && x.name() == QLatin1String("table")) break;
        if (!x.isStartElement() || x.namespaceUri() != NsTable) continue;
        if (x.name() == QLatin1String("table")) {
            ++tabelas;
        } else if (x.name() == QLatin1String("table-row")) {
            // Read the row's cells first: a repeated row repeats them.
            qint64 repete = std::max<qint64>(
                1, x.attributes().value(NsTable, QLatin1String("number-rows-repeated")).toLongLong());
            QList<std::pair<qint64, QString>> celulas;
            coluna = 0;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("table-row")) break;
                if (!x.isStartElement() || x.namespaceUri() != NsTable) continue;
                const bool coberta = x.name() == QLatin1String("covered-table-cell");
                if (!coberta && x.name() != QLatin1String("table-cell")) continue;
                const auto a = x.attributes();
                const qint64 n = std::max<qint64>(
                    1, a.value(NsTable, QLatin1String("number-columns-repeated")).toLongLong());
                const QString tipo = a.value(NsOffice, QLatin1String("value-type")).toString();
                QString valor;
                if (tipo == QLatin1String("float")) {
                    valor = formataNumero(a.value(NsOffice, QLatin1String("value")).toDouble());
                    x.skipCurrentElement();
                } else if (tipo == QLatin1String("date")) {
                    valor = formataDataIso(a.value(NsOffice, QLatin1String("date-value")).toString());
                    x.skipCurrentElement();
                }
                if (valor.isEmpty() && x.isStartElement()) valor = textoOds(x);
                if (coberta) valor.clear();
                if (!valor.isEmpty()) {
                    if (coluna + n > Max_Colunas) {
                        col.erro = QStringLiteral("A planilha é grande demais para a importação.");
                        break;
                    }
                    for (qint64 k = 0; k < n; ++k)
                        celulas.append({coluna + k, valor});
                }
                coluna += n;
            }
            if (!celulas.isEmpty()) {
                if (linha + repete > Max_Linhas) {
                    col.erro = QStringLiteral("A planilha é grande demais para a importação.");
                    break;
                }
                for (qint64 k = 0; k < repete; ++k)
                    for (const auto& [c, t] : celulas)
                        col.poe(linha + k, c, t);
            }
            linha += repete;
        }
    }
    if (x.hasError()) {
        r.erro = erroXml(x, QStringLiteral("content.xml"));
        return r;
    }
    if (tabelas == 0 && col.erro.isEmpty()) {
        r.erro = QStringLiteral("O documento não tem planilhas.");
        return r;
    }
    return col.tabela();
}

Leitura carregaOds(const QString& arquivo) {
    Leitura r;
    Pacote p(arquivo);
    if ((r.erro = p.abre()).size()) return r;
    QByteArray content;
    if ((r.erro = p.le(QStringLiteral("content.xml"), content)).size()) return r;
    return leOds(content);
}

} // namespace importacao
