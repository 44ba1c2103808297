#include "reports/columns/configurar_colunas.h"

#include "data/forms/widgets.h"
#include "data/grid/list_query.h"
#include "reports/columns/colunas.h"
#include "shell/messages.h"
#include "shell/placement.h"
#include "shell/shared.h"

#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSet>

TFConfigurar_Colunas::TFConfigurar_Colunas(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FConfigurar_Colunas"));
    setWindowTitle(QStringLiteral("Configurar Colunas"));
    setFixedSize(300, 396);

    GbCampos = new QGroupBox(QStringLiteral(" Campos a serem visualizados "), this);
    GbCampos->setObjectName(QStringLiteral("GbCampos"));
    GbCampos->setGeometry(4, 2, 292, 300);
    // The list first: a screen reader meets the controls in the order Tab walks them.
    LsOpcoes = new QListWidget(GbCampos);
    BtSubir = forms::botao("BtSubir", QString(QChar(0x25B2)),
                           QStringLiteral("Sobe a posição do campo selecionado"), GbCampos);
    BtSubir->setAccessibleName(QStringLiteral("Subir"));
    BtSubir->setGeometry(8, 100, 28, 28);
    BtDescer = forms::botao("BtDescer", QString(QChar(0x25BC)),
                            QStringLiteral("Desce a posição do campo selecionado"), GbCampos);
    BtDescer->setAccessibleName(QStringLiteral("Descer"));
    BtDescer->setGeometry(8, 132, 28, 28);
    LsOpcoes->setObjectName(QStringLiteral("LsOpcoes"));
    LsOpcoes->setAccessibleName(QStringLiteral("Campos a serem visualizados"));
    LsOpcoes->setGeometry(42, 20, 240, 238);
    LsOpcoes->installEventFilter(this);
    BtLimpar = forms::botao("BtLimpar", QStringLiteral("Restaurar Padrão"),
                            QStringLiteral("Restaura configuração padrão de visualização"), GbCampos);
    BtLimpar->setGeometry(42, 264, 240, 28);

    auto* lbModo = new QLabel(QStringLiteral("Modo da Folha para Impressão:"), this);
    lbModo->setObjectName(QStringLiteral("LbModo"));
    lbModo->setGeometry(8, 308, 284, 18);
    CkRetrato = new QRadioButton(QStringLiteral("Retrato"), this);
    CkRetrato->setObjectName(QStringLiteral("CkRetrato"));
    CkRetrato->setGeometry(12, 328, 100, 20);
    CkRetrato->setChecked(true);
    ckpaisagem = new QRadioButton(QStringLiteral("Paisagem"), this);
    ckpaisagem->setObjectName(QStringLiteral("ckpaisagem"));
    ckpaisagem->setGeometry(120, 328, 100, 20);
    lbModo->setBuddy(CkRetrato);

    BtConfirmar = forms::botao("BtConfirmar", QStringLiteral("Confirmar"),
                               QStringLiteral("Confirma dados informados."), this);
    BtConfirmar->setGeometry(134, 360, 78, 28);
    BtVoltar = forms::botao("BtVoltar", QStringLiteral("Voltar"),
                            QStringLiteral("Cancela operação e retorna para tela anterior"), this);
    BtVoltar->setGeometry(218, 360, 78, 28);

    setTabOrder(LsOpcoes, BtSubir);
    setTabOrder(BtSubir, BtDescer);
    setTabOrder(BtDescer, BtLimpar);
    setTabOrder(BtLimpar, CkRetrato);
    setTabOrder(CkRetrato, ckpaisagem);
    setTabOrder(ckpaisagem, BtConfirmar);
    setTabOrder(BtConfirmar, BtVoltar);

    connect(BtSubir, &QPushButton::clicked, this, &TFConfigurar_Colunas::BtSubirClick);
    connect(BtDescer, &QPushButton::clicked, this, &TFConfigurar_Colunas::BtDescerClick);
    connect(BtLimpar, &QPushButton::clicked, this, &TFConfigurar_Colunas::BtLimparClick);
    connect(BtConfirmar, &QPushButton::clicked, this, &TFConfigurar_Colunas::BtConfirmarClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFConfigurar_Colunas::BtVoltarClick);
}

TFConfigurar_Colunas::~TFConfigurar_Colunas() = default;

QString TFConfigurar_Colunas::Arquivo_Colunas() const {
    return Save_Path + QString::fromLatin1(reports::Arquivo_Colunas);
}

QString TFConfigurar_Colunas::Arquivo_Orientacao() const {
    return Save_Path + QString::fromLatin1(reports::Arquivo_Orientacao);
}

void TFConfigurar_Colunas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QScreen* s = screen()) QWidget::move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TFConfigurar_Colunas::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    shell::OnMove(this);
}

