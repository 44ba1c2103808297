#include "transfer/import/pacote.h"

#include "transfer/import/celulas.h"
#include "transfer/import/coletor.h"
#include "transfer/import/conteudo.h"
#include "transfer/import/xls.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <optional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <vector>

namespace importacao {

namespace {

QString celulaLonga() {
    return QStringLiteral("Uma célula da planilha tem mais de %1 caracteres.").arg(Max_Texto_Celula);
}

QString danificada(const QString& nome) {
    return QStringLiteral("A parte \"%1\" está danificada.").arg(nome);
}

// Limits on a part's XML, checked on its bytes as they are inflated, before the XML reader holds
// them: the reader keeps a whole token (a text, a tag with its attributes, a comment) and the
// start tag of every open element in memory, so one endless text or endless nesting in a few
// kilobytes of a package would otherwise cost what it inflates to, twice over (UTF-16).
constexpr qint64 Max_Token = 4LL << 20;   // bytes of one token
constexpr int Max_Profundidade = 100;     // elements open at once (a spreadsheet's parts nest some 15)
constexpr qint64 Max_Abertos = 4LL << 20; // bytes of the open elements' start tags together

class GuardaXml {
public:
    // False once the bytes passed a limit; `erro` then says which.
    bool passa(const char* p, qint64 n) {
        for (qint64 i = 0; i < n && m_erro.isEmpty(); ++i)
            byte(p[i]);
        return m_erro.isEmpty();
    }
    const QString& erro() const { return m_erro; }

private:
    enum Estado {
        Texto,
        Menor,
        Abertura,
        Aspas,
        Fechamento,
        Exclamacao,
        Comentario,
        Cdata,
        Instrucao,
        Declaracao
    };

    void byte(char c) {
        if (++m_token > Max_Token) {
            m_erro = celulaLonga();
            return;
        }
        switch (m_estado) {
        case Texto:
            if (c == '<') m_estado = Menor, m_token = 1;
            break;
        case Menor:
            if (c == '/') {
                m_estado = Fechamento;
            } else if (c == '!') {
                m_estado = Exclamacao, m_prefixo.clear();
            } else if (c == '?') {
                m_estado = Instrucao;
            } else {
                if (m_abertos.size() >= Max_Profundidade) m_erro = aninhado();
                m_estado = Abertura;
            }
            break;
        case Abertura:
            if (c == '"' || c == '\'') {
                m_aspas = c, m_estado = Aspas;
            } else if (c == '>') {
                // An element left open keeps its start tag in the reader until its end tag.
                if (m_anterior != '/') {
                    if (m_token > Max_Abertos - m_somaAbertos) m_erro = aninhado();
                    m_somaAbertos += m_token;
                    m_abertos.push_back(m_token);
                }
                fimDoToken();
            }
            break;
        case Aspas:
            if (c == m_aspas) m_estado = Abertura;
            break;
        case Fechamento:
            if (c == '>') {
                if (!m_abertos.empty()) {
                    m_somaAbertos -= m_abertos.back();
                    m_abertos.pop_back();
                }
                fimDoToken();
            }
            break;
        case Exclamacao: {
            m_prefixo += c;
            static const QByteArray comentario("--"), cdata("[CDATA[");
            if (m_prefixo == comentario)
                m_estado = Comentario;
            else if (m_prefixo == cdata)
                m_estado = Cdata;
            else if (!comentario.startsWith(m_prefixo) && !cdata.startsWith(m_prefixo))
                m_estado = Declaracao, m_colchetes = 0;
            break;
        }
        case Comentario:
            if (c == '>' && m_anterior == '-' && m_antes == '-') fimDoToken();
            break;
        case Cdata:
            if (c == '>' && m_anterior == ']' && m_antes == ']') fimDoToken();
            break;
        case Instrucao:
            if (c == '>' && m_anterior == '?') fimDoToken();
            break;
        case Declaracao:
            if (c == '[')
                ++m_colchetes;
            else if (c == ']')
                --m_colchetes;
            else if (c == '>' && m_colchetes <= 0)
                fimDoToken();
            break;
        }
        m_antes = m_anterior;
        m_anterior = c;
    }
    void fimDoToken() {
        m_estado = Texto;
        m_token = 0;
    }
    static QString aninhado() { return QStringLiteral("A planilha tem elementos aninhados demais."); }

