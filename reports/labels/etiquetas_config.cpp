#include "reports/labels/etiquetas_config.h"

#include "data/cp1252.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace etiquetas {

QStringList tiposFolha() {
    return {QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("Carta (216 x 279 mm)"),
            QStringLiteral("Outra")};
}

std::optional<std::pair<double, double>> tamanhoFolha(int tipo) {
    if (tipo == 0) return std::pair{210.0, 297.0};
    if (tipo == 1) return std::pair{216.0, 279.0};
    return std::nullopt;
}

QStringList orientacoes() {
    return {QStringLiteral("Retrato"), QStringLiteral("Paisagem")};
}

QStringList nomesFontes() {
    return {QStringLiteral("Arial"), QStringLiteral("Comic Sans MS"), QStringLiteral("MS Sans Serif"),
            QStringLiteral("Times New Roman"), QStringLiteral("Verdana")};
}

QString Get_Nome_Fonte(int indice) {
    const QStringList f = nomesFontes();
    return indice >= 0 && indice < f.size() ? f[indice] : f[0];
}

// Entry i describes layout i + 1: the first text belongs to case 1 of camposLayout, the eighth to
// case 8. Both must change together, along with the 1 to 8 range in deLinhas.
QStringList descricoesLayouts() {
    return {QStringLiteral("4 linhas (nome, endereço, uf+cep e cidade)"),
            QStringLiteral("4 linhas (f. Trat. + nome, endereço, uf+cep e cidade)"),
            QStringLiteral("5 linhas (f. Trat., nome, endereço, uf+cep e cidade)"),
            QStringLiteral("1 linhas (nome)"),
            QStringLiteral("1 linhas (f. Trat. + nome)"),
            QStringLiteral("2 linhas (f. Trat., nome)"),
            QStringLiteral("5 linhas (f. Trat. + nome, empresa, endereço,cep e cidade+uf+país)"),
            QStringLiteral("5 linhas (nome, empresa, endereço, bairro + cidade + estado, cep)")};
}

// Takes the sign off first, so the patterns see only digits and separators and a second "-" is
// refused. Which pattern applies depends on a comma being present: "1.234,5" gives 1234.5, while
// "1.234" gives 1.234 because its lone dot counts as the decimal separator.
std::optional<double> leDecimal(const QString& texto) {
    QString t = texto.trimmed();
    // A sign as formataDecimal writes it; the checks refuse what may not be negative.
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo) t.remove(0, 1);
    // With a comma, it is the decimal separator and dots group thousands ("1.234,5"), as this
    // program writes; without one, a single dot is the decimal separator ("5.5").
    static const QRegularExpression brasileiro(QStringLiteral("^(\\d{1,3}(\\.\\d{3})+|\\d*),\\d*$"));
    static const QRegularExpression ponto(QStringLiteral("^\\d*\\.?\\d*$"));
    // Both patterns also match a text without digits, such as "," for the first and "." for the
    // second; those stop here.
    if (!t.contains(QRegularExpression(QStringLiteral("\\d")))) return std::nullopt;
    if (t.contains(QLatin1Char(','))) {
        if (!brasileiro.match(t).hasMatch()) return std::nullopt;
        // The grouping dots go before the comma becomes a dot: "1.234,5" turns into "1234,5" and
        // then "1234.5". The other way round would delete the decimal separator too.
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (!ponto.match(t).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return negativo ? -v : v;
}

// At most nine digits, so the value fits an int and toInt cannot overflow. A sign or an empty text
// gives nullopt.
std::optional<int> leInteiro(const QString& texto) {
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,9}$"));
    const QString t = texto.trimmed();
    if (!digitos.match(t).hasMatch()) return std::nullopt;
    return t.toInt();
}

