/*
 * Guards start-up with an access password and lets the user change it; everything turns on one
 * stored value, row 1 of the options table. Verifica_Senha_Acesso reads that value and, unless it
 * is empty, runs the login window, which reads it again on confirmation and has Confere judge the
 * typed text. The password dialog replaces it with a new hash, or with empty text to remove the
 * password. Both windows are kept between uses, so their fields are cleared on every show. Reads
 * use the Trans transaction; writes use Trans_Up and are committed or rolled back at once.
 */
#include "shell/senha.h"

#include "data/grid/tag.h"
#include "data/primeiro_uso.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/placement.h"
#include "shell/senha_hash.h"
#include "shell/shared.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QValidator>

namespace shell::senha {

namespace {

// Upper case character by character, so that what is typed and what was stored agree.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place as it is edited. The answer is always Acceptable, so no input is
    // blocked, and the length never changes, so the cursor position needs no adjustment.
    State validate(QString& texto, int&) const override {
        QString out;
        out.reserve(texto.size());
        for (qsizetype i = 0; i < texto.size(); ++i) {
            QString c(texto[i]);
            // A character outside the basic plane takes two QChars. The pair goes to toUpper
            // together, since half of it alone has no upper case.
            if (texto[i].isHighSurrogate() && i + 1 < texto.size()) c += texto[++i];
            const QString u = c.toUpper();
            // Keeps the length equal: "a" becomes "A", but "ß" would become "SS", two for one, so
            // it stays. Otherwise the text could outgrow the field's maximum length.
            out += (u.size() == c.size()) ? u : c;
        }
        texto = out;
        return Acceptable;
    }
};

// Some widget styles draw a dot for each hidden character; ours always shows "*".
class Asteriscos : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Works in the screen area left free by task bars. A 264x123 window in a 1920x1040 area at the
// origin goes to (959,519) - (131,61) = (828,458). Without a screen it stays where it is.
void centraliza(QWidget* w) {
    if (QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
}

// Auto-default is switched off because Enter in a dialog would otherwise also click a button, on
// top of the slot the fields connect to returnPressed.
QPushButton* botao(const char* nome, const QString& texto, const QString& dica, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The label fills the space between xRotulo and the field, less a gap of 4: a field at x 60 with
// xRotulo 4 gets a label 52 wide. The label goes back through rotuloCriado for callers that lay it
// out themselves.
QLineEdit* campo(const char* nome, const QString& rotulo, QWidget* pai, QRect onde, int xRotulo,
                 QLabel** rotuloCriado = nullptr) {
    auto* lb = new QLabel(rotulo, pai);
    if (rotuloCriado) *rotuloCriado = lb;
    lb->setGeometry(xRotulo, onde.y() + 2, onde.x() - xRotulo - 4, 20);
    lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* ed = new QLineEdit(pai);
    ed->setObjectName(QString::fromLatin1(nome));
    ed->setGeometry(onde);
    Prepara_Campo_Senha(ed);
    lb->setBuddy(ed);
    ed->setAccessibleName(QString(rotulo).remove(QLatin1Char(':')));
    return ed;
}

// The hash takes a moment: the pointer says so, and is given back however the work ends.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

// A database error carries its own QString text; the message of any other exception is bytes, read
// here in the local encoding.
QString textoDoErro(const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::Error*>(&e)) return d->text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void Prepara_Campo_Senha(QLineEdit* c) {
    c->setEchoMode(QLineEdit::Password);
    c->setMaxLength(19);
    c->setValidator(new Maiusculas(c));
    // setStyle does not take ownership, so the style is made a child of the field and is deleted
    // with it.
    auto* estilo = new Asteriscos;
    estilo->setParent(c);
    c->setStyle(estilo);
}

// A missing row gives a null string, which callers treat like an empty value: no password set.
QString Le_Senha_Guardada() {
    db::Query& q = shell::Sql()->SQL_Abre_Campo_Por_PK(QStringLiteral("opcoes"), QStringLiteral("valor"),
                                                       DmDB()->Trans, 1);
    return q.eof() ? QString() : q.asString(QStringLiteral("VALOR"));
}

void Grava_Senha_Guardada(const QString& valor) {
    db::Transaction& t = DmDB()->Trans_Up;
    try {
        // Through the helpers' key-column rule, uncommitted first: a table without the row (or
        // without a key, where every row would change) keeps what it had.
        const qint64 linhas =
            shell::Sql()->SQL_Up_Campo_Especifico(false, QStringLiteral("opcoes"), QStringLiteral("valor"),
                                                  valor.isNull() ? QString(QLatin1String("")) : valor, 1, t);
        // Any count but one is turned into an exception, so the catch below undoes the change: 0
        // means the row is missing, more than 1 that other rows were hit too.
        if (linhas != 1)
            throw db::Error(QStringLiteral("A senha não foi gravada: a base de dados não tem o registro de "
                                           "opções 1."));
        t.commit();
    } catch (...) {
        // Leaves no open change on the shared writing transaction, then passes the original
        // exception on to the caller.
        t.rollbackQuietly();
        throw;
    }
}

} // namespace shell::senha

using namespace shell::senha;

// ---- Login ---------------------------------------------------------------------------------------

TFLogin::TFLogin(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Senha de Acesso"));
    setFixedSize(264, 123);

    auto* faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("PnCabecalho"));
    faixa->setGeometry(0, 0, 264, 44);
    // A plain child widget does not paint its palette's background unless told to; without this
    // the band would not be white.
    faixa->setAutoFillBackground(true);
    QPalette p = faixa->palette();
    p.setColor(QPalette::Window, Qt::white);
    faixa->setPalette(p);
    auto* figura = new QLabel(faixa);
    figura->setObjectName(QStringLiteral("ImCadeado"));
    figura->setGeometry(6, 6, 32, 32);
    figura->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    LbTitulo = new QLabel(QStringLiteral("Informe abaixo a senha de acesso"), faixa);
    LbTitulo->setObjectName(QStringLiteral("LbTitulo"));
    QFont negrito = LbTitulo->font();
    negrito.setBold(true);
    LbTitulo->setFont(negrito);
    LbTitulo->setWordWrap(true); // two lines where the font is wider than the classic one
    LbTitulo->setGeometry(44, 6, 216, 32);

    EdSenha = campo("EdSenha", QStringLiteral("Senha:"), this, QRect(60, 56, 190, 22), 4);
    // Kept out of the common clearing and focus colours; it handles Enter itself.
    EdSenha->setProperty(grid::tag::Propriedade, grid::tag::FocoPreparado);

    BtConfirmar = botao("BtConfirmar", QStringLiteral("Entrar"),
                        QStringLiteral("Confirma dados informados e acessa no sistema."), this);
    BtConfirmar->setGeometry(94, 88, 78, 28);
    BtSair = botao("BtSair", QStringLiteral("Sair"), QStringLiteral("Sair do sistema."), this);
    BtSair->setGeometry(177, 88, 78, 28);
    setTabOrder(EdSenha, BtConfirmar);
    setTabOrder(BtConfirmar, BtSair);

    connect(EdSenha, &QLineEdit::returnPressed, this, &TFLogin::BtConfirmarClick);
    connect(BtConfirmar, &QPushButton::clicked, this, &TFLogin::BtConfirmarClick);
    // close() on a visible dialog ends in reject(), so this button gets the same question as the
    // close box and Escape.
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
}

void TFLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centraliza(this);
    FormShow();
}