    Estado m_estado = Texto;
    qint64 m_token = 0, m_somaAbertos = 0;
    std::vector<qint64> m_abertos; // the size of each open element's start tag
    QByteArray m_prefixo;
    char m_aspas = 0, m_anterior = 0, m_antes = 0;
    int m_colchetes = 0;
    QString m_erro;
};

// One part's bytes on their way to the XML reader, through the guard above and, for a package's
// parts, the limit on what the whole package inflates to.
class Parte : public QIODevice {
public:
    Parte(QIODevice& fonte, QString nome, qint64* lidos = nullptr)
        : m_fonte(fonte), m_nome(std::move(nome)), m_lidos(lidos) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    const QString& nome() const { return m_nome; }
    // What stopped the reading, before any error of the XML reader (which only sees the end).
    const QString& erro() const { return m_erro; }
    // Reads what the XML reader left (so that a damaged entry is noticed by its checksum),
    // within the same limits.
    bool termina() {
        char bloco[16384];
        while (m_erro.isEmpty() && read(bloco, sizeof bloco) > 0) {
        }
        return m_erro.isEmpty();
    }

protected:
    qint64 readData(char* dados, qint64 maximo) override {
        if (!m_erro.isEmpty()) return -1;
        const qint64 n = m_fonte.read(dados, maximo);
        if (n < 0) {
            m_erro = danificada(m_nome);
            return -1;
        }
        if (m_lidos) {
            if (n > Max_Descompactado - *m_lidos) {
                m_erro =
                    QStringLiteral("O conteúdo descompactado passa de %1 MB.").arg(Max_Descompactado >> 20);
                return -1;
            }
            *m_lidos += n;
        }
        if (!m_guarda.passa(dados, n)) {
            m_erro = m_guarda.erro();
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_fonte;
    QString m_nome;
    qint64* m_lidos;
    GuardaXml m_guarda;
    QString m_erro;
};

// The reason a part could not be read: what stopped its bytes, else the XML reader's error.
QString erroDaParte(const Parte& p, const QXmlStreamReader& x) {
    if (!p.erro().isEmpty()) return p.erro();
    if (x.hasError())
        return QStringLiteral("A parte \"%1\" não é um XML válido: %2").arg(p.nome(), x.errorString());
    return QString();
}

// Reads named entries of a zip package, one at a time, within the limits.
class Pacote {
public:
    explicit Pacote(const QString& arquivo) : m_zip(arquivo) {}

    QString abre() {
        if (!QFile::exists(arquivo())) return QStringLiteral("O arquivo não existe.");
        if (!m_zip.open(QuaZip::mdUnzip)) return QStringLiteral("O arquivo não é um pacote zip válido.");
        if (m_zip.getEntriesCount() > Max_Entradas)
            return QStringLiteral("O pacote tem entradas demais (mais de %1).").arg(Max_Entradas);
        // Part names are compared without case, as a package's readers do: a workbook may name
        // its parts "xl/SharedStrings.xml". An exact name comes before one that differs in case.
        for (const QString& n : m_zip.getFileNameList()) {
            const QString chave = n.toLower();
            if (!m_nomes.contains(chave) || n == n.toLower()) m_nomes.insert(chave, n);
        }
        return QString();
    }
    bool tem(const QString& nome) const { return m_nomes.contains(nome.toLower()); }
    // Runs `le` over the entry's XML as it is inflated; the error text of the entry, of the limits
    // or of `le` (which returns its own, or an empty text).
    template <typename F> QString le(const QString& pedido, F&& le) {
        const QString nome = m_nomes.value(pedido.toLower(), pedido);
        if (!m_zip.setCurrentFile(nome)) return QStringLiteral("O pacote não tem a parte \"%1\".").arg(nome);
        QuaZipFile f(&m_zip);
        if (!f.open(QIODevice::ReadOnly)) return danificada(nome);
        Parte parte(f, nome, &m_lidos);
        QString erro = le(parte);
        if (erro.isEmpty() && !parte.termina()) erro = parte.erro();
        f.close();
        if (erro.isEmpty() && f.getZipError() != 0) erro = danificada(nome);
        return erro;
    }
    QString arquivo() const { return m_zip.getZipName(); }

private:
    QuaZip m_zip;
    QHash<QString, QString> m_nomes; // lower case -> as stored
    qint64 m_lidos = 0;
};

// Runs `le` over bytes a caller holds, with the same guard.
template <typename F> QString leBytes(const QByteArray& bytes, const QString& nome, F&& le) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    Parte parte(b, nome);
    return le(parte);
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

// Text of an <si> or <is>: every <t>, phonetic runs left out. False when it passes
// Max_Texto_Celula characters (a string may be made of any number of runs).
bool textoRico(QXmlStreamReader& x, QString& t) {
    t.clear();
    const QString fim = x.name().toString();
    int fonetico = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh")) {
                ++fonetico;
            } else if (x.name() == QLatin1String("t") && fonetico == 0) {
                const QString run = desescapaXlsx(x.readElementText());
                if (run.size() > Max_Texto_Celula - t.size()) return false;
                t += run;
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --fonetico;
            else if (x.name() == fim)
                break;
        }
    }
    return true;
}

// The shared strings, each counted against the collector's budget as it is kept; `custo`
// receives what they were counted at (a second sheet read with them counts it again).
QString leCompartilhadas(Parte& parte, QStringList& compartilhadas, Coletor& col, qint64* custo = nullptr) {
    QXmlStreamReader x(&parte);
    QString t;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("si")) continue;
        if (!textoRico(x, t)) return celulaLonga();
        // Its place in the list, its storage and the list's growth.
        const qint64 bytes = 64 + 2 * qint64(t.size());
        if (!col.consome(bytes)) return col.erro();
        if (custo) *custo += bytes;
        compartilhadas << t;
    }
    return erroDaParte(parte, x);
}

