#include "sender/configuracoes.h"

#include "compose/spool.h"
#include "sender/mime.h"
#include "sender/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

const QString TFConfiguracoes::SenhaPerdida = QStringLiteral("Informe a senha novamente");

TFConfiguracoes::TFConfiguracoes(const QString& path, QStringList* lsConfig, QWidget* parent)
    : QDialog(parent), m_path(path), m_lsConfig(lsConfig ? lsConfig : &m_own) {
    setObjectName(QStringLiteral("TFConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações do E-mail"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);

    auto* raiz = new QVBoxLayout(this);
    auto* l7 = new QLabel(
        QStringLiteral("< As informações abaixo são fornecidas pelo seu provedor de e-mail>"), this);
    l7->setObjectName(QStringLiteral("Label7"));
    l7->setAlignment(Qt::AlignCenter);
    l7->setWordWrap(true);
    l7->setStyleSheet(QStringLiteral("color: maroon;"));
    raiz->addWidget(l7);

    // The groups scroll when the screen is too small for them; the buttons stay in sight.
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(QStringLiteral("SbConfiguracoes"));
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* conteudo = new QWidget(m_rolagem);
    conteudo->setObjectName(QStringLiteral("GroupBox1"));
    m_grupos = new QVBoxLayout(conteudo);
    m_grupos->setContentsMargins(0, 0, 0, 0);
    m_rolagem->setWidget(conteudo);
    raiz->addWidget(m_rolagem, 1);

    auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto spin = [](const char* name, int maximo) {
        auto* e = new QSpinBox;
        e->setObjectName(QString::fromLatin1(name));
        e->setRange(0, maximo);
        return e;
    };

    QFormLayout* conta = novoGrupo("GbConta", QStringLiteral("Conta de envio (SMTP)"));
    EdSMTP = edit("EdSMTP");
    EdSMTP->setToolTip(QStringLiteral("Exemplo: smtp.gmail.com"));
    EdSMTP->setFocusPolicy(Qt::ClickFocus); // out of the tab order
    linha(conta, "Label1", QStringLiteral("SMTP:"), EdSMTP);
    EdMail = edit("EdMail");
    linha(conta, "Label2", QStringLiteral("Seu e-mail:"), EdMail);
    EdNome = edit("EdNome");
    linha(conta, "Label3", QStringLiteral("Seu Nome:"), EdNome);
    CkAutenticacao = new QCheckBox(QStringLiteral("Meu servidor requer autenticação"));
    CkAutenticacao->setObjectName(QStringLiteral("CkAutenticacao"));
    conta->addRow(CkAutenticacao);
    EdUsuario = edit("EdUsuario");
    linha(conta, "Label4", QStringLiteral("Usuário:"), EdUsuario);
    EdSenha = edit("EdSenha");
    EdSenha->setEchoMode(QLineEdit::Password);
    linha(conta, "Label5", QStringLiteral("Senha:"), EdSenha);
    CbSeguranca = new QComboBox;
    CbSeguranca->setObjectName(QStringLiteral("CbSeguranca"));
    for (sender::Seguranca modo :
         {sender::Seguranca::Nenhuma, sender::Seguranca::StartTls, sender::Seguranca::SslTls}) {
        const std::string_view nome = sender::nomeSeguranca(modo);
        CbSeguranca->addItem(QString::fromUtf8(nome.data(), qsizetype(nome.size())), int(modo));
    }
    CbSeguranca->setToolTip(
        QStringLiteral("STARTTLS: a conexão começa sem criptografia e é protegida em seguida "
                       "(porta usual 587). SSL/TLS: criptografada desde o início (porta usual "
                       "465). Nenhuma: sem criptografia (porta 25)."));
    linha(conta, "Label10", QStringLiteral("Segurança da conexão:"), CbSeguranca);
    EdPorta = spin("EdPorta", 999999);
    EdPorta->setValue(25);
    linha(conta, "Label6", QStringLiteral("Porta de saída de e-mail (SMTP):"), EdPorta);

    // The pace of a mass e-mail, for providers that limit how fast mail may go out; 0: no limit.
    QFormLayout* envio = novoGrupo("GbEnvio", QStringLiteral("Envio em massa"));
    EdIntervalo = spin("EdIntervalo", 86400);
    linha(envio, "Label8", QStringLiteral("Intervalo entre e-mails (segundos):"), EdIntervalo);
    EdMaximoHora = spin("EdMaximoHora", 1000000);
    linha(envio, "Label9", QStringLiteral("Máximo por hora:"), EdMaximoHora);
    montaDescadastro(envio);
    montaRetorno();
    m_grupos->addStretch(1);

    auto* botoes = new QHBoxLayout;
    Btconfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    Btconfirma->setObjectName(QStringLiteral("Btconfirma"));
    Btconfirma->setToolTip(QStringLiteral("Confirma dados informados"));
    Btconfirma->setAutoDefault(false);
    BtVoltar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtVoltar->setObjectName(QStringLiteral("BtVoltar"));
    BtVoltar->setToolTip(QStringLiteral("Cancela operação e retorna para tela anterior"));
    BtVoltar->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(Btconfirma);
    botoes->addWidget(BtVoltar);
    botoes->addStretch(1);
    raiz->addLayout(botoes);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    Timer->setSingleShot(true);
    Timer->start();

    connect(Timer, &QTimer::timeout, this, &TFConfiguracoes::TimerTimer);
    connect(Btconfirma, &QPushButton::clicked, this, &TFConfiguracoes::BtconfirmaClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFConfiguracoes::BtVoltarClick);
    connect(CkAutenticacao, &QCheckBox::toggled, this, &TFConfiguracoes::CkAutenticacaoClick);
    connect(CbSeguranca, &QComboBox::currentIndexChanged, this, &TFConfiguracoes::segurancaMudou);
    connect(EdPorta, &QSpinBox::valueChanged, this, [this] {
        if (!m_propondo) m_portaDigitada = true;
    });

    tamanhoInicial();
}

QFormLayout* TFConfiguracoes::novoGrupo(const char* nome, const QString& titulo) {
    auto* grupo = new QGroupBox(titulo, m_grupos->parentWidget());
    grupo->setObjectName(QString::fromLatin1(nome));
    auto* form = new QFormLayout(grupo);
    // On a narrow screen a label goes above its field rather than squeezing it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_grupos->addWidget(grupo);
    return form;
}

QLabel* TFConfiguracoes::linha(QFormLayout* form, const char* nome, const QString& texto, QWidget* campo) {
    auto* l = new QLabel(texto);
    l->setObjectName(QString::fromLatin1(nome));
    l->setBuddy(campo);
    // A combo box would be announced by its current item rather than by its label.
    campo->setAccessibleName(texto);
    form->addRow(l, campo);
    return l;
}

void TFConfiguracoes::tamanhoInicial() {
    // As large as the fields want, within the screen; when the height does not fit, the groups
    // scroll, and the scroll bar's width is added so that nothing is cut in width.
    QSize desejado = layout()->sizeHint();
    const QSize conteudo = m_rolagem->widget()->sizeHint();
    desejado.setHeight(desejado.height() - m_rolagem->sizeHint().height() + conteudo.height());
    const int margens = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    desejado.setWidth(qMax(desejado.width(), conteudo.width() + margens));
    // The heading on one line where the screen has room for it.
    if (auto* l7 = findChild<QLabel*>(QStringLiteral("Label7")))
        desejado.setWidth(
            qMax(desejado.width(), l7->fontMetrics().horizontalAdvance(l7->text()) + margens + 8));
    QScreen* s = screen();
    const QRect area = s ? s->availableGeometry() : QRect(QPoint(0, 0), desejado);
    const QSize cabe = area.size() - QSize(16, 40);
    if (desejado.height() > cabe.height())
        desejado.setWidth(desejado.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    resize(desejado.boundedTo(cabe));
    if (s) move(area.center() - rect().center());
}

sender::Seguranca TFConfiguracoes::seguranca() const {
    return sender::Seguranca(CbSeguranca->currentData().toInt());
}

void TFConfiguracoes::setSeguranca(sender::Seguranca s) {
    const bool antes = m_propondo;
    m_propondo = true;
    CbSeguranca->setCurrentIndex(CbSeguranca->findData(int(s)));
    m_propondo = antes;
}

void TFConfiguracoes::segurancaMudou() {
    if (m_propondo) return;
    // The usual port of the mode, unless the port is one the user chose: typed in this showing,
    // or any other than the usual ones.
    const int porta = EdPorta->value();
    const bool usual = porta == 0 || porta == 25 || porta == 465 || porta == 587;
    if (m_portaDigitada || !usual) return;
    m_propondo = true;
    EdPorta->setValue(sender::portaUsual(sender::Servico::Smtp, seguranca()));
    m_propondo = false;
}

void TFConfiguracoes::habilita_autenticacao() {
    const bool on = CkAutenticacao->isChecked();
    for (QLineEdit* e : {EdUsuario, EdSenha}) {
        e->setEnabled(on);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, on ? palette().color(QPalette::Active, QPalette::Base)
                                      : palette().color(QPalette::Active, QPalette::Button));
        e->setPalette(p);
    }
}

void TFConfiguracoes::CkAutenticacaoClick() {
    habilita_autenticacao();
}

bool TFConfiguracoes::Salvar_Carregar(bool carregar, const QString& path) {
    m_lsConfig->clear();
    if (carregar) {
        m_seguintes.clear();
        const std::optional<QStringList> lines = spool::readLines(path);
        if (!lines) return false;
        *m_lsConfig = *lines;
        // Each field in turn; a missing line or a bad port stops here and the rest keep their values.
        const QStringList& l = *lines;
        if (l.size() < 1) return false;
        EdSMTP->setText(l[0].trimmed());
        if (l.size() < 2) return false;
        EdMail->setText(l[1].trimmed());
        if (l.size() < 3) return false;
        EdNome->setText(l[2].trimmed());
        if (l.size() < 4) return false;
        CkAutenticacao->setChecked(l[3].trimmed() == QLatin1String("S"));
        if (l.size() < 5) return false;
        EdUsuario->setText(l[4].trimmed());
        if (l.size() < 6) return false;
        bool legivel = true;
        EdSenha->setText(sender::unprotectPassword(l[5].trimmed(), &legivel).trimmed());
        // A protected password whose key was lost must be typed again; the field says so.
        EdSenha->setPlaceholderText(legivel ? QString() : SenhaPerdida);
        if (l.size() < 7) return false;
        bool ok = false;
        const int porta = l[6].trimmed().toInt(&ok, 10);
        if (!ok) return false;
        m_propondo = true;
        EdPorta->setValue(porta);
        m_propondo = false;
        if (l.size() < 8) return false;
        // Line 14 names the mode; a file without it means what it always did (SSL on 465: TLS
        // from the first byte, SSL elsewhere STARTTLS, no SSL plain text on port 25, whatever
        // line 7 says, and so the port shown is the one used).
        const std::string modo = l.value(sender::LinhaSeguranca - 1).toStdString();
        const bool ssl = l[7].trimmed() == QLatin1String("S");
        setSeguranca(sender::segurancaDaConta(modo, ssl, porta));
        if (!sender::segurancaDoNome(modo) && !ssl) {
            m_propondo = true;
            EdPorta->setValue(25);
            m_propondo = false;
        }
        // The pace lines follow; a file of eight lines has none and sends without pause.
        auto numero = [&](int i) {
            const int v = l.value(i).trimmed().toInt(&ok, 10);
            return ok && v > 0 ? v : 0;
        };
        EdIntervalo->setValue(numero(8));
        EdMaximoHora->setValue(numero(9));
        carregaDescadastro(l);
        carregaRetorno(l);
        m_seguintes = l.mid(sender::LinhaRetornoPasta);
        return true;
    }
    sender::Configuracoes c;
    c.smtp = EdSMTP->text();
    c.mail = EdMail->text();
    c.nome = EdNome->text();
    c.autenticacao = CkAutenticacao->isChecked();
    c.usuario = EdUsuario->text();
    c.senha = EdSenha->text();
    c.porta = EdPorta->text();
    c.seguranca = seguranca();
    c.seguintes = m_seguintes;
    c.intervaloSeg = EdIntervalo->value();
    c.maximoHora = EdMaximoHora->value();
    c.listUnsubscribe = CkListUnsubscribe->isChecked();
    c.rodape = CkRodape->isChecked();
    c.textoRodape = EdRodape->text();
    c.retorno.ativo = CkRetorno->isChecked();
    c.retorno.servico = sender::Servico(CbRetornoProtocolo->currentData().toInt());
    c.retorno.host = EdRetornoServidor->text();
    c.retorno.porta = EdRetornoPorta->text();
    c.retorno.seguranca = sender::Seguranca(CbRetornoSeguranca->currentData().toInt());
    c.retorno.mesmaConta = CkRetornoMesmaConta->isChecked();
    c.retorno.usuario = EdRetornoUsuario->text();
    c.retorno.senha = EdRetornoSenha->text();
    c.retorno.pasta = EdRetornoPasta->text();
    QStringList lines;
    if (!sender::settingsLines(c, &lines, &m_erro)) return false;
    *m_lsConfig = lines;
    return spool::writeLines(path, lines, &m_erro);
}

void TFConfiguracoes::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFConfiguracoes::FormShow() {
    confirmou = false;
    m_portaDigitada = false;
    m_portaRetornoDigitada = false;
    Salvar_Carregar(true, m_path);
    EdSMTP->setFocus();
    habilita_autenticacao();
    showNormal();
    raise();
    activateWindow();
    Timer->start();
}

void TFConfiguracoes::TimerTimer() {
    Timer->stop();
    showNormal();
    raise();
    activateWindow();
    EdSMTP->setFocus();
}

void TFConfiguracoes::informar(const QString& texto) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"), texto, QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("Informacao"));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void TFConfiguracoes::BtconfirmaClick() {
    if (EdSMTP->text().trimmed().isEmpty()) {
        informar(QStringLiteral("Você deve informar o endereço de SMTP do seu provedor de e-mail."));
        EdSMTP->setFocus();
        return;
    }
    if (EdMail->text().trimmed().isEmpty()) {
        informar(QStringLiteral("Você deve informar o seu endereço de e-mail."));
        EdMail->setFocus();
        return;
    }
    if (CkRetorno->isChecked() && EdRetornoServidor->text().trimmed().isEmpty()) {
        informar(QStringLiteral("Você deve informar o servidor da caixa de retorno."));
        EdRetornoServidor->setFocus();
        return;
    }
    confirmou = true;
    if (!Salvar_Carregar(false, m_path)) {
        // The dialog stays open so the user can fix the folder's rights and confirm again.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro"), m_erro, QMessageBox::NoButton, this);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    accept();
}

void TFConfiguracoes::BtVoltarClick() {
    reject();
}

void TFConfiguracoes::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        BtVoltarClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- Opt-out header and footer ----------------------------------------------------------------

void TFConfiguracoes::montaDescadastro(QFormLayout* form) {
    CkListUnsubscribe =
        new QCheckBox(QStringLiteral("Incluir o cabeçalho de descadastro (List-Unsubscribe)"));
    CkListUnsubscribe->setObjectName(QStringLiteral("CkListUnsubscribe"));
    CkListUnsubscribe->setToolTip(QStringLiteral("Os programas de e-mail mostram um botão para o destinatário "
                                                 "pedir, por resposta com a palavra SAIR, para não receber mais."));
    form->addRow(CkListUnsubscribe);
    CkRodape = new QCheckBox(QStringLiteral("Incluir o rodapé de descadastro:"));
    CkRodape->setObjectName(QStringLiteral("CkRodape"));
    form->addRow(CkRodape);
    EdRodape = new QLineEdit;
    EdRodape->setObjectName(QStringLiteral("EdRodape"));
    EdRodape->setText(QString::fromUtf8(sender::RodapePadrao.data(), qsizetype(sender::RodapePadrao.size())));
    EdRodape->setAccessibleName(QStringLiteral("Texto do rodapé de descadastro"));
    form->addRow(EdRodape);
    connect(CkRodape, &QCheckBox::toggled, EdRodape, &QWidget::setEnabled);
    EdRodape->setEnabled(false);
}

void TFConfiguracoes::carregaDescadastro(const QStringList& l) {
    // Lines 11 to 13; a file without them has neither the header nor the footer.
    CkListUnsubscribe->setChecked(l.value(10).trimmed() == QLatin1String("S"));
    CkRodape->setChecked(l.value(11).trimmed() == QLatin1String("S"));
    const QString texto = l.value(12).trimmed();
    EdRodape->setText(texto.isEmpty() ? QString::fromUtf8(sender::RodapePadrao.data(),
                                                          qsizetype(sender::RodapePadrao.size()))
                                      : texto);
}

// ---- Return mailbox ------------------------------------------------------------------------

void TFConfiguracoes::montaRetorno() {
    QFormLayout* form = novoGrupo("GbRetorno", QStringLiteral("Caixa de retorno"));
    CkRetorno = new QCheckBox(QStringLiteral("Ler retornos e pedidos de descadastro desta caixa"));
    CkRetorno->setObjectName(QStringLiteral("CkRetorno"));
    CkRetorno->setToolTip(
        QStringLiteral("\"Verificar retornos\" lê nesta caixa os avisos de entrega que "
                       "falhou e as respostas SAIR, sem apagar nem mover nenhuma mensagem."));
    form->addRow(CkRetorno);
    CbRetornoProtocolo = new QComboBox;
    CbRetornoProtocolo->setObjectName(QStringLiteral("CbRetornoProtocolo"));
    CbRetornoProtocolo->addItem(QStringLiteral("IMAP"), int(sender::Servico::Imap));
    CbRetornoProtocolo->addItem(QStringLiteral("POP3"), int(sender::Servico::Pop3));
    linha(form, "LbRetornoProtocolo", QStringLiteral("Protocolo:"), CbRetornoProtocolo);
    EdRetornoServidor = new QLineEdit;
    EdRetornoServidor->setObjectName(QStringLiteral("EdRetornoServidor"));
    EdRetornoServidor->setToolTip(QStringLiteral("Exemplo: imap.gmail.com"));
    linha(form, "LbRetornoServidor", QStringLiteral("Servidor:"), EdRetornoServidor);
    CbRetornoSeguranca = new QComboBox;
    CbRetornoSeguranca->setObjectName(QStringLiteral("CbRetornoSeguranca"));
    for (sender::Seguranca modo :
         {sender::Seguranca::SslTls, sender::Seguranca::StartTls, sender::Seguranca::Nenhuma}) {
        const std::string_view nome = sender::nomeSeguranca(modo);
        CbRetornoSeguranca->addItem(QString::fromUtf8(nome.data(), qsizetype(nome.size())), int(modo));
    }
    linha(form, "LbRetornoSeguranca", QStringLiteral("Segurança da conexão da caixa:"), CbRetornoSeguranca);
    EdRetornoPorta = new QSpinBox;
    EdRetornoPorta->setObjectName(QStringLiteral("EdRetornoPorta"));
    EdRetornoPorta->setRange(1, 65535);
    EdRetornoPorta->setValue(sender::portaUsual(sender::Servico::Imap, sender::Seguranca::SslTls));
    linha(form, "LbRetornoPorta", QStringLiteral("Porta da caixa:"), EdRetornoPorta);
    CkRetornoMesmaConta = new QCheckBox(QStringLiteral("Mesmo usuário e senha da conta de envio"));
    CkRetornoMesmaConta->setObjectName(QStringLiteral("CkRetornoMesmaConta"));
    CkRetornoMesmaConta->setChecked(true);
    form->addRow(CkRetornoMesmaConta);
    EdRetornoUsuario = new QLineEdit;
    EdRetornoUsuario->setObjectName(QStringLiteral("EdRetornoUsuario"));
    linha(form, "LbRetornoUsuario", QStringLiteral("Usuário da caixa:"), EdRetornoUsuario);
    EdRetornoSenha = new QLineEdit;
    EdRetornoSenha->setObjectName(QStringLiteral("EdRetornoSenha"));
    EdRetornoSenha->setEchoMode(QLineEdit::Password);
    linha(form, "LbRetornoSenha", QStringLiteral("Senha da caixa:"), EdRetornoSenha);
    EdRetornoPasta = new QLineEdit;
    EdRetornoPasta->setObjectName(QStringLiteral("EdRetornoPasta"));
    EdRetornoPasta->setPlaceholderText(QStringLiteral("INBOX"));
    linha(form, "LbRetornoPasta", QStringLiteral("Pasta (IMAP):"), EdRetornoPasta);

    connect(CkRetorno, &QCheckBox::toggled, this, &TFConfiguracoes::habilitaRetorno);
    connect(CkRetornoMesmaConta, &QCheckBox::toggled, this, &TFConfiguracoes::habilitaRetorno);
    connect(CbRetornoProtocolo, &QComboBox::currentIndexChanged, this, &TFConfiguracoes::retornoMudou);
    connect(CbRetornoSeguranca, &QComboBox::currentIndexChanged, this, &TFConfiguracoes::retornoMudou);
    connect(EdRetornoPorta, &QSpinBox::valueChanged, this, [this] {
        if (!m_propondo) m_portaRetornoDigitada = true;
    });
    habilitaRetorno();
}

void TFConfiguracoes::habilitaRetorno() {
    const bool on = CkRetorno->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             CbRetornoProtocolo, EdRetornoServidor, CbRetornoSeguranca, EdRetornoPorta, CkRetornoMesmaConta})
        w->setEnabled(on);
    const bool propria = on && !CkRetornoMesmaConta->isChecked();
    EdRetornoUsuario->setEnabled(propria);
    EdRetornoSenha->setEnabled(propria);
    // POP3 has one mailbox and no folders.
    EdRetornoPasta->setEnabled(on && sender::Servico(CbRetornoProtocolo->currentData().toInt()) ==
                                         sender::Servico::Imap);
}

