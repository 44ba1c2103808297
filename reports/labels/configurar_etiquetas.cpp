#include "reports/labels/configurar_etiquetas.h"

#include "data/grid/list_query.h"
#include "data/modules/modules.h"
#include "data/primeiro_uso.h"
#include "reports/labels/etiquetas_impressao.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/placement.h"
#include "shell/principal.h"
#include "shell/shared.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

struct Caixa {
    const char* nome;
    const char* rotulo;
    bool decimal;
};

// Keys a number box always lets through: moving, deleting, leaving, shortcuts.
bool teclaLivre(const QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    return k->text().isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

QString rotuloSemDoisPontos(const QLineEdit* ed) {
    return ed->accessibleName();
}

} // namespace

TFConfigurar_Etiquetas::TFConfigurar_Etiquetas(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FConfigurar_Etiquetas"));
    setWindowTitle(QStringLiteral("Configurações das Etiquetas"));
    auto* grade = new QGridLayout(this);
    int linha = 0, coluna = 0;
    const auto poe = [&](const QString& rotulo, QWidget* w) {
        auto* lb = new QLabel(rotulo, this);
        lb->setBuddy(w);
        w->setAccessibleName(QString(rotulo).remove(QLatin1Char(':')));
        grade->addWidget(lb, linha, coluna * 2);
        grade->addWidget(w, linha, coluna * 2 + 1);
        if (++coluna == 2) {
            coluna = 0;
            ++linha;
        }
    };
    const auto lista = [&](const char* nome, const QString& rotulo, const QStringList& itens) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(itens);
        c->setEditable(false);
        poe(rotulo, c);
        return c;
    };
    const auto numero = [&](const char* nome, const QString& rotulo, bool decimal) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setProperty("decimal", decimal);
        e->setMaxLength(12);
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
        poe(rotulo, e);
        return e;
    };
    EdTipo_Folha = lista("EdTipo_Folha", QStringLiteral("Tamanho Folha:"), etiquetas::tiposFolha());
    EdLargura = numero("EdLargura", QStringLiteral("Largura Folha (mm):"), true);
    EdAltura = numero("EdAltura", QStringLiteral("Altura Folha (mm):"), true);
    EdColunas = numero("EdColunas", QStringLiteral("Num. de Colunas:"), false);
    EdEspaco_Col = numero("EdEspaco_Col", QStringLiteral("Espaço entre Col. (mm):"), true);
    EdLinhas = numero("EdLinhas", QStringLiteral("Num. de Linhas:"), false);
    EdEspaco_Lin = numero("EdEspaco_Lin", QStringLiteral("Espaço entre Lin. (mm):"), true);
    EdSuperior = numero("EdSuperior", QStringLiteral("Margem Superior (mm):"), true);
    EdInferior = numero("EdInferior", QStringLiteral("Margem Inferior (mm):"), true);
    EdEsquerda = numero("EdEsquerda", QStringLiteral("Margem Esquerda (mm):"), true);
    EdDireita = numero("EdDireita", QStringLiteral("Margem Direita (mm):"), true);
    EdFonte = numero("EdFonte", QStringLiteral("Tam. Fonte:"), false);
    EdPosicao = lista("EdPosicao", QStringLiteral("Orientação Folha:"), etiquetas::orientacoes());
    EdFonte2 = lista("EdFonte2", QStringLiteral("Fonte:"), etiquetas::nomesFontes());
    if (coluna) ++linha;
    coluna = 0;
    // The layout list holds long texts: it takes a row of its own.
    auto* lbLayout = new QLabel(QStringLiteral("Forma de impressão:"), this);
    edtipo = new QComboBox(this);
    edtipo->setObjectName(QStringLiteral("edtipo"));
    edtipo->addItems(etiquetas::descricoesLayouts());
    edtipo->setAccessibleName(QStringLiteral("Forma de impressão"));
    lbLayout->setBuddy(edtipo);
    grade->addWidget(lbLayout, linha, 0);
    grade->addWidget(edtipo, linha, 1, 1, 3);
    ++linha;

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    const auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        botoes->addWidget(b);
        return b;
    };
    BtVisualizar = botao("BtVisualizar", QStringLiteral("Visualizar"),
                         QStringLiteral("Visualiza impressão das etiquetas."));
    BtConfirmar =
        botao("BtConfirmar", QStringLiteral("Confirmar"), QStringLiteral("Confirma dados informados."));
    BtVoltar = botao("BtVoltar", QStringLiteral("Voltar"),
                     QStringLiteral("Cancela operação e retorna para tela anterior"));
    grade->addLayout(botoes, linha, 0, 1, 4);

    setTabOrder(EdTipo_Folha, EdLargura);
    QWidget* ordem[] = {EdTipo_Folha, EdLargura,  EdAltura,   EdColunas,    EdEspaco_Col, EdLinhas,
                        EdEspaco_Lin, EdSuperior, EdInferior, EdEsquerda,   EdDireita,    EdFonte,
                        EdPosicao,    EdFonte2,   edtipo,     BtVisualizar, BtConfirmar,  BtVoltar};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    for (QComboBox* c : {EdTipo_Folha, EdPosicao, EdFonte2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { EdTipo_FolhaChange(); });
    connect(BtVisualizar, &QPushButton::clicked, this, &TFConfigurar_Etiquetas::BtVisualizarClick);
    connect(BtConfirmar, &QPushButton::clicked, this, &TFConfigurar_Etiquetas::BtconfirmaClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFConfigurar_Etiquetas::BtVoltarClick);
    adjustSize();
    setFixedSize(sizeHint());
}

