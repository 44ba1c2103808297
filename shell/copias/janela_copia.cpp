#include "shell/copias/janela_copia.h"

#include "data/forms/widgets.h"
#include "shell/messages.h"
#include "shell/principal.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QSpinBox>
#include <QVBoxLayout>

using copias::Copiador;

TFCopia::TFCopia(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCopia_Seguranca"));
    setWindowTitle(QStringLiteral("Cópia de Segurança"));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    campos->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    auto* linhaPasta = new QHBoxLayout;
    EdPasta = new QLineEdit(this);
    EdPasta->setObjectName(QStringLiteral("EdPasta"));
    EdPasta->setMinimumWidth(360);
    BtEscolher = forms::botao("BtEscolher", QStringLiteral("&Escolher..."),
                              QStringLiteral("Escolher a pasta onde as cópias ficam"), this);
    linhaPasta->addWidget(EdPasta, 1);
    linhaPasta->addWidget(BtEscolher);
    auto* lbPasta = new QLabel(QStringLiteral("&Pasta das cópias:"), this);
    lbPasta->setBuddy(EdPasta);
    campos->addRow(lbPasta, linhaPasta);

    EdManter = new QSpinBox(this);
    EdManter->setObjectName(QStringLiteral("EdManter"));
    EdManter->setRange(copias::kManterMinimo, copias::kManterMaximo);
    EdManter->setSuffix(QStringLiteral(" cópias"));
    auto* lbManter = new QLabel(QStringLiteral("&Manter as últimas:"), this);
    lbManter->setBuddy(EdManter);
    campos->addRow(lbManter, EdManter);

    CbAutomatica = new QComboBox(this);
    CbAutomatica->setObjectName(QStringLiteral("CbAutomatica"));
    CbAutomatica->addItems(
        {QStringLiteral("Desligadas"), QStringLiteral("Diárias"), QStringLiteral("Semanais")});
    CbAutomatica->setToolTip(
        QStringLiteral("Uma cópia feita ao abrir o Listavo quando a última tem mais de um dia "
                       "(diárias) ou de uma semana (semanais)"));
    auto* lbAutomatica = new QLabel(QStringLiteral("Cópias &automáticas:"), this);
    lbAutomatica->setBuddy(CbAutomatica);
    campos->addRow(lbAutomatica, CbAutomatica);
    raiz->addLayout(campos);

    LbUltima = new QLabel(this);
    LbUltima->setObjectName(QStringLiteral("LbUltima"));
    LbUltima->setWordWrap(true);
    raiz->addWidget(LbUltima);
    copias::poeAndamento(raiz, QStringLiteral("Andamento da cópia"), PbAndamento, LbSituacao);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BtCopiar = forms::botao(
        "BtCopiar", QStringLiteral("&Fazer Cópia"),
        QStringLiteral("Fazer agora uma cópia de segurança da base de dados e verificá-la"), this);
    BtFechar = forms::botao("BtFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar esta janela"), this);
    botoes->addWidget(BtCopiar);
    botoes->addWidget(BtFechar);
    raiz->addLayout(botoes);

    connect(BtEscolher, &QPushButton::clicked, this, &TFCopia::BtEscolherClick);
    connect(BtCopiar, &QPushButton::clicked, this, &TFCopia::BtCopiarClick);
    connect(BtFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(&Copiador::instancia(), &Copiador::andamento, this, [this] { mostraAndamento(); });
    connect(&Copiador::instancia(), &Copiador::terminou, this, [this] {
        mostraAndamento();
        mostraUltima();
    });
}

void TFCopia::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (TFPrincipal* principal = FPrincipal()) m_estacao = copias::estacao(*principal);
    const copias::Ajustes a = copias::leAjustes(m_estacao.ajustes);
    EdPasta->setText(QDir::toNativeSeparators(copias::pastaDasCopias(m_estacao, a)));
    EdManter->setValue(a.manter);
    CbAutomatica->setCurrentIndex(int(a.automatica));
    mostraUltima();
    mostraAndamento();
}

