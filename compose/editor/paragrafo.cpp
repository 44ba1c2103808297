#include "compose/editor/paragrafo.h"

#include "compose/editor/dialogos.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace compose {

namespace {

constexpr double PxPorCm = 96.0 / 2.54;
constexpr double PxPorPt = 96.0 / 72.0;

const QList<Qt::Alignment> Alinhamentos{Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter,
                                        Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignJustify};
const QList<int> Entrelinhas{100, 150, 200};

QDoubleSpinBox* medida(double minimo, double maximo, const QString& unidade) {
    auto* e = new QDoubleSpinBox;
    e->setRange(minimo, maximo);
    e->setDecimals(2);
    e->setSingleStep(0.25);
    e->setSuffix(QStringLiteral(" ") + unidade);
    return e;
}

} // namespace

FormatoParagrafo formatoParagrafo(const QTextCursor& c, double larguraRecuo) {
    const QTextBlockFormat b = c.blockFormat();
    FormatoParagrafo f;
    const Qt::Alignment h = b.alignment() & Qt::AlignHorizontal_Mask;
    f.alinhamento = h & Qt::AlignHCenter   ? Qt::AlignHCenter
                    : h & Qt::AlignJustify ? Qt::AlignJustify
                    : h & Qt::AlignRight   ? Qt::AlignRight
                                           : Qt::AlignLeft;
    f.esquerdo = (b.leftMargin() + b.indent() * larguraRecuo) / PxPorCm;
    f.direito = b.rightMargin() / PxPorCm;
    f.primeiraLinha = b.textIndent() / PxPorCm;
    f.antes = b.topMargin() / PxPorPt;
    f.depois = b.bottomMargin() / PxPorPt;
    f.entrelinhas = b.lineHeightType() == QTextBlockFormat::ProportionalHeight ? int(b.lineHeight()) : 100;
    return f;
}

void aplicaParagrafo(QTextCursor c, const FormatoParagrafo& f) {
    QTextBlockFormat b;
    Qt::Alignment a = f.alinhamento;
    if (a == Qt::AlignLeft || a == Qt::AlignRight) a |= Qt::AlignAbsolute;
    b.setAlignment(a);
    b.setIndent(0); // the left indent says it all
    b.setLeftMargin(f.esquerdo * PxPorCm);
    b.setRightMargin(f.direito * PxPorCm);
    b.setTextIndent(f.primeiraLinha * PxPorCm);
    b.setTopMargin(f.antes * PxPorPt);
    b.setBottomMargin(f.depois * PxPorPt);
    b.setLineHeight(f.entrelinhas, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(b);
}

TFParagrafo::TFParagrafo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFParagrafo"));
    setWindowTitle(QStringLiteral("Parágrafo"));
    auto* form = new QFormLayout(this);
    CbAlinhamento = new QComboBox(this);
    CbAlinhamento->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centralizado"), QStringLiteral("Direita"),
                             QStringLiteral("Justificado")});
    linha(form, QStringLiteral("&Alinhamento:"), CbAlinhamento, "CbAlinhamento");
    EdEsquerdo = medida(0, 30, QStringLiteral("cm"));
    linha(form, QStringLiteral("Recuo à &esquerda:"), EdEsquerdo, "EdEsquerdo");
    EdDireito = medida(0, 30, QStringLiteral("cm"));
    linha(form, QStringLiteral("Recuo à &direita:"), EdDireito, "EdDireito");
    EdPrimeiraLinha = medida(-30, 30, QStringLiteral("cm"));
    linha(form, QStringLiteral("&Primeira linha:"), EdPrimeiraLinha, "EdPrimeiraLinha");
    EdAntes = medida(0, 500, QStringLiteral("pt"));
    EdAntes->setSingleStep(1);
    linha(form, QStringLiteral("Espaçamento a&ntes:"), EdAntes, "EdAntes");
    EdDepois = medida(0, 500, QStringLiteral("pt"));
    EdDepois->setSingleStep(1);
    linha(form, QStringLiteral("Espaçamento dep&ois:"), EdDepois, "EdDepois");
    CbEntrelinhas = new QComboBox(this);
    CbEntrelinhas->addItems({QStringLiteral("Simples"), QStringLiteral("1,5 linhas"), QStringLiteral("Duplo"),
                             QStringLiteral("Múltiplo")});
    linha(form, QStringLiteral("&Entre linhas:"), CbEntrelinhas, "CbEntrelinhas");
    EdEntrelinhas = new QSpinBox(this);
    EdEntrelinhas->setRange(50, 500);
    EdEntrelinhas->setSuffix(QStringLiteral(" %"));
    linha(form, QStringLiteral("&Múltiplo de:"), EdEntrelinhas, "EdEntrelinhas");
    form->addRow(botoesOkCancelar(this));
    connect(CbEntrelinhas, &QComboBox::currentIndexChanged, this, [this](int i) {
        EdEntrelinhas->setEnabled(i == 3);
        if (i < 3) EdEntrelinhas->setValue(Entrelinhas[i]);
    });
}

void TFParagrafo::mostra(const FormatoParagrafo& f) {
    CbAlinhamento->setCurrentIndex(f.alinhamento == Qt::AlignHCenter   ? 1
                                   : f.alinhamento == Qt::AlignRight   ? 2
                                   : f.alinhamento == Qt::AlignJustify ? 3
                                                                       : 0);
    EdEsquerdo->setValue(f.esquerdo);
    EdDireito->setValue(f.direito);
    EdPrimeiraLinha->setValue(f.primeiraLinha);
    EdAntes->setValue(f.antes);
    EdDepois->setValue(f.depois);
    const int i = int(Entrelinhas.indexOf(f.entrelinhas));
    CbEntrelinhas->setCurrentIndex(i >= 0 ? i : 3);
    EdEntrelinhas->setValue(f.entrelinhas);
    EdEntrelinhas->setEnabled(i < 0);
}

FormatoParagrafo TFParagrafo::formato() const {
    FormatoParagrafo f;
    f.alinhamento = Alinhamentos.value(CbAlinhamento->currentIndex()) & ~Qt::AlignAbsolute;
    f.esquerdo = EdEsquerdo->value();
    f.direito = EdDireito->value();
    f.primeiraLinha = EdPrimeiraLinha->value();
    f.antes = EdAntes->value();
    f.depois = EdDepois->value();
    f.entrelinhas = EdEntrelinhas->value();
    return f;
}

bool Paragrafo(QTextEdit* editor, QWidget* parent) {
    TFParagrafo d(parent);
    d.mostra(formatoParagrafo(editor->textCursor(), editor->document()->indentWidth()));
    if (d.exec() != QDialog::Accepted) return false;
    aplicaParagrafo(editor->textCursor(), d.formato());
    return true;
}

} // namespace compose