// Which cell styles show a date. A workbook has at most 64,000 cell formats and a few hundred
// number formats; entries past these counts are ignored rather than kept.
QString leEstilos(Parte& parte, QList<bool>& estiloData) {
    constexpr int Max_Estilos = 65536;
    QHash<int, QString> formatos;
    QXmlStreamReader x(&parte);
    bool emXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                if (formatos.size() < Max_Estilos || formatos.contains(id))
                    formatos[id] = x.attributes().value(QLatin1String("formatCode")).toString();
            } else if (x.name() == QLatin1String("cellXfs")) {
                emXfs = true;
            } else if (emXfs && x.name() == QLatin1String("xf") && estiloData.size() < Max_Estilos) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                estiloData << formatoDeData(id, formatos.value(id).toStdU16String());
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            emXfs = false;
        }
    }
    return erroDaParte(parte, x);
}

// The worksheet's cells into `col`; the error text, or empty.
QString lePlanilha(Parte& parte, const QStringList& compartilhadas, const QList<bool>& estiloData,
                   Coletor& col, bool data1904 = false) {
    QXmlStreamReader x(&parte);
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
                if (!ok || n < 1) return QStringLiteral("A planilha tem um número de linha inválido.");
                linha = std::min<qint64>(n, Max_Linhas + 1) - 1; // past the limit: refused if it holds a value
            }
            coluna = -1;
        } else if (x.name() == QLatin1String("c")) {
            const auto a = x.attributes();
            const QString tipo = a.value(QLatin1String("t")).toString();
            const int estilo = a.value(QLatin1String("s")).toInt();
            qint64 l = linha, c = coluna + 1;
            if (a.hasAttribute(QLatin1String("r")) && !referencia(a.value(QLatin1String("r")), l, c))
                return QStringLiteral("A planilha tem uma referência de célula inválida.");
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
                        if (!textoRico(x, texto)) return celulaLonga();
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
                celula = desescapaXlsx(valor);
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
                    // The 1904 system counts from 01/01/1904, 1,462 days after the usual origin.
                    celula = formataDataSerial(data1904 ? v + 1462 : v);
                else
                    celula = formataNumero(v);
            }
            if (celula.size() > Max_Texto_Celula) return celulaLonga();
            col.poe(l, c, celula);
        }
    }
    if (!col.erro().isEmpty()) return col.erro();
    return erroDaParte(parte, x);
}