void TFConfiguracoes::retornoMudou() {
    habilitaRetorno();
    if (m_propondo) return;
    // The usual port of the protocol and mode, unless the user chose one (as for SMTP).
    const int porta = EdRetornoPorta->value();
    const bool usual = porta == 143 || porta == 993 || porta == 110 || porta == 995;
    if (m_portaRetornoDigitada || !usual) return;
    m_propondo = true;
    EdRetornoPorta->setValue(
        sender::portaUsual(sender::Servico(CbRetornoProtocolo->currentData().toInt()),
                           sender::Seguranca(CbRetornoSeguranca->currentData().toInt())));
    m_propondo = false;
}

void TFConfiguracoes::carregaRetorno(const QStringList& l) {
    // Lines 15 to 21; a file without them has no return mailbox.
    const bool antes = m_propondo;
    m_propondo = true;
    const std::optional<sender::Servico> servico = sender::servicoDoNome(l.value(sender::LinhaRetorno - 1));
    CkRetorno->setChecked(servico.has_value());
    const sender::Servico s = servico.value_or(sender::Servico::Imap);
    CbRetornoProtocolo->setCurrentIndex(CbRetornoProtocolo->findData(int(s)));
    EdRetornoServidor->setText(l.value(sender::LinhaRetorno).trimmed());
    const sender::Seguranca modo = sender::segurancaDoNome(l.value(sender::LinhaRetorno + 2).toStdString())
                                       .value_or(sender::Seguranca::SslTls);
    CbRetornoSeguranca->setCurrentIndex(CbRetornoSeguranca->findData(int(modo)));
    bool ok = false;
    const int porta = l.value(sender::LinhaRetorno + 1).trimmed().toInt(&ok, 10);
    EdRetornoPorta->setValue(ok && porta > 0 ? porta : sender::portaUsual(s, modo));
    const QString usuario = l.value(sender::LinhaRetorno + 3).trimmed();
    CkRetornoMesmaConta->setChecked(usuario.isEmpty());
    EdRetornoUsuario->setText(usuario);
    bool legivel = true;
    EdRetornoSenha->setText(
        sender::unprotectPassword(l.value(sender::LinhaRetorno + 4).trimmed(), &legivel).trimmed());
    EdRetornoSenha->setPlaceholderText(legivel ? QString() : SenhaPerdida);
    EdRetornoPasta->setText(l.value(sender::LinhaRetornoPasta - 1).trimmed());
    m_propondo = antes;
    habilitaRetorno();
}