void TFLogin::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    shell::OnMove(this);
}

void TFLogin::FormShow() {
    // The same window object serves every login, so an earlier success must not count for this
    // one.
    Sucesso = false;
    // The password field (Tag -2) is not cleared by the common helper: it is emptied here.
    forms::Limpa_Campos_Form(this);
    EdSenha->clear();
    shell::Formularios()->Prepara_Teclado_Form(this);
    shell::Formularios()->Prepara_Foco_Form(this);
    forms::Focus_Component(EdSenha);
}

// Enter and the button both end here. The stored value is read afresh, then compared; a failure at
// either step shows its message and leaves the window open with Sucesso still false.
void TFLogin::BtConfirmarClick() {
    QString guardada;
    try {
        guardada = Le_Senha_Guardada();
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), EdSenha, shell::MessageKind::Erro);
        return;
    }
    bool trocar = false, ok = false;
    try {
        // Lives only inside the try block, so the normal pointer is back before any message box
        // opens, also when Confere throws.
        CursorEspera espera;
        ok = Confere(EdSenha->text(), guardada, &trocar);
    } catch (const std::exception& e) {
        shell::Avisa_Se(true, textoDoErro(e), EdSenha, shell::MessageKind::Erro);
        return;
    }
    // Avisa_Se shows the message only when its condition holds and hands the condition back. The
    // wrong text is left selected, so that typing replaces it.
    if (shell::Avisa_Se(!ok, QStringLiteral("Senha inválida."), EdSenha, shell::MessageKind::Erro)) {
        EdSenha->selectAll();
        return;
    }
    if (trocar) {
        // An older database kept the password itself: from now on only its hash is kept. The
        // login stands even if this write fails; the next login tries again.
        try {
            CursorEspera espera;
            Grava_Senha_Guardada(Gera_Hash(EdSenha->text()));
        } catch (const std::exception&) {
        }
    }
    // The window outlives the login, so the typed password is not left in its field.
    EdSenha->clear();
    Sucesso = true;
    accept();
}