// Identifiers and targets are short names; a longer one names no part of a package.
constexpr qsizetype Max_Nome = 4096;

// A relationship of the workbook: its target and its kind (the last part of its type:
// "worksheet", "sharedStrings", "styles", "chartsheet").
struct Relacao {
    QString alvo, tipo;
};

// The relationships of the workbook by id. At most one per entry a package may have; further
// ones name nothing that could be read.
QString leRelacoes(Parte& parte, QHash<QString, Relacao>& alvos) {
    QXmlStreamReader x(&parte);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Relationship") || alvos.size() >= Max_Entradas)
            continue;
        const auto a = x.attributes();
        const auto id = a.value(QLatin1String("Id")), alvo = a.value(QLatin1String("Target"));
        const auto tipo = a.value(QLatin1String("Type"));
        if (id.size() > Max_Nome || alvo.size() > Max_Nome || tipo.size() > Max_Nome) continue;
        alvos.insert(id.toString(), {alvo.toString(), tipo.mid(tipo.lastIndexOf(QLatin1Char('/')) + 1).toString()});
    }
    return parte.erro(); // a damaged list of relationships names no sheet: "não tem planilhas"
}

// The worksheets of a workbook (a chart sheet has no cells) as workbook.xml lists them.
struct Livro {
    QStringList nomes, alvos; // each worksheet's name and its relationship's target
    int ativa = 0;            // the worksheet of the active tab; the first when that is no worksheet
    bool data1904 = false;
};

QString leLivro(Parte& parte, const QHash<QString, Relacao>& alvos, Livro& l) {
    QXmlStreamReader x(&parte);
    qint64 ativaAba = 0, aba = 0;
    int ativa = -1;
    bool vista = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("workbookPr")) {
            const auto d = x.attributes().value(QLatin1String("date1904"));
            l.data1904 = d == QLatin1String("1") || d == QLatin1String("true");
        } else if (x.name() == QLatin1String("workbookView") && !vista) {
            vista = true;
            bool ok = false;
            const qint64 n = x.attributes().value(QLatin1String("activeTab")).toLongLong(&ok);
            ativaAba = ok && n >= 0 ? n : 0;
        } else if (x.name() == QLatin1String("sheet")) {
            QStringView id;
            for (const auto& at : x.attributes())
                if (at.name() == QLatin1String("id")) id = at.value();
            const auto it = id.size() <= Max_Nome ? alvos.constFind(id.toString()) : alvos.constEnd();
            if (it != alvos.constEnd() && !it->alvo.isEmpty() && it->tipo == QLatin1String("worksheet") &&
                l.nomes.size() < Max_Planilhas) {
                if (aba == ativaAba) ativa = int(l.nomes.size());
                l.nomes << x.attributes().value(QLatin1String("name")).left(Max_Nome).toString();
                l.alvos << it->alvo;
            }
            ++aba;
        }
    }
    l.ativa = std::max(ativa, 0);
    return parte.erro();
}