QString formataDecimal(double v) {
    if (!std::isfinite(v)) v = 0; // nothing reads back an infinity; no setting holds one
    const bool negativo = v < 0;
    QString inteiro, fracao;
    if (std::fabs(v) < 1e15) {
        const qint64 centavos = qRound64(std::fabs(v) * 100);
        inteiro = QString::number(centavos / 100);
        fracao = QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
    } else {
        // Past what whole cents in 64 bits hold: every digit of the value as it is, so that the
        // text reads back as the same number.
        const QString t = QString::number(std::fabs(v), 'f', 2);
        const qsizetype ponto = t.indexOf(QLatin1Char('.'));
        inteiro = t.left(ponto);
        fracao = t.mid(ponto + 1);
    }
    // Goes from right to left, so an inserted dot does not shift the places still to come:
    // "1234567" becomes "1234.567" and then "1.234.567".
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') + fracao;
}

QStringList linhas(const Configuracao& c) {
    const auto n = [](int v) { return QString::number(v); };
    return {n(c.tipoFolha),
            formataDecimal(c.largura),
            formataDecimal(c.altura),
            n(c.colunas),
            formataDecimal(c.espacoColunas),
            n(c.linhas),
            formataDecimal(c.espacoLinhas),
            formataDecimal(c.superior),
            formataDecimal(c.inferior),
            formataDecimal(c.esquerda),
            formataDecimal(c.direita),
            n(c.tamanhoFonte),
            n(c.orientacao),
            n(c.layout),
            n(c.fonte)};
}

Configuracao deLinhas(const QStringList& l) {
    const Configuracao padrao;
    if (l.size() < 14) return padrao;
    Configuracao c;
    // Whole numbers with their ranges; a value outside would index no list entry.
    const auto inteiro = [&](int i, int minimo, int maximo, int& destino) {
        const auto v = leInteiro(l[i]);
        if (!v || *v < minimo || *v > maximo) return false;
        destino = *v;
        return true;
    };
    // Sizes, margins and spaces within what a sheet can be (Verifica's range): a larger number
    // would fill the dialog's box past its length and be refused there as no number at all.
    const auto decimal = [&](int i, double& destino) {
        const auto v = leDecimal(l[i]);
        if (!v || !(*v >= 0 && *v <= MaxMilimetros)) return false;
        destino = *v;
        return true;
    };
    const bool ok = inteiro(0, 0, 2, c.tipoFolha) && decimal(1, c.largura) && decimal(2, c.altura) &&
                    inteiro(3, 0, 1000, c.colunas) && decimal(4, c.espacoColunas) &&
                    inteiro(5, 0, 1000, c.linhas) && decimal(6, c.espacoLinhas) && decimal(7, c.superior) &&
                    decimal(8, c.inferior) && decimal(9, c.esquerda) && decimal(10, c.direita) &&
                    inteiro(11, 0, 1000, c.tamanhoFonte) && inteiro(12, 0, 1, c.orientacao) &&
                    inteiro(13, 1, 8, c.layout);
    if (!ok) return padrao;
    if (l.size() < 15 || !inteiro(14, 0, int(nomesFontes().size()) - 1, c.fonte)) c.fonte = padrao.fonte;
    return c;
}