// After a success it closes without asking. When the user declines, returning before the base call
// keeps the dialog open and exec() running.
void TFLogin::reject() {
    if (!Sucesso && !shell::Confirmar(QStringLiteral("Você realmente deseja sair do sistema?"), EdSenha))
        return;
    QDialog::reject();
}

// ---- Password dialog -----------------------------------------------------------------------------

TFOpcoes::TFOpcoes(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FOpcoes"));
    setWindowTitle(QStringLiteral("Alterar Senha de Acesso"));

    GbSenha = new QGroupBox(this);
    GbSenha->setObjectName(QStringLiteral("GbSenha"));
    QLabel *lbSenha = nullptr, *lbConfirma = nullptr;
    // The rectangles given here are provisional: the grid layout below takes over the positions,
    // and only the width of 166 is set again as a minimum.
    EdSenha = campo("EdSenha", QStringLiteral("Nova Senha:"), GbSenha, QRect(80, 8, 166, 22), 4, &lbSenha);
    EdConfirma =
        campo("EdConfirma", QStringLiteral("Confirma:"), GbSenha, QRect(80, 34, 166, 22), 4, &lbConfirma);
    // Enter here confirms instead of moving on.
    EdConfirma->setProperty("OnKeyDown", true);
    LbAviso = new QLabel(QStringLiteral("<Deixe em braco para entrar no sistema sem senha>"), GbSenha);
    LbAviso->setObjectName(QStringLiteral("LbAviso"));
    LbAviso->setTextFormat(Qt::PlainText); // the angle brackets are text, not markup
    LbAviso->setStyleSheet(QStringLiteral("color: maroon;"));

    BtConfirmar =
        botao("BtConfirmar", QStringLiteral("Confirmar"), QStringLiteral("Confirma dados informados."), this);
    BtVoltar = botao("BtVoltar", QStringLiteral("Voltar"),
                     QStringLiteral("Cancela operação e retorna para tela anterior"), this);
    // Laid out rather than placed, so that the captions and the note stay whole in any font; the
    // classic size is the least.
    auto* grade = new QGridLayout(GbSenha);
    grade->setContentsMargins(4, 6, 6, 2);
    grade->setVerticalSpacing(4);
    grade->addWidget(lbSenha, 0, 0);
    grade->addWidget(EdSenha, 0, 1);
    grade->addWidget(lbConfirma, 1, 0);
    grade->addWidget(EdConfirma, 1, 1);
    grade->addWidget(LbAviso, 2, 0, 1, 2);
    for (QLineEdit* e : {EdSenha, EdConfirma})
        e->setMinimumWidth(166);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QPushButton* b : {BtConfirmar, BtVoltar}) {
        b->setMinimumSize(78, 28);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 0, 4, 4);
    raiz->setSpacing(5);
    raiz->addWidget(GbSenha);
    raiz->addLayout(botoes);
    // Has to come after the layouts are filled, because sizeHint() is computed from them. The
    // result is never below 264x113, but grows with a larger font.
    setFixedSize(sizeHint().expandedTo(QSize(264, 113)));
    setTabOrder(EdSenha, EdConfirma);
    setTabOrder(EdConfirma, BtConfirmar);
    setTabOrder(BtConfirmar, BtVoltar);

    // Only the second field confirms on Enter; the first has no such connection, as the repetition
    // still has to be typed.
    connect(EdConfirma, &QLineEdit::returnPressed, this, &TFOpcoes::BtConfirmarClick);
    connect(BtConfirmar, &QPushButton::clicked, this, &TFOpcoes::BtConfirmarClick);
    connect(BtVoltar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFOpcoes::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    centraliza(this);
    FormShow();
}