// A relationship's target as a part name: relative to the folder of the part it belongs to, or
// from the package's root when it begins with "/".
QString parteDoAlvo(const QString& pasta, const QString& alvo) {
    if (alvo.startsWith(QLatin1Char('/'))) return QDir::cleanPath(alvo.mid(1));
    return QDir::cleanPath(pasta.isEmpty() ? alvo : pasta + QLatin1Char('/') + alvo);
}

// The parts [Content_Types].xml names for the workbook, its shared strings and its styles.
struct TiposDeConteudo {
    QString livro, compartilhadas, estilos;
};

QString leTiposDeConteudo(Parte& parte, TiposDeConteudo& t) {
    QXmlStreamReader x(&parte);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Override")) continue;
        const auto a = x.attributes();
        const auto nome = a.value(QLatin1String("PartName")), tipo = a.value(QLatin1String("ContentType"));
        if (nome.size() > Max_Nome) continue;
        const QString nomeParte = parteDoAlvo(QString(), nome.toString());
        // The main part of a workbook, a macro-enabled one or a template.
        if (t.livro.isEmpty() && (tipo.endsWith(QLatin1String("sheet.main+xml")) ||
                                  tipo.endsWith(QLatin1String("template.main+xml"))))
            t.livro = nomeParte;
        else if (t.compartilhadas.isEmpty() && tipo.endsWith(QLatin1String("spreadsheetml.sharedStrings+xml")))
            t.compartilhadas = nomeParte;
        else if (t.estilos.isEmpty() && tipo.endsWith(QLatin1String("spreadsheetml.styles+xml")))
            t.estilos = nomeParte;
    }
    return parte.erro();
}

} // namespace

QString desescapaXlsx(const QString& texto) {
    if (!texto.contains(QLatin1String("_x"))) return texto;
    QString r;
    r.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (texto[i] == QLatin1Char('_') && i + 6 < n && texto[i + 1] == QLatin1Char('x') &&
            texto[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint codigo = QStringView(texto).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                r += QChar(char16_t(codigo));
                i += 6;
                continue;
            }
        }
        r += texto[i];
    }
    return r;
}

Leitura leXlsx(const QByteArray& workbook, const QByteArray& rels, const QByteArray& sharedStrings,
               const QByteArray& styles, const QByteArray& planilha) {
    Q_UNUSED(rels);
    Leitura r;
    Livro livro;
    if (!workbook.isEmpty())
        leBytes(workbook, QStringLiteral("workbook.xml"), [&](Parte& p) { return leLivro(p, {}, livro); });
    Coletor col(orcamentoDoArquivo(sharedStrings.size() + styles.size() + planilha.size()));
    QStringList compartilhadas;
    QList<bool> estiloData;
    if (!sharedStrings.isEmpty()) {
        r.erro = leBytes(sharedStrings, QStringLiteral("sharedStrings.xml"),
                         [&](Parte& p) { return leCompartilhadas(p, compartilhadas, col); });
        if (!r.ok()) return r;
    }
    if (!styles.isEmpty()) {
        r.erro =
            leBytes(styles, QStringLiteral("styles.xml"), [&](Parte& p) { return leEstilos(p, estiloData); });
        if (!r.ok()) return r;
    }
    r.erro = leBytes(planilha, QStringLiteral("planilha"), [&](Parte& p) {
        return lePlanilha(p, compartilhadas, estiloData, col, livro.data1904);
    });
    if (!r.ok()) return r;
    return col.tabela();
}

QString planilhaAtivaXlsx(const QByteArray& workbook, const QByteArray& rels) {
    QHash<QString, Relacao> alvos;
    leBytes(rels, QStringLiteral("workbook.xml.rels"), [&](Parte& p) { return leRelacoes(p, alvos); });
    Livro livro;
    leBytes(workbook, QStringLiteral("workbook.xml"), [&](Parte& p) { return leLivro(p, alvos, livro); });
    return livro.alvos.isEmpty() ? QString() : parteDoAlvo(QStringLiteral("xl"), livro.alvos[livro.ativa]);
}