copias::Ajustes TFCopia::ajustesDaJanela() const {
    copias::Ajustes a;
    const QString pasta = QDir::fromNativeSeparators(EdPasta->text().trimmed());
    // The default one is not written down, so that it follows the station's data folder.
    a.pasta = QDir::cleanPath(pasta) == QDir::cleanPath(m_estacao.pastaPadrao) ? QString() : pasta;
    a.manter = EdManter->value();
    a.automatica = copias::Automatica(CbAutomatica->currentIndex());
    return a;
}

void TFCopia::guarda() {
    const copias::Ajustes a = ajustesDaJanela();
    const copias::Ajustes antes = copias::leAjustes(m_estacao.ajustes);
    if (a.pasta == antes.pasta && a.manter == antes.manter && a.automatica == antes.automatica) return;
    shell::Avisa_Se(
        !copias::gravaAjustes(m_estacao.ajustes, a),
        QStringLiteral("Não foi possível gravar as configurações das cópias em %1.").arg(m_estacao.ajustes),
        nullptr, shell::MessageKind::Erro);
}

void TFCopia::done(int r) {
    guarda();
    QDialog::done(r);
}

void TFCopia::BtEscolherClick() {
    const QString pasta = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Pasta das cópias de segurança"), EdPasta->text());
    if (pasta.isEmpty()) return;
    EdPasta->setText(QDir::toNativeSeparators(pasta));
    mostraUltima();
}

void TFCopia::BtCopiarClick() {
    Copiador& c = Copiador::instancia();
    if (shell::Avisa_Se(c.rodando(), QStringLiteral("Uma cópia de segurança já está sendo feita."), nullptr,
                        shell::MessageKind::Informacao))
        return;
    if (shell::Avisa_Se(EdPasta->text().trimmed().isEmpty(), QStringLiteral("Informe a pasta das cópias."),
                        EdPasta, shell::MessageKind::Informacao))
        return;
    guarda();
    const copias::Ajustes a = ajustesDaJanela();
    c.inicia(m_estacao, copias::pastaDasCopias(m_estacao, a), a.manter, Copiador::Origem::Janela);
    mostraAndamento();
}

void TFCopia::mostraUltima() {
    const QString pasta = QDir::fromNativeSeparators(EdPasta->text().trimmed());
    const QList<copias::Copia> todas = copias::lista(pasta);
    const QDateTime ultima = copias::ultima(pasta, m_estacao.base);
    QString texto = copias::textoUltima(ultima);
    for (const copias::Copia& c : todas)
        if (c.feitaEm == ultima && c.contatos >= 0) {
            texto += QStringLiteral(" (%1 contatos)")
                         .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(c.contatos));
            break;
        }
    LbUltima->setText(texto);
}

void TFCopia::mostraAndamento() {
    const Copiador& c = Copiador::instancia();
    const bool rodando = c.rodando();
    BtCopiar->setEnabled(!rodando);
    EdPasta->setEnabled(!rodando);
    BtEscolher->setEnabled(!rodando);
    EdManter->setEnabled(!rodando);
    if (rodando) {
        PbAndamento->setValue(c.milesimos());
        LbSituacao->setText(c.milesimos() < 300
                                ? QStringLiteral("Copiando a base de dados...")
                                : QStringLiteral("Verificando a cópia (restaurada numa base provisória)..."));
    } else if (c.resultado().ok) {
        PbAndamento->setValue(1000);
        LbSituacao->setText(QStringLiteral("Cópia feita e verificada: %1")
                                .arg(QDir::toNativeSeparators(c.resultado().copia.arquivo)));
    } else {
        PbAndamento->setValue(0);
        LbSituacao->setText(c.resultado().erro.section(QLatin1Char('\r'), 0, 0));
    }
}