Configuracao Carrega_Configuracao(const QString& arquivo) {
    QFile f(arquivo);
    // A settings file is a few hundred bytes; anything far larger is not ours.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024) return {};
    QString texto = cp1252::decodeFile(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList l = texto.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return deLinhas(l);
}

// Writes the values as they come, without calling Verifica. Only commit replaces the file, so
// after a failed open or write the previous settings are still there.
bool Salva_Configuracao(const QString& arquivo, const Configuracao& c, QString* erro) {
    QByteArray bytes;
    for (const QString& linha : linhas(c))
        bytes += linha.toLatin1() + "\r\n"; // digits, commas and dots only
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    return true;
}

std::optional<Recusa> Verifica(const Configuracao& c) {
    const qint64 etiquetas = qint64(c.linhas) * c.colunas;
    if (etiquetas == 0)
        return Recusa{
            QStringLiteral("A configuração das etiquetas deve ter pelo menos uma coluna e uma linha."),
            QStringLiteral("EdColunas")};
    if (etiquetas > MaxEtiquetas)
        return Recusa{QStringLiteral("Não é possível gerar folhas com mais de 48 etiquetas."),
                      QStringLiteral("EdColunas")};
    // Sizes that would put labels off the sheet or on top of each other are refused here rather
    // than printed wrong.
    if (c.largura <= 0)
        return Recusa{QStringLiteral("A largura da folha deve ser maior que zero."),
                      QStringLiteral("EdLargura")};
    if (c.altura <= 0)
        return Recusa{QStringLiteral("A altura da folha deve ser maior que zero."),
                      QStringLiteral("EdAltura")};
    const struct {
        double v;
        const char* campo;
    } naoNegativos[] = {{c.espacoColunas, "EdEspaco_Col"}, {c.espacoLinhas, "EdEspaco_Lin"},
                        {c.superior, "EdSuperior"},        {c.inferior, "EdInferior"},
                        {c.esquerda, "EdEsquerda"},        {c.direita, "EdDireita"}};
    for (const auto& n : naoNegativos)
        if (n.v < 0)
            return Recusa{QStringLiteral("Margens e espaços não podem ser negativos."),
                          QString::fromLatin1(n.campo)};
    // Each size within what a sheet can be, so that the sizes computed from them (screen units,
    // points on the page) stay within their types.
    const struct {
        double v;
        const char* campo;
    } medidas[] = {{c.largura, "EdLargura"},         {c.altura, "EdAltura"},       {c.espacoColunas, "EdEspaco_Col"},
                   {c.espacoLinhas, "EdEspaco_Lin"}, {c.superior, "EdSuperior"},   {c.inferior, "EdInferior"},
                   {c.esquerda, "EdEsquerda"},       {c.direita, "EdDireita"}};
    for (const auto& m : medidas)
        if (!(m.v <= MaxMilimetros))
            return Recusa{QStringLiteral("As medidas da folha, as margens e os espaços não podem passar de "
                                         "%1 mm.")
                              .arg(formataDecimal(MaxMilimetros)),
                          QString::fromLatin1(m.campo)};
    if (c.tamanhoFonte <= 0)
        return Recusa{QStringLiteral("O tamanho da fonte deve ser maior que zero."),
                      QStringLiteral("EdFonte")};
    const Geometria g = Carrega_Configuracoes(c);
    if (g.larguraEtiqueta <= 0)
        return Recusa{
            QStringLiteral("As margens esquerda e direita e o espaço entre colunas não deixam largura "
                           "para as etiquetas."),
            QStringLiteral("EdEsquerda")};
    if (g.alturaBanda <= 0 || g.linhasPorFolha <= 0)
        return Recusa{
            QStringLiteral("As margens superior e inferior e o espaço entre linhas não deixam altura "
                           "para as etiquetas."),
            QStringLiteral("EdSuperior")};
    return std::nullopt;
}

namespace {

// Screen units as an int; sizes past what a sheet can be (refused by Verifica) are held at a bound
// far inside int's range, so that nothing computed from them overflows.
int unidadesDeTela(double v) {
    constexpr double limite = 1e8;
    if (std::isnan(v)) return 0;
    return int(qBound(-limite, v, limite));
}

} // namespace

// Also runs on settings Verifica has not passed, hence the minimum of one column and one row,
// which avoids dividing by zero. With the defaults a label is (210 - 4 - 4 - 2 x 6) / 3 = 63.33 mm
// wide, a band is 108 units, ten bands fit, V is 24, and the line tops are 14, 34, 54, 74 and 124.
Geometria Carrega_Configuracoes(const Configuracao& c) {
    Geometria g;
    // In landscape the sheet is fed turned: its height runs across.
    const bool paisagem = c.orientacao == 1;
    g.larguraPagina = paisagem ? c.altura : c.largura;
    g.alturaPagina = paisagem ? c.largura : c.altura;
    const int colunas = qMax(1, c.colunas), linhas = qMax(1, c.linhas);
    g.larguraEtiqueta =
        (g.larguraPagina - c.esquerda - c.direita - (colunas - 1) * c.espacoColunas) / colunas;
    const double util = g.alturaPagina - c.superior - c.inferior;
    // Label height and row space are cut to whole units separately. The space is added to every
    // band and not taken out of the label height, so it costs rows: 2 mm gives 108 + 7 = 115
    // units, and 1081.99 / 115 leaves nine rows of the ten.
    g.alturaBanda = unidadesDeTela(std::trunc(util / linhas * 3.77) + std::trunc(c.espacoLinhas * 3.77));
    if (g.alturaBanda > 0) {
        // The small allowance keeps 287 mm x 3.77 = 1081.99 units from losing its tenth band.
        const double cabem = std::floor(util * 3.77 / g.alturaBanda + 0.01);
        g.linhasPorFolha = cabem >= linhas ? linhas : cabem > 0 ? int(cabem) : 0;
    }
    g.V = int(std::trunc((g.alturaBanda - 60) / 2.0));
    const bool quatro = c.layout == 1 || c.layout == 2;
    const int desloc[2][5] = {{-20, 0, 20, 40, 60}, {-10, 10, 30, 50, 100}};
    for (int i = 0; i < 5; ++i)
        g.topos[i] = g.V + desloc[quatro ? 1 : 0][i];
    return g;
}

// The result has five entries for any layout: the position picks the line's top in
// Geometria::topos, so an unused line must keep its place.
QVector<QStringList> camposLayout(int layout) {
    const QString FT = QStringLiteral("FORMA_TRATAMENTO"), NO = QStringLiteral("NOME"),
                  EN = QStringLiteral("ENDERECO"), ES = QStringLiteral("ESTADO"), CE = QStringLiteral("CEP"),
                  CI = QStringLiteral("CIDADE"), EM = QStringLiteral("EMPRESA"), PA = QStringLiteral("PAIS"),
                  BA = QStringLiteral("BAIRRO");
    switch (layout) {
    case 1:
        return {{NO}, {EN}, {ES, CE}, {CI}, {}};
    case 2:
        return {{FT, NO}, {EN}, {ES, CE}, {CI}, {}};
    case 3:
        return {{FT}, {NO}, {EN}, {ES, CE}, {CI}};
    case 4:
        return {{NO}, {}, {}, {}, {}};
    case 5:
        return {{FT, NO}, {}, {}, {}, {}};
    case 6:
        return {{FT}, {NO}, {}, {}, {}};
    case 7:
        return {{FT, NO}, {EM}, {EN}, {CE}, {CI, ES, PA}};
    case 8:
        return {{NO}, {EM}, {EN}, {BA, CI, ES}, {CE}};
    default:
        return {{}, {}, {}, {}, {}};
    }
}

QString Carrega_Campos(const QStringList& valores) {
    QString linha;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i > 0) linha += QLatin1Char(' '); // an empty field keeps its blank
        linha += valores[i].trimmed();
    }
    return linha;
}

