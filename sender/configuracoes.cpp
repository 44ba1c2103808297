#include "sender/configuracoes.h"

#include "compose/spool.h"
#include "sender/mime.h"
#include "sender/settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

const QString TFConfiguracoes::SenhaPerdida = QStringLiteral("Informe a senha novamente");

TFConfiguracoes::TFConfiguracoes(const QString& path, QStringList* lsConfig, QWidget* parent)
    : QDialog(parent), m_path(path), m_lsConfig(lsConfig ? lsConfig : &m_own) {
    setObjectName(QStringLiteral("TFConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações do E-mail"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(339, 312 + AlturaDescadastro);

    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    box->setGeometry(0, 0, 339, 312 + AlturaDescadastro);

    auto label = [&](const char* name, const QString& text, int x, int y, int w = 180) {
        auto* l = new QLabel(text, box);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 16);
        return l;
    };
    auto edit = [&](const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, 21);
        return e;
    };

    QLabel* l7 =
        label("Label7", QStringLiteral("< As informações abaixo são fornecidas pelo seu provedor de e-mail>"),
              4, 6, 331);
    l7->setAlignment(Qt::AlignCenter);
    l7->setStyleSheet(QStringLiteral("color: maroon;"));

    label("Label1", QStringLiteral("SMTP:"), 10, 30, 60);
    EdSMTP = edit("EdSMTP", 80, 28, 245);
    EdSMTP->setToolTip(QStringLiteral("Exemplo: smtp.gmail.com"));
    EdSMTP->setFocusPolicy(Qt::ClickFocus); // out of the tab order
    label("Label2", QStringLiteral("Seu e-mail:"), 10, 54, 70);
    EdMail = edit("EdMail", 80, 52, 245);
    label("Label3", QStringLiteral("Seu Nome:"), 10, 78, 70);
    EdNome = edit("EdNome", 80, 76, 245);

    CkAutenticacao = new QCheckBox(QStringLiteral("Meu servidor requer autenticação"), box);
    CkAutenticacao->setObjectName(QStringLiteral("CkAutenticacao"));
    CkAutenticacao->setGeometry(10, 102, 315, 18);
    label("Label4", QStringLiteral("Usuário:"), 30, 126, 60);
    EdUsuario = edit("EdUsuario", 90, 124, 235);
    label("Label5", QStringLiteral("Senha:"), 30, 150, 60);
    EdSenha = edit("EdSenha", 90, 148, 235);
    EdSenha->setEchoMode(QLineEdit::Password);

    label("Label6", QStringLiteral("Porta de saída de e-mail (SMTP):"), 10, 176, 200);
    EdPorta = new QSpinBox(box);
    EdPorta->setObjectName(QStringLiteral("EdPorta"));
    EdPorta->setRange(0, 999999);
    EdPorta->setValue(25);
    EdPorta->setGeometry(215, 174, 110, 21);

    CkSsl = new QCheckBox(QStringLiteral("Este servidor requer uma conexão segura (SSL)"), box);
    CkSsl->setObjectName(QStringLiteral("CkSsl"));
    CkSsl->setGeometry(10, 200, 315, 18);

    // The pace of a mass e-mail, for providers that limit how fast mail may go out; 0: no limit.
    label("Label8", QStringLiteral("Intervalo entre e-mails (segundos):"), 10, 226, 200);
    EdIntervalo = new QSpinBox(box);
    EdIntervalo->setObjectName(QStringLiteral("EdIntervalo"));
    EdIntervalo->setRange(0, 86400);
    EdIntervalo->setGeometry(215, 224, 110, 21);
    label("Label9", QStringLiteral("Máximo por hora:"), 10, 250, 200);
    EdMaximoHora = new QSpinBox(box);
    EdMaximoHora->setObjectName(QStringLiteral("EdMaximoHora"));
    EdMaximoHora->setRange(0, 1000000);
    EdMaximoHora->setGeometry(215, 248, 110, 21);

    Btconfirma = new QPushButton(QStringLiteral("Confirmar"), box);
    Btconfirma->setObjectName(QStringLiteral("Btconfirma"));
    Btconfirma->setToolTip(QStringLiteral("Confirma dados informados"));
    montaDescadastro(box, 274);
    Btconfirma->setGeometry(90, 278 + AlturaDescadastro, 75, 25);
    Btconfirma->setAutoDefault(false);
    BtVoltar = new QPushButton(QStringLiteral("Cancelar"), box);
    BtVoltar->setObjectName(QStringLiteral("BtVoltar"));
    BtVoltar->setToolTip(QStringLiteral("Cancela operação e retorna para tela anterior"));
    BtVoltar->setGeometry(175, 278 + AlturaDescadastro, 75, 25);
    BtVoltar->setAutoDefault(false);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    Timer->setSingleShot(true);
    Timer->start();

    connect(Timer, &QTimer::timeout, this, &TFConfiguracoes::TimerTimer);
    connect(Btconfirma, &QPushButton::clicked, this, &TFConfiguracoes::BtconfirmaClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFConfiguracoes::BtVoltarClick);
    connect(CkAutenticacao, &QCheckBox::toggled, this, &TFConfiguracoes::CkAutenticacaoClick);
    connect(CkSsl, &QCheckBox::toggled, this, &TFConfiguracoes::CkAutenticacaoClick);

    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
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
        EdPorta->setValue(porta);
        if (l.size() < 8) return false;
        CkSsl->setChecked(l[7].trimmed() == QLatin1String("S"));
        // The pace lines follow; a file of eight lines has none and sends without pause.
        auto numero = [&](int i) {
            const int v = l.value(i).trimmed().toInt(&ok, 10);
            return ok && v > 0 ? v : 0;
        };
        EdIntervalo->setValue(numero(8));
        EdMaximoHora->setValue(numero(9));
        carregaDescadastro(l);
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
    c.ssl = CkSsl->isChecked();
    c.intervaloSeg = EdIntervalo->value();
    c.maximoHora = EdMaximoHora->value();
    c.listUnsubscribe = CkListUnsubscribe->isChecked();
    c.rodape = CkRodape->isChecked();
    c.textoRodape = EdRodape->text();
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

void TFConfiguracoes::montaDescadastro(QWidget* box, int y) {
    CkListUnsubscribe = new QCheckBox(QStringLiteral("Incluir o cabeçalho de descadastro (List-Unsubscribe)"), box);
    CkListUnsubscribe->setObjectName(QStringLiteral("CkListUnsubscribe"));
    CkListUnsubscribe->setToolTip(QStringLiteral("Os programas de e-mail mostram um botão para o destinatário "
                                                 "pedir, por resposta com a palavra SAIR, para não receber mais."));
    CkListUnsubscribe->setGeometry(10, y, 320, 18);
    CkRodape = new QCheckBox(QStringLiteral("Incluir o rodapé de descadastro:"), box);
    CkRodape->setObjectName(QStringLiteral("CkRodape"));
    CkRodape->setGeometry(10, y + 22, 320, 18);
    EdRodape = new QLineEdit(box);
    EdRodape->setObjectName(QStringLiteral("EdRodape"));
    EdRodape->setGeometry(30, y + 44, 295, 21);
    EdRodape->setText(QString::fromUtf8(sender::RodapePadrao.data(), qsizetype(sender::RodapePadrao.size())));
    EdRodape->setAccessibleName(QStringLiteral("Texto do rodapé de descadastro"));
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