etiquetas::Configuracao TFConfigurar_Etiquetas::Carrega_Configuracao() const {
    return etiquetas::Carrega_Configuracao(etiquetas::Arquivo_Configuracao());
}

bool TFConfigurar_Etiquetas::Salva_Configuracao(const etiquetas::Configuracao& c) {
    QString erro;
    const QString arquivo = etiquetas::Arquivo_Configuracao();
    return !shell::Avisa_Se(!etiquetas::Salva_Configuracao(arquivo, c, &erro),
                            QStringLiteral("Não foi possível gravar as configurações em ") + arquivo +
                                QStringLiteral(": ") + erro,
                            nullptr, shell::MessageKind::Erro);
}

void TFConfigurar_Etiquetas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TFConfigurar_Etiquetas::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    shell::OnMove(this);
}

void TFConfigurar_Etiquetas::FormShow() {
    shell::Formularios()->Prepara_Teclado_Form(this);
    shell::Formularios()->Prepara_Foco_Form(this);
    Mostra(Carrega_Configuracao());
    forms::Focus_Component(EdTipo_Folha);
    EdTipo_FolhaChange();
}

void TFConfigurar_Etiquetas::Mostra(const etiquetas::Configuracao& c) {
    const QSignalBlocker b1(EdTipo_Folha), b2(EdPosicao), b3(EdFonte2);
    EdTipo_Folha->setCurrentIndex(c.tipoFolha);
    EdLargura->setText(etiquetas::formataDecimal(c.largura));
    EdAltura->setText(etiquetas::formataDecimal(c.altura));
    EdColunas->setText(QString::number(c.colunas));
    EdEspaco_Col->setText(etiquetas::formataDecimal(c.espacoColunas));
    EdLinhas->setText(QString::number(c.linhas));
    EdEspaco_Lin->setText(etiquetas::formataDecimal(c.espacoLinhas));
    EdSuperior->setText(etiquetas::formataDecimal(c.superior));
    EdInferior->setText(etiquetas::formataDecimal(c.inferior));
    EdEsquerda->setText(etiquetas::formataDecimal(c.esquerda));
    EdDireita->setText(etiquetas::formataDecimal(c.direita));
    EdFonte->setText(QString::number(c.tamanhoFonte));
    EdPosicao->setCurrentIndex(c.orientacao);
    edtipo->setCurrentIndex(c.layout - 1);
    EdFonte2->setCurrentIndex(c.fonte);
}

void TFConfigurar_Etiquetas::EdTipo_FolhaChange() {
    const auto tamanho = etiquetas::tamanhoFolha(EdTipo_Folha->currentIndex());
    for (QLineEdit* e : {EdLargura, EdAltura}) {
        e->setReadOnly(bool(tamanho));
        QPalette p = e->palette();
        p.setColor(QPalette::Base,
                   tamanho ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
        e->setPalette(p);
    }
    if (tamanho) {
        EdLargura->setText(etiquetas::formataDecimal(tamanho->first));
        EdAltura->setText(etiquetas::formataDecimal(tamanho->second));
    }
}

bool TFConfigurar_Etiquetas::eventFilter(QObject* o, QEvent* e) {
    auto* ed = qobject_cast<QLineEdit*>(o);
    if (ed && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaLivre(k)) return false;
        const QString t = k->text();
        if (t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128) return false;
        const bool separador = t == QLatin1String(",") || t == QLatin1String(".");
        if (separador && ed->property("decimal").toBool() && !ed->isReadOnly()) {
            // One decimal comma, also from the keypad's dot; a second one is dropped.
            QString resto = ed->text();
            if (ed->hasSelectedText()) resto.remove(ed->selectionStart(), ed->selectedText().size());
            if (!resto.contains(QLatin1Char(','))) ed->insert(QStringLiteral(","));
        }
        return true;
    }
    if (ed && e->type() == QEvent::FocusOut && (ed == EdLargura || ed == EdAltura)) {
        if (!etiquetas::leDecimal(ed->text())) ed->setText(QStringLiteral("0,00"));
    }
    return QDialog::eventFilter(o, e);
}