// An unused line has no fields, so valor is not called for it and its text comes out empty, which
// Desenha_Etiqueta skips.
QStringList linhasEtiqueta(int layout, const std::function<QString(const QString&)>& valor) {
    QStringList out;
    for (const QStringList& campos : camposLayout(layout)) {
        QStringList valores;
        for (const QString& campo : campos)
            valores << valor(campo);
        out << Carrega_Campos(valores);
    }
    return out;
}

// Needs the Geometria computed from the same c, and counts the rows that fit, not c.linhas. With
// the defaults a sheet holds 3 x 10 = 30 labels, so label 37 is on sheet 1 at place 7, which is
// column 1, row 2: x = 4 + 69.33 = 73.33 mm and y = 5 + 2 x 108 / 3.77 = 62.29 mm.
Lugar lugar(const Configuracao& c, const Geometria& g, int n) {
    const int colunas = qMax(1, c.colunas), linhas = qMax(1, g.linhasPorFolha);
    const int porFolha = colunas * linhas;
    Lugar l;
    l.folha = n / porFolha;
    const int naFolha = n % porFolha;
    const int col = naFolha % colunas, lin = naFolha / colunas;
    l.banda = QRectF(c.esquerda + col * (g.larguraEtiqueta + c.espacoColunas),
                     c.superior + lin * g.alturaBandaMm(), g.larguraEtiqueta, g.alturaBandaMm());
    return l;
}

} // namespace etiquetas