namespace {

Leitura leXlsxDoPacote(Pacote& p, qint64 orcamento, int planilha) {
    Leitura r;
    // The parts as the package names them; a damaged list of types leaves the usual names.
    TiposDeConteudo tipos;
    if (p.tem(QStringLiteral("[Content_Types].xml")))
        p.le(QStringLiteral("[Content_Types].xml"), [&](Parte& parte) { return leTiposDeConteudo(parte, tipos); });
    const QString nomeLivro =
        !tipos.livro.isEmpty() && p.tem(tipos.livro) ? tipos.livro : QStringLiteral("xl/workbook.xml");
    if (!p.tem(nomeLivro)) {
        r.erro = QStringLiteral("O pacote não tem a parte \"xl/workbook.xml\".");
        return r;
    }
    const qsizetype barra = nomeLivro.lastIndexOf(QLatin1Char('/'));
    const QString pasta = barra < 0 ? QString() : nomeLivro.left(barra);
    const QString nomeRelacoes =
        (pasta.isEmpty() ? QString() : pasta + QLatin1Char('/')) + QStringLiteral("_rels/") +
        nomeLivro.mid(barra + 1) + QStringLiteral(".rels");
    QHash<QString, Relacao> alvos;
    if ((r.erro = p.le(nomeRelacoes, [&](Parte& parte) { return leRelacoes(parte, alvos); })).size()) return r;
    Livro livro;
    if ((r.erro = p.le(nomeLivro, [&](Parte& parte) { return leLivro(parte, alvos, livro); })).size()) return r;
    if (livro.nomes.isEmpty()) {
        r.erro = QStringLiteral("A pasta de trabalho não tem planilhas.");
        return r;
    }
    // The shared strings and styles the workbook's relationships name, else those of the types.
    QString nomeCompartilhadas = tipos.compartilhadas, nomeEstilos = tipos.estilos;
    for (const Relacao& rel : alvos) {
        if (rel.tipo == QLatin1String("sharedStrings")) nomeCompartilhadas = parteDoAlvo(pasta, rel.alvo);
        if (rel.tipo == QLatin1String("styles")) nomeEstilos = parteDoAlvo(pasta, rel.alvo);
    }
    if (nomeCompartilhadas.isEmpty()) nomeCompartilhadas = pasta + QStringLiteral("/sharedStrings.xml");
    if (nomeEstilos.isEmpty()) nomeEstilos = pasta + QStringLiteral("/styles.xml");
    Coletor contas(orcamento);
    QStringList compartilhadas;
    qint64 custoCompartilhadas = 0;
    QList<bool> estiloData;
    if (p.tem(nomeCompartilhadas) && (r.erro = p.le(nomeCompartilhadas, [&](Parte& parte) {
                                          return leCompartilhadas(parte, compartilhadas, contas, &custoCompartilhadas);
                                      })).size())
        return r;
    if (p.tem(nomeEstilos) &&
        (r.erro = p.le(nomeEstilos, [&](Parte& parte) { return leEstilos(parte, estiloData); })).size())
        return r;
    auto leFolha = [&](int i) {
        Leitura f;
        const QString nome = parteDoAlvo(pasta, livro.alvos[i]);
        if (!p.tem(nome)) {
            f.erro = QStringLiteral("O pacote não tem a parte \"%1\".").arg(nome);
            return f;
        }
        Coletor col(orcamento);
        col.consome(custoCompartilhadas);
        if ((f.erro = p.le(nome, [&](Parte& parte) {
                return lePlanilha(parte, compartilhadas, estiloData, col, livro.data1904);
            })).size())
            return f;
        return col.tabela();
    };
    const bool ativa = planilha < 0 || planilha >= livro.nomes.size();
    const int escolhida = ativa ? livro.ativa : planilha;
    r = leFolha(escolhida);
    r.planilhas = livro.nomes;
    r.planilha = escolhida;
    // An empty active sheet: which of the others have something the user may want instead.
    if (r.ok() && r.tabela.linhas.isEmpty() && ativa)
        for (int i = 0; i < livro.nomes.size(); ++i)
            if (i != escolhida) {
                const Leitura outra = leFolha(i);
                if (outra.ok() && !outra.tabela.linhas.isEmpty()) r.outrasComDados << i;
            }
    return r;
}

Leitura leOdsDoPacote(Pacote& p, qint64 orcamento, int planilha);

// Either kind of package, whichever the file turns out to be: the filter chosen in the dialog
// decides only what a package with neither set of parts is said not to be.
Leitura carregaPacote(const QString& arquivo, bool preferidoXlsx, int planilha) {
    Leitura r;
    if (ehOle2(arquivo)) return carregaXls(arquivo, planilha);
    Pacote p(arquivo);
    if ((r.erro = p.abre()).size()) return r;
    // What the cells may cost follows what the file weighs, not what it inflates to.
    const qint64 orcamento = orcamentoDoArquivo(QFileInfo(arquivo).size());
    if (p.tem(QStringLiteral("xl/workbook.xml")) || p.tem(QStringLiteral("[Content_Types].xml")))
        return leXlsxDoPacote(p, orcamento, planilha);
    if (p.tem(QStringLiteral("content.xml"))) return leOdsDoPacote(p, orcamento, planilha);
    return preferidoXlsx ? leXlsxDoPacote(p, orcamento, planilha) : leOdsDoPacote(p, orcamento, planilha);
}

} // namespace