void TFOpcoes::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    shell::OnMove(this);
}

// Clearing is left to the common helper alone, since these fields do not carry the property that
// exempts the login's field.
void TFOpcoes::FormShow() {
    forms::Limpa_Campos_Form(this);
    shell::Formularios()->Prepara_Teclado_Form(this);
    shell::Formularios()->Prepara_Foco_Form(this);
    forms::Focus_Component(EdSenha);
}

// Nothing is written until both texts agree and the user has confirmed the question; leaving at
// either point keeps the dialog open and the fields as typed.
void TFOpcoes::BtConfirmarClick() {
    if (shell::Avisa_Se(EdSenha->text() != EdConfirma->text(),
                        QStringLiteral("Confirmação da senha não confere."), EdConfirma,
                        shell::MessageKind::Informacao))
        return;
    if (!shell::Confirmar(QStringLiteral("Você realmente deseja alterar a senha de acesso ao sistema?"),
                          nullptr))
        return;
    try {
        CursorEspera espera;
        // Two empty fields agree as well. Empty text is then stored instead of a hash, and the
        // next start-up check passes without a login.
        Grava_Senha_Guardada(EdSenha->text().isEmpty() ? QString(QLatin1String(""))
                                                       : Gera_Hash(EdSenha->text()));
    } catch (const std::exception& e) {
        // The dialog stays open with both fields filled, so the user can simply confirm again;
        // Grava_Senha_Guardada has already rolled back.
        shell::Avisa_Se(true, textoDoErro(e), EdSenha, shell::MessageKind::Erro);
        return;
    }
    EdSenha->clear();
    EdConfirma->clear();
    shell::Avisa_Se(true, QStringLiteral("Senha alterada com sucesso."), nullptr,
                    shell::MessageKind::Informacao);
    accept();
}

// ---- Entry points --------------------------------------------------------------------------------

namespace shell::senha {

TFLogin* FLogin() {
    static QPointer<TFLogin> janela;
    return primeiroUso(janela, [] { return new TFLogin; });
}

TFOpcoes* FOpcoes() {
    static QPointer<TFOpcoes> janela;
    return primeiroUso(janela, [] { return new TFOpcoes; });
}

// The window argument is not needed here; it is part of the signature that
// TFPrincipal::setAccessCheck expects. A stored value that cannot be read stops start-up rather
// than counting as no password.
bool Verifica_Senha_Acesso(TFPrincipal*) {
    QString guardada;
    try {
        guardada = Le_Senha_Guardada();
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return false;
    }
    if (guardada.isEmpty()) return true;
    TFLogin* login = FLogin();
    // Showing the window runs FormShow, which resets Sucesso, so the flag read afterwards belongs
    // to this run. Cancelling leaves it false.
    login->exec();
    return login->Sucesso;
}

// The result of exec() is not needed, because the dialog writes the new value itself before it
// accepts.
void MiCriar_Alterar_SenhaClick() {
    FOpcoes()->exec();
}

} // namespace shell::senha
