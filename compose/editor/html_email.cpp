#include "compose/editor/html_email.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextCursor>
#include <QTextFragment>

#include <functional>

namespace compose {

namespace {

QString numero(double v) {
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// One declaration's value in a style text ("" when absent).
QString valor(const QString& estilo, const QString& nome) {
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*") + QRegularExpression::escape(nome) +
                                QStringLiteral("\\s*:\\s*([^;]*)"));
    const auto m = re.match(estilo);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString semDeclaracao(QString estilo, const QString& nome) {
    estilo.remove(QRegularExpression(QStringLiteral("\\s*") + QRegularExpression::escape(nome) +
                                     QStringLiteral("\\s*:[^;]*;?")));
    return estilo;
}

double pixels(const QString& v) {
    QString t = v;
    t.remove(QStringLiteral("px"));
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    return ok ? d : 0;
}

QString tipoDeLista(const QString& type) {
    if (type == QLatin1String("a")) return QStringLiteral("lower-alpha");
    if (type == QLatin1String("A")) return QStringLiteral("upper-alpha");
    if (type == QLatin1String("i")) return QStringLiteral("lower-roman");
    if (type == QLatin1String("I")) return QStringLiteral("upper-roman");
    if (type == QLatin1String("circle")) return QStringLiteral("circle");
    if (type == QLatin1String("square")) return QStringLiteral("square");
    return {};
}

QString atributo(const QString& atributos, const QString& nome) {
    const QRegularExpression re(QStringLiteral("\\b") + nome + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(atributos);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString comAtributo(QString atributos, const QString& nome, const QString& v) {
    const QRegularExpression re(QStringLiteral("\\s") + nome + QStringLiteral("=\"[^\"]*\""));
    atributos.remove(re);
    return atributos + QStringLiteral(" %1=\"%2\"").arg(nome, v);
}

QString semAtributo(QString atributos, const QString& nome) {
    return atributos.remove(QRegularExpression(QStringLiteral("\\s") + nome + QStringLiteral("=\"[^\"]*\"")));
}

// The style without what only the text engine reads (every "-qt-..." property), without what
// says the default (no indent of the first line; a normal weight and style on the whole text),
// and with four margins of 0 said once.
QString estiloLimpo(QString estilo) {
    static const QRegularExpression proprio(QStringLiteral("\\s*-qt-[a-z-]+\\s*:[^;]*;?"));
    estilo.remove(proprio);
    const QString zero = QStringLiteral("0px");
    if (valor(estilo, QStringLiteral("margin-top")) == zero &&
        valor(estilo, QStringLiteral("margin-bottom")) == zero &&
        valor(estilo, QStringLiteral("margin-left")) == zero &&
        valor(estilo, QStringLiteral("margin-right")) == zero) {
        for (const char* lado : {"margin-top", "margin-bottom", "margin-left", "margin-right"})
            estilo = semDeclaracao(estilo, QString::fromLatin1(lado));
        estilo = QStringLiteral("margin:0px; ") + estilo;
    }
    if (valor(estilo, QStringLiteral("text-indent")) == zero)
        estilo = semDeclaracao(estilo, QStringLiteral("text-indent"));
    return estilo.simplified();
}

// The style of the whole text without what is every reader's default anyway.
QString semPadroes(QString estilo) {
    if (valor(estilo, QStringLiteral("font-weight")) == QLatin1String("400"))
        estilo = semDeclaracao(estilo, QStringLiteral("font-weight"));
    if (valor(estilo, QStringLiteral("font-style")) == QLatin1String("normal"))
        estilo = semDeclaracao(estilo, QStringLiteral("font-style"));
    return estilo.simplified();
}

// What the engine's style sheet said for every paragraph and rule, now on the elements that need
// it: blanks kept as typed (runs of blanks, blanks at either end, tabs) and a rule one pixel thin.
// The sheet itself, the engine's own marker and its checklist markers go; a paragraph without
// margins is a <div>, and the document type is the one the markup is.
QString semFolhaDeEstilo(QString html) {
    static const QRegularExpression folha(QStringLiteral("<style[^>]*>.*</style>"),
                                          QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::InvertedGreedinessOption |
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression marca(QStringLiteral("<meta name=\"qrichtext\"[^>]*>"));
    html.remove(folha);
    html.remove(marca);
    // The engine's declaration says HTML 4.0 Strict of markup that is not (bgcolor, cellspacing).
    static const QRegularExpression tipo(QStringLiteral("<!DOCTYPE[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    html.replace(tipo, QStringLiteral("<!DOCTYPE html>"));
    static const QRegularExpression bloco(QStringLiteral("<(p|li)\\b([^>]*)>(.*)</\\1>"),
                                          QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression marcacao(QStringLiteral("<[^>]*>"));
    QString out;
    out.reserve(html.size());
    qsizetype desde = 0;
    for (auto it = bloco.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString texto =
            QString(m.captured(3)).remove(marcacao).replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        const bool espacos = texto.contains(QLatin1String("  ")) || texto.contains(QLatin1Char('\t')) ||
                             texto.startsWith(QLatin1Char(' ')) || texto.endsWith(QLatin1Char(' '));
        QString atributos = m.captured(2);
        QString estilo = atributo(atributos, QStringLiteral("style"));
        // A paragraph without space around it is a <div>, as mail programs write a line.
        const bool linha = m.captured(1) == QLatin1String("p") &&
                           valor(estilo, QStringLiteral("margin")) == QLatin1String("0px");
        if (!espacos && !linha) continue;
        if (linha) estilo = semDeclaracao(estilo, QStringLiteral("margin"));
        if (espacos) estilo += QStringLiteral(" white-space:pre-wrap;");
        estilo = estilo.simplified();
        atributos = estilo.isEmpty() ? semAtributo(atributos, QStringLiteral("style"))
                                     : comAtributo(atributos, QStringLiteral("style"), estilo);
        const QString nome = linha ? QStringLiteral("div") : m.captured(1);
        out += QStringView(html).mid(desde, m.capturedStart() - desde);
        out += QLatin1Char('<') + nome + atributos + QLatin1Char('>') + m.captured(3) + QStringLiteral("</") +
               nome + QLatin1Char('>');
        desde = m.capturedEnd();
    }
    out += QStringView(html).mid(desde);
    static const QRegularExpression regua(QStringLiteral("<hr\\b([^>]*?)\\s*/?>"));
    QString final;
    final.reserve(out.size());
    desde = 0;
    for (auto it = regua.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        QString atributos = m.captured(1);
        const QString estilo =
            (QStringLiteral("height:1px; border-width:0; ") + atributo(atributos, QStringLiteral("style")))
                .simplified();
        atributos = comAtributo(atributos, QStringLiteral("style"), estilo);
        final += QStringView(out).mid(desde, m.capturedStart() - desde);
        final += QStringLiteral("<hr") + atributos + QStringLiteral(" />");
        desde = m.capturedEnd();
    }
    final += QStringView(out).mid(desde);
    return final;
}

} // namespace

ExtrasHtml extrasDe(const QTextDocument& doc) {
    ExtrasHtml e;
    QList<QTextList*> vistas;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QTextList* l = b.textList(); l && l->itemNumber(b) == 0 && !vistas.contains(l)) {
            vistas << l;
            e.inicioListas << l->format().intProperty(PropriedadeInicioLista);
        }
    // Frames in the order their tables open: depth first, in position order.
    std::function<void(QTextFrame*)> anda = [&](QTextFrame* f) {
        for (QTextFrame* filho : f->childFrames()) {
            if (!filho->format().isTableFormat()) e.espacoQuadros << filho->frameFormat().padding();
            anda(filho);
        }
    };
    anda(doc.rootFrame());
    return e;
}

ExtrasHtml preparaParaEmail(QTextDocument& copia) {
    struct Trecho {
        int inicio, fim;
        QTextCharFormat formato;
    };
    QList<Trecho> trechos;
    QStringList css;
    for (QTextBlock b = copia.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            QString extra;
            if (c.hasProperty(QTextFormat::FontLetterSpacing) && c.fontLetterSpacingType() == QFont::AbsoluteSpacing &&
                c.fontLetterSpacing() != 0)
                extra += QStringLiteral("letter-spacing:%1px;").arg(numero(c.fontLetterSpacing()));
            const auto sublinhado = c.underlineStyle();
            if (sublinhado != QTextCharFormat::NoUnderline && sublinhado != QTextCharFormat::SingleUnderline) {
                const QString estilo = sublinhado == QTextCharFormat::DotLine ? QStringLiteral("dotted")
                                       : sublinhado == QTextCharFormat::WaveUnderline ||
                                               sublinhado == QTextCharFormat::SpellCheckUnderline
                                           ? QStringLiteral("wavy")
                                           : QStringLiteral("dashed");
                extra += QStringLiteral(" text-decoration-line:underline%1; text-decoration-style:%2;")
                             .arg(c.fontStrikeOut() ? QStringLiteral(" line-through") : QString(), estilo);
            }
            if (extra.isEmpty()) continue;
            QTextCharFormat marcado;
            marcado.setFontFamilies(QStringList{QStringLiteral("lsv-%1").arg(css.size())} +
                                    c.fontFamilies().toStringList());
            css << extra.trimmed();
            trechos.push_back({f.position(), f.position() + f.length(), marcado});
        }
    for (const Trecho& t : trechos) {
        QTextCursor c(&copia);
        c.setPosition(t.inicio);
        c.setPosition(t.fim, QTextCursor::KeepAnchor);
        c.mergeCharFormat(t.formato);
    }
    ExtrasHtml e = extrasDe(copia);
    e.cssTrechos = css;
    return e;
}

QString htmlParaEmail(const QString& html, const ExtrasHtml& extras, double recuo) {
    static const QRegularExpression tag(QStringLiteral("<([a-zA-Z]+)([^>]*)>"));
    QString out;
    out.reserve(html.size() + html.size() / 4);
    qsizetype desde = 0;
    int lista = 0, quadro = 0;
    bool tdDeQuadro = false;
    double espacoQuadro = 0;
    QString fechaCorpo;
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString nome = m.captured(1).toLower();
        QString atributos = m.captured(2);
        QString estilo = atributo(atributos, QStringLiteral("style"));
        bool mudou = false;

        // Text marked by preparaParaEmail gets back what its HTML lost.
        static const QRegularExpression marca(QStringLiteral("'lsv-(\\d+)',?"));
        if (const auto mm = marca.match(estilo); mm.hasMatch()) {
            estilo.remove(mm.capturedStart(), mm.capturedLength());
            estilo.replace(QStringLiteral("font-family:;"), QString());
            estilo += QLatin1Char(' ') + extras.cssTrechos.value(mm.captured(1).toInt());
            mudou = true;
        }
        // A paragraph's level of indent becomes part of its left margin.
        if (const QString n = valor(estilo, QStringLiteral("-qt-block-indent")); !n.isEmpty()) {
            const double extra = n.toDouble() * recuo;
            estilo = semDeclaracao(estilo, QStringLiteral("-qt-block-indent"));
            if (extra > 0) {
                const double margem = pixels(valor(estilo, QStringLiteral("margin-left"))) + extra;
                estilo = semDeclaracao(estilo, QStringLiteral("margin-left"));
                estilo += QStringLiteral(" margin-left:%1px;").arg(numero(margem));
            }
            mudou = true;
        }
        if (nome == QLatin1String("ol") || nome == QLatin1String("ul")) {
            const QString n = valor(estilo, QStringLiteral("-qt-list-indent"));
            estilo = semDeclaracao(estilo, QStringLiteral("-qt-list-indent"));
            estilo += QStringLiteral(" padding-left:%1px;").arg(numero(qMax(1.0, n.toDouble()) * recuo));
            const QString tipo = tipoDeLista(atributo(atributos, QStringLiteral("type")));
            estilo += QStringLiteral(" list-style-type:%1;")
                          .arg(!tipo.isEmpty()                  ? tipo
                               : nome == QLatin1String("ol")    ? QStringLiteral("decimal")
                                                                : QStringLiteral("disc"));
            const int inicio = extras.inicioListas.value(lista++);
            if (inicio > 1 && nome == QLatin1String("ol"))
                atributos = comAtributo(atributos, QStringLiteral("start"), QString::number(inicio));
            mudou = true;
        }
        if (nome == QLatin1String("table") && estilo.contains(QLatin1String("-qt-table-type: frame"))) {
            // A bordered paragraph: the border and colour in CSS, the padding on its one cell.
            const QString largura = atributo(atributos, QStringLiteral("border"));
            QString tipo = valor(estilo, QStringLiteral("border-style"));
            if (tipo.isEmpty()) tipo = QStringLiteral("outset");
            const QString cor = valor(estilo, QStringLiteral("border-color"));
            const double l = largura.isEmpty() ? 1 : largura.toDouble();
            estilo += l > 0 && tipo != QLatin1String("none")
                          ? QStringLiteral(" border:%1px %2 %3;").arg(numero(l), tipo,
                                                                       cor.isEmpty() ? QStringLiteral("#000000") : cor)
                          : QStringLiteral(" border:none;");
            estilo += QStringLiteral(" border-collapse:collapse; width:100%;");
            if (const QString fundo = atributo(atributos, QStringLiteral("bgcolor")); !fundo.isEmpty())
                estilo += QStringLiteral(" background-color:%1;").arg(fundo);
            atributos = comAtributo(atributos, QStringLiteral("cellspacing"), QStringLiteral("0"));
            espacoQuadro = extras.espacoQuadros.value(quadro++);
            tdDeQuadro = true;
            mudou = true;
        } else if (nome == QLatin1String("td") && tdDeQuadro) {
            tdDeQuadro = false;
            estilo += QStringLiteral(" padding:%1px;").arg(numero(espacoQuadro));
            mudou = true;
        }

        out += QStringView(html).mid(desde, m.capturedStart() - desde);
        desde = m.capturedEnd();
        // What only the engine reads goes from every element, and so do four margins said apart.
        if (atributos.contains(QLatin1String("style=\""))) {
            const QString limpo = estiloLimpo(estilo);
            mudou = mudou || limpo != estilo.simplified();
            estilo = limpo;
        }
        if (mudou) {
            atributos = estilo.isEmpty()
                            ? semAtributo(atributos, QStringLiteral("style"))
                            : comAtributo(atributos, QStringLiteral("style"), estilo.simplified());
        }

        if (nome == QLatin1String("body")) {
            // Web mail drops <body>: the page colour and the font go on a table around the text,
            // and only there.
            const QString fundo = atributo(atributos, QStringLiteral("bgcolor"));
            QString celula = semPadroes(estilo);
            atributos = semAtributo(atributos, QStringLiteral("style"));
            QString tabela = QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"8\"");
            if (!fundo.isEmpty()) {
                tabela += QStringLiteral(" bgcolor=\"%1\" style=\"background-color:%1;\"").arg(fundo);
                celula += QStringLiteral(" background-color:%1;").arg(fundo);
            }
            out += QLatin1Char('<') + m.captured(1) + atributos + QLatin1Char('>');
            out += tabela + QStringLiteral(">\n<tr>\n<td style=\"%1\">").arg(celula.simplified());
            fechaCorpo = QStringLiteral("</td></tr></table>");
            continue;
        }
        out += QLatin1Char('<') + m.captured(1) + atributos + QLatin1Char('>');
    }
    QString resto = html.mid(desde);
    if (!fechaCorpo.isEmpty()) {
        const qsizetype fim = resto.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
        if (fim >= 0) resto.insert(fim, fechaCorpo);
    }
    out += resto;
    return semFolhaDeEstilo(out);
}

} // namespace compose