Leitura carregaXlsx(const QString& arquivo, int planilha) {
    return carregaPacote(arquivo, true, planilha);
}

Leitura carregaOds(const QString& arquivo, int planilha) {
    return carregaPacote(arquivo, false, planilha);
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
            if (tipo == QLatin1String("float") || tipo == QLatin1String("currency") ||
                tipo == QLatin1String("percentage")) {
                valor = formataNumero(a.value(NsOffice, QLatin1String("value")).toDouble());
                x.skipCurrentElement();
            } else if (tipo == QLatin1String("boolean")) {
                // As the other spreadsheets give a truth value, whatever language it was shown in.
                valor = a.value(NsOffice, QLatin1String("boolean-value")) == QLatin1String("true")
                            ? QStringLiteral("VERDADEIRO")
                            : QStringLiteral("FALSO");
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

// The active table's name in settings.xml; empty when none is recorded.
QString leTabelaAtiva(Parte& parte) {
    QXmlStreamReader x(&parte);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.namespaceUri() == NsConfig && x.name() == QLatin1String("config-item") &&
            x.attributes().value(NsConfig, QLatin1String("name")) == QLatin1String("ActiveTable"))
            return x.readElementText(QXmlStreamReader::SkipChildElements);
    }
    return QString();
}

// True when the manifest gives any part encryption data (the document has a password).
bool manifestoCifrado(Parte& parte) {
    QXmlStreamReader x(&parte);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("encryption-data")) return true;
    }
    return false;
}