void TFConfigurar_Colunas::FormShow() {
    shell::Formularios()->Prepara_Teclado_Form(this);
    shell::Formularios()->Prepara_Foco_Form(this);
    Carregar_Colunas(!QFile::exists(Arquivo_Colunas()));
    LsOpcoes->setFocus();
    Confirmou = false;
}

void TFConfigurar_Colunas::adiciona(const QString& rotulo, bool marcado) {
    auto* item = new QListWidgetItem(rotulo, LsOpcoes);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TFConfigurar_Colunas::Carregar_Colunas(bool padrao) {
    LsOpcoes->clear();
    CkRetrato->setChecked(true);
    if (!Qy) return;
    const QVector<ListField>& campos = Qy->fieldDefs();
    if (padrao) {
        for (const ListField& f : campos)
            if (f.tag != -1) adiciona(f.displayLabel(), f.tag == 1);
        return;
    }
    QStringList linhas;
    reports::Le_Linhas(Arquivo_Colunas(), linhas);
    // Each label once. Labels that name no field stay (a station of a later version may have
    // written them) but only a few of them: a damaged file of thousands of lines is no choice.
    constexpr int Max_Desconhecidos = 64;
    QSet<QString> presentes;
    int desconhecidos = 0;
    for (const QString& l : linhas) {
        // A blank line names nothing and would show as an invisible entry.
        if (l.isEmpty() || presentes.contains(l)) continue;
        if (reports::Get_FieldName_By_DisplayName(l, *Qy).isEmpty() && ++desconhecidos > Max_Desconhecidos)
            continue;
        adiciona(l, true);
        presentes.insert(l);
    }
    for (const ListField& f : campos)
        if (f.tag != -1 && !presentes.contains(f.displayLabel())) adiciona(f.displayLabel(), false);
    QStringList orientacao;
    if (reports::Le_Linhas(Arquivo_Orientacao(), orientacao) && !orientacao.isEmpty()) {
        if (orientacao.first() == QStringLiteral("PAISAGEM"))
            ckpaisagem->setChecked(true);
        else if (orientacao.first() == QStringLiteral("RETRATO"))
            CkRetrato->setChecked(true);
    }
}

void TFConfigurar_Colunas::move(int passo) {
    const int de = LsOpcoes->currentRow();
    const int para = de + passo;
    if (de < 0 || !LsOpcoes->currentItem() || !LsOpcoes->currentItem()->isSelected() || para < 0 ||
        para >= LsOpcoes->count())
        return;
    QListWidgetItem* item = LsOpcoes->takeItem(de);
    LsOpcoes->insertItem(para, item);
    LsOpcoes->setCurrentItem(item);
}

void TFConfigurar_Colunas::BtSubirClick() {
    move(-1);
}

void TFConfigurar_Colunas::BtDescerClick() {
    move(1);
}

bool TFConfigurar_Colunas::eventFilter(QObject* o, QEvent* e) {
    if (o == LsOpcoes && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t == QStringLiteral("+")) {
            BtSubirClick();
            return true;
        }
        if (t == QStringLiteral("-")) {
            BtDescerClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFConfigurar_Colunas::BtLimparClick() {
    Carregar_Colunas(true);
}

void TFConfigurar_Colunas::BtConfirmarClick() {
    QStringList escolhidos;
    for (int i = 0; i < LsOpcoes->count(); ++i)
        if (LsOpcoes->item(i)->checkState() == Qt::Checked) escolhidos << LsOpcoes->item(i)->text();
    const QStringList orientacao{CkRetrato->isChecked() ? QStringLiteral("RETRATO")
                                                        : QStringLiteral("PAISAGEM")};

    // Both files are replaced whole or not at all: the old orientation comes back when the
    // columns cannot be written.
    QFile antigo(Arquivo_Orientacao());
    const bool tinhaOrientacao = antigo.open(QIODevice::ReadOnly);
    const QByteArray orientacaoAntiga = tinhaOrientacao ? antigo.readAll() : QByteArray();
    antigo.close();
    QString erro;
    bool ok = reports::Grava_Linhas(Arquivo_Orientacao(), orientacao, &erro);
    if (ok && !reports::Grava_Linhas(Arquivo_Colunas(), escolhidos, &erro)) {
        ok = false;
        if (tinhaOrientacao) {
            QFile volta(Arquivo_Orientacao());
            if (volta.open(QIODevice::WriteOnly)) volta.write(orientacaoAntiga);
        } else {
            QFile::remove(Arquivo_Orientacao());
        }
    }
    if (!ok) {
        shell::Avisa_Se(true, QStringLiteral("Não foi possível gravar a configuração das colunas.\n") + erro,
                        LsOpcoes, shell::MessageKind::Erro);
        return;
    }
    for (int i = LsOpcoes->count() - 1; i >= 0; --i)
        if (LsOpcoes->item(i)->checkState() != Qt::Checked) delete LsOpcoes->takeItem(i);
    Confirmou = true;
    accept();
}

void TFConfigurar_Colunas::BtVoltarClick() {
    reject();
}