bool TFConfigurar_Etiquetas::Le_Tela(etiquetas::Configuracao& c) {
    const auto invalido = [](QLineEdit* ed) {
        return shell::Avisa_Se(true,
                               QStringLiteral("O valor de \"") + rotuloSemDoisPontos(ed) +
                                   QStringLiteral("\" não é um número válido."),
                               ed, shell::MessageKind::Informacao);
    };
    const auto inteiro = [&](QLineEdit* ed, int& destino) {
        const auto v = etiquetas::leInteiro(ed->text());
        if (!v) return !invalido(ed);
        destino = *v;
        return true;
    };
    const auto decimal = [&](QLineEdit* ed, double& destino) {
        const auto v = etiquetas::leDecimal(ed->text());
        if (!v) return !invalido(ed);
        destino = *v;
        return true;
    };
    c.tipoFolha = EdTipo_Folha->currentIndex();
    c.orientacao = EdPosicao->currentIndex();
    c.layout = edtipo->currentIndex() + 1;
    c.fonte = EdFonte2->currentIndex();
    // Rows and columns first: their check comes before everything else.
    if (!inteiro(EdColunas, c.colunas) || !inteiro(EdLinhas, c.linhas)) return false;
    const qint64 total = qint64(c.colunas) * c.linhas;
    if (total == 0 || total > etiquetas::MaxEtiquetas) {
        const auto r = etiquetas::Verifica(c);
        return !shell::Avisa_Se(true, r->texto, EdColunas, r->tipo);
    }
    if (!decimal(EdLargura, c.largura) || !decimal(EdAltura, c.altura) ||
        !decimal(EdEspaco_Col, c.espacoColunas) || !decimal(EdEspaco_Lin, c.espacoLinhas) ||
        !decimal(EdSuperior, c.superior) || !decimal(EdInferior, c.inferior) ||
        !decimal(EdEsquerda, c.esquerda) || !decimal(EdDireita, c.direita) ||
        !inteiro(EdFonte, c.tamanhoFonte))
        return false;
    if (const auto r = etiquetas::Verifica(c)) {
        shell::Avisa_Se(true, r->texto, findChild<QWidget*>(r->campo), r->tipo);
        return false;
    }
    return true;
}

void TFConfigurar_Etiquetas::BtVisualizarClick() {
    etiquetas::Configuracao c;
    if (!Le_Tela(c)) return;
    QVector<QStringList> exemplo;
    try {
        exemplo = etiquetas::Etiquetas_Exemplo(c.colunas * c.linhas, c.layout);
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return;
    }
    etiquetas::Visualiza(c, exemplo, true, this);
}

void TFConfigurar_Etiquetas::BtconfirmaClick() {
    etiquetas::Configuracao c;
    if (!Le_Tela(c)) return;
    if (!Salva_Configuracao(c)) return;
    accept();
}

namespace etiquetas {

static QString& arquivoTeste() {
    static QString a;
    return a;
}

QString Arquivo_Configuracao() {
    if (!arquivoTeste().isEmpty()) return arquivoTeste();
    TFPrincipal* p = FPrincipal();
    return (p ? p->savePath() : QString()) + QLatin1String(NomeArquivo);
}

void Usa_Arquivo_Configuracao(const QString& arquivo) {
    arquivoTeste() = arquivo;
}

TFConfigurar_Etiquetas* FConfigurar_Etiquetas() {
    static QPointer<TFConfigurar_Etiquetas> janela;
    return primeiroUso(janela, [] { return new TFConfigurar_Etiquetas; });
}

void MiConfigurar_EtiquetasClick() {
    FConfigurar_Etiquetas()->exec();
}

QVector<QStringList> Etiquetas_Exemplo(int n, int layout) {
    ListQuery& q = Dm()->DmEtiquetas.Qy_Lista;
    q.close();
    q.setLine(2, QStringLiteral("where cod <= ") + QString::number(n));
    QVector<QStringList> out;
    q.open();
    q.fetchAll();
    for (int r = 0; r < q.fetchedCount(); ++r)
        out << linhasEtiqueta(layout, [&](const QString& campo) { return q.value(r, campo).toString(); });
    // Open only while a preview is made.
    q.close();
    return out;
}

} // namespace etiquetas
