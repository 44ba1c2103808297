#include "compose/editor/marcadores.h"

#include "compose/editor/dialogos.h"
#include "compose/editor/html_email.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

namespace compose {

namespace {

struct Estilo {
    QTextListFormat::Style estilo;
    const char* texto;
};
const Estilo Estilos[] = {
    {QTextListFormat::ListStyleUndefined, "Nenhum"},
    {QTextListFormat::ListDisc, "• Marcador"},
    {QTextListFormat::ListCircle, "○ Círculo"},
    {QTextListFormat::ListSquare, "■ Quadrado"},
    {QTextListFormat::ListDecimal, "1, 2, 3"},
    {QTextListFormat::ListLowerAlpha, "a, b, c"},
    {QTextListFormat::ListUpperAlpha, "A, B, C"},
    {QTextListFormat::ListLowerRoman, "i, ii, iii"},
    {QTextListFormat::ListUpperRoman, "I, II, III"},
};

bool numerada(QTextListFormat::Style s) {
    return s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha ||
           s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman ||
           s == QTextListFormat::ListUpperRoman;
}

} // namespace

FormatoLista formatoLista(const QTextEdit* editor) {
    FormatoLista f;
    if (const QTextList* l = editor->textCursor().currentList()) {
        f.estilo = l->format().style();
        f.inicio = qMax(1, l->format().intProperty(PropriedadeInicioLista));
        f.nivel = qMax(1, l->format().indent());
    }
    return f;
}

void aplicaLista(QTextEdit* editor, const FormatoLista& f) {
    QTextCursor c = editor->textCursor();
    c.beginEditBlock();
    if (f.estilo == QTextListFormat::ListStyleUndefined) {
        // Each selected paragraph leaves its list.
        QTextCursor b(editor->document());
        b.setPosition(c.selectionStart());
        const int fim = c.selectionEnd();
        while (true) {
            if (QTextList* l = b.currentList()) {
                l->remove(b.block());
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                b.setBlockFormat(bf);
            }
            if (b.block().position() + b.block().length() > fim || !b.movePosition(QTextCursor::NextBlock)) break;
        }
        c.endEditBlock();
        return;
    }
    QTextListFormat lf;
    lf.setStyle(f.estilo);
    lf.setIndent(f.nivel);
    if (numerada(f.estilo) && f.inicio > 1) lf.setProperty(PropriedadeInicioLista, f.inicio);
    if (QTextList* l = c.currentList(); l && !c.hasSelection())
        l->setFormat(lf);
    else
        c.createList(lf);
    c.endEditBlock();
}

TFMarcadores::TFMarcadores(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFMarcadores"));
    setWindowTitle(QStringLiteral("Marcadores e numeração"));
    auto* form = new QFormLayout(this);
    LsEstilos = new QListWidget(this);
    for (const Estilo& e : Estilos) {
        auto* it = new QListWidgetItem(QString::fromUtf8(e.texto), LsEstilos);
        it->setData(Qt::UserRole, int(e.estilo));
    }
    linha(form, QStringLiteral("&Estilo:"), LsEstilos, "LsEstilos");
    EdInicio = new QSpinBox(this);
    EdInicio->setRange(1, 9999);
    linha(form, QStringLiteral("&Iniciar em:"), EdInicio, "EdInicio");
    EdNivel = new QSpinBox(this);
    EdNivel->setRange(1, 8);
    linha(form, QStringLiteral("&Recuo (nível):"), EdNivel, "EdNivel");
    form->addRow(botoesOkCancelar(this));
    connect(LsEstilos, &QListWidget::currentRowChanged, this, [this](int r) {
        EdInicio->setEnabled(r >= 0 && numerada(Estilos[r].estilo));
        EdNivel->setEnabled(r > 0);
    });
    connect(LsEstilos, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TFMarcadores::mostra(const FormatoLista& f) {
    int linhaAtual = 0;
    for (int i = 0; i < LsEstilos->count(); ++i)
        if (LsEstilos->item(i)->data(Qt::UserRole).toInt() == int(f.estilo)) linhaAtual = i;
    LsEstilos->setCurrentRow(linhaAtual);
    EdInicio->setValue(f.inicio);
    EdNivel->setValue(f.nivel);
}

FormatoLista TFMarcadores::formato() const {
    FormatoLista f;
    const int r = qMax(0, LsEstilos->currentRow());
    f.estilo = QTextListFormat::Style(LsEstilos->item(r)->data(Qt::UserRole).toInt());
    f.inicio = EdInicio->value();
    f.nivel = EdNivel->value();
    return f;
}

bool Marcadores(QTextEdit* editor, QWidget* parent) {
    TFMarcadores d(parent);
    d.mostra(formatoLista(editor));
    if (d.exec() != QDialog::Accepted) return false;
    aplicaLista(editor, d.formato());
    return true;
}

} // namespace compose