// The table at `planilha` (its place among the tables), else the active one, else the first;
// `r.planilhas` gets every table's name. With `comDados`, reads every table but `pular` only to
// say which have something in them, and keeps none.
Leitura leConteudo(Parte& parte, const QString& ativa, qint64 orcamento, int planilha,
                   QList<int>* comDados = nullptr, int pular = -1) {
    Leitura r;
    QXmlStreamReader x(&parte);
    // The first table is kept until the chosen one turns up; only one is held at a time.
    std::optional<Coletor> col;
    int tabelas = 0;
    bool achada = false;
    QString erro;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.namespaceUri() != NsTable || x.name() != QLatin1String("table")) continue;
        const int indice = tabelas++;
        const QString nome = x.attributes().value(NsTable, QLatin1String("name")).left(Max_Nome).toString();
        if (r.planilhas.size() < Max_Planilhas) r.planilhas << nome;
        const bool escolhida =
            planilha >= 0 ? indice == planilha : !ativa.isEmpty() && nome == ativa;
        const bool ler = comDados ? indice != pular : (!achada && (indice == 0 || escolhida));
        if (!ler) {
            x.skipCurrentElement();
            continue;
        }
        col.emplace(orcamento);
        if (!leTabelaOds(x, *col, erro)) {
            r.erro = !erro.isEmpty()          ? erro
                     : !col->erro().isEmpty() ? col->erro()
                                              : erroDaParte(parte, x);
            r.tabela = Tabela();
            return r;
        }
        if (comDados) {
            const Leitura t = col->tabela();
            if (t.ok() && !t.tabela.linhas.isEmpty()) *comDados << indice;
            col.reset();
            continue;
        }
        if (indice == 0) r.planilha = 0;
        if (escolhida) {
            achada = true;
            r.planilha = indice;
        }
    }
    if ((r.erro = erroDaParte(parte, x)).size()) return r;
    if (comDados) return r;
    if (tabelas == 0 || !col) {
        r.erro = QStringLiteral("O documento não tem planilhas.");
        return r;
    }
    const Leitura t = col->tabela();
    r.tabela = t.tabela;
    r.erro = t.erro;
    return r;
}

} // namespace

QString tabelaAtivaOds(const QByteArray& settings) {
    if (settings.isEmpty()) return QString();
    QString ativa;
    leBytes(settings, QStringLiteral("settings.xml"), [&](Parte& p) {
        ativa = leTabelaAtiva(p);
        return QString();
    });
    return ativa;
}

Leitura leOds(const QByteArray& content, const QString& ativa, int planilha) {
    Leitura r;
    const qint64 orcamento = orcamentoDoArquivo(content.size());
    r.erro = leBytes(content, QStringLiteral("content.xml"), [&](Parte& p) {
        r = leConteudo(p, ativa, orcamento, planilha);
        return r.erro;
    });
    if (r.ok() && r.tabela.linhas.isEmpty() && planilha < 0 && r.planilhas.size() > 1)
        leBytes(content, QStringLiteral("content.xml"), [&](Parte& p) {
            return leConteudo(p, ativa, orcamento, -1, &r.outrasComDados, r.planilha).erro;
        });
    return r;
}

namespace {

Leitura leOdsDoPacote(Pacote& p, qint64 orcamento, int planilha) {
    Leitura r;
    // An encrypted document says so in its manifest; its content is no XML without the password.
    const QString manifesto = QStringLiteral("META-INF/manifest.xml");
    bool cifrado = false;
    if (p.tem(manifesto))
        p.le(manifesto, [&](Parte& parte) {
            cifrado = manifestoCifrado(parte);
            return QString();
        });
    if (cifrado) {
        r.erro = QStringLiteral("A planilha está protegida por senha.");
        return r;
    }
    // The settings only say which table was active; a package without them reads the first.
    QString ativa;
    if (p.tem(QStringLiteral("settings.xml")) && p.le(QStringLiteral("settings.xml"), [&](Parte& parte) {
                                                      ativa = leTabelaAtiva(parte);
                                                      return QString();
                                                  }).size())
        ativa.clear();
    r.erro = p.le(QStringLiteral("content.xml"), [&](Parte& parte) {
        r = leConteudo(parte, ativa, orcamento, planilha);
        return r.erro;
    });
    if (!r.ok()) {
        r.tabela = Tabela();
        return r;
    }
    if (r.tabela.linhas.isEmpty() && planilha < 0 && r.planilhas.size() > 1)
        p.le(QStringLiteral("content.xml"), [&](Parte& parte) {
            return leConteudo(parte, ativa, orcamento, -1, &r.outrasComDados, r.planilha).erro;
        });
    return r;
}

} // namespace

} // namespace importacao
